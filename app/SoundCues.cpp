/*
 * Turns what happened in an engine frame into sounds. Button clicks are handled first and need no
 * run; then the active manager's events go through react(), which picks the cues and leaves the
 * playing to its caller. The swallow streak and the time of the last swallow sound persist between
 * frames, so events must be passed in time order.
 */
#include "app/SoundCues.h"

#include <algorithm>

#include "game/flow/GameManager.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/UIInput.h"

namespace app {

void SoundCues::startMusic() {
    audio_.playLoop(sounds_.music, kMusicVolume);
}

void SoundCues::afterFrame() {
    // The counter is compared, not subtracted, so a frame plays one click however far it moved.
    if (pg::UIInput::clicks() != clicks_) {
        clicks_ = pg::UIInput::clicks();
        audio_.play(sounds_.click, 0.7f, 1.0f);
    }
    const game::GameManager* gm = game::GameManager::in(pg::SceneManager::activeScene());
    if (!gm) return;
    if (gm->gameObject()->id() != manager_) {  // a new run: its first frame plays nothing
        manager_ = gm->gameObject()->id();
        swallowStreak_ = 0;
        return;
    }
    for (const Cue& c : react(gm->events().thisFrame(), pg::Time::unscaledTime()))
        audio_.play(c.sound, c.volume, c.pitch);
}

std::vector<SoundCues::Cue> SoundCues::react(const std::vector<game::RunEvent>& events,
                                             double now) {
    using game::RunEventKind;
    std::vector<Cue> cues;
    const game::RunEvent* diamond = nullptr;
    bool scored = false, complete = false, over = false;
    for (const game::RunEvent& e : events) {
        switch (e.kind) {
            case RunEventKind::DiamondCounted:
                // Several diamonds in one frame leave the last, whose count sets the pitch of the
                // single chime.
                diamond = &e;
                break;
            case RunEventKind::CharacterCaught:
            case RunEventKind::ObjectScored:
                scored = scored || e.points > 0;
                break;
            case RunEventKind::RunEnded:
                (e.gameOver ? over : complete) = true;
                break;
            default:
                break;
        }
    }
    // A diamond silences any swallow in its frame and leaves the streak and its clock untouched.
    // The pitch runs from 1.0 to 1.21 and drops back at every eighth count.
    if (diamond) {
        cues.push_back(
            {sounds_.diamond, 0.8f, 1.0f + 0.03f * static_cast<float>(diamond->count % 8)});
    } else if (scored && now - lastSwallow_ > kMergeGap) {
        // Swallows in quick succession climb in pitch; a whole crowd at once is one sound.
        swallowStreak_ = now - lastSwallow_ > kStreakGap ? 0 : swallowStreak_ + 1;
        // Updated only when a swallow sounds, and after the streak test has read the old time.
        // Merged swallows do not push it forward: with one every 0.05 s, every second one is
        // heard.
        lastSwallow_ = now;
        // The cap holds the pitch at 1.48 from the thirteenth swallow of a streak onwards.
        const float pitch = 1.0f + 0.04f * static_cast<float>(std::min(swallowStreak_, 12));
        cues.push_back({sounds_.swallow, 0.55f, pitch});
    }
    // Kept apart from the choice above, so an end sound can join a diamond or swallow from the
    // same frame.
    if (complete) cues.push_back({sounds_.levelComplete, 0.9f, 1.0f});
    if (over) cues.push_back({sounds_.gameOver, 0.9f, 1.0f});
    return cues;
}

}  // namespace app
