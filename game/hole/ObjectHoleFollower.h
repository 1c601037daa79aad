#pragma once
// Keeps the hole-for-objects object on the hole mask, all three coordinates. It writes
// only when the mask has moved, so that the holed ground is not rebuilt for a hole that
// stands still.
#include "platform/engine/GameObject.h"

namespace game {

class ObjectHoleFollower : public pg::BehaviourT<ObjectHoleFollower> {
  public:
    pg::GameObject* maskHole = nullptr;
    void update() override {
        if (!maskHole) return;
        pg::Vec3 p = maskHole->transform().position();
        if (p != transform().position()) transform().setPosition(p);
    }
};

}  // namespace game
