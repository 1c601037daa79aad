#pragma once
// The pitgobbler program: command line, data directory, and the windowed or headless
// frame loop.
#include <optional>
#include <string>

namespace app {

struct Options {
    std::string dataDir;  // absolute; empty when no home is known (nothing is saved)
    bool headless = false;
    double dt = 1.0 / 60.0;  // headless frame time
    double dtJitter = 0.0;   // headless: each frame time within ±dtJitter × dt of dt
    bool showFps = false;    // the frame-rate readout from the start (F3 toggles it)
    long long frames = -1;   // stop after this many frames (-1: no limit)
    int runs = 1;            // headless: stop after this many ended runs
    bool summary = false;
    std::optional<int> dumpLevel;  // print this level's layout as JSON and exit
    bool autoplay = false;         // the built-in player steers (headless or in the window)
    bool holdCentre = false;       // headless: the pointer stays held at the screen's centre
    int width = 540;               // window size, or the virtual screen of headless runs
    int height = 960;
    bool fullscreen = false;
    bool mute = false;
    std::string capture;  // headless: PNG written after frame `captureFrame`
    long long captureFrame = 60;
    // Headless: open the pause panel at this frame, as losing focus does (-1: never).
    long long pauseFrame = -1;
    // 3D image quality: "low", "high" or "auto"; empty: auto in the window, high for a
    // headless capture (the same command makes the same image on any machine).
    std::string quality;
};

// Exit code of a second game started on a data directory that a running game holds.
constexpr int kDataDirInUseExitCode = 4;
// The file in the data directory that a running game holds locked.
constexpr const char* kLockFile = "pitgobbler.lock";

// Where the data directory is looked for when --data-dir is not given.
struct DataDirSources {
    const char* xdgDataHome;  // $XDG_DATA_HOME (may be null)
    const char* home;         // $HOME (may be null)
    std::string passwdHome;   // the user's home in the password database ("" if none)
};
// $XDG_DATA_HOME/pitgobbler when it is an absolute path, else
// <home>/.local/share/pitgobbler with $HOME when absolute, else the password database's
// home; "" when no home is known. Relative values are ignored.
std::string defaultDataDir(const DataDirSources& sources);
// The same from this process's environment and user.
std::string defaultDataDir();

// Parses the command line; on a bad flag prints one message and returns the exit code in
// `exitCode` (2), or 0 for --help.
std::optional<Options> parseOptions(int argc, char** argv, int& exitCode);

int run(const Options& options);

}  // namespace app
