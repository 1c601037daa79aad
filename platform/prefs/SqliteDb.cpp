#include "platform/prefs/SqliteDb.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/files/PageStorage.h"

namespace pg {

namespace fs = std::filesystem;

namespace {

// A file next to the store that SQLite opens by name: the store itself, its rollback
// journal, and the two files of the write-ahead log a store left in that mode would use.
constexpr const char* kStoreFiles[] = {"", "-journal", "-wal", "-shm"};

// One I/O error is often passing (a lock call interrupted, a flaky medium): a store that
// fails to open is tried this many times before the game plays on without it.
constexpr int kOpenAttempts = 3;

}  // namespace

SqliteDb::Outcome SqliteDb::fail(int code, std::string& why, const std::string& context) {
    why = context + errorText();
    close();
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return Outcome::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            why = "another program has held its lock for " + std::to_string(kBusyTimeoutMs / 1000) +
                  " s: " + why;
            return Outcome::Busy;
        default:
            return Outcome::Failing;
    }
}

SqliteDb::Outcome SqliteDb::tryOpen(const std::string& file, const Layout& layout,
                                    std::string& why) {
    close();
    // The folder was resolved by the caller, so NOFOLLOW refuses a link in the last
    // component only: the store file itself. SQLite opens its journal with O_NOFOLLOW.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (db_) sqlite3_extended_result_codes(db_, 1);
    if (rc != SQLITE_OK) return fail(db_ ? sqlite3_extended_errcode(db_) : rc, why);

    // Content can only be data: a trigger or a view inside the file never runs, and
    // functions the schema names must be harmless ones.
    if (sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK ||
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr) != SQLITE_OK ||
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr) != SQLITE_OK ||
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK) {
        why = "cannot be opened defensively";
        close();
        return Outcome::Failing;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    exec("PRAGMA cell_size_check=ON");

    sqlite3_stmt* st = nullptr;
    // quick_check reads every page: a truncated or garbage file fails here. A page it could
    // not read is reported as a row too, with the reason: an I/O error there is no damage.
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(sqlite3_extended_errcode(db_), why);
    std::string verdict;
    int unreadable = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string row = t ? t : "";
        if (const auto at = row.find("error code="); at != std::string::npos) {
            const int code = std::atoi(row.c_str() + at + 11);
            if ((code & 0xff) != SQLITE_CORRUPT && (code & 0xff) != SQLITE_NOTADB && !unreadable)
                unreadable = code;
        }
        if (verdict.empty()) verdict = row;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(sqlite3_extended_errcode(db_), why);
    if (unreadable) {
        why = sqlite3_errstr(unreadable);
        close();
        return (unreadable & 0xff) == SQLITE_BUSY ? Outcome::Busy : Outcome::Failing;
    }
    if (verdict != "ok") {
        why = verdict;
        close();
        return Outcome::Damaged;
    }

    const fs::path dir = fs::path(file).parent_path();
    const bool readOnly =
        sqlite3_db_readonly(db_, "main") == 1 || ::access(dir.c_str(), W_OK | X_OK) != 0;
    if (readOnly) {
        exec("PRAGMA query_only=ON");
    } else {
        // In the rollback-journal mode a commit ends by deleting the journal; EXTRA syncs
        // the folder after that, so a commit that returned is on the medium. (A store left
        // in another journal mode by some other program is brought back to this one.)
        rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=DELETE", -1, &st, nullptr);
        if (rc != SQLITE_OK) return fail(sqlite3_extended_errcode(db_), why);
        rc = sqlite3_step(st);
        std::string journal = rc == SQLITE_ROW && sqlite3_column_text(st, 0)
                                  ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                                  : "";
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW) return fail(sqlite3_extended_errcode(db_), why);
        if (journal != "delete") {
            why = "cannot leave its journal mode " + journal;
            close();
            return Outcome::Failing;
        }
        if (!exec("PRAGMA synchronous=EXTRA")) return fail(sqlite3_extended_errcode(db_), why);
        if (!exec(layout.schema.c_str())) {
            int code = sqlite3_extended_errcode(db_);
            // A name taken by something else (an index, say) is a layout that is not ours.
            if ((code & 0xff) == SQLITE_ERROR) {
                why = "unexpected layout: " + errorText();
                close();
                return Outcome::Damaged;
            }
            return fail(code, why);
        }
    }
    for (const auto& p : layout.probes) {
        rc = sqlite3_prepare_v2(db_, p.c_str(), -1, &st, nullptr);
        sqlite3_finalize(st);
        if (rc == SQLITE_OK) continue;
        int code = sqlite3_extended_errcode(db_);
        if ((code & 0xff) != SQLITE_ERROR) return fail(code, why);
        why = "unexpected layout: " + errorText();
        close();
        return Outcome::Damaged;
    }
    for (const auto& c : layout.checks) {
        rc = sqlite3_prepare_v2(db_, c.c_str(), -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        bool fits = rc == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_INTEGER &&
                    sqlite3_column_int64(st, 0) != 0;
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE &&
            (sqlite3_extended_errcode(db_) & 0xff) != SQLITE_ERROR)
            return fail(sqlite3_extended_errcode(db_), why);
        if (!fits) {
            why = "unexpected layout: tables with other columns or column types";
            close();
            return Outcome::Damaged;
        }
    }
    mode_ = readOnly ? Mode::ReadOnly : Mode::Writable;
    return Outcome::Ok;
}

