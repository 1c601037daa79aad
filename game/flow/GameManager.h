#pragma once
// The game-flow behaviour of "GameScene": it owns the run (a `RunState` and this frame's
// `RunEvents`), restores it from the store and saves it, runs the frame loop and the end
// conditions, scores, keeps the hole size, plays the end-of-level sequences and restarts.
// Others read the run through `run()` and `events()` and change it only through the
// operations below. The scene builders fill `links()` with the scene objects it drives.
// One game manager belongs to a scene and dies with it; `in(scene)` finds it.
#include <cstdint>
#include <optional>

#include "game/flow/InkGauge.h"
#include "game/flow/RunEvents.h"
#include "game/flow/RunState.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/UI.h"

namespace game {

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
    };

    // The game manager of `scene`, or null when it has none.
    static GameManager* in(const pg::Scene* scene);

    const RunState& run() const { return run_; }
    const RunEvents& events() const { return events_; }
    const std::optional<InkGauge>& ink() const { return ink_; }
    Links& links() { return links_; }
    const Links& links() const { return links_; }

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // Scoring.
    void scoreCharacter(pg::Vec3 position, int type);
    void scoreObject(pg::Vec3 position, int type);
    // A crowd character fell deep enough: counted, scored, and its ink sent to the gauge.
    void catchCharacter(pg::Vec3 position, int type);
    void addInk();
    // Ink amount sent per swallow for a gauge at level `holeLevel`.
    static float inkAmountFor(int holeLevel);
    static pg::Color rgb255(int r, int g, int b);

    // The run's other operations.
    // The level this run plays, set by the scene builder before the creation steps.
    void setLevel(std::int32_t level) { run_.level = level; }
    void startPlay() { run_.started = true; }
    void addCharacters(int count) { run_.totalCharacters += count; }
    // The banked diamonds (shop purchases, the reward count-up), shown at once.
    void setBankedDiamonds(int diamonds);
    void setSpeedLevel(float level) { run_.speedLevel = level; }
    void setMaxHoleLevel(int level) { run_.maxHoleLevel = level; }

    // Hole-size routines.
    pg::Routine changeSize();
    pg::Routine LerpFunction(float target, float period);
    pg::Routine ScaleHole();
    pg::Routine ScaleHoleDiams();
    // `carried`: time already past the start of the first pulse of the chain.
    pg::Routine DecreaseHole(float carried = 0.0f);

    // Seconds of scaled time between two shrink ticks, and the lengths of the pulses.
    static constexpr float kShrinkTick = 0.1f;
    static constexpr float kGrowPulse = 0.1f;
    static constexpr float kDiamondPulse = 0.2f;
    static constexpr float kDecreasePulse = 0.3f;

    // End of a run.
    pg::Routine goGameOverPopup();
    pg::Routine goLevelCompletePopup();
    pg::Routine startBonus();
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
    void changeSizeUpdate();
    void pulseStep(pg::Vec3 startScale, pg::Vec3 endScale, float t);
    pg::GameObject* makeLabel(pg::Vec3 position);
    void addEvent(const RunEvent& e) { events_.add(e); }

    RunState run_;
    RunEvents events_;
    std::optional<InkGauge> ink_;
    Links links_;
    pg::GameObject* end_ = nullptr;  // the finish, tagged "End"
};

// Destroys the score label that carries it once its display has ended.
class ScoreLabel : public pg::BehaviourT<ScoreLabel> {
public:
    float lifetime = 1.0f;   // seconds of display
    float riseSpeed = 1.2f;  // world units per second
    void update() override;
    void removePoint();

private:
    float age_ = 0.0f;
};

class TimedDestroy : public pg::BehaviourT<TimedDestroy> {
public:
    void removePoint();
};

}  // namespace game
