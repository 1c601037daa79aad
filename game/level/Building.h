#pragma once
// One building template of a theme and how its copies are placed.
#include "platform/engine/Math.h"

namespace pg {
class GameObject;
}

namespace game {

struct Building {
    // x: sideways distance from the slab's centre line (right copies +x, left copies -x);
    // y: height of the origin; z is unused, the row depth takes its place.
    pg::Vec3 position{0.0f};
    pg::GameObject* obj = nullptr;
    pg::Vec3 scale{1.0f};  // local scale of every copy
};

}  // namespace game
