#include "app/Autoplay.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/crowd/Components.h"
#include "game/crowd/PnjOther.h"
#include "game/flow/GameManager.h"
#include "platform/ecs/World.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Scene.h"

namespace app {

namespace {
constexpr float kCentre = 19.12f;
constexpr float kHalfWidth = 2.6f;  // how far from the centre line it aims
constexpr int kBins = 27;           // 0.2-unit lanes across the street
constexpr float kLookAhead = 9.0f;  // units ahead of the hole it plans for

float laneX(int bin) {
    return kCentre - kHalfWidth + (2.0f * kHalfWidth) * static_cast<float>(bin) / (kBins - 1);
}
}  // namespace

void Autoplay::drive(pg::ScriptedInput& input) {
    using game::GameManager;
    GameManager* gm = GameManager::instance;
    pg::Scene* scene = pg::SceneManager::activeScene();
    if (!gm || !scene || !gm->isGameStarted || GameManager::isGameEnd || !gm->HoleMask) {
        if (holding_) input.release();
        holding_ = false;
        return;
    }
    const pg::Vec3 hole = gm->HoleMask->transform().position();
    const float reach = std::max(0.3f, gm->holeSize * 0.5f);

    // Weigh what lies ahead by lane: near things count more, and the hole's width lets
    // one lane take in its neighbours.
    std::array<float, kBins> weight{};
    auto add = [&](float x, float z, float value) {
        float dz = z - hole.z;
        if (dz < -0.3f || dz > kLookAhead) return;
        float w = value / (1.0f + 0.35f * std::max(dz, 0.0f));
        for (int b = 0; b < kBins; ++b) {
            float d = std::fabs(laneX(b) - x);
            if (d < reach) weight[static_cast<std::size_t>(b)] += w * (1.0f - d / reach);
        }
    };
    if (auto* world = pg::ecs::World::defaultGameObjectInjectionWorld()) {
        world->entityManager()
            .createQuery<game::PnjTag, pg::ecs::Translation>()
            .forEach<game::PnjTag, pg::ecs::Translation>(
                [&](pg::ecs::Entity, game::PnjTag& tag, pg::ecs::Translation& t) {
                    if (!tag.isOk && t.value.y > -1.0f) add(t.value.x, t.value.z, 1.0f);
                });
    }
    scene->forEachObject([&](pg::GameObject& o) {
        auto* other = o.getComponent<game::PnjOther>();
        if (!other || other->isValid) return;
        pg::Vec3 p = o.transform().position();
        if (p.y < -0.5f) return;
        add(p.x, p.z, other->type == 99 ? 6.0f : 2.0f);  // a diamond grows the hole most
    });

    int best = -1;
    float bestWeight = 0.0f;
    for (int b = 0; b < kBins; ++b) {
        // Prefer lanes close to where the ball already is when weights tie.
        float w = weight[static_cast<std::size_t>(b)] - 0.05f * std::fabs(laneX(b) - hole.x);
        if (w > bestWeight) {
            bestWeight = w;
            best = b;
        }
    }
    targetX_ = best >= 0 ? laneX(best) : kCentre + (targetX_ - kCentre) * 0.98f;

    pg::Camera* cam = pg::Camera::main();
    if (!cam) return;
    pg::Vec3 screen = cam->worldToScreenPoint(pg::Vec3(targetX_, 0.0f, hole.z + 3.0f));
    pg::Vec2 point(screen.x, screen.y);
    if (!input.held())
        input.press(point);
    else
        input.moveTo(point);
    holding_ = true;
}

}  // namespace app
