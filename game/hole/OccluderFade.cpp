/*
 * Treats each renderer as a sphere around its bounds, tests it against the sight line from camera
 * to hole, and moves its alpha part of the way to the resulting goal. The alpha on the renderer is
 * the only fade state, so a fade can turn round midway without a jump. Without a main camera, game
 * manager or hole mask nothing is eased and the alphas stay as they are.
 */
#include "game/hole/OccluderFade.h"

#include <algorithm>
#include <cmath>

#include "game/flow/GameManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Render.h"
#include "platform/engine/Time.h"

namespace game {

bool OccluderFade::blocks(pg::Vec3 eye, pg::Vec3 hole, float holeRadius, pg::Vec3 centre,
                          float radius) {
    const pg::Vec3 line = hole - eye;
    const float length2 = glm::dot(line, line);
    if (length2 <= 0.0f) return false;
    // Finds the nearest point on the line, limited to its first nine tenths. On a line of 10, a
    // centre at 11 is measured from 9: 2 away, so radii of 1 and 0.5 do not block.
    const float t = std::clamp(glm::dot(centre - eye, line) / length2, 0.0f, 0.9f);
    return glm::length(centre - (eye + line * t)) < holeRadius + radius;
}

void OccluderFade::update() {
    const pg::Camera* cam = pg::Camera::main();
    const GameManager* gm = GameManager::in(gameObject()->scene());
    if (!cam || !gm || !gm->links().holeMask) return;
    const pg::Vec3 eye = cam->gameObject()->transform().position();
    const pg::Vec3 hole = gm->links().holeMask->transform().position();
    const float holeRadius = 0.5f * gm->run().holeSize;
    // Exponential easing: the same fade at any frame rate.
    const float dt = pg::Time::deltaTime();
    // A frame as long as fadeTime covers 1 - 1/e, about 63% of the gap. A fadeTime of 0 jumps
    // straight to the goal.
    const float ease = fadeTime > 0.0f ? 1.0f - std::exp(-dt / fadeTime) : 1.0f;

    found_.clear();
    for (pg::Transform* root : roots)
        if (root) root->gameObject()->getComponentsInChildren<pg::MeshRenderer>(found_);
    for (pg::MeshRenderer* r : found_) {
        if (r->cuttable || !r->mesh) continue;
        const pg::Transform& t = r->gameObject()->transform();
        const pg::Mat4 model = t.localToWorldMatrix();
        const pg::Vec3 centre(model *
                              pg::Vec4((r->mesh->boundsMin + r->mesh->boundsMax) * 0.5f, 1.0f));
        // Half the box's size in world scale; abs keeps mirrored scales positive. Its length
        // reaches the corners, so the sphere encloses the box however it is turned.
        const pg::Vec3 half =
            (r->mesh->boundsMax - r->mesh->boundsMin) * 0.5f * glm::abs(t.lossyScale());
        const float goal =
            blocks(eye, hole, holeRadius, centre, glm::length(half)) ? fadedAlpha : 1.0f;
        r->alpha += (goal - r->alpha) * ease;
        // Easing alone only approaches the goal, so the last thousandth is snapped to reach full
        // opacity exactly.
        if (std::fabs(r->alpha - goal) < 1e-3f) r->alpha = goal;
    }
}

}  // namespace game
