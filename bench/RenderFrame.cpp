// The renderer's frame at the largest level, through the real renderer on an offscreen
// window (SDL's offscreen driver, Mesa's EGL; on a machine without a GPU that is the
// llvmpipe software rasteriser, with the two threads main() gives it), against the bare
// instanced draw of the same instances (bench/BareRenderer.h) in the same frames.
//
// Window of play: the level is played once with the null renderer to find its busiest
// kFrames frames (the most triangles visible: the crowd phase); then it is loaded again and
// played to that stretch, the renderer draws kWarmup frames (at `auto` it settles on its
// rung, as it would have in play), and the stretch is timed. Each frame's time runs from
// the call of `render` until its GPU work is complete (glFinish): a software rasteriser
// works asynchronously, so a time without it would measure the submission only.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BareRenderer.h"
#include "bench/DrawCalls.h"
#include "bench/GameSession.h"
#include "platform/engine/Scene.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Window.h"

namespace bench {

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr int kWarmupFrames = 30;  // of play before the level is measured (as elsewhere)
constexpr int kFrames = 300;
constexpr int kWarmup = 90;

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Times the real renderer's frames and, when given one, the bare renderer's draw of the
// same scene right after it.
class TimedRenderer : public pg::Renderer {
  public:
    TimedRenderer(pg::render::GLRenderer& real, BareRenderer* bare) : real_(real), bare_(bare) {}
    void render(pg::Scene& scene) override {
        glFinish();
        const auto t0 = Clock::now();
        real_.render(scene);
        glFinish();
        const auto t1 = Clock::now();
        if (recording) realMs.push_back(ms(t1 - t0));
        if (!bare_) return;
        bare_->render(scene);
        glFinish();
        if (recording) bareMs.push_back(ms(Clock::now() - t1));
    }
    bool recording = false;
    std::vector<double> realMs, bareMs;

  private:
    pg::render::GLRenderer& real_;
    BareRenderer* bare_;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// The first frame (counted from the end of the warm-up) of the busiest stretch.
int busiestStretch(const SessionConfig& config, BareRenderer& counter) {
    GameSession session(config);
    session.loadAndWarmUp(kWarmupFrames);
    std::vector<long long> triangles;
    while (session.playing()) {
        session.step();
        pg::Scene* scene = pg::SceneManager::activeScene();
        triangles.push_back(scene ? counter.visibleTriangles(*scene) : 0);
    }
    if (static_cast<int>(triangles.size()) <= kFrames) return 0;
    long long sum = 0, best = -1;
    int first = 0;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        sum += triangles[i];
        if (i >= static_cast<std::size_t>(kFrames)) sum -= triangles[i - kFrames];
        if (i + 1 >= static_cast<std::size_t>(kFrames) && sum > best) {
            best = sum;
            first = static_cast<int>(i + 1) - kFrames;
        }
    }
    return first;
}

struct Pass {
    std::vector<double> realMs, bareMs;
    pg::render::RenderStats last;
    double rungs = 0.0;  // mean rung over the timed frames
};

// Plays to `first`, renders the warm-up and times kFrames frames.
Pass timedPass(const SessionConfig& config, int first, pg::render::GLRenderer& gl,
               pg::render::Quality quality, BareRenderer* bare) {
    Pass out;
    gl.setQuality(quality);
    TimedRenderer timed(gl, bare);
    GameSession session(config);
    session.loadAndWarmUp(kWarmupFrames);
    const int warmupFrom = std::max(0, first - kWarmup);
    for (int i = 0; i < warmupFrom && session.playing(); ++i) session.step();
    session.setRenderer(&timed);
    for (int i = warmupFrom; i < first && session.playing(); ++i) session.step();
    timed.recording = true;
    int rungSum = 0;
    for (int i = 0; i < kFrames && session.playing(); ++i) {
        session.step();
        rungSum += gl.stats().qualityRung;
    }
    timed.recording = false;
    session.setRenderer(nullptr);
    out.realMs = std::move(timed.realMs);
    out.bareMs = std::move(timed.bareMs);
    out.last = gl.stats();
    if (!out.realMs.empty())
        out.rungs = static_cast<double>(rungSum) / static_cast<double>(out.realMs.size());
    return out;
}

}  // namespace

// (6) RenderFrame/LargestLevel: counters render_ms and render_p95_ms (at `auto`),
// high_render_ms and high_render_p95_ms (at `high`, today's look), bare_render_ms (the
// bare draw in the frames of the `high` pass) and render_vs_bare = high_render_ms /
// bare_render_ms; medians and 95th percentiles over the stretch.
void BM_RenderFrame(benchmark::State& state) {
    const SessionConfig config{largestLevel().level, -1, true};
    std::string error;
    std::unique_ptr<pg::render::Window> window = openOffscreenWindow(kWidth, kHeight, error);
    if (!window) {
        state.SkipWithError(("no offscreen window: " + error).c_str());
        return;
    }
    std::unique_ptr<pg::render::GLRenderer> gl;
    try {
        gl = std::make_unique<pg::render::GLRenderer>(*window);
    } catch (const std::exception& e) {
        state.SkipWithError((std::string("no renderer: ") + e.what()).c_str());
        return;
    }
    BareRenderer bare(window->drawableWidth(), window->drawableHeight());
    Pass automatic, high;
    int first = 0;
    for (auto _ : state) {
        first = busiestStretch(config, bare);
        automatic = timedPass(config, first, *gl, pg::render::Quality::Auto, nullptr);
        high = timedPass(config, first, *gl, pg::render::Quality::High, &bare);
    }
    if (automatic.realMs.size() < kFrames / 2 || high.bareMs.empty()) {
        state.SkipWithError("the level ended before the stretch was played");
        return;
    }
    state.counters["render_ms"] = percentile(automatic.realMs, 0.5);
    state.counters["render_p95_ms"] = percentile(automatic.realMs, 0.95);
    state.counters["auto_rung"] = automatic.rungs;
    state.counters["auto_width"] = automatic.last.renderWidth;
    state.counters["high_render_ms"] = percentile(high.realMs, 0.5);
    state.counters["high_render_p95_ms"] = percentile(high.realMs, 0.95);
    state.counters["bare_render_ms"] = percentile(high.bareMs, 0.5);
    state.counters["render_vs_bare"] =
        percentile(high.realMs, 0.5) / std::max(1e-9, percentile(high.bareMs, 0.5));
    state.counters["triangles"] = static_cast<double>(high.last.triangles);
    state.counters["draw_calls"] = high.last.drawCalls3D;
    state.counters["first_frame"] = first;
    state.counters["refresh_hz"] = gl->targetRefreshHz();
}

BENCHMARK(BM_RenderFrame)
    ->Name("RenderFrame/LargestLevel")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace bench
