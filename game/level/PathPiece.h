#pragma once
// One piece of the path as the level plan sees it: its kind and size.
#include <cstdint>

namespace game {

// Kind of a path piece. Carried for the scene's authors; the level plan never reads it.
enum class PathPieceType : std::int32_t {
    Start = 0,
    End = 1,
    Straight = 2,
    TurnRight = 3,
    TurnLeft = 4,
    TurnRightShort = 5,
    TurnLeftShort = 6,
    Plat1 = 7,
    Plat2 = 8,
    Plat3 = 9,
    Plat4 = 10,
};

// A piece's length along the forward axis (`y`) and the sideways shift (`x`) that the
// piece placed after it receives.
struct PathPiece {
    float x = 0.0f;
    float y = 0.0f;
    PathPieceType type = PathPieceType::Straight;
};

}  // namespace game
