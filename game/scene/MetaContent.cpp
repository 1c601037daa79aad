#include <cmath>
#include <functional>
#include <string>

#include "game/flow/GameManager.h"
#include "game/meta/FPSCounter.h"
#include "game/meta/RenderScale.h"
#include "game/meta/RewardEffect.h"
#include "game/meta/ScreenshotManager.h"
#include "game/meta/StartOfPlay.h"
#include "game/meta/UpgradeShop.h"
#include "game/scene/SceneContext.h"
#include "game/scene/UIBuilder.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"

namespace game {

using pg::Vec2;
using pg::Vec3;
namespace pal = ui::palette;

namespace {

// Dims a shop button while the banked diamonds do not cover its price. The button still
// takes the tap (and refuses it), so a tap on it never starts the run by accident.
class PriceTint : public pg::BehaviourT<PriceTint> {
  public:
    pg::UIImage* image = nullptr;
    pg::Color color{1.0f};
    int price = 0;
    std::function<bool()> soldOut;  // the top level is bought: nothing more to sell
    void update() override {
        const GameManager* gm = GameManager::in(gameObject()->scene());
        if (!image || !gm) return;
        const bool affordable = gm->run().bankedDiamonds >= price && !(soldOut && soldOut());
        image->color = affordable
                           ? color
                           : pg::Color(color.r * 0.45f, color.g * 0.45f, color.b * 0.45f, 0.85f);
    }
};

// The steering hint shown when play starts: a knob that swings left and right in its ring
// for a few seconds of play, or until the player has steered a little.
class SteerHint : public pg::BehaviourT<SteerHint> {
  public:
    pg::GameObject* knob = nullptr;
    float centerX = 270.0f;
    float swing = 48.0f;
    float showFor = 3.5f;
    float heldFor = 0.0f;
    float age = 0.0f;
    void update() override {
        const float dt = pg::Time::deltaTime();
        age += dt;
        if (pg::Input::getMouseButton(0)) heldFor += dt;
        if (age > showFor || heldFor > 0.6f) {
            gameObject()->setActive(false);
            return;
        }
        if (knob) {
            Vec3 p = knob->transform().position();
            p.x = centerX + swing * std::sin(age * 5.0f);
            knob->transform().setPosition(p);
        }
    }
};

// Hides its object once the run has started (the scene's next load shows it again).
class StartScreenOnly : public pg::BehaviourT<StartScreenOnly> {
  public:
    void update() override {
        const GameManager* gm = GameManager::in(gameObject()->scene());
        if (gm && gm->run().started) gameObject()->setActive(false);
    }
};

struct ShopButton {
    pg::UIText* value;
    pg::UIText* price;
    PriceTint* tint;
};

// One shop button: title, the level it raises, and its price with a diamond.
ShopButton shopButton(pg::Scene& s, pg::GameObject* panel, const std::string& name, float x,
                      const std::string& title, const std::string& price, pg::Color color,
                      int priceValue, std::function<void()> onClick) {
    pg::UIButton* b = ui::button(s, name, panel, Vec2(x, 150), Vec2(216, 176), color);
    b->onClick = std::move(onClick);
    pg::GameObject* bo = b->gameObject();
    auto* tint = bo->addComponent<PriceTint>();
    tint->image = bo->getComponent<pg::UIImage>();
    tint->color = color;
    tint->price = priceValue;
    ui::text(s, name + "Title", bo, Vec2(x, 212), Vec2(200, 34), title, 26, pal::white);
    pg::UIText* value =
        ui::text(s, name + "Value", bo, Vec2(x, 160), Vec2(200, 60), "", 50, pal::white);
    ui::image(s, name + "PriceBadge", bo, Vec2(x, 96), Vec2(132, 40),
              pg::Color(0.0f, 0.0f, 0.0f, 0.3f));
    ui::image(s, name + "PriceIcon", bo, Vec2(x - 36, 96), Vec2(26, 26), pal::diamond,
              pg::UIImage::Shape::Diamond);
    pg::UIText* priceText =
        ui::text(s, name + "Price", bo, Vec2(x + 16, 96), Vec2(80, 36), price, 28, pal::white);
    return {value, priceText, tint};
}

}  // namespace

void buildMetaContent(SceneContext& ctx) {
    pg::Scene& s = ctx.scene;
    GameManager* gm = ctx.gameManager;
    pg::GameObject* canvas = ctx.canvas;

    // Upgrade shop, at the bottom of the start screen.
    pg::GameObject* shopObj = s.createObject("SkillManager");
    auto* shop = shopObj->addComponent<UpgradeShop>();
    pg::GameObject* panel = ui::panel(s, "ShopPanel", canvas, Vec2(270, 150), Vec2(500, 200));
    panel->getComponent<pg::UIRect>()->order = 5;
    ui::image(s, "ShopBackground", panel, Vec2(270, 150), Vec2(500, 200), pal::shade);
    shop->panelSkin = panel;
    ShopButton speed =
        shopButton(s, panel, "SpeedButton", 150, "SPEED", std::to_string(shop->amountForSpeed),
                   pal::green, shop->amountForSpeed, [shop] { shop->increaseSpeed(); });
    shop->textSpeed = speed.value;
    shop->priceSpeed = speed.price;
    speed.tint->soldOut = [shop] { return shop->speedMaxed(); };
    ShopButton size =
        shopButton(s, panel, "SizeButton", 390, "SIZE", std::to_string(shop->amountForSize),
                   pal::pink, shop->amountForSize, [shop] { shop->increaseMaxLvl(); });
    shop->textSize = size.value;
    shop->priceSize = size.price;
    size.tint->soldOut = [shop] { return shop->sizeMaxed(); };

    // Steering hint, shown by the shop when play starts.
    pg::GameObject* hint = ui::panel(s, "Joystick", canvas, Vec2(270, 170), Vec2(220, 220));
    hint->getComponent<pg::UIRect>()->order = 5;
    ui::image(s, "JoystickRing", hint, Vec2(270, 190), Vec2(180, 64),
              pg::Color(1.0f, 1.0f, 1.0f, 0.25f));
    pg::GameObject* knob = ui::image(s, "JoystickKnob", hint, Vec2(270, 190), Vec2(56, 56),
                                     pg::Color(1.0f, 1.0f, 1.0f, 0.9f), pg::UIImage::Shape::Circle)
                               ->gameObject();
    ui::text(s, "JoystickText", hint, Vec2(270, 110), Vec2(480, 40), "HOLD & DRAG TO STEER", 28,
             pal::white);
    hint->addComponent<SteerHint>()->knob = knob;
    hint->setActive(false);
    shop->joystick = hint;

    // Start screen: the prompt and the behaviour that holds the world until the first tap.
    pg::UIText* prompt = ui::text(s, "TapToPlay", canvas, Vec2(270, 360), Vec2(480, 70),
                                  "TAP TO PLAY", 52, pal::white);
    prompt->gameObject()->getComponent<pg::UIRect>()->order = 5;
    // The big "LEVEL n" title is part of the start screen and leaves when play starts.
    if (gm && gm->links().bigLevelText)
        gm->links().bigLevelText->gameObject()->addComponent<StartScreenOnly>();
    pg::GameObject* startObj = s.createObject("StartOfPlay");
    startObj->addComponent<StartOfPlay>()->prompt = prompt->gameObject();

    // Reward effect on the level-complete panel: it runs when the panel is first shown.
    if (gm && gm->links().completeLevelPanel) {
        pg::GameObject* done = gm->links().completeLevelPanel;
        pg::GameObject* icon = s.createTemplate("RewardDiamond");
        auto* iconRect = icon->addComponent<pg::UIRect>();
        iconRect->size = Vec2(34, 34);
        iconRect->anchor = pg::UIRect::Anchor::Centre;  // it flies across the canvas
        auto* im = icon->addComponent<pg::UIImage>();
        im->color = pal::diamond;
        im->shape = pg::UIImage::Shape::Diamond;

        pg::GameObject* layer = ui::panel(s, "RewardIcons", done, Vec2(270, 480), Vec2(540, 960));
        layer->getComponent<pg::UIRect>()->order = 20;
        // Icons start at the anchor plus (120, -30): just at the "+N" of the panel.
        pg::GameObject* anchor = ui::panel(s, "RewardBegin", done, Vec2(150, 570), Vec2(1, 1));
        pg::GameObject* rewardObj =
            ui::panel(s, "RewardEffect", done, Vec2(270, 540), Vec2(300, 300));
        auto* reward = rewardObj->addComponent<RewardEffect>();
        reward->rewardPf = icon;
        reward->parent = layer;
        reward->begin = anchor;
        reward->destination = s.findByName("DiamondIcon");
        reward->amount = 10;
    }

    // Developer aids: P for a screenshot, the lowered 3D resolution, the fps readout.
    pg::GameObject* aids = s.createObject("DeveloperAids");
    aids->addComponent<ScreenshotManager>();
    aids->addComponent<RenderScale>();
    aids->addComponent<FPSCounter>();
}

}  // namespace game
