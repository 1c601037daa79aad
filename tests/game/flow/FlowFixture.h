#pragma once
// A small scene with the game's camera and flow content, a "holeslider" object and a hole
// mask that the test moves by hand: the game flow without physics or crowd.
#include <gtest/gtest.h>

#include <memory>

#include "game/flow/GameManager.h"
#include "game/scene/SceneContext.h"
#include "platform/engine/Render.h"
#include "platform/engine/Time.h"
#include "platform/prefs/PlayerPrefs.h"
#include "tests/game/flow/RunAccess.h"
#include "tests/game/support/GameHarness.h"

struct PlayerMarker : pg::BehaviourT<PlayerMarker> {};

class FlowFixture : public ::testing::Test {
  protected:
    // Values stored before the scene loads.
    virtual void seed() {}

    void SetUp() override {
        pg::PlayerPrefs::openInMemory();
        seed();
        harness = std::make_unique<testing_support::GameHarness>([this](pg::Scene& s) {
            game::SceneContext ctx = game::contextForStoredLevel(s);
            game::buildCameraAndLight(ctx);
            game::buildFlowContent(ctx);
            slider = s.createObject("Follower");
            slider->setTag("holeslider");
            slider->transform().setPosition(pg::Vec3(19.12f, 0.0f, -5.0f));
            pg::GameObject* mask = s.createObject("HoleMask");
            ctx.gameManager->links().holeMask = mask;
            pg::GameObject* player = s.createTemplate("Player");
            player->addComponent<PlayerMarker>();
            ctx.gameManager->links().playerTemplate = player;
        });
        harness->frame();
        gm = activeManager();
        ASSERT_NE(gm, nullptr);
    }
    void TearDown() override {
        harness.reset();
        pg::PlayerPrefs::close();
    }
    game::RunState& run() { return runOf(gm); }
    const game::GameManager::Links& links() { return gm->links(); }
    void frames(int n, float dt = 1.0f / 60.0f) { harness->frames(n, dt); }
    // Stops the size routines so that a test can hold the hole at a size.
    void holdSize(float size) { game::GameManagerTestAccess::holdSize(*gm, size); }
    void moveHoleTo(float z) { slider->transform().setPosition(pg::Vec3(19.12f, 0.0f, z)); }
    int count(const std::string& name) {
        int n = 0;
        harness->scene().forEachObject([&](pg::GameObject& o) { n += o.name() == name; });
        return n;
    }
    pg::GameObject* newest(const std::string& name) {
        pg::GameObject* found = nullptr;
        harness->scene().forEachObject([&](pg::GameObject& o) {
            if (o.name() == name) found = &o;
        });
        return found;
    }

    std::unique_ptr<testing_support::GameHarness> harness;
    game::GameManager* gm = nullptr;
    pg::GameObject* slider = nullptr;
};
