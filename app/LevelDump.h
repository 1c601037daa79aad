#pragma once
// The level inspector: builds level N exactly as a run does (the real "GameScene",
// headless, through the creation and first-frame steps) on a temporary in-memory store,
// then reads back what was created. The player's own store is never opened.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace app {

// Parses the inspector's level argument: a whole decimal number of 1 or more.
std::optional<int> parseLevelNumber(const std::string& text);

// Builds level `level` and describes it. Leaves no scene, world or store behind.
nlohmann::ordered_json levelReport(int level);

// Prints the report of `level` as one JSON document on stdout; returns the exit code.
int dumpLevel(int level);

}  // namespace app
