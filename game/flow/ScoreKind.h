#pragma once
// What scored: the kind a swallowed thing hands to `GameManager::scoreCharacter` or
// `scoreObject`. The values are those the scene editor stores; any other value of an
// object scores as `PropCube` does, any other value of a character as `Level2Character`
// does but for its points.
#include <cstdint>

namespace game {

enum class ScoreKind : std::int32_t {
    Object = 0,           // an ordinary object: the level + 1 points, a small red label
    Character = 1,        // a crowd character: the level + 1, a small red label
    Level2Character = 2,  // a level-2 crowd character: the level + 11, a large purple label
    PropCube = 5,         // a prop cube: the level + 16, a large blue label
    Diamond = 99,         // 1 point, grows the hole by 20 and joins the run's diamonds
    BonusPrize = 100,     // 10 points
};

// Diamonds and bonus prizes score only in the bonus zone, beyond the finish.
constexpr bool isBonusKind(ScoreKind k) {
    return k == ScoreKind::Diamond || k == ScoreKind::BonusPrize;
}

}  // namespace game
