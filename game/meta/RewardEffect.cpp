#include "game/meta/RewardEffect.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "game/flow/GameManager.h"
#include "game/level/SeededRandom.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UI.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/tween/Tween.h"

namespace game {

namespace {
// Totals beyond the integer range (a hand-edited store) stay at its ends.
int clampToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);  // truncates towards zero
}
}  // namespace

void RewardEffect::awake() {
    startCoroutine(goDiamsPopup());
}

pg::Routine RewardEffect::goDiamsPopup() {
    const int from = pg::PlayerPrefs::getInt("NbDiams", 0);
    animateReward();
    const GameManager* gm = GameManager::in(gameObject()->scene());
    const int gained = gm ? gm->run().runDiamonds : 0;
    const int total = clampToInt(static_cast<double>(from) + static_cast<double>(gained));
    // The count-up belongs to this object: it dies with the panel and the scene, so it never
    // writes into the next run's game manager.
    pg::Tweens::to(
        static_cast<float>(from), static_cast<float>(total), 1.0f,
        [self = pg::Ref<pg::GameObject>(gameObject())](float v) {
            pg::GameObject* o = self.get();
            GameManager* g = o ? GameManager::in(o->scene()) : nullptr;
            if (g) g->setBankedDiamonds(clampToInt(static_cast<double>(v)));
        },
        gameObject());
    pg::PlayerPrefs::setInt("NbDiams", total);
    co_await pg::seconds(1.0f);
}

void RewardEffect::animateReward() {
    if (!rewardPf || !parent || !begin || !destination) return;
    pg::Scene* scene = gameObject()->scene();
    const pg::Vec3 own = transform().position();
    // The icons keep to the centred canvas while they fly (their template is anchored
    // `Centre`), so they start and end where the anchor and the counter are drawn, wherever
    // the screen's edges have taken those.
    const pg::Vec3 from(pg::CanvasScaler::drawnCentre(*begin), begin->transform().position().z);
    const pg::Vec3 to(pg::CanvasScaler::drawnCentre(*destination),
                      destination->transform().position().z);
    for (int i = 0; i < amount; ++i) {
        const pg::Vec3 start = from + pg::Vec3(120.0f, -30.0f, 0.0f);
        pg::GameObject* icon =
            scene->instantiate(*rewardPf, start, pg::identityQuat(), &parent->transform());
        const float tx = SharedRandom::range(own.x - 150.0f, own.x + 150.0f);
        const float ty = SharedRandom::range(own.y - 150.0f, own.y + 150.0f);
        const float burst = SharedRandom::range(0.3f, 0.6f);
        const float flight = SharedRandom::range(0.25f, 0.5f);
        const pg::Vec3 end = to + pg::Vec3(xOffset, 0.0f, 0.0f);
        pg::Sequence(*icon)
            .appendMove(pg::Vec3(tx, ty, 0.0f), burst, pg::Ease::OutBack)
            .appendMove(end, flight, pg::Ease::Linear)
            .onComplete([icon_ref = pg::Ref<pg::GameObject>(icon)] {
                if (pg::GameObject* o = icon_ref.get()) o->scene()->destroy(o);
            })
            .play();
    }
}

}  // namespace game
