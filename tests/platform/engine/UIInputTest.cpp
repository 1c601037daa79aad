#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/UI.h"
#include "platform/engine/UIInput.h"

namespace {

// Logs what the game sees of the pointer, frame by frame.
struct PointerProbe : pg::BehaviourT<PointerProbe> {
    static inline std::vector<int> downs, helds;
    void update() override {
        downs.push_back(pg::Input::getMouseButtonDown(0));
        helds.push_back(pg::Input::getMouseButton(0));
    }
};

struct ButtonScene {
    ButtonScene() {
        pg::Engine::shutdown();
        PointerProbe::downs.clear();
        PointerProbe::helds.clear();
        pg::Engine::setInputSource(&input);
        pg::SceneManager::registerScene("ButtonTest", [this](pg::Scene& s) {
            s.createObject("Probe")->addComponent<PointerProbe>();
            pg::GameObject* root = s.createObject("Canvas");
            back = add(s, root, "Back", {270, 480}, {200, 200}, 5);
            front = add(s, root, "Front", {270, 480}, {100, 100}, 0);
            front->gameObject()->getComponent<pg::UIRect>()->order = -1;  // drawn first
            hidden = add(s, root, "Hidden", {100, 100}, {80, 80}, 0);
            hidden->gameObject()->setActive(false);
            off = add(s, root, "Off", {450, 100}, {80, 80}, 0);
            off->interactable = false;
        });
        pg::SceneManager::loadScene("ButtonTest");
        pg::Engine::frame(1.0f / 60.0f);
    }
    ~ButtonScene() {
        pg::Engine::shutdown();
        pg::Engine::setInputSource(nullptr);
    }
    pg::UIButton* add(pg::Scene& s, pg::GameObject* parent, const char* name, pg::Vec2 at,
                      pg::Vec2 size, int order) {
        pg::GameObject* o = s.createObject(name, &parent->transform());
        o->transform().setPosition(pg::Vec3(at, 0));
        auto* r = o->addComponent<pg::UIRect>();
        r->size = size;
        r->order = order;
        auto* b = o->addComponent<pg::UIButton>();
        b->onClick = [this, name] { clicks.push_back(name); };
        return b;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) pg::Engine::frame(1.0f / 60.0f);
    }
    pg::ScriptedInput input;
    pg::UIButton *back = nullptr, *front = nullptr, *hidden = nullptr, *off = nullptr;
    std::vector<std::string> clicks;
};

TEST(UIInput, CanvasFitsTheScreenCentred) {
    struct Case {
        int w, h;
        float scale;
        pg::Vec2 offset;
    };
    for (const Case c : {Case{540, 960, 1.0f, {0, 0}}, Case{1080, 1920, 2.0f, {0, 0}},
                         Case{1000, 960, 1.0f, {230, 0}}, Case{540, 1160, 1.0f, {0, 100}}}) {
        const auto f = pg::CanvasFit::forScreen(c.w, c.h);
        EXPECT_FLOAT_EQ(f.scale, c.scale);
        EXPECT_EQ(f.offset, c.offset);
        EXPECT_EQ(f.toCanvas(f.toScreen({135, 700})), pg::Vec2(135, 700));
    }
}

TEST(UIInput, APressGoesToTheButtonOnTopAndNotToTheGame) {
    struct Case {
        pg::Vec2 at;
        const char* clicked;  // nullptr: the game gets the press
    };
    const Case cases[] = {
        {{270, 480}, "Back"},                          // both overlap: the one drawn last is on top
        {{350, 480}, "Back"},  {{100, 100}, nullptr},  // hidden button
        {{450, 100}, nullptr},                         // not interactable
        {{20, 900}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        ButtonScene b;
        b.input.press(c.at);
        b.frames(3);
        b.input.release();
        b.frames(1);
        b.input.press({20, 20});  // a later press elsewhere is the game's again
        b.frames(1);
        ASSERT_EQ(b.clicks.size(), c.clicked ? 1u : 0u);
        if (c.clicked) {
            EXPECT_EQ(b.clicks[0], c.clicked);
        }
        const auto& d = PointerProbe::downs;
        const auto& h = PointerProbe::helds;
        const std::size_t n = d.size();
        ASSERT_GE(n, 5u);
        // Frames: press, held, held, release, new press.
        EXPECT_EQ(d[n - 5], c.clicked ? 0 : 1);
        EXPECT_EQ(h[n - 4], c.clicked ? 0 : 1);
        EXPECT_EQ(h[n - 3], c.clicked ? 0 : 1);
        EXPECT_EQ(h[n - 2], 0);
        EXPECT_EQ(d[n - 1], 1);
    }
}

TEST(UIInput, PointerMapsThroughTheFitOnLargerScreens) {
    pg::Screen::setSize(1080, 1920);
    {
        ButtonScene b;
        b.input.tap({540, 960});  // the canvas centre, at scale 2
        b.frames(2);
        ASSERT_EQ(b.clicks.size(), 1u);
        EXPECT_EQ(b.clicks[0], "Back");
    }
    pg::Screen::setSize(540, 960);
}

// A widget as large as the canvas is drawn over the whole screen, so it takes presses
// there too: a shade over a wide window keeps every press from the game, beyond the
// canvas as well. Only presses on buttons with an action count as clicks.
TEST(UIInput, AFullCanvasButtonTakesPressesOverTheWholeScreen) {
    pg::Screen::setSize(1400, 960);  // the canvas at scale 1, 430 px from either side
    {
        ButtonScene b;
        b.frames(1);
        pg::GameObject* shade = pg::SceneManager::activeScene()->createObject("Shade");
        shade->transform().setPosition(pg::Vec3(270, 480, 0));
        shade->addComponent<pg::UIRect>()->size = pg::Vec2(540, 960);
        shade->getComponent<pg::UIRect>()->order = 10;
        shade->addComponent<pg::UIButton>();  // no action: only keeps presses
        const std::uint64_t before = pg::UIInput::clicks();
        for (pg::Vec2 at : {pg::Vec2(20, 480), pg::Vec2(1380, 900), pg::Vec2(700, 480)}) {
            SCOPED_TRACE(at.x);
            b.input.tap(at);
            b.frames(2);
            EXPECT_EQ(PointerProbe::downs[PointerProbe::downs.size() - 2], 0);
        }
        EXPECT_TRUE(b.clicks.empty());
        EXPECT_EQ(pg::UIInput::clicks(), before);
        shade->setActive(false);
        b.input.tap({700, 480});  // the canvas centre: the button with an action
        b.frames(2);
        ASSERT_EQ(b.clicks.size(), 1u);
        EXPECT_EQ(pg::UIInput::clicks(), before + 1);
    }
    pg::Screen::setSize(540, 960);
}

}  // namespace
