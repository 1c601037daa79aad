#pragma once
// The game's one start-up sequence, shared by the program, the benchmarks and the tests:
// the stores, then the registration of the entity systems and scenes, the entity world
// "Default World" and the scene "GameScene".
#include <string>

namespace game {

inline constexpr const char* kGameSceneName = "GameScene";
inline constexpr const char* kDefaultWorldName = "Default World";

// Opens the stores a run reads and writes: the preferences, the analytics outbox and the
// folder for screenshots, all in `dataDir`. With an empty `dataDir` the preferences live in
// memory only and there is neither outbox nor folder: nothing is saved. Preferences open
// before are closed first (their pending writes written).
void openStores(const std::string& dataDir);
// Stores in memory only holding nothing but `level` as the current level: a level played
// from a clean slate, as the benchmarks and the tests play it.
void openStoresAtLevel(int level);
void closeStores();

// Starts the game on the open stores: registers its entity systems in simulation-group
// order and its scenes, makes the entity world "Default World" (with fresh systems) and
// requests `scene`, which the next frame builds. `scene` is "GameScene", or a scene that a
// test or benchmark registered beforehand around the game's.
void startGame(const std::string& scene = kGameSceneName);

// Starts the level again on the same stores and registrations: every entity world goes
// (its entities, systems and bodies), a fresh "Default World" is made and "GameScene" is
// requested; the scene load replaces every scene object.
void restartGame();

}  // namespace game
