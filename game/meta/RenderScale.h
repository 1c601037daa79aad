#pragma once
// Lowers the 3D rendering resolution to 65 % of the display's, once per scene load, before
// the first frame. The display mode itself is left alone: the 3D scene renders at the
// lowered size and is scaled up to the window, while the interface stays sharp.
#include "platform/engine/Behaviour.h"

namespace game {

class RenderScale : public pg::BehaviourT<RenderScale> {
  public:
    void start() override;
    void update() override {}

    struct Size {
        int width, height;
    };
    // w x 0.65 and h x 0.65 in 32-bit floats, truncated towards zero.
    static Size lowered(int width, int height);
};

}  // namespace game
