#pragma once
// The game-flow behaviour of "GameScene": it owns the run (a `RunState` and this frame's
// `RunEvents`), restores it from the store and saves it, runs the frame loop and the end
// conditions, scores, keeps the hole size, plays the end-of-level sequences and restarts.
// Others read the run through `run()` and `events()` and change it only through the
// operations below. The scene builders fill `links()` with the scene objects it drives.
// One game manager belongs to a scene and dies with it; `in(scene)` finds it.
#include <array>
#include <cstdint>
#include <optional>

#include "game/flow/CatchFeedback.h"
#include "game/flow/HoleSize.h"
#include "game/flow/InkGauge.h"
#include "game/flow/RunEvents.h"
#include "game/flow/RunState.h"
#include "game/flow/ScoreKind.h"
#include "game/hole/HoleFraming.h"
#include "game/hole/ScreenShake.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/UI.h"

namespace game {

class ScoreLabel;

class GameManager : public pg::BehaviourT<GameManager> {
  public:
    // The scene objects the game manager drives, set by the scene builders before the
    // scene's creation steps run. Any of them may be missing.
    struct Links {
        pg::GameObject* holeMask = nullptr;
        pg::GameObject* holeForObjects = nullptr;  // the ground hole of ordinary objects
        pg::GameObject* scoreLabel = nullptr;      // template of the floating "+N" label
        pg::GameObject* playerTemplate = nullptr;
        pg::GameObject* holeTemplate = nullptr;
        pg::GameObject* increaseAnimation = nullptr;
        pg::UISlider* levelProgress = nullptr;
        pg::UIText* currentLevelText = nullptr;
        pg::UIText* nextLevelText = nullptr;
        pg::UIText* bigLevelText = nullptr;
        pg::UIText* scoreText = nullptr;
        pg::UIText* bestScoreText = nullptr;
        pg::UIText* levelScoreText = nullptr;    // what this level added to a carried score
        pg::UIText* carriedScoreText = nullptr;  // the start screen's word on a carried score
        pg::UIText* diamondsText = nullptr;
        pg::UISlider* bonusSlider = nullptr;
        pg::UIImage* bonusIcon = nullptr;
        pg::GameObject* bonusText = nullptr;
        pg::GameObject* tapBonus = nullptr;
        pg::GameObject* vortexEffect = nullptr;
        pg::GameObject* gameOverPanel = nullptr;
        pg::UIText* gameOverScoreText = nullptr;
        pg::UIText* gameOverBestScoreText = nullptr;
        pg::GameObject* completeLevelPanel = nullptr;
        pg::UIText* runDiamondsText = nullptr;
        pg::GameObject* firework = nullptr;
        pg::UIText* praiseText = nullptr;  // the word of praise on a long streak
    };

    // The game manager of `scene`, or null when it has none.
    static GameManager* in(const pg::Scene* scene);

    const RunState& run() const { return run_; }
    const RunEvents& events() const { return events_; }
    const std::optional<InkGauge>& ink() const { return ink_; }
    Links& links() { return links_; }
    const Links& links() const { return links_; }
    // How the main camera frames the hole, set by the scene builders; and where its
    // pull-back stands.
    FramingSettings framing;
    const FramingState& framingState() const { return framing_; }
    // The shake of the drawn picture (see `ScreenShake`); none with reduced motion.
    const ScreenShake& screenShake() const { return shake_; }
    // With reduced motion the camera's pull-back takes this many times longer to settle.
    static constexpr float kCalmFraming = 2.0f;
    // Seconds a word of praise shows.
    static constexpr float kPraiseShown = 1.1f;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // Scoring.
    void scoreCharacter(pg::Vec3 position, ScoreKind kind);
    void scoreObject(pg::Vec3 position, ScoreKind kind);
    // A crowd character fell deep enough: counted, scored, and its ink sent to the gauge.
    void catchCharacter(pg::Vec3 position, ScoreKind kind);
    void addInk();
    // Ink amount sent per swallow for a gauge at level `holeLevel`.
    static float inkAmountFor(int holeLevel);

    // The run's other operations.
    // The level this run plays, set by the scene builder before the creation steps.
    void setLevel(std::int32_t level) { run_.level = level; }
    void startPlay() {
        run_.started = true;
        showScore();
    }
    void addCharacters(int count) { run_.totalCharacters += count; }
    // The banked diamonds (shop purchases, the reward count-up), shown at once.
    void setBankedDiamonds(int diamonds);
    void setSpeedLevel(float level) { run_.speedLevel = level; }
    void setMaxHoleLevel(int level) { run_.maxHoleLevel = level; }

