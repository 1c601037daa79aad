#pragma once
// What the reliability tests need around a running game binary: start it as a child
// process, watch it from outside (/proc, its data directory), stop it hard, and read its
// stores with SQLite directly.
#include <sqlite3.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

namespace fs = std::filesystem;

// The lighter mode of the sanitizer pass of CI: fewer runs and frames, same checks.
bool lightMode();

// A scratch folder removed with the object.
class TempDir {
  public:
    explicit TempDir(const std::string& tag);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    // Files whose names start with `prefix`.
    int countStartingWith(const std::string& prefix) const;

  private:
    fs::path path_;
};

// A system call that fails on one file of the game, through the test's own preloaded
// library (tests/support/FaultShim.c): calls of kind `call` (open, read, write, lock, sync,
// unlink, truncate) on `file`, from the `at`-th on, `times` in a row (0: all the rest).
struct Fault {
    std::string call;
    fs::path file;
    int at = 1;
    int times = 1;
    int error = 5;  // EIO
};

// One run of the game binary, stdout and stderr captured to files.
class GameProcess {
  public:
    struct Options {
        // Drop to this user before running the game (root ignores file permissions).
        std::optional<uid_t> asUser = std::nullopt;
        // Changes to the inherited environment: "NAME=value" sets, a bare "NAME" unsets.
        std::vector<std::string> env = {};
        // The working folder (the test's own when empty).
        fs::path workDir = {};
        std::optional<Fault> fault = std::nullopt;
        // Log the system calls made on files under `traceUnder` into `trace`, one
        // "<call> <path>" line each (the same library).
        std::optional<fs::path> trace = std::nullopt;
        fs::path traceUnder = {};
    };
    GameProcess(const std::vector<std::string>& args, const fs::path& outputDir, Options options);
    GameProcess(const std::vector<std::string>& args, const fs::path& outputDir)
        : GameProcess(args, outputDir, Options{}) {}
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // SIGKILL, then reap.
    void kill();
    // Waits for the end; returns the exit code, or -signal when a signal ended it.
    int wait(std::chrono::seconds timeout = std::chrono::seconds(600));
    // Peak resident memory in KiB, known once waited for.
    long peakRssKiB() const { return peakRssKiB_; }
    // Resident memory now, in KiB (/proc/<pid>/status, VmRSS); -1 when it is gone.
    long rssKiB() const;

    std::vector<std::string> stdoutLines() const;
    std::string stderrText() const;
    // The lines of stderr.
    std::vector<std::string> stderrLines() const;

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    long peakRssKiB_ = -1;
    fs::path out_, err_;
};

// A plain SQLite connection of the test's own, to look at and damage the game's stores.
class Db {
  public:
    explicit Db(const fs::path& file, bool create = false);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    bool ok() const { return db_ != nullptr; }
    bool exec(const std::string& sql);
    // Rows as "a|b|c" strings; empty on an error (see `error`).
    std::vector<std::string> rows(const std::string& sql);
    std::optional<std::string> scalar(const std::string& sql);
    std::string error() const;
    sqlite3* handle() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

// Holds a read transaction on a store. While it is held the game can read and can start
// writes, but its commit waits: the game stalls inside its write, with its journal on disk,
// until `release`. This lets a test stop the game exactly in the middle of a save.
class ReadLock {
  public:
    explicit ReadLock(const fs::path& file);
    ~ReadLock();
    bool held() const { return held_; }
    bool acquire();
    void release();

  private:
    Db db_;
    bool held_ = false;
};

// Progression events in the game's analytics outbox (it lives next to the store).
struct Event {
    std::int64_t id = 0;
    std::string status;  // start, complete, fail
    std::string level;
    std::optional<std::int64_t> score;
};
std::vector<Event> eventsAfter(const fs::path& dataDir, std::int64_t afterId);
std::int64_t lastEventId(const fs::path& dataDir);
int endEventsAfter(const fs::path& dataDir, std::int64_t afterId);

// Waits until `pred` holds or `timeout` passes; returns whether it held.
template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds timeout,
             std::chrono::microseconds poll = std::chrono::microseconds(200));

// A private X server for windowed games, gone with the object (or at `stop()`).
class VirtualDisplay {
  public:
    VirtualDisplay();
    ~VirtualDisplay() { stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // ":N", or empty when no server could be started.
    const std::string& name() const { return name_; }
    // Ends the server, as a display that goes away under its clients.
    void stop();

  private:
    pid_t pid_ = -1;
    std::string name_;
};

// Sets an environment variable for the scope (the game processes started inherit it).
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// What a windowed game started from a test needs: DISPLAY on `display`, no Wayland, and
// LeakSanitizer told about the display libraries' own small leaks.
class WindowedGameEnv {
  public:
    explicit WindowedGameEnv(const VirtualDisplay& display);

  private:
    ScopedEnv display_;
    ScopedEnv noWayland_;
    ScopedEnv leaks_;
};

std::string binary();

}  // namespace reliability

#include <thread>

namespace reliability {
template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds timeout, std::chrono::microseconds poll) {
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(poll);
    }
}
}  // namespace reliability
