#pragma once
// Colliders of the ordinary physics world. (The physics module fills in the shapes.)
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace pg {

class Collider : public Component {
public:
    bool isTrigger = false;
};

}  // namespace pg
