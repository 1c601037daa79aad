// The game's performance figures. Every frame figure times `Engine::frame` alone (manual
// time): input, reloads and bookkeeping are left out.
//
// Window of play: after a load the game plays `kWarmupFrames` frames (build, start tap,
// spawn), then `kSegments` x `kSegmentFrames` frames are timed; then it loads again. The
// game is deterministic, so every load plays the same frames. The bare Bullet side copies
// the game's bodies at the start of every segment and records their states frame by
// frame, so that each bare step starts where the game's step started.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BareBullet.h"
#include "bench/CountingAllocator.h"
#include "bench/DrawCalls.h"
#include "bench/GameSession.h"
#include "game/crowd/Components.h"
#include "game/flow/GameManager.h"
#include "platform/ecs/World.h"
#include "platform/engine/Scene.h"

namespace bench {

void measuredFrame(GameSession& session);
void measuredFrame(BareBullet& bare, float dt);

namespace {

constexpr int kWarmupFrames = 30;
// The allocation count starts later, once the kept buffers have grown to what play needs.
constexpr int kAllocationWarmupFrames = 300;
constexpr int kSegmentFrames = 30;
constexpr int kSegments = 16;
constexpr int kWindowFrames = kSegmentFrames * kSegments;

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

SessionConfig largestLevelConfig() {
    return {largestLevel().level, -1, true};
}

// Crowd characters caught by the hole so far.
int swallowedCharacters() {
    pg::ecs::World* world = pg::ecs::World::defaultGameObjectInjectionWorld();
    if (!world) return 0;
    int n = 0;
    world->entityManager().createQuery<game::CharacterTag>().forEach<game::CharacterTag>(
        [&n](pg::ecs::Entity, game::CharacterTag& tag) { n += tag.isOk ? 1 : 0; });
    return n;
}

// Input, the timed engine frame, bookkeeping: the seconds of the engine frame alone.
double timedFrame(GameSession& session) {
    session.prepare();
    const auto t0 = Clock::now();
    measuredFrame(session);
    const auto t1 = Clock::now();
    session.after();
    return seconds(t1 - t0);
}

bool loadForWindow(benchmark::State& state, GameSession& session,
                   int warmupFrames = kWarmupFrames) {
    session.loadAndWarmUp(warmupFrames);
    if (session.playing()) return true;
    state.SkipWithError("play did not start after the load");
    return false;
}

}  // namespace

// The timed part of a game frame, kept out of line so that a profiler can collect it
// alone: valgrind --tool=callgrind --toggle-collect='bench::measuredFrame*'.
[[gnu::noinline]] void measuredFrame(GameSession& session) {
    session.frame();
}
[[gnu::noinline]] void measuredFrame(BareBullet& bare, float dt) {
    bare.frame(dt);
}

// (1) The full headless frame of the largest level (every behaviour, system and both
// physics worlds) against the bare Bullet step of the same bodies: the game's window of
// play again as copies of its bodies, each bare frame starting from the states the game's
// frame started from. The two are timed in turns, a segment of the game and the same
// segment bare, so that both see the same machine; the figures are the medians over the
// rounds, per frame.
void BM_SimVsBullet(benchmark::State& state) {
    const SessionConfig config = largestLevelConfig();
    std::vector<std::unique_ptr<BareBullet>> copies;
    {
        GameSession recorder(config);
        if (!loadForWindow(state, recorder)) return;
        for (int k = 0; k < kSegments && recorder.playing(); ++k) {
            copies.push_back(BareBullet::snapshotOfRunningGame());
            for (int i = 0; i < kSegmentFrames && recorder.playing(); ++i) {
                copies.back()->record();
                recorder.step();
            }
        }
    }
    if (copies.empty() || copies.front()->bodyCount() == 0) {
        state.SkipWithError("the game has no physics bodies to copy");
        return;
    }
    GameSession session(config);
    if (!loadForWindow(state, session)) return;
    std::vector<double> sim, bare;
    std::size_t k = 0;
    for (auto _ : state) {
        if (k == copies.size() || !session.playing()) {
            if (!loadForWindow(state, session)) break;
            k = 0;
        }
        BareBullet& copy = *copies[k];
        const std::size_t frames = copy.recordedFrames();
        double simTime = 0.0, bareTime = 0.0;
        for (std::size_t i = 0; i < frames && session.playing(); ++i)
            simTime += timedFrame(session);
        for (std::size_t i = 0; i < frames; ++i) {
            copy.restore(i);
            const auto t0 = Clock::now();
            measuredFrame(copy, config.dt);
            const auto t1 = Clock::now();
            bareTime += seconds(t1 - t0);
        }
        state.SetIterationTime(simTime + bareTime);
        sim.push_back(simTime / static_cast<double>(frames));
        bare.push_back(bareTime / static_cast<double>(frames));
        ++k;
    }
    if (sim.empty()) return;
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double simFrame = median(sim), bareFrame = median(bare);
    state.counters["sim_us"] = simFrame * 1e6;
    state.counters["bullet_us"] = bareFrame * 1e6;
    state.counters["ratio"] = simFrame / bareFrame;
    state.counters["bodies"] = copies.front()->bodyCount();
    state.counters["characters"] = session.characters();
    state.counters["level"] = config.level;
}

// (2) Scaling: the per-frame cost with 100, 400, 1100 and 4400 characters (the bench
// crowd scene, laid out as levels lay out their crowds). The sizes are timed in turns,
// pass after pass, so that all of them see the same machine. On a shared machine other
// jobs only ever add time, and a memory-bound large crowd suffers more from them than a
// small one, so each size's figure is its least disturbed pass; the exponent of the
// medians is reported beside it.
void BM_CrowdScaling(benchmark::State& state) {
    static constexpr int kSizes[] = {100, 400, 1100, 4400};
    static constexpr int kPasses = 7;
    static constexpr int kFrames = 240;
    std::vector<double> cost[4];
    for (auto _ : state) {
        for (int pass = 0; pass < kPasses; ++pass)
            for (int s = 0; s < 4; ++s) {
                GameSession session({1, kSizes[s], true});
                if (!loadForWindow(state, session)) return;
                double total = 0.0;
                int frames = 0;
                for (; frames < kFrames && session.playing(); ++frames)
                    total += timedFrame(session);
                if (frames > 0) cost[s].push_back(total / frames);
            }
    }
    double least[4], median[4];
    for (int s = 0; s < 4; ++s) {
        if (cost[s].empty()) {
            state.SkipWithError("play did not start");
            return;
        }
        std::sort(cost[s].begin(), cost[s].end());
        least[s] = cost[s].front();
        median[s] = cost[s][cost[s].size() / 2];
        state.counters["us_" + std::to_string(kSizes[s])] = least[s] * 1e6;
    }
    state.counters["exponent"] = std::log(least[3] / least[2]) / std::log(4.0);
    state.counters["exponent_of_medians"] = std::log(median[3] / median[2]) / std::log(4.0);
}

// One crowd size alone, for profiling a size: the frames the scaling figure times at
// that size, over and over (not part of the summary).
void BM_CrowdFrame(benchmark::State& state) {
    static constexpr int kFrames = 240;
    GameSession session({1, static_cast<int>(state.range(0)), true});
    if (!loadForWindow(state, session)) return;
    int frames = 0;
    for (auto _ : state) {
        if (frames == kFrames || !session.playing()) {
            if (!loadForWindow(state, session)) return;
            frames = 0;
        }
        state.SetIterationTime(timedFrame(session));
        ++frames;
    }
}

// (3) Level build: the load of the largest level through its first frame (scene objects,
// creation steps, first-frame steps, the crowd's entities and figures).
void BM_LevelBuild(benchmark::State& state) {
    GameSession session({largestLevel().level, -1, false});
    std::size_t objects = 0, entities = 0;
    for (auto _ : state) {
        session.teardown();
        const auto t0 = Clock::now();
        session.beginLoad();
        session.frame();
        const auto t1 = Clock::now();
        state.SetIterationTime(seconds(t1 - t0));
        objects = pg::SceneManager::activeScene()->objectCount();
        entities = pg::ecs::World::defaultGameObjectInjectionWorld()->entityManager().entityCount();
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["entities"] = static_cast<double>(entities);
    state.counters["characters"] = session.characters();
}

// (4) Heap allocations per steady-state frame of the largest level. A frame is steady
// when nothing comes or goes in it: no scene object is created or destroyed, no character
// is caught (in it or in the frame before, whose catch changes colliders in this one) and
// nothing is scored; the others are counted apart.
void BM_AllocationsPerFrame(benchmark::State& state) {
    // PITGOBBLER_BENCH_ALLOC_SITES=N prints the N most frequent allocation stacks of the
    // steady frames.
    const char* sitesEnv = std::getenv("PITGOBBLER_BENCH_ALLOC_SITES");
    const int sites = sitesEnv ? std::atoi(sitesEnv) : 0;
    GameSession session(largestLevelConfig());
    std::uint64_t steadyAllocs = 0, eventfulAllocs = 0;
    int steady = 0, eventful = 0;
    for (auto _ : state) {
        if (!loadForWindow(state, session, kAllocationWarmupFrames)) return;
        int caughtEarlier = swallowedCharacters();
        for (int i = 0; i < kWindowFrames && session.playing(); ++i) {
            pg::Scene* scene = pg::SceneManager::activeScene();
            const game::GameManager* gm = game::GameManager::in(scene);
            const std::size_t objectsBefore = scene->objectCount();
            const int scoreBefore = gm->run().score, diedBefore = gm->run().swallowed;
            const int swallowedBefore = swallowedCharacters();
            session.prepare();
            const int mark = allocationTraceMark();
            const std::uint64_t a0 = allocationCount();
            if (sites) setAllocationTracing(true);
            session.frame();
            if (sites) setAllocationTracing(false);
            const std::uint64_t a1 = allocationCount();
            session.after();
            scene = pg::SceneManager::activeScene();
            gm = game::GameManager::in(scene);
            // A character caught in the frame before is still news: its new collider
            // reaches the physics world in this frame's build.
            const bool quiet =
                scene->objectCount() == objectsBefore && gm && gm->run().score == scoreBefore &&
                gm->run().swallowed == diedBefore && swallowedCharacters() == swallowedBefore &&
                caughtEarlier == swallowedBefore;
            caughtEarlier = swallowedBefore;
            (quiet ? steadyAllocs : eventfulAllocs) += a1 - a0;
            ++(quiet ? steady : eventful);
            if (sites && !quiet) rewindAllocationTraces(mark);
        }
    }
    if (sites) printAllocationSites(sites);
    state.counters["allocs_per_frame"] = steady ? static_cast<double>(steadyAllocs) / steady : 0.0;
    state.counters["steady_frames"] = steady;
    state.counters["eventful_frames"] = eventful;
    state.counters["allocs_per_eventful_frame"] =
        eventful ? static_cast<double>(eventfulAllocs) / eventful : 0.0;
}

// (5) Draw calls of the 3D pass per frame at the largest level.
void BM_DrawCalls(benchmark::State& state) {
    std::string why;
    std::optional<double> calls;
    int most = 0;
    for (auto _ : state) calls = drawCallsPerFrame(largestLevel().level, why, &most);
    if (!calls) {
        state.SkipWithError(why.c_str());
        return;
    }
    state.counters["draw_calls"] = *calls;
    state.counters["most_in_a_frame"] = most;
}

BENCHMARK(BM_SimVsBullet)
    ->Name("SimVsBullet/LargestLevel")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0);
BENCHMARK(BM_CrowdScaling)->Name("CrowdScaling")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdFrame)
    ->Name("CrowdFrame")
    ->Arg(100)
    ->Arg(400)
    ->Arg(1100)
    ->Arg(2200)
    ->Arg(4400)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelBuild)
    ->Name("LevelBuild/LargestLevel")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_AllocationsPerFrame)
    ->Name("AllocationsPerFrame/LargestLevel")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawCalls)
    ->Name("DrawCalls/LargestLevel")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace bench
