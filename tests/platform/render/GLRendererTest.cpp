#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/engine/Camera.h"
#include "platform/engine/GUI.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/UI.h"
#include "platform/render/GLRenderer.h"
#include "tests/platform/render/RenderFixture.h"
#include "tests/support/Harness.h"

namespace fs = std::filesystem;
using render_test::Image;
using render_test::Offscreen;
using render_test::StreetScene;

namespace {

fs::path tempPng(const std::string& name) {
    return fs::temp_directory_path() / ("pg-render-" + std::to_string(::getpid()) + "-" + name);
}

struct Rendered {
    Image image;
    pg::render::RenderStats stats;
    pg::Vec3 holeOnScreen{0.0f};
};

// Builds the scene in the real engine, runs a few frames through the GL renderer and
// captures the last.
Rendered renderScene(Offscreen& gl, const StreetScene& street, const std::string& name,
                     const std::function<void(pg::Scene&)>& more = {}) {
    Rendered out;
    testing_support::Harness h([&](pg::Scene& s) {
        street.build(s);
        if (more) more(s);
    });
    pg::Engine::setRenderer(gl.renderer.get());
    h.frames(3);
    const fs::path path = tempPng(name);
    EXPECT_TRUE(pg::ScreenCapture::captureScreenshot(path.string()));
    h.frame();
    EXPECT_TRUE(gl.renderer->lastCaptureWritten());
    out.stats = gl.renderer->stats();
    EXPECT_TRUE(out.image.load(path.string())) << path;
    if (pg::Camera* c = pg::Camera::main())
        out.holeOnScreen = c->worldToScreenPoint(street.holePosition);
    // PG_KEEP_CAPTURES=1 leaves the images for a look.
    if (!std::getenv("PG_KEEP_CAPTURES")) fs::remove(path);
    pg::Engine::setRenderer(nullptr);
    return out;
}

class GLRendererTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gl_ = new Offscreen();
        if (!gl_->open()) GTEST_SKIP() << "no offscreen GL: " << gl_->error;
    }
    static void TearDownTestSuite() {
        delete gl_;
        gl_ = nullptr;
    }
    void SetUp() override {
        if (!gl_ || !gl_->renderer) GTEST_SKIP() << "no offscreen GL";
    }
    static inline Offscreen* gl_ = nullptr;
};

TEST_F(GLRendererTest, CaptureShowsSkyHoleAndStreetAtTheVirtualScreenSize) {
    StreetScene street;
    Rendered r = renderScene(*gl_, street, "street.png");
    ASSERT_EQ(r.image.width, 540);
    ASSERT_EQ(r.image.height, 960);

    // The top corner looks past the street's edge into the sky.
    const unsigned char* sky = r.image.at(3, 3);
    EXPECT_NEAR(sky[0], std::lround(street.sky.r * 255.0f), 1);
    EXPECT_NEAR(sky[1], std::lround(street.sky.g * 255.0f), 1);
    EXPECT_NEAR(sky[2], std::lround(street.sky.b * 255.0f), 1);

    // The middle of the opening shows the dark inside of the hole.
    int hx = static_cast<int>(r.holeOnScreen.x), hy = 960 - 1 - static_cast<int>(r.holeOnScreen.y);
    ASSERT_GT(hx, 0);
    ASSERT_LT(hx, 540);
    ASSERT_GT(hy, 0);
    ASSERT_LT(hy, 960);
    const unsigned char* hole = r.image.at(hx, hy);
    EXPECT_LT(hole[0] + hole[1] + hole[2], 3 * 70)
        << int(hole[0]) << "," << int(hole[1]) << "," << int(hole[2]);
    // Beside the hole the street is drawn, brighter.
    const unsigned char* street1 = r.image.at(std::max(1, hx - 230), hy + 40);
    EXPECT_GT(street1[0] + street1[1] + street1[2], hole[0] + hole[1] + hole[2] + 90);

    std::set<unsigned> colours;
    for (int y = 0; y < r.image.height; y += 3)
        for (int x = 0; x < r.image.width; x += 3) {
            const unsigned char* p = r.image.at(x, y);
            colours.insert(unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 200u);
}

TEST_F(GLRendererTest, ACrowdOfElevenHundredCostsAFewDrawCalls) {
    // Colour variety comes per instance: six shirt colours do not multiply the draws.
    for (int colours : {1, 6}) {
        StreetScene street;
        street.colours = colours;
        Rendered r = renderScene(*gl_, street, "crowd.png");
        EXPECT_GE(r.stats.instances, 500);
        EXPECT_LE(r.stats.drawCalls3D, 6) << colours << " colours";
        EXPECT_GT(r.stats.culled, 0);
    }
}

// A mesh's distant stand-in replaces it only beyond its distance, keeps the materials it
// maps onto, and so draws the same crowd with fewer triangles in the same colours.
TEST_F(GLRendererTest, DistantObjectsDrawTheirStandIn) {
    StreetScene plain;
    plain.figures = 340;
    Rendered full = renderScene(*gl_, plain, "lod-none.png");
    StreetScene neverFar = plain;
    neverFar.distantFigureBeyond = 1000.0f;
    Rendered same = renderScene(*gl_, neverFar, "lod-never.png");
    StreetScene someFar = plain;
    someFar.distantFigureBeyond = 11.0f;
    Rendered mixed = renderScene(*gl_, someFar, "lod-some.png");
    StreetScene allFar = plain;
    allFar.distantFigureBeyond = 0.0f;
    Rendered coarse = renderScene(*gl_, allFar, "lod-all.png");

    EXPECT_EQ(same.stats.triangles, full.stats.triangles);
    EXPECT_EQ(mixed.stats.instances, full.stats.instances);
    EXPECT_LT(mixed.stats.triangles, full.stats.triangles);
    EXPECT_GT(mixed.stats.triangles, coarse.stats.triangles);
    // A figure's stand-in: a box and a 3 x 4 sphere against a box and a 4 x 8 sphere.
    EXPECT_LT(coarse.stats.triangles * 2, full.stats.triangles);
    // Shirts and skin stay where they were: the picture barely changes.
    ASSERT_EQ(full.image.width, coarse.image.width);
    std::size_t differ = 0;
    for (std::size_t i = 0; i + 2 < full.image.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(full.image.rgba[i + c]) - int(mixed.image.rgba[i + c])) > 40) {
                ++differ;
                break;
            }
    EXPECT_LT(differ, full.image.rgba.size() / 4 / 50) << "over 2 % of the pixels changed";
}

