#include <functional>
#include <string>

#include "game/meta/PauseMenu.h"
#include "game/scene/SceneContext.h"
#include "game/scene/UIBuilder.h"

namespace game {

using pg::Vec2;
namespace pal = ui::palette;

namespace {

// A wide panel button with its label; returns the label.
pg::UIText* panelButton(pg::Scene& s, const std::string& name, pg::GameObject* parent, float y,
                        pg::Color color, const std::string& label, pg::Color labelColor,
                        std::function<void()> onClick) {
    pg::UIButton* b = ui::button(s, name, parent, Vec2(270, y), Vec2(400, 92), color);
    b->onClick = std::move(onClick);
    return ui::text(s, name + "Label", b->gameObject(), Vec2(270, y), Vec2(380, 60), label, 30,
                    labelColor);
}

}  // namespace

void buildPauseContent(SceneContext& ctx) {
    pg::Scene& s = ctx.scene;
    pg::GameObject* menuObj = s.createObject("PauseMenu");
    auto* menu = menuObj->addComponent<PauseMenu>();

    // The pause button sits left of the score, under the level badge, clear of both, and
    // is a full finger wide at the smallest screens the canvas is fitted to.
    pg::UIButton* pause =
        ui::button(s, "PauseButton", ctx.canvas, Vec2(46, 830), Vec2(60, 60), pal::shade);
    pause->onClick = [menu] { menu->open(); };
    pause->gameObject()->getComponent<pg::UIRect>()->order = 6;
    for (float x : {36.0f, 56.0f})
        ui::image(s, "PauseBar", pause->gameObject(), Vec2(x, 830), Vec2(10, 30), pal::white,
                  pg::UIImage::Shape::Rect);
    pause->gameObject()->setActive(false);
    menu->button = pause->gameObject();

    // The shade is a button without an action: it takes every press the card's buttons do
    // not, over the whole screen, so none reaches the game.
    pg::UIButton* shade =
        ui::button(s, "PausePanel", ctx.canvas, Vec2(270, 480), Vec2(540, 960), pal::shade);
    pg::GameObject* panel = shade->gameObject();
    panel->getComponent<pg::UIImage>()->shape = pg::UIImage::Shape::Rect;
    panel->getComponent<pg::UIRect>()->order = 30;
    ui::image(s, "PauseCard", panel, Vec2(270, 490), Vec2(460, 500), pal::ink);
    ui::text(s, "PauseTitle", panel, Vec2(270, 670), Vec2(400, 80), "PAUSED", 60, pal::gold);
    panelButton(s, "ResumeButton", panel, 560, pal::green, "RESUME", pal::white,
                [menu] { menu->resume(); });
    menu->soundText =
        panelButton(s, "SoundButton", panel, 450, pg::Color(1, 1, 1, 0.92f),
                    PauseMenu::soundLabel(), pal::ink, [menu] { menu->toggleSound(); });
    menu->motionText =
        panelButton(s, "MotionButton", panel, 340, pg::Color(1, 1, 1, 0.92f),
                    PauseMenu::motionLabel(), pal::ink, [menu] { menu->toggleReducedMotion(); });
    menu->panel = panel;
    panel->setActive(false);
}

}  // namespace game
