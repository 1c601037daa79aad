// The real "GameScene" drawn by the GL renderer offscreen: what can be checked without a
// golden image.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "game/flow/GameManager.h"
#include "game/level/LevelDresser.h"
#include "game/scene/Models.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GUI.h"
#include "platform/engine/Render.h"
#include "platform/prefs/PlayerPrefs.h"
#include "tests/game/support/GameHarness.h"
#include "tests/platform/render/RenderFixture.h"

namespace fs = std::filesystem;

namespace {

struct LevelShot {
    render_test::Image image;
    pg::render::RenderStats stats;
    pg::Color sky{0.0f};
    std::vector<pg::Color> skyTable;
    bool hasHole = false;
    pg::Vec2 hole{0.0f};  // screen pixels, origin top-left
    float holeRadiusPx = 0.0f;
};

// Plays level `level` for `frames` frames (the start tap included) and captures the last;
// `beforeShot` may add to the scene just before that frame.
LevelShot shoot(render_test::Offscreen& gl, int level, int frames,
                const std::function<void(pg::Scene&)>& beforeShot = {}) {
    LevelShot shot;
    pg::PlayerPrefs::openInMemory();
    pg::PlayerPrefs::setInt("CurrentLevelIndex", level);
    testing_support::GameHarness h;
    h.frame();
    h.input.tap(pg::Vec2(270, 820));
    // The last half second is drawn, so that effects and trails have their history.
    h.frames(std::max(0, frames - 32));
    pg::Engine::setRenderer(gl.renderer.get());
    h.frames(30);
    if (beforeShot) beforeShot(h.scene());
    const fs::path path = fs::temp_directory_path() / ("pg-level-" + std::to_string(::getpid()) +
                                                       "-" + std::to_string(level) + ".png");
    EXPECT_TRUE(pg::ScreenCapture::captureScreenshot(path.string()));
    h.frame();
    EXPECT_TRUE(gl.renderer->lastCaptureWritten());
    shot.stats = gl.renderer->stats();
    EXPECT_TRUE(shot.image.load(path.string()));
    if (!std::getenv("PG_KEEP_CAPTURES")) fs::remove(path);
    if (pg::RenderSettings::skyMaterial) shot.sky = pg::RenderSettings::skyMaterial->color;
    h.scene().forEachObject([&](pg::GameObject& o) {
        if (auto* l = o.getComponent<game::LevelDresser>()) shot.skyTable = l->skyColours;
        auto* mask = o.getComponent<pg::StencilCutout>();
        pg::Camera* cam = pg::Camera::main();
        if (!mask || !cam || !o.activeInHierarchy()) return;
        pg::Vec3 p = o.transform().position();
        pg::Vec3 c = cam->worldToScreenPoint(p);
        pg::Vec3 e = cam->worldToScreenPoint(
            p + pg::Vec3(mask->radius * o.transform().lossyScale().x, 0, 0));
        shot.hasHole = true;
        shot.hole = pg::Vec2(c.x, 960.0f - c.y);
        shot.holeRadiusPx = std::fabs(e.x - c.x);
    });
    pg::Engine::setRenderer(nullptr);
    return shot;
}

class LevelRenderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gl_ = new render_test::Offscreen();
        if (!gl_->open()) GTEST_SKIP() << "no offscreen GL: " << gl_->error;
    }
    static void TearDownTestSuite() {
        delete gl_;
        gl_ = nullptr;
        pg::PlayerPrefs::close();
    }
    void SetUp() override {
        if (!gl_ || !gl_->renderer) GTEST_SKIP() << "no offscreen GL";
    }
    static inline render_test::Offscreen* gl_ = nullptr;
};

