#include "platform/prefs/SqliteDb.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

namespace pg {

namespace fs = std::filesystem;

bool SqliteDb::tryOpen(const std::string& path, const std::string& schema,
                       const std::vector<std::string>& probes,
                       const std::vector<std::string>& checks, std::string& why) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        why = db_ ? sqlite3_errmsg(db_) : "cannot open";
        close();
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_stmt* st = nullptr;
    // quick_check reads every page: a truncated or garbage file fails here.
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db_);
        close();
        return false;
    }
    int rc = sqlite3_step(st);
    std::string verdict = rc == SQLITE_ROW && sqlite3_column_text(st, 0)
                              ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                              : "";
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW || verdict != "ok") {
        why = verdict.empty() ? sqlite3_errmsg(db_) : verdict;
        close();
        return false;
    }
    if (!exec("PRAGMA synchronous=FULL") || !exec(schema.c_str())) {
        why = sqlite3_errmsg(db_);
        close();
        return false;
    }
    for (const auto& p : probes) {
        if (sqlite3_prepare_v2(db_, p.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            why = std::string("unexpected layout: ") + sqlite3_errmsg(db_);
            sqlite3_finalize(st);
            close();
            return false;
        }
        sqlite3_finalize(st);
    }
    for (const auto& c : checks) {
        bool fits = false;
        if (sqlite3_prepare_v2(db_, c.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_INTEGER)
            fits = sqlite3_column_int64(st, 0) != 0;
        sqlite3_finalize(st);
        if (!fits) {
            why = "unexpected layout: tables with other columns or column types";
            close();
            return false;
        }
    }
    return true;
}

bool SqliteDb::open(const std::string& path, const std::string& schema,
                    const std::vector<std::string>& probes, const std::string& label,
                    const std::vector<std::string>& checks) {
    close();
    label_ = label;
    path_ = path;
    reported_.clear();
    std::string why;
    if (tryOpen(path, schema, probes, checks, why)) return true;
    if (path == ":memory:") return false;

    std::error_code ec;
    if (fs::exists(path, ec)) {
        std::string aside = path + ".corrupt-" + std::to_string(std::time(nullptr));
        for (int i = 1; fs::exists(aside, ec); ++i)
            aside = path + ".corrupt-" + std::to_string(std::time(nullptr)) + "-" +
                    std::to_string(i);
        fs::rename(path, aside, ec);
        if (ec) {
            std::fprintf(stderr, "pitgobbler: %s store %s is unusable (%s) and cannot be moved "
                                 "aside (%s); playing without saving\n",
                         label.c_str(), path.c_str(), why.c_str(), ec.message().c_str());
            return false;
        }
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            std::string side = path + suffix;
            if (fs::exists(side, ec)) fs::rename(side, aside + suffix, ec);
        }
        std::fprintf(stderr, "pitgobbler: %s store %s was unusable (%s); kept it as %s and "
                             "started a fresh one\n",
                     label.c_str(), path.c_str(), why.c_str(), aside.c_str());
    }
    if (tryOpen(path, schema, probes, checks, why)) return true;
    std::fprintf(stderr, "pitgobbler: cannot create %s store %s (%s); playing without saving\n",
                 label.c_str(), path.c_str(), why.c_str());
    return false;
}

void SqliteDb::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqliteDb::exec(const char* sql) {
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string SqliteDb::errorText() const { return db_ ? sqlite3_errmsg(db_) : "not open"; }

void SqliteDb::report(const std::string& what) {
    std::string msg = what + ": " + errorText();
    for (const auto& r : reported_)
        if (r == msg) return;
    reported_.push_back(msg);
    std::fprintf(stderr, "pitgobbler: %s store %s: %s\n", label_.c_str(), path_.c_str(),
                 msg.c_str());
}

}  // namespace pg