// A coarse stand-in is drawn only at the rungs that draw a small image: the full look never
// shows it, and the cheapest rung draws the same figures with fewer triangles.
TEST_F(GLRendererTest, CoarseStandInsOnlyWhereTheImageIsSmall) {
    StreetScene distantOnly;
    distantOnly.figures = 340;
    distantOnly.distantFigureBeyond = 0.0f;
    StreetScene withCoarse = distantOnly;
    withCoarse.coarseFigures = true;
    Rendered highDistant = renderScene(*gl_, distantOnly, "coarse-none-high.png");
    Rendered highCoarse = renderScene(*gl_, withCoarse, "coarse-high.png");
    gl_->renderer->setQuality(pg::render::Quality::Low);
    Rendered lowDistant = renderScene(*gl_, distantOnly, "coarse-none-low.png");
    Rendered lowCoarse = renderScene(*gl_, withCoarse, "coarse-low.png");
    gl_->renderer->setQuality(pg::render::Quality::High);

    EXPECT_EQ(highCoarse.stats.triangles, highDistant.stats.triangles);
    EXPECT_EQ(highCoarse.image.rgba, highDistant.image.rgba);
    EXPECT_EQ(lowCoarse.stats.instances, lowDistant.stats.instances);
    EXPECT_LT(lowCoarse.stats.triangles, lowDistant.stats.triangles);
}

