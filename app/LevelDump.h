#pragma once
// The level inspector: describes level N's plan, every choice the scene builds level N
// from (game::planLevel with the game's catalogue), as the scene places it before the
// first frame. Opens no store and builds no scene.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace app {

// Parses the inspector's level argument: a whole decimal number of 1 or more.
std::optional<int> parseLevelNumber(const std::string& text);

// Plans level `level` and describes it. Touches no store, scene or engine state.
nlohmann::ordered_json levelReport(int level);

// Prints the report of `level` as one JSON document on stdout; returns the exit code.
int dumpLevel(int level);

}  // namespace app
