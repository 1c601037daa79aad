/*
 * Starts a program as a forked child with a chosen environment, sends its output to files, and
 * reads the SQLite stores it writes over separate connections. The functions that watch, await and
 * kill the child share one pid, wait status and reaped flag, so the child is collected once and
 * its result can be asked for again. The child's environment is copied from the test process when
 * GameProcess is constructed, so ScopedEnv and WindowedGameEnv objects must exist before it.
 * Failures to open or start something mostly come back as empty results, null handles or -1.
 */
#include "tests/reliability/GameProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace reliability {

bool lightMode() {
    // Unset, empty and exactly "0" mean off; any other text turns it on, even "false".
    const char* v = std::getenv("PITGOBBLER_RELIABILITY_LIGHT");
    return v && *v && std::string(v) != "0";
}

std::string binary() {
    return PITGOBBLER_BINARY;
}

// --- TempDir ---------------------------------------------------------------------------

TempDir::TempDir(const std::string& tag) {
    static std::atomic<int> counter{0};
    // The pid keeps test processes running side by side apart, the counter the folders within one:
    // tag "kill" in process 4242 gives "pg-rel-kill-4242-1" first.
    path_ = fs::temp_directory_path() /
            ("pg-rel-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    // Pids come round again, so a folder of the same name may be left from an earlier process.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    // Errors go into `ec` and are dropped, since an exception leaving a destructor would end the
    // test program.
    std::error_code ec;
    // A test may have left a folder read-only.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // The iterator visits what is inside the folder but not the folder itself, which needs write
    // permission too before its entries can be removed.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

int TempDir::countStartingWith(const std::string& prefix) const {
    int n = 0;
    std::error_code ec;
    // Looks at the top level only and counts subfolders as well as files; a folder that cannot be
    // opened counts as 0.
    for (auto& e : fs::directory_iterator(path_, ec))
        if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
}

// --- GameProcess -----------------------------------------------------------------------

GameProcess::GameProcess(const std::vector<std::string>& args, const fs::path& outputDir,
                         Options options) {
    // Shared by all objects of this process, so several runs in one output folder each keep their
    // own files.
    static std::atomic<int> counter{0};
    int n = ++counter;
    out_ = outputDir / ("game-" + std::to_string(n) + ".out");
    err_ = outputDir / ("game-" + std::to_string(n) + ".err");
    std::string bin = binary();
    std::vector<std::string> argv{bin};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // These pointers lead into the strings of `argv`, which must stay unchanged until the exec.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    // The child's environment is made here: between fork and exec only plain system calls.
    std::vector<std::pair<std::string, std::string>> set;
    if (options.fault || options.trace) {
        set.emplace_back("LD_PRELOAD", PITGOBBLER_FAULT_SHIM);
        // A sanitized game wants its runtime first; the library only forwards calls.
        const char* asan = std::getenv("ASAN_OPTIONS");
        // An inherited "detect_leaks=1" becomes "detect_leaks=1:verify_asan_link_order=0"; with
        // nothing inherited there is no leading colon.
        set.emplace_back("ASAN_OPTIONS", std::string(asan ? asan : "") +
                                             (asan && *asan ? ":" : "") +
                                             "verify_asan_link_order=0");
    }
    if (options.fault) {
        set.emplace_back("PG_FAULT_CALL", options.fault->call);
        set.emplace_back("PG_FAULT_PATH", options.fault->file.string());
        set.emplace_back("PG_FAULT_AT", std::to_string(options.fault->at));
        set.emplace_back("PG_FAULT_TIMES", std::to_string(options.fault->times));
        set.emplace_back("PG_FAULT_ERRNO", std::to_string(options.fault->error));
    }
    if (options.trace) {
        set.emplace_back("PG_TRACE", options.trace->string());
        set.emplace_back("PG_TRACE_UNDER", options.traceUnder.string());
    }
    std::vector<std::string> unset;
    for (const std::string& e : options.env) {
        // Splits at the first '=', so "A=b=c" sets A to "b=c", and "A=" sets A to an empty value
        // instead of removing it.
        const auto eq = e.find('=');
        if (eq == std::string::npos)
            unset.push_back(e);
        else
            set.emplace_back(e.substr(0, eq), e.substr(eq + 1));
    }
    // A name being set is also dropped from the inherited copy, or the child would hold two
    // entries for it and could read the old one.
    for (const auto& [name, value] : set) unset.push_back(name);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        // The '=' is part of the comparison, so replacing PG_TRACE does not also drop
        // PG_TRACE_UNDER.
        for (const auto& name : unset) replaced |= entry.rfind(name + "=", 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    for (const auto& [name, value] : set) env.push_back(name + "=" + value);
    std::vector<char*> cenv;
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    // If fork fails, pid_ is -1: running() is then false, kill() does nothing and wait() returns
    // -1.
    pid_ = ::fork();
    if (pid_ == 0) {
        // The output files are opened before the change of folder and user, so a relative path
        // still means the test's folder and the test's own rights apply. Setup failures reach
        // wait() as exit codes: 126 for these files, 124 for the folder, 125 for the user, 127 for
        // the exec.
        int fo = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int fe = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fo < 0 || fe < 0) ::_exit(126);
        // A test run in the background of a shell inherits SIGINT ignored, which the game
        // (as any program) keeps ignored; the game is tested as a terminal starts it.
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
        ::dup2(fo, 1);
        ::dup2(fe, 2);
        if (!options.workDir.empty() && ::chdir(options.workDir.c_str()) != 0) ::_exit(124);
        if (options.asUser) {
            // Groups go first, because after setuid the process may no longer change them. The
            // user's number serves as the group's too.
            if (::setgroups(0, nullptr) != 0 || ::setgid(*options.asUser) != 0 ||
                ::setuid(*options.asUser) != 0)
                ::_exit(125);
        }
        ::execve(bin.c_str(), cargv.data(), cenv.data());
        ::_exit(127);
    }
}

GameProcess::~GameProcess() {
    if (pid_ > 0 && !reaped_) kill();
}

bool GameProcess::running() {
    if (pid_ <= 0 || reaped_) return false;
    struct rusage ru {};
    // This query also reaps: once the child has ended, wait4 stores its status and frees the pid.
    // From then on reaped_ must keep every method from waiting on or signalling that number, which
    // may belong to another process.
    pid_t r = ::wait4(pid_, &status_, WNOHANG, &ru);
    if (r == pid_) {
        reaped_ = true;
        peakRssKiB_ = ru.ru_maxrss;
        return false;
    }
    return true;
}

void GameProcess::kill() {
    if (pid_ <= 0 || reaped_) return;
    ::kill(pid_, SIGKILL);
    // Reaps the child and records its status, so a later wait() returns -9 for SIGKILL.
    wait();
}

int GameProcess::wait(std::chrono::seconds timeout) {
    if (pid_ <= 0) return -1;
    if (!reaped_) {
        // The reaping happens inside running(), which has filled status_ by the time this returns
        // true.
        bool ended = waitFor([&] { return !running(); },
                             std::chrono::duration_cast<std::chrono::milliseconds>(timeout),
                             std::chrono::microseconds(2000));
        if (!ended) {
            ::kill(pid_, SIGKILL);
            // The child had not been reaped when it was signalled, so this blocking call collects
            // it; a timeout therefore normally shows as -9, like a kill().
            struct rusage ru {};
            ::wait4(pid_, &status_, 0, &ru);
            reaped_ = true;
            peakRssKiB_ = ru.ru_maxrss;
        }
    }
    // Exit code 5 gives 5 and death by SIGKILL gives -9, so the sign tells the two apart. Repeated
    // calls decode the same stored status.
    if (WIFEXITED(status_)) return WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) return -WTERMSIG(status_);
    return -1;
}

long GameProcess::rssKiB() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    // "VmRSS:" is six characters long; stol skips the blanks after it and stops before the unit.
    // An ended child not yet reaped has no such line and gives -1.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

std::vector<std::string> GameProcess::stdoutLines() const {
    std::vector<std::string> lines;
    std::ifstream in(out_);
    // Blank lines are left out here, while stderrLines() keeps them. The file is read afresh on
    // each call, so a running game shows only what it has written so far.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string GameProcess::stderrText() const {
    std::ifstream in(err_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> GameProcess::stderrLines() const {
    std::vector<std::string> lines;
    std::ifstream in(err_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// --- Db ----------------------------------------------------------------------------------

Db::Db(const fs::path& file, bool create) {
    // Without `create` a missing file fails to open instead of appearing as a new empty store.
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it has to be closed. The
        // null left in db_ makes exec() return false and rows() return nothing.
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // A statement that meets another process's lock retries for up to 10 seconds before it fails
    // as busy.
    sqlite3_busy_timeout(db_, 10000);
}

Db::~Db() {
    if (db_) sqlite3_close(db_);
}

bool Db::exec(const std::string& sql) {
    return db_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::vector<std::string> Db::rows(const std::string& sql) {
    std::vector<std::string> out;
    if (!db_) return out;
    sqlite3_exec(
        db_, sql.c_str(),
        [](void* o, int n, char** vals, char**) {
            std::string row;
            // NULL becomes an empty field, so the row (1, NULL, 'x') reads "1||x".
            for (int i = 0; i < n; ++i) row += (i ? "|" : "") + std::string(vals[i] ? vals[i] : "");
            static_cast<std::vector<std::string>*>(o)->push_back(row);
            return 0;
        },
        &out, nullptr);
    return out;
}

std::optional<std::string> Db::scalar(const std::string& sql) {
    auto r = rows(sql);
    // No row gives nullopt, but a first row holding NULL gives an empty string. A row of several
    // columns comes back joined, as in rows().
    if (r.empty()) return std::nullopt;
    return r.front();
}

std::string Db::error() const {
    return db_ ? sqlite3_errmsg(db_) : "not open";
}

// --- ReadLock ----------------------------------------------------------------------------

ReadLock::ReadLock(const fs::path& file) : db_(file) {
    acquire();
}

ReadLock::~ReadLock() {
    // Runs before db_ is destroyed, so the transaction ends while its connection is still open.
    release();
}

bool ReadLock::acquire() {
    if (held_) return true;
    // A read inside an open transaction keeps the shared lock until the transaction ends.
    held_ = db_.exec("BEGIN") && db_.exec("SELECT count(*) FROM sqlite_schema");
    // BEGIN may have worked and the read failed; ending that transaction lets acquire() be tried
    // again. If BEGIN itself failed, this does nothing that matters.
    if (!held_) db_.exec("ROLLBACK");
    return held_;
}

void ReadLock::release() {
    if (!held_) return;
    db_.exec("COMMIT");
    held_ = false;
}

// --- Analytics outbox --------------------------------------------------------------------

std::vector<Event> eventsAfter(const fs::path& dataDir, std::int64_t afterId) {
    std::vector<Event> out;
    fs::path file = dataDir / "analytics.sqlite";
    std::error_code ec;
    // Tests poll this while the game is starting, so an outbox not yet created simply means no
    // events.
    if (!fs::exists(file, ec)) return out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT id, status, progression2, score FROM events WHERE id > ?1 "
                           "ORDER BY id",
                           -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(st, 1, afterId);
        while (sqlite3_step(st) == SQLITE_ROW) {
            Event e;
            e.id = sqlite3_column_int64(st, 0);
            auto text = [&](int c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
            };
            e.status = text(1);
            e.level = text(2);
            // Reading NULL as an integer would give 0, so the type is checked first to keep "no
            // score" apart from a score of 0.
            if (sqlite3_column_type(st, 3) != SQLITE_NULL) e.score = sqlite3_column_int64(st, 3);
            out.push_back(std::move(e));
        }
    }
    // The statement must go before the connection, which sqlite3_close refuses to close while one
    // is left. After a failed prepare `st` is null, which finalize accepts.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

std::int64_t lastEventId(const fs::path& dataDir) {
    std::error_code ec;
    if (!fs::exists(dataDir / "analytics.sqlite", ec)) return 0;
    Db db(dataDir / "analytics.sqlite");
    // max() over an empty table is NULL; coalesce turns it into 0, which eventsAfter() takes as
    // "from the beginning" for positive ids.
    auto v = db.scalar("SELECT coalesce(max(id), 0) FROM events");
    return v ? std::stoll(*v) : 0;
}

int endEventsAfter(const fs::path& dataDir, std::int64_t afterId) {
    int n = 0;
    for (const auto& e : eventsAfter(dataDir, afterId))
        if (e.status != "start") ++n;
    return n;
}

VirtualDisplay::VirtualDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[0]);
        // The write end stays open across the exec, so its number can be passed on the command
        // line.
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x1000x24",
                 "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes its display number once it accepts clients, then a newline in a write of
    // its own: the read end stays open until that newline (closed early, Xvfb's second write
    // fails and the server quits).
    std::string number;
    char c = 0;
    // If Xvfb cannot be started, the child's exit closes the last write end and read returns 0, so
    // the loop ends instead of hanging.
    while (pid_ > 0 && number.size() < 16) {
        const ssize_t n = ::read(fds[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    // Only the newline proves the number complete: "99" and a newline give ":99", while a cut-off
    // or overlong number leaves the name empty.
    if (c == '\n' && !number.empty()) name_ = ":" + number;
}

void VirtualDisplay::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    // Makes a second call harmless, as when the destructor follows an explicit stop().
    pid_ = -1;
}

// Only the pointer to the name is kept, so it must outlive the object, as a string literal does.
// The old value is copied, because setenv may invalidate what getenv returned.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    // A variable that was set but empty is restored as empty; one that was unset is removed again.
    // Nested scopes on one name must end in reverse order.
    if (old_)
        ::setenv(name_, old_->c_str(), 1);
    else
        ::unsetenv(name_);
}

namespace {
std::string withWindowSuppressions() {
    const char* lsan = std::getenv("LSAN_OPTIONS");
    // Options already in the environment are kept and the suppressions file is added after a
    // colon.
    return std::string(lsan ? lsan : "") + (lsan && *lsan ? ":" : "") +
           "suppressions=" PITGOBBLER_SOURCE_DIR "/tests/support/lsan-window.supp";
}
}  // namespace

// The three variables are restored in reverse order when the object goes. The display's name is
// copied into the environment here, so the server must already have started.
WindowedGameEnv::WindowedGameEnv(const VirtualDisplay& display)
    : display_("DISPLAY", display.name()),
      noWayland_("WAYLAND_DISPLAY", ""),
      leaks_("LSAN_OPTIONS", withWindowSuppressions()) {}

}  // namespace reliability
