/*
 * Checks the order of the steps within a frame by having them write to one shared log. A
 * behaviour's callbacks, its coroutine and two entity systems append words to g_log; run() clears
 * it, steps a harness and returns the result for comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ecs/World.h"
#include "platform/engine/Scene.h"
#include "tests/support/Harness.h"

namespace {

std::vector<std::string> g_log;

class Recorder : public pg::BehaviourT<Recorder> {
  public:
    bool destroyInFrame2 = false;
    void awake() override { g_log.push_back("awake"); }
    void start() override {
        g_log.push_back("start");
        startCoroutine(tick());
    }
    void fixedUpdate() override { g_log.push_back("fixed"); }
    void update() override {
        g_log.push_back("update");
        // The destroy is deferred: the object's coroutine still logs in frame 2, and "destroy"
        // comes after the systems. Updates are counted only when the flag is set.
        if (destroyInFrame2 && ++updates_ == 2) gameObject()->scene()->destroy(gameObject());
    }
    void onDestroy() override { g_log.push_back("destroy"); }
    pg::Routine tick() {
        for (;;) {
            // Waiting comes before logging, so a routine started in frame 1 first logs in frame 2.
            co_await pg::nextFrame();
            g_log.push_back("routine");
        }
    }

  private:
    int updates_ = 0;
};

class RecordingSystem : public pg::ecs::SystemBase {
  public:
    void onUpdate() override { g_log.push_back("system"); }
};

class MarkFrame : public pg::ecs::SystemBase {
  public:
    void onUpdate() override { g_log.push_back("|"); }
};

std::vector<std::string> run(bool destroy, int frames) {
    g_log.clear();
    pg::ecs::DefaultWorldInitialization::clearRegistrations();
    pg::ecs::DefaultWorldInitialization::registerSystem<RecordingSystem>();
    // Registered second so that "|" follows "system" in each frame.
    pg::ecs::DefaultWorldInitialization::registerSystem<MarkFrame>();
    testing_support::Harness h([destroy](pg::Scene& s) {
        s.createObject("recorder")->addComponent<Recorder>()->destroyInFrame2 = destroy;
    });
    h.frames(frames);
    // The copy is made before `h` is destroyed, so whatever its teardown logs is not in the
    // result.
    return g_log;
}

}  // namespace

TEST(FrameOrder, StepsRunInEngineOrder) {
    // At 1/60 s a frame, the fixed step (0.02 s) first fits in the second frame.
    struct Case {
        const char* name;
        bool destroy;
        int frames;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"first frames",
         false,
         3,
         {"awake", "start", "update", "system", "|",      // frame 1: no fixed step yet
          "fixed", "update", "routine", "system", "|",    // frame 2
          "fixed", "update", "routine", "system", "|"}},  // frame 3
        {"destroyed object goes after the entity world",
         true,
         3,
         {"awake", "start", "update", "system", "|", "fixed", "update", "routine", "system", "|",
          "destroy",  // frame 2 ends
          "system", "|"}},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.destroy, c.frames), c.expected) << c.name;
}
