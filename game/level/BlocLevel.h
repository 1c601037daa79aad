#pragma once
// One piece template of the path and its kind.
#include <cstdint>

namespace pg {
class GameObject;
}

namespace game {

// Kind of a path piece. Carried for the scene's authors; the path generator never reads it.
enum class BlockType : std::int32_t {
    START = 0,
    END = 1,
    CHEMIN = 2,
    TURNRIGHT = 3,
    TURNLEFT = 4,
    TURNRIGHTSHORT = 5,
    TURNLEFTSHORT = 6,
    PLAT1 = 7,
    PLAT2 = 8,
    PLAT3 = 9,
    PLAT4 = 10,
};

// A piece template with its length along the forward axis (`y`) and the sideways shift
// (`x`) that the piece placed after it receives.
struct BlocLevel {
    pg::GameObject* pf = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    BlockType type = BlockType::CHEMIN;
};

}  // namespace game
