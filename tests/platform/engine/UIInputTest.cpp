#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/UI.h"
#include "platform/engine/UIInput.h"
#include "tests/support/Harness.h"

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

// Widgets laid out near the canvas' edges, for screens of other shapes than the canvas'.
struct EdgeScene {
    enum Edge { Low = -1, None = 0, High = 1 };  // left / bottom, neither, right / top
    struct Widget {
        const char* name;
        const char* parent;  // nullptr: top-level
        pg::Vec2 at, size;
        bool button;
        bool centred;  // anchored `Centre`
        Edge x, y;     // the screen edges it must keep to
    };
    // A child lies wherever its tree's anchor takes it, whatever band it lies in itself
    // ("CornerBadge", "BarEnd", "PromptMark", "LowMark").
    static constexpr Widget kWidgets[] = {
        {"Corner", nullptr, {46, 830}, {60, 60}, true, false, Low, High},
        {"CornerMark", "Corner", {36, 830}, {10, 30}, false, false, Low, High},
        {"CornerBadge", "Corner", {200, 700}, {30, 20}, false, false, Low, High},
        {"Mid", nullptr, {270, 480}, {120, 80}, true, false, None, None},
        // A bar across the middle: its end button lies in the right band but stays on it.
        {"Bar", nullptr, {270, 905}, {412, 56}, false, false, None, High},
        {"BarEnd", "Bar", {448, 905}, {56, 56}, true, false, None, High},
        // A full-screen layer passes the choice to what it holds; `Centre` keeps it centred.
        {"Layer", nullptr, {270, 480}, {540, 960}, false, false, None, None},
        {"Low", "Layer", {470, 120}, {100, 60}, true, false, High, Low},
        {"Prompt", "Layer", {200, 40}, {120, 40}, true, true, None, None},
        {"PromptMark", "Prompt", {240, 40}, {20, 20}, false, false, None, None},
        {"LowMark", "Low", {300, 240}, {20, 20}, false, false, High, Low},
    };

    EdgeScene()
        : harness([](pg::Scene& s) {
              for (const Widget& w : kWidgets) {
                  pg::GameObject* parent = w.parent ? s.findByName(w.parent) : nullptr;
                  pg::GameObject* o =
                      s.createObject(w.name, parent ? &parent->transform() : nullptr);
                  o->transform().setPosition(pg::Vec3(w.at, 0));
                  auto* r = o->addComponent<pg::UIRect>();
                  r->size = w.size;
                  if (w.centred) r->anchor = pg::UIRect::Anchor::Centre;
                  if (w.button) o->addComponent<pg::UIButton>();
              }
          }) {
        harness.frame();
    }
    pg::GameObject& operator[](const char* name) { return *harness.scene().findByName(name); }
    testing_support::Harness harness;
};

struct ScreenSize {
    int w, h;
};
// Phones of today (19.5:9, 20:9), a landscape window, a wider one, and the canvas' own
// shape, where every rule holds at once because there is no slack to give.
constexpr ScreenSize kScreens[] = {{360, 780}, {1080, 2400}, {960, 540}, {1400, 960}, {540, 960}};

TEST(UIInput, TreesNearAnEdgeKeepTheirDistanceToTheScreensEdge) {
    EdgeScene scene;
    for (const ScreenSize size : kScreens) {
        pg::Screen::setSize(size.w, size.h);
        const pg::CanvasFit fit = pg::CanvasFit::current();
        const pg::Vec2 screen(size.w, size.h);
        for (const EdgeScene::Widget& w : EdgeScene::kWidgets) {
            SCOPED_TRACE(std::string(w.name) + " at " + std::to_string(size.w) + "x" +
                         std::to_string(size.h));
            const pg::ScreenRect r = pg::CanvasScaler::rectOf(scene[w.name]);
            const pg::Vec2 canvasMin = w.at - w.size * 0.5f, canvasMax = w.at + w.size * 0.5f;
            const pg::Vec2 centred = fit.toScreen(w.at);
            const pg::Vec2 canvasSize(pg::Canvas::width, pg::Canvas::height);
            for (int axis = 0; axis < 2; ++axis) {
                if (w.size[axis] >= canvasSize[axis]) {  // a layer covers the screen
                    EXPECT_FLOAT_EQ(r.min[axis], 0.0f);
                    EXPECT_FLOAT_EQ(r.max[axis], screen[axis]);
                    continue;
                }
                EXPECT_NEAR(r.max[axis] - r.min[axis], w.size[axis] * fit.scale, 1e-3f);
                switch (axis == 0 ? w.x : w.y) {
                    case EdgeScene::Low:
                        EXPECT_NEAR(r.min[axis], canvasMin[axis] * fit.scale, 1e-3f) << axis;
                        break;
                    case EdgeScene::High:
                        EXPECT_NEAR(screen[axis] - r.max[axis],
                                    (canvasSize[axis] - canvasMax[axis]) * fit.scale, 1e-3f)
                            << axis;
                        break;
                    case EdgeScene::None:
                        EXPECT_NEAR((r.min[axis] + r.max[axis]) * 0.5f, centred[axis], 1e-3f)
                            << axis;
                        break;
                }
            }
        }
    }
    pg::Screen::setSize(540, 960);
}

// Every button is hit exactly inside the rectangle it is drawn in, through the pointer's
// path of a real frame as well as by a direct query.
TEST(UIInput, AnAnchoredButtonIsHitWhereItIsDrawn) {
    EdgeScene scene;
    for (const ScreenSize size : kScreens) {
        pg::Screen::setSize(size.w, size.h);
        for (const EdgeScene::Widget& w : EdgeScene::kWidgets) {
            if (!w.button) continue;
            SCOPED_TRACE(std::string(w.name) + " at " + std::to_string(size.w) + "x" +
                         std::to_string(size.h));
            pg::GameObject& obj = scene[w.name];
            const auto* button = obj.getComponent<pg::UIButton>();
            const pg::ScreenRect r = pg::CanvasScaler::rectOf(obj);
            const pg::Vec2 mid = (r.min + r.max) * 0.5f;
            const float in = 0.25f, out = 0.75f;  // pixels inside and outside an edge
            struct Probe {
                pg::Vec2 at;
                bool hits;
            };
            const Probe probes[] = {
                {mid, true},
                {{r.min.x + in, r.min.y + in}, true},
                {{r.max.x - in, r.max.y - in}, true},
                {{r.min.x - out, mid.y}, false},
                {{r.max.x + out, mid.y}, false},
                {{mid.x, r.min.y - out}, false},
                {{mid.x, r.max.y + out}, false},
            };
            for (const Probe& p : probes)
                EXPECT_EQ(pg::UIInput::buttonAtScreen(scene.harness.scene(), p.at) == button,
                          p.hits)
                    << p.at.x << "," << p.at.y;

            int clicks = 0;
            obj.getComponent<pg::UIButton>()->onClick = [&clicks] { ++clicks; };
            scene.harness.input.tap(mid);
            scene.harness.frames(2);
            EXPECT_EQ(clicks, 1);
            obj.getComponent<pg::UIButton>()->onClick = nullptr;
        }
    }
    pg::Screen::setSize(540, 960);
}

}  // namespace
