#pragma once
// The game-flow singleton of "GameScene": the run's state and its persistence, the frame
// loop and the end conditions, scoring, the hole-size routines, the end-of-level
// sequences and the restart. Other subsystems reach it through `instance` and the static
// flags, which outlive a scene load.
#include <cstdint>
#include <optional>

#include "game/flow/InkGauge.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/UI.h"

namespace game {

class GameManager : public pg::BehaviourT<GameManager> {
public:
    static inline GameManager* instance = nullptr;
    static inline bool isGameEnd = false;
    static inline bool gameOver = false;
    static inline bool levelCompleted = false;

    // Scene references and editor values.
    std::int32_t currentLevelIndex = 1;  // the level of this run, 1 or more
    pg::GameObject* HoleMask = nullptr;
    pg::GameObject* pfPoint = nullptr;  // template of the floating score label
    int nbDie = 0;
    std::optional<InkGauge> ink;
    pg::GameObject* IncreaseAnimation = nullptr;
    pg::GameObject* end = nullptr;
    pg::UISlider* sliderProgressLevel = nullptr;
    pg::UIText* currentLevelText = nullptr;
    pg::UIText* nextLevelText = nullptr;
    pg::UIText* scoreText = nullptr;
    pg::UIText* bestScoreText = nullptr;
    pg::UIText* diamondsText = nullptr;
    int score = 0;
    int bestScore = 0;
    int diamonds = 0;
    int maxHoleLvl = 0;
    int savedHoleLevel = 0;
    float savedInk = 0.0f;
    bool isGameStarted = false;
    bool isBonusActive = false;
    pg::UISlider* bonusSlider = nullptr;
    pg::GameObject* tapBonus = nullptr;
    pg::GameObject* VortexEffect = nullptr;
    pg::UIImage* img = nullptr;
    pg::GameObject* gameOverPanel = nullptr;
    pg::GameObject* completeLevelPanel = nullptr;
    pg::GameObject* firework = nullptr;
    pg::UIText* gameOverscoreText = nullptr;
    pg::UIText* gameOverbestScoreText = nullptr;
    pg::GameObject* Player = nullptr;  // template
    pg::GameObject* Hole = nullptr;    // template
    int totalCharacters = 0;
    float speedBase = 0.0f;
    float speedLvl = 0.0f;
    float holeSize = 0.64f;
    pg::GameObject* holeForObj = nullptr;
    bool isBonusEnd = false;
    int runDiamonds = 0;
    pg::UIText* runDiamondsText = nullptr;
    pg::GameObject* bonusText = nullptr;
    pg::UIText* bigleveltext = nullptr;

    // Run state that the scene does not set (kept public for the tests of its edge cases).
    float maxDistance = 0.0f;
    float currentDistance = 0.0f;
    int nbEntityEat = 0;
    float bonusThreshold = 500.0f;
    float sizeCounter = 60.0f;
    float sizeCounterScale = 60.0f;
    float realSize = 1.0f;
    float shrinkClock = 0.0f;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // Scoring.
    void scoreCharacter(pg::Vec3 position, int type);
    void scoreObject(pg::Vec3 position, int type);
    void addInk();
    // Ink amount sent per swallow for a gauge at level `holeLevel`.
    static float inkAmountFor(int holeLevel);
    static pg::Color rgb255(int r, int g, int b);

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

    // The speed value shown by the shop and followed by the follower.
    float speedValue() const { return speedBase + speedLvl * 0.02f; }
    // Shrink step chosen by the current size, taken from the size counter at each tick.
    float shrinkStep() const;

private:
    void followHole();
    void changeSizeUpdate();
    void pulseStep(pg::Vec3 startScale, pg::Vec3 endScale, float t);
    pg::GameObject* makeLabel(pg::Vec3 position);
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
