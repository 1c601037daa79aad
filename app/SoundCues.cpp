#include "app/SoundCues.h"

#include <algorithm>

#include "game/flow/GameManager.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"

namespace app {

void SoundCues::afterFrame() {
    using game::RunEventKind;
    const game::GameManager* gm = game::GameManager::in(pg::SceneManager::activeScene());
    if (!gm) return;
    if (gm->gameObject()->id() != manager_) {  // a new run: its first frame plays nothing
        manager_ = gm->gameObject()->id();
        swallowStreak_ = 0;
        return;
    }
    const game::RunEvent* diamond = nullptr;
    bool scored = false, complete = false, over = false;
    for (const game::RunEvent& e : gm->events().thisFrame()) {
        switch (e.kind) {
            case RunEventKind::DiamondCounted: diamond = &e; break;
            case RunEventKind::CharacterCaught:
            case RunEventKind::ObjectScored: scored = scored || e.points > 0; break;
            case RunEventKind::RunEnded: (e.gameOver ? over : complete) = true; break;
            default: break;
        }
    }
    if (diamond) {
        audio_.play(sounds_.diamond, 0.8f, 1.0f + 0.03f * static_cast<float>(diamond->count % 8));
    } else if (scored) {
        // Swallows in quick succession climb in pitch; a whole crowd at once is one sound.
        const double now = pg::Time::unscaledTime();
        if (now - lastSwallow_ > kMergeGap) {
            swallowStreak_ = now - lastSwallow_ > kStreakGap ? 0 : swallowStreak_ + 1;
            lastSwallow_ = now;
            float pitch = 1.0f + 0.04f * static_cast<float>(std::min(swallowStreak_, 12));
            audio_.play(sounds_.swallow, 0.55f, pitch);
        }
    }
    if (complete) audio_.play(sounds_.levelComplete, 0.9f);
    if (over) audio_.play(sounds_.gameOver, 0.9f);
}

}  // namespace app
