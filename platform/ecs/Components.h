#pragma once
// Standard components of the entity runtime.
#include "platform/engine/Math.h"

namespace pg::ecs {

struct Translation {
    Vec3 value{0.0f};
};
struct Rotation {
    Quat value = identityQuat();
};
struct LocalToWorld {
    Mat4 value{1.0f};
};
// Marks a template entity: every query skips it unless it asks for the tag itself, and a
// copy made by `instantiate` does not carry it.
struct TemplateTag {};

}  // namespace pg::ecs