SqliteDb::Mode SqliteDb::open(const std::string& path, const Layout& layout,
                              const std::string& label, const std::string& withoutIt) {
    close();
    label_ = label;
    path_ = path;
    auto say = [&](std::string line) {
        // SQLite's verdicts span lines; a message is one.
        for (char& ch : line)
            if (ch == '\n' || ch == '\r') ch = ' ';
        std::fprintf(stderr, "pitgobbler: %s\n", line.c_str());
    };
    const std::string store = label + " store " + path;
    auto leftAlone = [&](const std::string& why) {
        say("cannot use the " + store + " (" + why + "); " + withoutIt +
            ", the file is left as it is");
        return Mode::Closed;
    };

    // The store and the files SQLite keeps beside it are opened by name: a link would make
    // the game write wherever it points, and a folder in their place would fail every write.
    bool existed = false;
    for (const char* suffix : kStoreFiles) {
        const std::string name = path + suffix;
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0) {
            // Unseen is not missing: a folder the game may not search hides a store.
            if (!*suffix && errno != ENOENT) existed = true;
            continue;
        }
        if (!*suffix) existed = true;
        if (S_ISLNK(st.st_mode))
            return leftAlone(name + " is a symbolic link, which the game does not follow");
        if (!S_ISREG(st.st_mode)) return leftAlone(name + " is not a regular file");
    }
    std::error_code ec;
    fs::path given(path);
    fs::path dir = fs::canonical(given.has_parent_path() ? given.parent_path() : fs::path("."), ec);
    if (ec) {
        // A data folder that could not be made is reported once, by whoever was to make it.
        if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
            return Mode::Closed;
        return leftAlone("its folder cannot be reached: " + ec.message());
    }
    const std::string file = (dir / given.filename()).string();

    std::string why;
    Outcome outcome = Outcome::Failing;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
        outcome = tryOpen(file, layout, why);
        // Damage is confirmed by a second look before anything is moved: what a passing
        // fault made SQLite see is gone the next time.
        if (outcome == Outcome::Damaged) {
            std::string again;
            outcome = tryOpen(file, layout, again);
            if (outcome != Outcome::Damaged) why = again;
        }
        if (outcome != Outcome::Failing) break;
    }
    if (outcome == Outcome::Ok) {
        if (mode_ == Mode::ReadOnly) say("the " + store + " is read-only; " + withoutIt);
        // A store that was just made exists from here on.
        if (mode_ == Mode::Writable) files::storeCommitted(path_);
        return mode_;
    }
    if (!existed) {
        say("cannot create the " + store + " (" + why + "); " + withoutIt);
        return Mode::Closed;
    }
    if (outcome != Outcome::Damaged) return leftAlone(why);

    // Not a store of ours: kept aside whole (with its journal, which belongs to it), never
    // deleted.
    std::string aside = path + ".corrupt-" + std::to_string(std::time(nullptr));
    for (int i = 1; fs::exists(aside, ec) || fs::is_symlink(aside, ec); ++i)
        aside = path + ".corrupt-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(i);
    fs::rename(path, aside, ec);
    if (ec) {
        say("the " + store + " is not a usable store (" + why + ") and cannot be moved aside (" +
            ec.message() + "); " + withoutIt);
        return Mode::Closed;
    }
    for (const char* suffix : kStoreFiles) {
        if (!*suffix) continue;
        const std::string side = path + suffix;
        if (fs::exists(side, ec)) fs::rename(side, aside + suffix, ec);
    }
    std::string fresh;
    if (tryOpen(file, layout, fresh) != Outcome::Ok) {
        say("the " + store + " is not a usable store (" + why + "); kept it as " + aside +
            " but cannot start a fresh one (" + fresh + "); " + withoutIt);
        return Mode::Closed;
    }
    say("the " + store + " is not a usable store (" + why + "); kept it as " + aside +
        " and started a fresh one");
    files::storeCommitted(path_);
    return mode_;
}

void SqliteDb::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    mode_ = Mode::Closed;
}

bool SqliteDb::exec(const char* sql) {
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string SqliteDb::errorText() const {
    if (!db_) return "not open";
    std::string text = sqlite3_errmsg(db_);
    const int primary = sqlite3_extended_errcode(db_) & 0xff;
    // The system's reason says more than "disk I/O error" (and is only current after one).
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL) {
        if (int e = sqlite3_system_errno(db_)) text += std::string(": ") + std::strerror(e);
    }
    return text;
}

void SqliteDb::report(const std::string& what) const {
    std::string line = label_ + " store " + path_ + ": " + what;
    for (char& ch : line)
        if (ch == '\n' || ch == '\r') ch = ' ';
    std::fprintf(stderr, "pitgobbler: %s\n", line.c_str());
}

}  // namespace pg
