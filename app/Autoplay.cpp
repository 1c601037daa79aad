#include "app/Autoplay.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/crowd/Components.h"
#include "game/crowd/Swallowable.h"
#include "game/flow/GameManager.h"
#include "game/level/LevelLayout.h"
#include "platform/ecs/World.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"

namespace app {

namespace {
constexpr float kCentre = game::layout::kStreetCentreX;
constexpr float kHalfWidth = 2.6f;  // how far from the centre line it aims
constexpr int kBins = 27;           // 0.2-unit lanes across the street
// A row counts as passed once it is this far behind the hole.
constexpr float kPassed = -0.2f;
// Depth of one formation row (blocks are at most 0.9 deep).
constexpr float kRowDepth = 1.2f;
// Another lane must be this much better before the hole leaves the one it is on: the hole
// trails the ball and needs close to half a second to change lanes.
constexpr float kStickiness = 1.3f;
// Weight of the row after the nearest one: a lane good for both saves a lane change.
constexpr float kNextRowWeight = 0.6f;

float laneX(int bin) {
    return kCentre - kHalfWidth + (2.0f * kHalfWidth) * static_cast<float>(bin) / (kBins - 1);
}
}  // namespace

void Autoplay::drive(pg::ScriptedInput& input) {
    pg::Scene* scene = pg::SceneManager::activeScene();
    const game::GameManager* gm = game::GameManager::in(scene);
    if (!gm || !gm->run().started || gm->run().ending || !gm->links().holeMask) {
        // Between runs it forgets its aim: each run is played as if it were the first.
        if (holding_) input.release();
        holding_ = false;
        lane_ = -1;
        targetX_ = kCentre;
        return;
    }
    const pg::Vec3 hole = gm->links().holeMask->transform().position();
    const float reach = std::max(0.3f, gm->run().holeSize * 0.5f);

    // What can still be swallowed: crowd characters on the ground, and scene objects that
    // score themselves (a diamond grows the hole the most).
    items_.clear();
    if (auto* world = pg::ecs::World::defaultGameObjectInjectionWorld()) {
        world->entityManager()
            .createQuery<game::CharacterTag, pg::ecs::Translation>()
            .forEach<game::CharacterTag, pg::ecs::Translation>(
                [&](pg::ecs::Entity, game::CharacterTag& tag, pg::ecs::Translation& t) {
                    if (!tag.isOk && t.value.y > -1.0f)
                        items_.push_back({t.value.x, t.value.z, 1.0f});
                });
    }
    scene->forEachObject([&](pg::GameObject& o) {
        auto* other = o.getComponent<game::Swallowable>();
        if (!other || other->isValid) return;
        pg::Vec3 p = o.transform().position();
        if (p.y < -0.5f) return;
        items_.push_back({p.x, p.z, other->type == game::ScoreKind::Diamond ? 6.0f : 2.0f});
    });

    // The nearest row ahead decides the lane: rows come about as often as the hole can
    // change lanes, so it commits to one row at a time.
    float rowZ = 1e9f;
    for (const auto& it : items_)
        if (it.z - hole.z > kPassed && std::fabs(it.x - kCentre) < kHalfWidth + 0.5f)
            rowZ = std::min(rowZ, it.z);
    float nextZ = 1e9f;
    for (const auto& it : items_)
        if (it.z > rowZ + kRowDepth && std::fabs(it.x - kCentre) < kHalfWidth + 0.5f)
            nextZ = std::min(nextZ, it.z);
    std::array<float, kBins> weight{};
    for (const auto& it : items_) {
        float k;
        if (it.z >= rowZ - 0.05f && it.z <= rowZ + kRowDepth)
            k = 1.0f;
        else if (it.z >= nextZ - 0.05f && it.z <= nextZ + kRowDepth)
            k = kNextRowWeight;
        else
            continue;
        for (int b = 0; b < kBins; ++b) {
            float d = std::fabs(laneX(b) - it.x);
            if (d < reach)
                weight[static_cast<std::size_t>(b)] += k * it.value * (1.0f - 0.5f * d / reach);
        }
    }

    int best = -1;
    float bestWeight = 0.0f;
    for (int b = 0; b < kBins; ++b) {
        // Between equal lanes, the one nearer the hole.
        float w = weight[static_cast<std::size_t>(b)] - 0.05f * std::fabs(laneX(b) - hole.x);
        if (w > bestWeight) {
            bestWeight = w;
            best = b;
        }
    }
    if (best >= 0 && lane_ >= 0 && best != lane_ &&
        weight[static_cast<std::size_t>(best)] <
            kStickiness * weight[static_cast<std::size_t>(lane_)])
        best = lane_;
    lane_ = best;
    // With no lane worth taking the aim drifts back to the centre line: 2 % of the way in
    // each frame of 1/60 s, the same drift at any frame time.
    const float back = pg::catchUpFraction(0.02f, pg::kReferenceFrameTime, pg::Time::deltaTime());
    targetX_ = best >= 0 ? laneX(best) : kCentre + (targetX_ - kCentre) * (1.0f - back);

    // Aimed through the camera that draws the picture, as a finger would.
    const pg::Camera* cam = pg::Camera::main();
    if (!cam) return;
    // Point at the ground a little ahead of the hole, on the chosen lane.
    pg::Vec3 screen = cam->worldToScreenPoint(pg::Vec3(targetX_, 0.0f, hole.z + 3.0f));
    pg::Vec2 point(screen.x, screen.y);
    if (!input.held())
        input.press(point);
    else
        input.moveTo(point);
    holding_ = true;
}

void holdAt(pg::ScriptedInput& input, pg::Vec2 point) {
    const game::GameManager* gm = game::GameManager::in(pg::SceneManager::activeScene());
    const bool playing = gm && gm->run().started && !gm->run().ending;
    if (playing && !input.held())
        input.press(point);
    else if (!playing && input.held())
        input.release();
}

}  // namespace app