TEST_F(LevelRenderTest, CapturesShowTheLevelsSkyTheDarkHoleAndAFullPicture) {
    for (int level : {1, 2, 4}) {
        SCOPED_TRACE("level " + std::to_string(level));
        LevelShot s = shoot(*gl_, level, 90);
        ASSERT_EQ(s.image.width, 540);
        ASSERT_EQ(s.image.height, 960);

        // The haze at the top of the screen is the level's own sky colour.
        ASSERT_FALSE(s.skyTable.empty());
        EXPECT_NE(std::find(s.skyTable.begin(), s.skyTable.end(), s.sky), s.skyTable.end());
        // Most of the top row: far figures and buildings may still show through the haze.
        int sky = 0, row = 0;
        for (int x = 2; x < 540; x += 4, ++row) {
            const unsigned char* top = s.image.at(x, 3);
            sky += std::abs(top[0] - std::lround(s.sky.r * 255.0f)) <= 1 &&
                   std::abs(top[1] - std::lround(s.sky.g * 255.0f)) <= 1 &&
                   std::abs(top[2] - std::lround(s.sky.b * 255.0f)) <= 1;
        }
        EXPECT_GT(sky, row / 2) << sky << " of " << row << " pixels";

        std::set<unsigned> colours;
        for (int y = 0; y < 960; y += 4)
            for (int x = 0; x < 540; x += 4) {
                const unsigned char* p = s.image.at(x, y);
                colours.insert(unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]);
            }
        EXPECT_GT(colours.size(), 500u);

        if (!s.hasHole) continue;  // the hole arrives with the hole's scene content
        const int hx = static_cast<int>(s.hole.x), hy = static_cast<int>(s.hole.y);
        ASSERT_TRUE(hx > 0 && hx < 540 && hy > 0 && hy < 960);
        const unsigned char* in = s.image.at(hx, hy + static_cast<int>(s.holeRadiusPx * 0.3f));
        EXPECT_LT(in[0] + in[1] + in[2], 3 * 60)
            << int(in[0]) << "," << int(in[1]) << "," << int(in[2]);
    }
}

// Score labels are drawn over the world, where the catch happened: one rising out of the
// pit and one with a wall between it and the camera both show.
TEST_F(LevelRenderTest, ScoreLabelsShowOverThePitAndInFrontOfProps) {
    const pg::Color green(0.0f, 1.0f, 0.0f, 1.0f);
    std::vector<pg::Vec3> labels;
    std::vector<pg::Vec2> shown;  // where they show, in screen pixels from the top left
    LevelShot s = shoot(*gl_, 1, 60, [&](pg::Scene& scene) {
        const game::GameManager* gm = game::GameManager::in(&scene);
        ASSERT_TRUE(gm && gm->links().holeMask);
        const pg::Vec3 hole = gm->links().holeMask->transform().position();
        labels = {hole + pg::Vec3(0.0f, -0.6f, 0.0f), hole + pg::Vec3(1.5f, 0.3f, 6.0f)};
        for (const pg::Vec3& at : labels) {
            pg::GameObject* o = scene.createObject("TestLabel");
            o->transform().setPosition(at);
            auto* t = o->addComponent<pg::TextMesh>();
            t->text = "+88";
            t->color = green;
        }
        // A wall across the line from the camera to the second label.
        pg::GameObject* wall = scene.createObject("TestWall");
        wall->transform().setPosition(hole + pg::Vec3(1.5f, 0.0f, 4.0f));
        game::models::MeshBuilder b("test-wall");
        b.box(pg::Vec3(0.0f, 1.5f, 0.0f), pg::Vec3(3.0f, 3.0f, 0.3f), pg::rgb(90, 90, 100));
        game::models::attach(wall, b.build(), game::models::material("test-wall", pg::Color(1)));
        // A label rising out of the pit is drawn from the street's surface up.
        const pg::Camera* cam = pg::Camera::main();
        ASSERT_NE(cam, nullptr);
        for (const pg::Vec3& at : labels) {
            const pg::Vec3 p = cam->drawnScreenPoint(pg::Vec3(at.x, std::max(at.y, 0.2f), at.z));
            shown.emplace_back(p.x, 960.0f - p.y);
        }
    });
    ASSERT_EQ(shown.size(), 2u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const pg::Vec3 at = labels[i];
        int greens = 0;
        for (int y = -30; y <= 30; ++y)
            for (int x = -50; x <= 50; ++x) {
                const int px = static_cast<int>(shown[i].x) + x;
                const int py = static_cast<int>(shown[i].y) + y;
                if (px < 0 || px >= 540 || py < 0 || py >= 960) continue;
                const unsigned char* c = s.image.at(px, py);
                greens += c[1] > 180 && c[0] < 100 && c[2] < 100;
            }
        EXPECT_GT(greens, 40) << "label at " << at.x << ", " << at.y << ", " << at.z;
    }
}

TEST_F(LevelRenderTest, TheLargestCrowdStaysWithinFortyDrawCalls) {
    // Level 29 has the most characters of levels 1 to 100 (688).
    LevelShot s = shoot(*gl_, 29, 240);
    RecordProperty("drawCalls3D", s.stats.drawCalls3D);
    RecordProperty("instances", s.stats.instances);
    EXPECT_GT(s.stats.instances, 250);
    EXPECT_LE(s.stats.drawCalls3D, 40);
}

}  // namespace
