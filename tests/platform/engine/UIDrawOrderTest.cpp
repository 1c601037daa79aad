/*
 * Tests the order in which widgets are collected for drawing and the screen rectangles they get,
 * on small scenes built in a harness.
 */
#include <gtest/gtest.h>

#include "platform/engine/Screen.h"
#include "platform/engine/UI.h"
#include "tests/support/Harness.h"

namespace {

pg::GameObject* widget(pg::Scene& s, const char* name, pg::GameObject* parent, int order,
                       pg::Vec2 centre = pg::Vec2(270, 480), pg::Vec2 size = pg::Vec2(100, 40)) {
    // Position and size are in canvas units, and the defaults put a widget at the centre of the
    // 540 by 960 canvas.
    pg::GameObject* o = s.createObject(name, parent ? &parent->transform() : nullptr);
    o->transform().setPosition(pg::Vec3(centre, 0.0f));
    auto* r = o->addComponent<pg::UIRect>();
    r->size = size;
    r->order = order;
    return o;
}

std::vector<std::string> names(const pg::Scene& s) {
    std::vector<pg::GameObject*> ws;
    pg::collectWidgets(s, ws);
    std::vector<std::string> out;
    for (auto* w : ws) out.push_back(w->name());
    return out;
}

TEST(UIDrawOrder, ParentsFirstSiblingsByOrderHiddenTreesLeftOut) {
    testing_support::Harness h([](pg::Scene& s) {
        pg::GameObject* canvas = widget(s, "Canvas", nullptr, 0);
        pg::GameObject* panel = widget(s, "Panel", canvas, 10);
        widget(s, "PanelText", panel, 0);
        widget(s, "Hud", canvas, 0);
        pg::GameObject* hidden = widget(s, "Hidden", canvas, 5);
        widget(s, "HiddenChild", hidden, 0);
        hidden->setActive(false);
        // A widget under a plain object starts its own tree.
        pg::GameObject* holder = s.createObject("Holder");
        // Order -1 puts this tree before Canvas, which has 0, although it was created later. In
        // the same way Hud (0) precedes Panel (10), while PanelText stays right behind its parent.
        widget(s, "Loose", holder, -1);
    });
    h.frame();
    EXPECT_EQ(names(h.scene()),
              (std::vector<std::string>{"Loose", "Canvas", "Hud", "Panel", "PanelText"}));
}

TEST(UIDrawOrder, FullCanvasWidgetsStretchOverAWiderScreen) {
    testing_support::Harness h([](pg::Scene& s) {
        widget(s, "Shade", nullptr, 0, pg::Vec2(270, 480), pg::Vec2(540, 960));
        widget(s, "Badge", nullptr, 0, pg::Vec2(270, 480), pg::Vec2(100, 40));
    });
    h.frame();
    pg::Screen::setSize(1080, 960);  // twice as wide: the canvas keeps its scale, centred
    const pg::ScreenRect shade = pg::CanvasScaler::rectOf(*h.scene().findByName("Shade"));
    const pg::ScreenRect badge = pg::CanvasScaler::rectOf(*h.scene().findByName("Badge"));
    // The screen size is shared by all tests in the process, so it is put back once both
    // rectangles are taken.
    pg::Screen::setSize(540, 960);
    EXPECT_FLOAT_EQ(shade.min.x, 0.0f);
    EXPECT_FLOAT_EQ(shade.max.x, 1080.0f);
    EXPECT_FLOAT_EQ(shade.max.y, 960.0f);
    // The canvas, 540 wide at scale 1, leaves 270 on either side of a 1080 screen, so the badge's
    // centre moves from x 270 to 540. Its width stays 100, where the shade, being as large as the
    // canvas, grows to the full 1080.
    EXPECT_FLOAT_EQ(badge.min.x, 540.0f - 50.0f);
    EXPECT_FLOAT_EQ(badge.max.x, 540.0f + 50.0f);
    EXPECT_FLOAT_EQ(badge.min.y, 460.0f);
}

}  // namespace