// Outlined text: white glyphs over a dark ring that follows their strokes a few pixels out
// and reaches farther below (the drop), whether its outline comes baked from the font atlas
// (ASCII) or as copies of the text (a character the atlas has no outline for).
TEST_F(GLRendererTest, OutlinedTextSitsOnItsRingAndDrop) {
    struct Case {
        const char* text;
        float y;  // canvas units, from the bottom
    };
    const Case cases[] = {{"HOH 42", 760.0f}, {"H\xC3\x89H 42", 580.0f}};
    StreetScene plain;
    plain.figures = 0;
    Rendered r = renderScene(*gl_, plain, "outline.png", [&](pg::Scene& s) {
        for (const Case& c : cases) {
            pg::GameObject* o = s.createObject("Label");
            o->transform().setPosition(pg::Vec3(270.0f, c.y, 0.0f));
            o->addComponent<pg::UIRect>()->size = pg::Vec2(500.0f, 120.0f);
            auto* t = o->addComponent<pg::UIText>();
            t->text = c.text;
            t->fontSize = 60.0f;
            t->bold = true;
        }
    });
    ASSERT_EQ(r.image.width, 540);
    const float radius = 60.0f * 0.055f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int top = 960 - static_cast<int>(c.y) - 60, bottom = 960 - static_cast<int>(c.y) + 60;
        int white[4] = {540, 960, -1, -1}, dark[4] = {540, 960, -1, -1};  // x0 y0 x1 y1
        auto grow = [](int* box, int x, int y) {
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x);
            box[3] = std::max(box[3], y);
        };
        int darkNextToWhite = 0, whitePixels = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 540; ++x) {
                const unsigned char* p = r.image.at(x, y);
                if (p[0] > 235 && p[1] > 235 && p[2] > 235) {
                    grow(white, x, y);
                    ++whitePixels;
                    const unsigned char* q = r.image.at(std::max(0, x - 3), y);
                    if (q[0] + q[1] + q[2] < 200) ++darkNextToWhite;
                }
                if (p[0] + p[1] + p[2] < 200) grow(dark, x, y);
            }
        ASSERT_GT(whitePixels, 200);
        EXPECT_GT(darkNextToWhite, 20) << "no ring round the strokes";
        // The ring lies within its radius (and a pixel of filtering) of the glyphs; the drop
        // reaches lower than the ring reaches up.
        EXPECT_GE(dark[0], white[0] - radius - 2);
        EXPECT_LE(dark[2], white[2] + radius + 2);
        EXPECT_GE(dark[1], white[1] - radius - 2);
        EXPECT_LE(dark[3], white[3] + 2.6f * radius + 2);
        EXPECT_GT(dark[3] - white[3], white[1] - dark[1]);
    }
}

TEST_F(GLRendererTest, QualityAndWindowSizeChooseThe3DImage) {
    // The game asks for 65 % of a 540 x 960 display; the window may later be another size.
    struct Case {
        const char* name;
        int windowWidth, windowHeight;
        pg::render::Quality quality;
        int width, height;
        bool samples;
        int block;  // window pixels per 3D image pixel when copied without filtering; 1: filtered
    };
    pg::Screen::setDisplaySize(540, 960);
    pg::Screen::setResolution(351, 624, true);
    for (const Case& c : {
             Case{"high", 540, 960, pg::render::Quality::High, 351, 624, true, 1},
             Case{"low: a third of the window", 540, 960, pg::render::Quality::Low, 180, 320, false,
                  3},
             Case{"a window grown to twice the size", 1080, 1920, pg::render::Quality::High, 702,
                  1248, true, 1},
         }) {
        Offscreen own;
        Offscreen* gl = gl_;
        if (c.windowWidth != 540) {
            // One renderer at a time (the interface library has one context).
            gl_->renderer.reset();
            gl_->window.reset();
            if (!own.open(c.windowWidth, c.windowHeight)) GTEST_SKIP() << own.error;
            gl = &own;
            pg::Screen::setDisplaySize(c.windowWidth, c.windowHeight);
        }
        gl->renderer->setQuality(c.quality);
        StreetScene street;
        street.figures = 200;
        Rendered r = renderScene(*gl, street, "quality.png");
        EXPECT_EQ(r.stats.renderWidth, c.width) << c.name;
        EXPECT_EQ(r.stats.renderHeight, c.height) << c.name;
        EXPECT_EQ(r.stats.samples > 0, c.samples) << c.name;
        // Whatever the 3D image, the picture fills the window.
        EXPECT_EQ(r.image.width, c.windowWidth) << c.name;
        EXPECT_EQ(r.image.height, c.windowHeight) << c.name;
        const unsigned char* sky = r.image.at(3, 3);
        EXPECT_NEAR(sky[2], std::lround(street.sky.b * 255.0f), 2) << c.name;
        if (c.block > 1) {
            // Every image pixel is a square of equal window pixels, and the squares differ.
            int uneven = 0, edges = 0;
            for (int y = 0; y + c.block <= r.image.height; y += c.block)
                for (int x = 0; x + c.block <= r.image.width; x += c.block) {
                    const unsigned char* first = r.image.at(x, y);
                    for (int i = 0; i < c.block * c.block; ++i)
                        if (std::memcmp(r.image.at(x + i % c.block, y + i / c.block), first, 3)) {
                            ++uneven;
                            break;
                        }
                    if (x + c.block < r.image.width &&
                        std::memcmp(r.image.at(x + c.block, y), first, 3))
                        ++edges;
                }
            EXPECT_EQ(uneven, 0) << c.name;
            EXPECT_GT(edges, 100) << c.name;
        }
        gl->renderer->setQuality(pg::render::Quality::High);
    }
    pg::Screen::setResolution(0, 0, false);
    pg::Screen::setDisplaySize(0, 0);
    if (!gl_->renderer) {
        ASSERT_TRUE(gl_->open()) << gl_->error;
    }
}

}  // namespace
