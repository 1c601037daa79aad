#pragma once
// The engine harness with the game started on it, as the program starts it: its entity
// systems, its scenes and "Default World", then "GameScene" or the test's own "TestScene".
#include <functional>

#include "tests/support/Harness.h"

namespace testing_support {

class GameHarness : public Harness {
  public:
    // With no `builder` the game's "GameScene" is loaded, else "TestScene" built by it.
    explicit GameHarness(std::function<void(pg::Scene&)> builder = {});
};

}  // namespace testing_support
