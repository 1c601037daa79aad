// pitgobbler-bench: the game's benchmarks (Google Benchmark flags apply). With --summary
// the last line printed is one JSON object with the figures:
//   {"sim_vs_bullet":r,"scaling_exponent":e,"level_build_ms":t,"allocs_per_frame":a,
//    "draw_calls":d,"render_ms":m,"render_p95_ms":p,"render_vs_bare":v}
// A figure whose benchmarks did not run (filtered out, or skipped with an error) is null.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace {

// The last kept run under one name. Counters are keyed by the name the benchmark gave them.
struct Result {
    double secondsPerIteration = 0.0;
    std::map<std::string, double> counters;
};

// Prints as the console reporter does and keeps every successful run's time and counters.
class CapturingReporter : public benchmark::ConsoleReporter {
  public:
    explicit CapturingReporter(OutputOptions options) : ConsoleReporter(options) {}
    // Stores the figures before handing the runs to the base class, which gets the full list, so
    // runs left out of the results still reach the console. A repeated name overwrites the earlier
    // time and any counter of the same name.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Aggregates such as mean and median are not iteration runs, and a count of zero would
            // break the division below.
            if (r.error_occurred || r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            // The key is the benchmark's name plus its arguments: BM_CrowdSystemsFrame with
            // Arg(382) is kept as "BM_CrowdSystemsFrame/382".
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            Result& out = results[name];
            // The accumulated time covers all iterations of the run: 2 s over 1000 iterations is
            // kept as 0.002.
            out.secondsPerIteration = r.real_accumulated_time / static_cast<double>(r.iterations);
            for (const auto& [name, c] : r.counters) out.counters[name] = c.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::optional<double> seconds(const std::string& name) const {
        auto it = results.find(name);
        if (it == results.end()) return std::nullopt;
        return it->second.secondsPerIteration;
    }
    // An unknown benchmark and an unknown counter both give an empty result, so callers need not
    // tell them apart.
    std::optional<double> counter(const std::string& name, const std::string& c) const {
        auto it = results.find(name);
        if (it == results.end()) return std::nullopt;
        auto jt = it->second.counters.find(c);
        if (jt == it->second.counters.end()) return std::nullopt;
        return jt->second;
    }
    std::map<std::string, Result> results;
};

// JSON has no NaN or infinity, so those become null just like a missing figure, and the key stays
// in the object.
nlohmann::ordered_json value(std::optional<double> v) {
    if (!v || !std::isfinite(*v)) return nullptr;
    return *v;
}

}  // namespace

int main(int argc, char** argv) {
    // The render figures are taken on Mesa's software rasteriser with two threads unless
    // the environment says otherwise; it must be set before any GL context exists.
    setenv("LP_NUM_THREADS", "2", 0);
    bool summary = false;
    // The reporter is built here with explicit options, so the colour choice has to be worked out
    // here too. A terminal sets the default and the last colour flag on the command line wins.
    // These flags stay in args for the library to parse as well.
    bool color = isatty(STDOUT_FILENO) != 0;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--benchmark_color=false" || a == "--benchmark_color=no" ||
            a == "--benchmark_color=0")
            color = false;
        if (a == "--benchmark_color=true" || a == "--benchmark_color=yes" ||
            a == "--benchmark_color=1")
            color = true;
        // The program's own flag is held back because the library would report it as unrecognised.
        // Index 0 is kept whatever it says, since the library expects the program name there.
        if (i > 0 && a == "--summary")
            summary = true;
        else
            args.push_back(argv[i]);
    }
    // Initialize removes the flags it knows and lowers n; anything left after the program name
    // ends the run with exit code 2 before a benchmark starts.
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;

    CapturingReporter reporter(color ? benchmark::ConsoleReporter::OO_ColorTabular
                                     : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    if (summary) {
        // Lookups need the exact key, so a benchmark registered with an argument would be stored
        // with a "/" suffix and not be found under these names.
        const auto ratioRun = reporter.counter("SimVsBullet/LargestLevel", "ratio");
        const auto scaling = reporter.counter("CrowdScaling", "exponent");
        const auto build = reporter.seconds("LevelBuild/LargestLevel");
        std::optional<double> ratio, exponent, buildMs;
        ratio = ratioRun;
        exponent = scaling;
        // Seconds to milliseconds: 0.25 becomes 250. The other figures are taken from counters
        // without conversion.
        if (build) buildMs = *build * 1e3;
        // The ordered variant prints the keys in the order they are assigned below.
        nlohmann::ordered_json j;
        j["sim_vs_bullet"] = value(ratio);
        j["scaling_exponent"] = value(exponent);
        j["level_build_ms"] = value(buildMs);
        j["allocs_per_frame"] =
            value(reporter.counter("AllocationsPerFrame/LargestLevel", "allocs_per_frame"));
        j["draw_calls"] = value(reporter.counter("DrawCalls/LargestLevel", "draw_calls"));
        j["render_ms"] = value(reporter.counter("RenderFrame/LargestLevel", "render_ms"));
        j["render_p95_ms"] = value(reporter.counter("RenderFrame/LargestLevel", "render_p95_ms"));
        j["render_vs_bare"] = value(reporter.counter("RenderFrame/LargestLevel", "render_vs_bare"));
        std::cout.flush();
        std::cout << j.dump() << std::endl;
    }
    benchmark::Shutdown();
    return 0;
}
