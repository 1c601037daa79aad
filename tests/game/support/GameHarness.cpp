/*
 * Starts the game on the engine harness, in "TestScene" only when a builder is given.
 */
#include "tests/game/support/GameHarness.h"

#include "game/Startup.h"

namespace testing_support {

GameHarness::GameHarness(std::function<void(pg::Scene&)> builder) : Harness(builder, NoStart{}) {
    game::startGame(builder ? "TestScene" : game::kGameSceneName);
}

}  // namespace testing_support
