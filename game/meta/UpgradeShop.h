#pragma once
// The upgrade shop shown before a run: two purchases that spend the banked diamonds on the
// forward speed and on the hole-size level, and the labels that show both. The shop keeps
// its labels fresh until the run starts, then hides its panel and shows the steering hint.
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/UI.h"

namespace game {

class UpgradeShop : public pg::BehaviourT<UpgradeShop> {
  public:
    pg::GameObject* panelSkin = nullptr;
    pg::GameObject* joystick = nullptr;
    pg::UIText* textSpeed = nullptr;
    pg::UIText* textSize = nullptr;
    pg::UIText* priceSpeed = nullptr;  // the price, or "MAX" once the top level is bought
    pg::UIText* priceSize = nullptr;
    bool isStarted = false;
    int amountForSpeed = 300;
    int amountForSize = 900;

    void update() override;

    // Bound to the shop's buttons. Each takes its price from the stored diamonds, stores
    // the new count and level together in one write, and does nothing when the diamonds
    // fall short, the level is at the top the shop sells, or the write does not land.
    void increaseSpeed();
    void increaseMaxLvl();

    // "X" and the speed value with up to seven significant digits ("X1.9", "X1.92").
    static std::string speedLabel(float speedValue);
    // The size level as the start size it gives, in percent of the first one ("107%").
    static std::string sizeLabel(int sizeLevel);
    bool speedMaxed() const;
    bool sizeMaxed() const;

  private:
    void refreshSpeed();
    void refreshSize();
};

}  // namespace game
