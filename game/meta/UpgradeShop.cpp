/*
 * Sells speed and size levels for banked diamonds and mirrors the run's levels in the labels.
 * Until the run starts, each update redraws both rows, then checks the started flag to swap the
 * panel for the joystick. A purchase checks funds and cap, writes count and level in one batch,
 * then passes the same numbers to the game manager, which the labels read.
 */
#include "game/meta/UpgradeShop.h"

#include <cstdint>
#include <cstdio>

#include "game/flow/GameManager.h"
#include "game/flow/Upgrades.h"
#include "platform/prefs/PlayerPrefs.h"

namespace game {

namespace {
void setText(pg::UIText* t, const std::string& s) {
    if (t) t->text = s;
}
}  // namespace

std::string UpgradeShop::speedLabel(float speedValue) {
    char buf[32];
    // Seven digits hide float error: 1.9f widens to about 1.89999998 and still prints as "X1.9".
    std::snprintf(buf, sizeof buf, "X%.7g", static_cast<double>(speedValue));
    return buf;
}

std::string UpgradeShop::sizeLabel(int sizeLevel) {
    const float f = upgrades::startSizeFactor(sizeLevel);
    // Adding a half before the cast rounds to the nearest percent: a factor of 1.068 gives 107.3,
    // shown as "107%".
    return std::to_string(static_cast<int>(f * 100.0f + 0.5f)) + "%";
}

// Without a game manager this is false, so the price label shows the amount rather than "MAX".
bool UpgradeShop::speedMaxed() const {
    const GameManager* gm = GameManager::in(gameObject()->scene());
    return gm && gm->run().speedLevel >= static_cast<float>(upgrades::kSpeedMax);
}

bool UpgradeShop::sizeMaxed() const {
    const GameManager* gm = GameManager::in(gameObject()->scene());
    return gm && gm->run().maxHoleLevel >= upgrades::kSizeMax;
}

void UpgradeShop::refreshSpeed() {
    if (const GameManager* gm = GameManager::in(gameObject()->scene()))
        setText(textSpeed, speedLabel(gm->speedValue()));
    setText(priceSpeed, speedMaxed() ? "MAX" : std::to_string(amountForSpeed));
}

void UpgradeShop::refreshSize() {
    if (const GameManager* gm = GameManager::in(gameObject()->scene()))
        setText(textSize, sizeLabel(gm->run().maxHoleLevel));
    setText(priceSize, sizeMaxed() ? "MAX" : std::to_string(amountForSize));
}

void UpgradeShop::update() {
    if (isStarted) return;
    const GameManager* gm = GameManager::in(gameObject()->scene());
    if (!gm) return;
    refreshSpeed();
    refreshSize();
    if (gm->run().started) {
        if (panelSkin) panelSkin->setActive(false);
        if (joystick) joystick->setActive(true);
        isStarted = true;
    }
}

void UpgradeShop::increaseSpeed() {
    GameManager* gm = GameManager::in(gameObject()->scene());
    const int d = pg::PlayerPrefs::getInt("NbDiams", 0);
    // The speed level comes from the store, while increaseMaxLvl takes its level from the run.
    const int s =
        upgrades::clampSpeedLevel(pg::PlayerPrefs::getInt("SpeedLvl", upgrades::kSpeedStart));
    if (!gm || d < amountForSpeed || s >= upgrades::kSpeedMax) return;
    {
        pg::PrefsBatch batch;
        pg::PlayerPrefs::setInt("NbDiams", d - amountForSpeed);
        pg::PlayerPrefs::setInt("SpeedLvl", s + upgrades::kSpeedStep);
        // A store that cannot take the purchase now keeps it pending with the diamonds it
        // cost (one transaction, saved with the next write): the game shows it as made.
        batch.commit();
    }
    // The manager is updated before the refresh because the label reads its speed value; 1000
    // diamonds at a price of 300 leave 700 here and in the store.
    gm->setBankedDiamonds(d - amountForSpeed);
    gm->setSpeedLevel(static_cast<float>(s + upgrades::kSpeedStep));
    refreshSpeed();
}

void UpgradeShop::increaseMaxLvl() {
    GameManager* gm = GameManager::in(gameObject()->scene());
    const int d = pg::PlayerPrefs::getInt("NbDiams", 0);
    if (!gm || d < amountForSize) return;
    const int m = upgrades::clampSizeLevel(gm->run().maxHoleLevel);
    if (m >= upgrades::kSizeMax) return;
    // Clamped once, so the store and the run receive the same level.
    const int next = upgrades::clampSizeLevel(m + upgrades::kSizeStep);
    {
        pg::PrefsBatch batch;
        pg::PlayerPrefs::setInt("NbDiams", d - amountForSize);
        pg::PlayerPrefs::setInt("MaxHoleLvl", next);
        batch.commit();
    }
    gm->setBankedDiamonds(d - amountForSize);
    gm->setMaxHoleLevel(next);
    refreshSize();
}

}  // namespace game
