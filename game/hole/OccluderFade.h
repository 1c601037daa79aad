#pragma once
// Fades what stands between the main camera and the hole, so that the opening always shows.
// Every renderer under the roots that is not part of the ground (not cuttable) and whose
// bounds come within the hole's radius of the line of sight from the camera to the hole's
// centre eases towards `fadedAlpha`; every other one eases back to opaque. Render only:
// nothing the game plays reads an alpha.
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace pg {
class Transform;
class MeshRenderer;
}  // namespace pg

namespace game {

class OccluderFade : public pg::BehaviourT<OccluderFade> {
  public:
    std::vector<pg::Transform*>
        roots;  // what may stand in the way: the level's dressing, the finish
    float fadedAlpha = 0.3f;
    float fadeTime = 0.12f;  // seconds to go two thirds of the way

    void update() override;

    // Whether a sphere stands in the way of the sight line from `eye` to the hole at `hole`
    // of radius `holeRadius` (the line's last tenth, at the hole, does not count: what stands
    // there is seen beside or behind the opening).
    static bool blocks(pg::Vec3 eye, pg::Vec3 hole, float holeRadius, pg::Vec3 centre,
                       float radius);

  private:
    std::vector<pg::MeshRenderer*> found_;
};

}  // namespace game
