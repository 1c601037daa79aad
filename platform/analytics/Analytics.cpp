/*
 * Keeps game progression events in a process-wide outbox, backed by an SQLite table when a data
 * folder is set. configure() chooses the folder, and the first event or an explicit initialize()
 * opens the database and prepares one insert that later events reuse. When the database cannot be
 * used, events still go to the short in-memory list. configure() has to come before the first
 * event, or that event initializes the outbox with an empty folder and stays in memory.
 */
#include "platform/analytics/Analytics.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "platform/files/PageStorage.h"
#include "platform/prefs/SqliteDb.h"

namespace pg {

namespace {
// The insert leaves out id: an INTEGER PRIMARY KEY is SQLite's row id, which it assigns itself.
const SqliteDb::Layout kLayout{
    "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, at TEXT NOT NULL, "
    "status TEXT NOT NULL, progression1 TEXT, progression2 TEXT, score INTEGER);",
    {"SELECT id, at, status, progression1, progression2, score FROM events"},
    {}};

struct Outbox {
    SqliteDb db;
    std::string dir;
    bool initialized = false;
    int count = 0;
    sqlite3_stmt* insert = nullptr;
    std::vector<Analytics::Event> recent;
};
// Built on first use, so it is ready whichever function is called first.
Outbox& outbox() {
    static Outbox o;
    return o;
}

std::string nowText() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}
}  // namespace

void Analytics::configure(const std::string& dataDir) {
    // Closing the old outbox also clears its initialized flag, so the next event opens the new
    // folder.
    shutdown();
    outbox().dir = dataDir;
    outbox().count = 0;
    outbox().recent.clear();
}

void Analytics::initialize() {
    Outbox& o = outbox();
    if (o.initialized) return;
    // Set before anything can fail, so a failed open is neither retried nor reported again for
    // each event.
    o.initialized = true;
    // Without a folder (tests, benchmarks) events are only kept in `recent`.
    if (o.dir.empty()) return;
    std::error_code ec;
    // The error code overload does not throw; if the folder is missing afterwards, opening the
    // database fails and is handled below.
    std::filesystem::create_directories(o.dir, ec);
    const std::string path = (std::filesystem::path(o.dir) / "analytics.sqlite").string();
    // A read-only outbox takes no events: it is closed again (open said so).
    if (o.db.open(path, kLayout, "analytics", "events will not be recorded") !=
        SqliteDb::Mode::Writable) {
        o.db.close();
        return;
    }
    if (sqlite3_prepare_v3(o.db.handle(),
                           "INSERT INTO events(at, status, progression1, progression2, score) "
                           "VALUES(?1, ?2, ?3, ?4, ?5)",
                           -1, SQLITE_PREPARE_PERSISTENT, &o.insert, nullptr) != SQLITE_OK) {
        o.db.report("cannot prepare its writes (" + o.db.errorText() +
                    "); events will not be recorded");
        // With the database closed and insert still null, later events take the memory-only path
        // and are still counted.
        o.db.close();
    }
}

bool Analytics::isInitialized() {
    return outbox().initialized;
}

void Analytics::progressionEvent(ProgressionStatus status, const std::string& p1,
                                 const std::string& p2, std::optional<int> score) {
    Outbox& o = outbox();
    if (!o.initialized) initialize();
    o.recent.push_back({status, p1, p2, score});
    // The oldest entry goes first: adding a 65th event drops the first and leaves 64.
    if (o.recent.size() > 64) o.recent.erase(o.recent.begin());
    if (!o.insert) {
        if (!o.db.isOpen()) ++o.count;  // kept in memory only, as announced
        return;
    }
    const char* st = status == ProgressionStatus::Start      ? "start"
                     : status == ProgressionStatus::Complete ? "complete"
                                                             : "fail";
    std::string at = nowText();
    sqlite3_bind_text(o.insert, 1, at.c_str(), -1, SQLITE_TRANSIENT);
    // The status is a string literal that outlives the statement, so SQLite need not copy it; the
    // other texts are copied.
    sqlite3_bind_text(o.insert, 2, st, -1, SQLITE_STATIC);
    sqlite3_bind_text(o.insert, 3, p1.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(o.insert, 4, p2.c_str(), -1, SQLITE_TRANSIENT);
    // A missing score is stored as NULL, which keeps it distinct from a score of 0.
    if (score)
        sqlite3_bind_int(o.insert, 5, *score);
    else
        sqlite3_bind_null(o.insert, 5);
    // Each event is its own transaction: durable when the step returns.
    if (sqlite3_step(o.insert) == SQLITE_DONE) {
        ++o.count;
        files::storeCommitted(o.db.path());
    } else {
        o.db.report(std::string("cannot record the ") + st + " event of " + p1 + " " + p2 + " (" +
                    o.db.errorText() + ")");
    }
    // Reset after success and failure alike: the statement must be reset before it can be bound
    // again for the next event.
    sqlite3_reset(o.insert);
    sqlite3_clear_bindings(o.insert);
}

int Analytics::eventCount() {
    return outbox().count;
}
std::vector<Analytics::Event> Analytics::recentEvents() {
    return outbox().recent;
}

void Analytics::shutdown() {
    Outbox& o = outbox();
    // The statement is finalized before its connection closes. Finalizing null does nothing, so a
    // repeated shutdown passes this step unharmed.
    sqlite3_finalize(o.insert);
    o.insert = nullptr;
    o.db.close();
    o.initialized = false;
}

}  // namespace pg
