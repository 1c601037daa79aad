#pragma once
// The run as plain data: what the store holds for the player, what this run has gathered,
// the hole's size and where the run stands. `GameManager` owns the one record of a scene
// and is its only writer; everyone else reads it through `GameManager::run()`.
#include <cstdint>

namespace game {

struct RunState {
    std::int32_t level = 1;  // the level played, 1 or more

    // Kept in the store between runs.
    int score = 0;
    int bestScore = 0;
    int bankedDiamonds = 0;  // spent in the shop
    int maxHoleLevel = 0;
    int bonusCount = 0;  // swallows towards the bonus
    float bonusThreshold = 500.0f;
    int savedHoleLevel = 0;  // the ink gauge as the last level left it
    float savedInk = 0.0f;
    float speedBase = 0.0f;
    float speedLevel = 0.0f;

    // Gathered by this run.
    int carriedScore = 0;     // the score the run began with, carried from the levels before
    int runDiamonds = 0;      // banked when the level is complete
    int swallowed = 0;        // crowd characters caught
    int totalCharacters = 0;  // crowd characters the level made

    // The hole's size: the counter that swallows raise and the shrink lowers, its value as
    // a size, and the size the hole shows, which follows that value.
    float sizeCounter = 60.0f;
    float sizeCounterScale = 60.0f;
    float targetSize = 1.0f;
    float holeSize = 0.64f;
    float shrinkClock = 0.0f;    // scaled time towards the next shrink tick
    float bonusTapClock = 1.0f;  // scaled time since the last tap that the bonus phase took

    // Distance from the hole to the finish: at the start, and the least so far.
    float maxDistance = 0.0f;
    float currentDistance = 0.0f;

    // Where the run stands. `ending` is set as an end sequence begins, `gameOver` and
    // `levelComplete` once it has shown its panel.
    bool started = false;
    bool ending = false;
    bool gameOver = false;
    bool levelComplete = false;
    bool bonusActive = false;
    bool inBonusZone = false;  // the hole is past the finish line

    // The speed value shown by the shop and followed by the follower.
    float speedValue() const { return speedBase + speedLevel * 0.02f; }
    bool ended() const { return gameOver || levelComplete; }
};

}  // namespace game