    // Starts a pulse of the hole size; its first step is taken at once.
    void startPulse(HoleSize::Pulse kind);

    // Seconds of scaled time between two shrink ticks.
    static constexpr float kShrinkTick = 0.1f;

    // End of a run.
    pg::Routine goGameOverPopup();
    pg::Routine goLevelCompletePopup();
    pg::Routine startBonus();
    // The full gauge's bonus phase: the gauge empties into a 9-second phase and the hole
    // takes a grow pulse that it keeps (the size counter grows with it). While the phase
    // lasts, taps feed the hole: each is worth one swallow, at most one per kBonusTapGap.
    void beginBonus();
    void bonusTap();
    static constexpr float kBonusTapGap = 0.2f;
    static constexpr float kBonusTapGrowth = 1.0f;
    static constexpr float kScoreLabelHeight = 0.3f;  // where score labels appear
    // Rebuilds the default entity world and reloads "GameScene" (from the next frame).
    static void restart();
    // The level that follows `level`: one more, and level 1 after the largest int.
    static int nextLevelIndex(int level);

    float speedValue() const { return run_.speedValue(); }
    // Shrink step chosen by the current size, taken from the size counter at each tick.
    float shrinkStep() const;

  private:
    friend struct GameManagerTestAccess;  // tests set up edge cases of the run directly

    void followHole();
    // Steps the camera's framing by `dt` and places the camera (see `FramingSettings`).
    void frameHole(float dt);
    void changeSizeUpdate();
    // The hole size's one step a frame, in the routine pass: after every behaviour's update
    // has scored into the counter, before the entity systems read the size.
    pg::Routine sizeRoutine();
    void updateHoleSize();
    // Hands a size to the mask and the ground hole.
    void showHoleScale(float size);
    // The HUD's score, best and level lines for the score now.
    void showScore();
    pg::GameObject* makeLabel(pg::Vec3 position);
    // Appends to this frame's events; a swallow also feeds the praise and the shake.
    void addEvent(const RunEvent& e);
    // The praise's and the shake's step of the frame, also while the run ends.
    void stepFeedback(float dt);
    void showPraise(const char* word);

    RunState run_;
    RunEvents events_;
    HoleSize holeSize_;
    std::optional<InkGauge> ink_;
    Links links_;
    FramingState framing_;
    StreakPraise praise_;
    ShakeTriggers shakeTriggers_;
    ScreenShake shake_;
    float feedbackClock_ = 0.0f;  // scaled seconds since the run's scene began
    float praiseAge_ = -1.0f;     // seconds the word shows for; below 0 none shows
    float praiseFontSize_ = 0.0f;
    // Per colour, the score label that close swallows of that colour add to while it stays
    // fresh: a catch of another colour in between (a diamond amid the crowd) does not end it.
    std::array<ScoreLabel*, 4> mergingLabels_{};
    friend class ScoreLabel;
    // Shows `points` at `position` in `color` at `scale`: a new label, or added to the
    // fresh label of the same colour nearby ("+24 x12").
    void showPoints(pg::Vec3 position, int points, pg::Color color, float scale);
    pg::GameObject* end_ = nullptr;  // the finish, tagged "End"
};

// Destroys the score label that carries it once its display has ended.
class ScoreLabel : public pg::BehaviourT<ScoreLabel> {
  public:
    float lifetime = 1.0f;   // seconds of display
    float riseSpeed = 1.2f;  // world units per second
    void update() override;
    void onDestroy() override;
    void removePoint();

    // Swallows added to this label: their points, their number, and the scale of one.
    int points = 0;
    int count = 0;
    float baseScale = 1.0f;
    pg::Color color{1.0f};
    float sinceLastAdd() const { return age_; }
    float shownFor() const { return shown_; }
    // Adds one swallow's points: the text reads "+P" and, from two swallows, " xN"; the label
    // grows a little with the count and starts its display again.
    void add(int swallowPoints);

  private:
    friend class GameManager;
    float age_ = 0.0f;               // since the last swallow added
    float shown_ = 0.0f;             // since the label appeared
    GameManager* merger_ = nullptr;  // the manager that may still add to it
};

class TimedDestroy : public pg::BehaviourT<TimedDestroy> {
  public:
    void removePoint();
};

}  // namespace game
