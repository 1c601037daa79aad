#include "platform/prefs/PlayerPrefs.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/prefs/SqliteDb.h"

namespace pg {

namespace {

const char* kSchema =
    "CREATE TABLE IF NOT EXISTS int_prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS float_prefs(key TEXT PRIMARY KEY, value REAL NOT NULL);";

struct Store {
    SqliteDb db;
    bool inMemory = false;
    int batchDepth = 0;
    bool batchFailed = false;
    sqlite3_stmt* getInt = nullptr;
    sqlite3_stmt* getFloat = nullptr;
    sqlite3_stmt* setInt = nullptr;
    sqlite3_stmt* setFloat = nullptr;
    sqlite3_stmt* delInt = nullptr;
    sqlite3_stmt* delFloat = nullptr;

    void finalize() {
        for (sqlite3_stmt** s : {&getInt, &getFloat, &setInt, &setFloat, &delInt, &delFloat}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
    }
    bool prepare() {
        auto p = [&](const char* sql, sqlite3_stmt** out) {
            return sqlite3_prepare_v3(db.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, out,
                                      nullptr) == SQLITE_OK;
        };
        return p("SELECT value FROM int_prefs WHERE key = ?1", &getInt) &&
               p("SELECT value FROM float_prefs WHERE key = ?1", &getFloat) &&
               p("INSERT INTO int_prefs(key, value) VALUES(?1, ?2) "
                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                 &setInt) &&
               p("INSERT INTO float_prefs(key, value) VALUES(?1, ?2) "
                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                 &setFloat) &&
               p("DELETE FROM int_prefs WHERE key = ?1", &delInt) &&
               p("DELETE FROM float_prefs WHERE key = ?1", &delFloat);
    }
};

Store& store() {
    static Store s;
    return s;
}

const std::vector<std::string> kProbes = {
    "SELECT key, value FROM int_prefs LIMIT 1", "SELECT key, value FROM float_prefs LIMIT 1"};
// Declared column types decide what SQLite keeps: a value column of another type would turn
// every write into text that reads back as missing, so such a store is not ours.
const std::vector<std::string> kChecks = {
    "SELECT count(*) = 2 FROM pragma_table_info('int_prefs') WHERE "
    "(name = 'key' AND upper(type) = 'TEXT' AND pk = 1) OR "
    "(name = 'value' AND upper(type) = 'INTEGER' AND pk = 0)",
    "SELECT count(*) = 2 FROM pragma_table_info('float_prefs') WHERE "
    "(name = 'key' AND upper(type) = 'TEXT' AND pk = 1) OR "
    "(name = 'value' AND upper(type) = 'REAL' AND pk = 0)"};

bool openAt(const std::string& path) {
    Store& s = store();
    s.finalize();
    s.batchDepth = 0;
    if (!s.db.open(path, kSchema, kProbes, "preferences", kChecks)) {
        // Play on with a store in memory: nothing is saved, nothing breaks.
        s.db.open(":memory:", kSchema, kProbes, "preferences", kChecks);
        s.inMemory = true;
        s.prepare();
        return false;
    }
    s.inMemory = path == ":memory:";
    if (!s.prepare()) {
        s.db.report("preparing statements");
        return false;
    }
    return true;
}

bool step(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE;
}

// A single write outside a batch is its own transaction, so it is durable on return.
template <class Fn>
void write(const char* what, Fn&& fn) {
    Store& s = store();
    if (!s.db.isOpen()) return;
    bool own = s.batchDepth == 0;
    if (!own && s.batchFailed) return;  // the batch will roll back whole
    if (own && !s.db.exec("BEGIN IMMEDIATE")) {
        s.db.report(std::string("cannot write ") + what);
        return;
    }
    bool ok = fn(s);
    if (!ok) {
        s.db.report(std::string("cannot write ") + what);
        if (own)
            s.db.exec("ROLLBACK");
        else
            s.batchFailed = true;
        return;
    }
    if (own && !s.db.exec("COMMIT")) {
        s.db.report(std::string("cannot commit ") + what);
        s.db.exec("ROLLBACK");
    }
}

}  // namespace

bool PlayerPrefs::open(const std::string& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    return openAt((std::filesystem::path(dataDir) / "prefs.sqlite").string());
}

void PlayerPrefs::openInMemory() { openAt(":memory:"); }

void PlayerPrefs::close() {
    store().finalize();
    store().db.close();
}

bool PlayerPrefs::isOpen() { return store().db.isOpen(); }

std::string PlayerPrefs::path() { return store().inMemory ? "" : store().db.path(); }

int PlayerPrefs::getInt(const std::string& key, int defaultValue) {
    Store& s = store();
    if (!s.getInt) return defaultValue;
    sqlite3_bind_text(s.getInt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
    int result = defaultValue;
    if (sqlite3_step(s.getInt) == SQLITE_ROW &&
        sqlite3_column_type(s.getInt, 0) == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(s.getInt, 0);
        // A value that no 32-bit key could have written is not ours: treat it as missing.
        if (v >= INT_MIN && v <= INT_MAX) result = static_cast<int>(v);
    }
    sqlite3_reset(s.getInt);
    sqlite3_clear_bindings(s.getInt);
    return result;
}

float PlayerPrefs::getFloat(const std::string& key, float defaultValue) {
    Store& s = store();
    if (!s.getFloat) return defaultValue;
    sqlite3_bind_text(s.getFloat, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
    float result = defaultValue;
    if (sqlite3_step(s.getFloat) == SQLITE_ROW) {
        int t = sqlite3_column_type(s.getFloat, 0);
        if (t == SQLITE_FLOAT || t == SQLITE_INTEGER) {
            double v = sqlite3_column_double(s.getFloat, 0);
            // Beyond the float range the conversion would be undefined: not ours either.
            if (std::isfinite(v) && std::abs(v) <= std::numeric_limits<float>::max())
                result = static_cast<float>(v);
        }
    }
    sqlite3_reset(s.getFloat);
    sqlite3_clear_bindings(s.getFloat);
    return result;
}

void PlayerPrefs::setInt(const std::string& key, int value) {
    write(key.c_str(), [&](Store& s) {
        sqlite3_bind_text(s.setInt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int64(s.setInt, 2, value);
        if (!step(s.setInt)) return false;
        // A key has one kind at a time, as it would in a single key-value map.
        sqlite3_bind_text(s.delFloat, 1, key.c_str(), static_cast<int>(key.size()),
                          SQLITE_STATIC);
        return step(s.delFloat);
    });
}

void PlayerPrefs::setFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        // SQLite keeps no NaN (it would become NULL and fail the write, and with it the
        // whole batch), and a read treats any non-finite value as missing: store it as
        // missing, so that the next read gives the caller's default either way.
        write(key.c_str(), [&](Store& s) {
            for (sqlite3_stmt* del : {s.delFloat, s.delInt}) {
                sqlite3_bind_text(del, 1, key.c_str(), static_cast<int>(key.size()),
                                  SQLITE_STATIC);
                if (!step(del)) return false;
            }
            return true;
        });
        return;
    }
    write(key.c_str(), [&](Store& s) {
        sqlite3_bind_text(s.setFloat, 1, key.c_str(), static_cast<int>(key.size()),
                          SQLITE_STATIC);
        sqlite3_bind_double(s.setFloat, 2, static_cast<double>(value));
        if (!step(s.setFloat)) return false;
        sqlite3_bind_text(s.delInt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
        return step(s.delInt);
    });
}

bool PlayerPrefs::hasKey(const std::string& key) {
    Store& s = store();
    if (!s.getInt) return false;
    bool found = false;
    for (sqlite3_stmt* st : {s.getInt, s.getFloat}) {
        sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) found = true;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    return found;
}

void PlayerPrefs::deleteAll() {
    write("all keys", [](Store& s) {
        return s.db.exec("DELETE FROM int_prefs") && s.db.exec("DELETE FROM float_prefs");
    });
}

PrefsBatch::PrefsBatch() {
    Store& s = store();
    if (!s.db.isOpen()) {
        done_ = true;
        return;
    }
    if (s.batchDepth++ == 0) {
        s.batchFailed = false;
        if (!s.db.exec("BEGIN IMMEDIATE")) {
            s.db.report("cannot start a batch of writes");
            s.batchFailed = true;
        }
    }
}

PrefsBatch::~PrefsBatch() { commit(); }

bool PrefsBatch::commit() {
    if (done_) return false;
    done_ = true;
    Store& s = store();
    if (--s.batchDepth > 0) return !s.batchFailed;
    if (s.batchFailed) {
        s.db.exec("ROLLBACK");
        return false;
    }
    if (!s.db.exec("COMMIT")) {
        s.db.report("cannot commit a batch of writes");
        s.db.exec("ROLLBACK");
        return false;
    }
    return true;
}

}  // namespace pg
