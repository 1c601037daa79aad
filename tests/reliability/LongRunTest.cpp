// Long sessions: a hundred thousand headless frames in one process, and two hundred
// restarts of the real "GameScene" in a row. Neither may grow memory or leave objects,
// entities or physics bodies behind.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <iostream>
#include <thread>

#include "game/flow/GameManager.h"
#include "platform/ecs/World.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/physics/EntityPhysicsSystems.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "tests/game/support/GameHarness.h"
#include "tests/reliability/GameProcess.h"

using namespace reliability;
using namespace std::chrono_literals;

// Resident memory of the game at frame 10^3 and at frame 10^5 of one deterministic session.
// The game stops by itself after `--frames N`, so two sessions from the same store, one
// stopped at 10^3 and one at 10^5, are the same session up to frame 10^3. Each is sampled
// from /proc while it runs; the highest resident size seen in each is its working size at
// its last frames (a frame loop that frees what it allocates only ever rises to it). The
// kernel's peak (wait4) also counts instants between samples and is reported alongside.
TEST(LongRun, ResidentMemoryStaysFlatOverAHundredThousandFrames) {
    const long frames = lightMode() ? 10000 : 100000;
    const long early = 1000;
    // The window's frame time: a run is some two thousand frames, so the session plays
    // dozens of runs, their ends and their restarts.
    const std::string dt = "0.0166667";
    TempDir dir("longrun");
    const fs::path seedData = dir.path() / "seed";
    {
        GameProcess first({"--headless", "--frames", "1", "--data-dir", seedData.string()},
                          dir.path());
        ASSERT_EQ(first.wait(), 0) << first.stderrText();
    }
    struct Session {
        long maxSampled = 0, lastSampled = 0, peak = 0, samples = 0;
        std::size_t runs = 0;
    };
    auto session = [&](long n, const std::string& name) {
        const fs::path data = dir.path() / name;
        fs::copy(seedData, data, fs::copy_options::recursive);
        GameProcess game({"--headless", "--dt", dt, "--frames", std::to_string(n), "--runs",
                          "1000000", "--summary", "--data-dir", data.string()},
                         dir.path());
        Session s;
        while (game.running()) {
            if (long rss = game.rssKiB(); rss > 0) {
                s.maxSampled = std::max(s.maxSampled, rss);
                s.lastSampled = rss;
                ++s.samples;
            }
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(game.wait(), 0) << game.stderrText();
        s.runs = game.stdoutLines().size();
        s.peak = game.peakRssKiB();
        return s;
    };
    const Session a = session(early, "early");
    const Session b = session(frames, "long");
    ASSERT_GT(a.samples, 0);
    ASSERT_GT(b.samples, 0);
    const long growth = b.maxSampled - a.maxSampled;
    std::cout << "resident memory up to frame " << early << ": " << a.maxSampled << " KiB ("
              << a.samples << " samples, kernel peak " << a.peak << " KiB); up to frame " << frames
              << ": " << b.maxSampled << " KiB (" << b.samples << " samples, last " << b.lastSampled
              << ", kernel peak " << b.peak << " KiB, " << b.runs << " runs); growth " << growth
              << " KiB\n";
    ::testing::Test::RecordProperty("rss_growth_kib", static_cast<int>(growth));
    if (lightMode()) {
        // The sanitizers' allocator keeps freed memory in quarantine, so its resident size
        // says nothing about ours; LeakSanitizer checks the session's exit instead.
        GTEST_SKIP() << "resident size not comparable under the sanitizers";
    }
    EXPECT_GT(b.runs, 2u) << "the session should play several runs and restarts";
    EXPECT_LT(growth, 1024) << "resident memory grew between frame " << early << " and " << frames;
}

namespace {

struct LiveCounts {
    std::size_t objects, sceneObjects, templates, routines, worlds, entities, entityBodies,
        entityShapes, sceneBodies, sceneShapes;
    bool operator==(const LiveCounts&) const = default;
};

std::ostream& operator<<(std::ostream& o, const LiveCounts& c) {
    return o << "objects " << c.objects << ", scene objects " << c.sceneObjects << ", templates "
             << c.templates << ", routines " << c.routines << ", worlds " << c.worlds
             << ", entities " << c.entities << ", entity bodies " << c.entityBodies << " (shapes "
             << c.entityShapes << "), scene bodies " << c.sceneBodies << " (shapes "
             << c.sceneShapes << ")";
}

LiveCounts liveCounts() {
    LiveCounts c{};
    c.objects = pg::ObjectRegistry::liveCount();
    if (pg::Scene* s = pg::SceneManager::activeScene()) {
        c.sceneObjects = s->objectCount();
        c.templates = s->templateCount();
        c.routines = s->routineCount();
        if (pg::PhysicsWorld* pw = pg::PhysicsWorld::of(s)) {
            c.sceneBodies = pw->bodyCount();
            c.sceneShapes = pw->liveShapeCount();
        }
    }
    c.worlds = pg::ecs::World::all().size();
    if (pg::ecs::World* w = pg::ecs::World::defaultGameObjectInjectionWorld()) {
        c.entities = w->entityManager().entityCount();
        if (auto* build = w->getExistingSystem<pg::physics::BuildPhysicsWorld>()) {
            c.entityBodies = build->physicsWorld().bodyCount();
            c.entityShapes = build->physicsWorld().liveShapeCount();
        }
    }
    return c;
}

// The heap in use, less SQLite's own: the analytics outbox is meant to grow by one event
// per run, and the page caches of the stores grow with it up to their set size.
std::size_t heapInUse() {
    struct mallinfo2 mi = ::mallinfo2();
    return mi.uordblks + mi.hblkhd - static_cast<std::size_t>(sqlite3_memory_used());
}

}  // namespace

// Restarts at every moment of a run's first seconds, through the game's own restart: the
// world and every scene object of a run go with it, and the next run begins with exactly
// what the one before began with.
TEST(Restarts, TwoHundredRestartsLeaveNothingBehind) {
    const int restarts = lightMode() ? 50 : 200;
    pg::PlayerPrefs::openInMemory();
    {
        testing_support::GameHarness h;
        const pg::Vec2 tap(270.0f, 820.0f);
        // Reserved: the test's own records must not show up as growth.
        std::vector<LiveCounts> counts;
        std::vector<std::size_t> heap;
        counts.reserve(static_cast<std::size_t>(restarts) + 2);
        heap.reserve(static_cast<std::size_t>(restarts) + 2);
        for (int i = 0; i <= restarts; ++i) {
            // The run's first frames: load, first-frame steps, and the start of play.
            h.frames(2, 0.05f);
            counts.push_back(liveCounts());
            heap.push_back(heapInUse());
            h.input.tap(tap);
            // Then play on for a while (up to 1.2 s of game time) and restart.
            h.frames(1 + (i * 37) % 24, 0.05f);
            const game::GameManager* gm = game::GameManager::in(pg::SceneManager::activeScene());
            ASSERT_TRUE(gm && !gm->run().ending) << "run " << i << " ended; restart earlier";
            game::GameManager::restart();
        }
        h.frames(2, 0.05f);
        counts.push_back(liveCounts());
        heap.push_back(heapInUse());

        // The allocator and the containers that are reused from run to run settle within
        // the first restarts; from the middle on, nothing may grow.
        const std::size_t mid = heap.size() / 2;
        std::cout << "after " << restarts << " restarts: " << counts.back() << "; heap in use "
                  << heap[0] << " B at the first start, " << heap[mid] << " B after " << mid
                  << " restarts, " << heap.back() << " B after " << restarts << "\n";
        for (std::size_t i = 1; i < counts.size(); ++i)
            ASSERT_EQ(counts[i], counts[0]) << "start of run " << i << " differs from the first";
        EXPECT_GT(counts[0].entities, 0u);
        EXPECT_GT(counts[0].entityBodies, 0u);
        EXPECT_GT(counts[0].sceneBodies, 0u);
        EXPECT_EQ(counts[0].worlds, 1u);
        if (!lightMode()) {
            // A few kilobytes of allocator rounding and reused capacity (1 to 6 KiB measured),
            // not a run's worth of anything: a leak of 200 bytes per restart exceeds it.
            const std::ptrdiff_t growth =
                static_cast<std::ptrdiff_t>(heap.back()) - static_cast<std::ptrdiff_t>(heap[mid]);
            EXPECT_LT(growth, 16 * 1024) << "heap grew by " << growth << " bytes over the last "
                                         << heap.size() - 1 - mid << " restarts";
        }
    }
    pg::PlayerPrefs::close();
}
