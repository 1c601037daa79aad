#pragma once
// The pitgobbler program: command line, data directory, and the windowed or headless
// frame loop.
#include <optional>
#include <string>

namespace app {

struct Options {
    std::string dataDir;        // resolved; never empty after parsing
    bool headless = false;
    double dt = 1.0 / 60.0;     // headless frame time
    double dtJitter = 0.0;      // headless: each frame time within ±dtJitter × dt of dt
    bool showFps = false;       // the frame-rate readout from the start (F3 toggles it)
    long long frames = -1;      // stop after this many frames (-1: no limit)
    int runs = 1;               // headless: stop after this many ended runs
    bool summary = false;
    std::optional<int> dumpLevel;  // print this level's layout as JSON and exit
    bool autoplay = false;      // the built-in player steers (headless or in the window)
    int width = 540;            // window size, or the virtual screen of headless runs
    int height = 960;
    bool fullscreen = false;
    bool mute = false;
    std::string capture;        // headless: PNG written after frame `captureFrame`
    long long captureFrame = 60;
};

// Data directory: the flag, else $XDG_DATA_HOME/pitgobbler, else
// ~/.local/share/pitgobbler.
std::string defaultDataDir();

// Parses the command line; on a bad flag prints one message and returns the exit code in
// `exitCode` (2), or 0 for --help.
std::optional<Options> parseOptions(int argc, char** argv, int& exitCode);

int run(const Options& options);

}  // namespace app
