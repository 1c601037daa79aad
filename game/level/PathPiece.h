#pragma once
// One piece template of the path and its kind.
#include <cstdint>

namespace pg {
class GameObject;
}

namespace game {

// Kind of a path piece. Carried for the scene's authors; the path generator never reads it.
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

// A piece template with its length along the forward axis (`y`) and the sideways shift
// (`x`) that the piece placed after it receives.
struct PathPiece {
    pg::GameObject* pf = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    PathPieceType type = PathPieceType::Straight;
};

}  // namespace game
