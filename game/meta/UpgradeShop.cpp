#include "game/meta/UpgradeShop.h"

#include <cstdint>
#include <cstdio>

#include "game/flow/GameManager.h"
#include "platform/prefs/PlayerPrefs.h"

namespace game {

namespace {
void setText(pg::UIText* t, const std::string& s) {
    if (t) t->text = s;
}
// Levels have no upper limit; a hand-edited store at the largest value wraps instead of
// overflowing.
int plus(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
}  // namespace

std::string UpgradeShop::speedLabel(float speedValue) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "X%.7g", static_cast<double>(speedValue));
    return buf;
}

void UpgradeShop::refreshSpeed() {
    if (const GameManager* gm = GameManager::in(gameObject()->scene()))
        setText(textSpeed, speedLabel(gm->speedValue()));
}

void UpgradeShop::update() {
    if (isStarted) return;
    const GameManager* gm = GameManager::in(gameObject()->scene());
    if (!gm) return;
    refreshSpeed();
    setText(textSize, std::to_string(gm->run().maxHoleLevel));
    if (gm->run().started) {
        if (panelSkin) panelSkin->setActive(false);
        if (joystick) joystick->setActive(true);
        isStarted = true;
    }
}

void UpgradeShop::increaseSpeed() {
    GameManager* gm = GameManager::in(gameObject()->scene());
    const int d = pg::PlayerPrefs::getInt("NbDiams", 0);
    const int s = pg::PlayerPrefs::getInt("SpeedLvl", 10);
    if (!gm || d < amountForSpeed) return;
    {
        pg::PrefsBatch batch;
        pg::PlayerPrefs::setInt("NbDiams", d - amountForSpeed);
        pg::PlayerPrefs::setInt("SpeedLvl", plus(s, 1));
        // A store that cannot take the purchase now keeps it pending with the diamonds it
        // cost (one transaction, saved with the next write): the game shows it as made.
        batch.commit();
    }
    gm->setBankedDiamonds(d - amountForSpeed);
    gm->setSpeedLevel(static_cast<float>(plus(s, 1)));
    refreshSpeed();
}

void UpgradeShop::increaseMaxLvl() {
    GameManager* gm = GameManager::in(gameObject()->scene());
    const int d = pg::PlayerPrefs::getInt("NbDiams", 0);
    if (!gm || d < amountForSize) return;
    const int m = gm->run().maxHoleLevel;
    {
        pg::PrefsBatch batch;
        pg::PlayerPrefs::setInt("NbDiams", d - amountForSize);
        pg::PlayerPrefs::setInt("MaxHoleLvl", plus(m, 7));
        batch.commit();
    }
    gm->setBankedDiamonds(d - amountForSize);
    gm->setMaxHoleLevel(plus(m, 7));
    setText(textSize, std::to_string(gm->run().maxHoleLevel));
}

}  // namespace game
