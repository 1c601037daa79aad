#include "platform/prefs/PlayerPrefs.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <thread>

#include "platform/files/PageStorage.h"
#include "platform/prefs/SqliteDb.h"

namespace pg {

namespace {

const SqliteDb::Layout kLayout{
    "CREATE TABLE IF NOT EXISTS int_prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS float_prefs(key TEXT PRIMARY KEY, value REAL NOT NULL);",
    {"SELECT key, value FROM int_prefs LIMIT 1", "SELECT key, value FROM float_prefs LIMIT 1"},
    // Declared column types decide what SQLite keeps: a value column of another type would
    // turn every write into text that reads back as missing, so such a store is not ours.
    {"SELECT count(*) = 2 FROM pragma_table_info('int_prefs') WHERE "
     "(name = 'key' AND upper(type) = 'TEXT' AND pk = 1) OR "
     "(name = 'value' AND upper(type) = 'INTEGER' AND pk = 0)",
     "SELECT count(*) = 2 FROM pragma_table_info('float_prefs') WHERE "
     "(name = 'key' AND upper(type) = 'TEXT' AND pk = 1) OR "
     "(name = 'value' AND upper(type) = 'REAL' AND pk = 0)"}};

constexpr const char* kWithout = "progress will not be saved";

// A stored value as SQLite holds it; whether a read may use it is decided at the read, as
// the kind of value a damaged or edited store holds can be anything.
struct Cell {
    int type = SQLITE_NULL;
    sqlite3_int64 i = 0;
    double d = 0.0;
};

struct Store {
    SqliteDb db;
    bool open = false;
    std::map<std::string, Cell> ints, floats;
    // Keys written since the last write that reached the file.
    std::set<std::string> pending;
    bool pendingClear = false;
    int batchDepth = 0;
    sqlite3_stmt* setInt = nullptr;
    sqlite3_stmt* setFloat = nullptr;
    sqlite3_stmt* delInt = nullptr;
    sqlite3_stmt* delFloat = nullptr;

    bool saving() const { return open && db.mode() == SqliteDb::Mode::Writable; }
    void finalize() {
        for (sqlite3_stmt** s : {&setInt, &setFloat, &delInt, &delFloat}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
    }
    bool prepare() {
        auto p = [&](const char* sql, sqlite3_stmt** out) {
            return sqlite3_prepare_v3(db.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, out,
                                      nullptr) == SQLITE_OK;
        };
        return p("INSERT INTO int_prefs(key, value) VALUES(?1, ?2) "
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

// Both tables into the copy, inside one read transaction so that they agree.
bool load(Store& s, std::string& why) {
    s.ints.clear();
    s.floats.clear();
    if (!s.db.exec("BEGIN")) {
        why = s.db.errorText();
        return false;
    }
    bool ok = true;
    for (auto [sql, into] : {std::pair{"SELECT key, value FROM int_prefs", &s.ints},
                             std::pair{"SELECT key, value FROM float_prefs", &s.floats}}) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(s.db.handle(), sql, -1, &st, nullptr);
        while (st && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (sqlite3_column_type(st, 0) == SQLITE_NULL) continue;
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (!k) continue;
            std::string key(k, static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
            Cell c;
            c.type = sqlite3_column_type(st, 1);
            if (c.type == SQLITE_INTEGER) c.i = sqlite3_column_int64(st, 1);
            if (c.type == SQLITE_INTEGER || c.type == SQLITE_FLOAT)
                c.d = sqlite3_column_double(st, 1);
            (*into)[std::move(key)] = c;
        }
        if (rc != SQLITE_DONE) {
            why = s.db.errorText();
            ok = false;
        }
        sqlite3_finalize(st);
        if (!ok) break;
    }
    s.db.exec(ok ? "COMMIT" : "ROLLBACK");
    if (!ok) {
        s.ints.clear();
        s.floats.clear();
    }
    return ok;
}

bool step(sqlite3_stmt* st, const std::string& key, const Cell* value) {
    sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value && value->type == SQLITE_INTEGER) sqlite3_bind_int64(st, 2, value->i);
    if (value && value->type == SQLITE_FLOAT) sqlite3_bind_double(st, 2, value->d);
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    // reset() keeps the failure's message for the caller.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return ok;
}

std::string describe(const std::set<std::string>& keys, bool cleared) {
    std::string out = cleared ? "the removal of every key" : "";
    int shown = 0;
    for (const auto& k : keys) {
        if (shown == 6) {
            out += " and " + std::to_string(keys.size() - 6) + " more";
            break;
        }
        out += (out.empty() ? "" : ", ") + (k.size() > 40 ? k.substr(0, 40) + "..." : k);
        ++shown;
    }
    return out;
}

// Writes every pending key in one transaction. A failure leaves them pending (and the
// file as it was) and says so in one line.
bool flush(Store& s, bool atExit) {
    if (!s.saving() || (s.pending.empty() && !s.pendingClear)) return true;
    bool ok = s.db.exec("BEGIN IMMEDIATE");
    if (ok && s.pendingClear)
        ok = s.db.exec("DELETE FROM int_prefs") && s.db.exec("DELETE FROM float_prefs");
    for (auto it = s.pending.begin(); ok && it != s.pending.end(); ++it) {
        const std::string& key = *it;
        if (auto i = s.ints.find(key); i != s.ints.end())
            ok = step(s.setInt, key, &i->second) && step(s.delFloat, key, nullptr);
        else if (auto f = s.floats.find(key); f != s.floats.end())
            ok = step(s.setFloat, key, &f->second) && step(s.delInt, key, nullptr);
        else
            ok = step(s.delInt, key, nullptr) && step(s.delFloat, key, nullptr);
    }
    if (ok) ok = s.db.exec("COMMIT");
    if (ok) {
        s.pending.clear();
        s.pendingClear = false;
        files::storeCommitted(s.db.path());
        return true;
    }
    const std::string why = s.db.errorText();
    if (!sqlite3_get_autocommit(s.db.handle())) s.db.exec("ROLLBACK");
    const std::string what = describe(s.pending, s.pendingClear);
    if (atExit)
        s.db.report("cannot save " + what + " before the game ends (" + why +
                    "); the progress since the last save is lost");
    else
        s.db.report("cannot save " + what + " (" + why +
                    "); the game keeps playing with them and saves them with the next write");
    return false;
}

void write(const std::string& key) {
    Store& s = store();
    s.pending.insert(key);
    if (s.batchDepth == 0) flush(s, false);
}

bool openAt(const std::string& path) {
    PlayerPrefs::close();
    Store& s = store();
    s.open = true;
    if (s.db.open(path, kLayout, "preferences", kWithout) == SqliteDb::Mode::Closed) return false;
    std::string why;
    bool loaded = false;
    for (int attempt = 0; attempt < 3 && !(loaded = load(s, why)); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(100 * (attempt + 1)));
    if (!loaded) {
        s.db.report("cannot read its keys (" + why + "); " + kWithout +
                    ", the file is left as it is");
        s.db.close();
        return false;
    }
    if (s.saving() && !s.prepare()) {
        s.db.report("cannot prepare its writes (" + s.db.errorText() + "); " + kWithout);
        s.finalize();
        s.db.close();
        return false;
    }
    return s.saving();
}

}  // namespace

bool PlayerPrefs::open(const std::string& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    return openAt((std::filesystem::path(dataDir) / "prefs.sqlite").string());
}

void PlayerPrefs::openInMemory() {
    close();
    store().open = true;
}

void PlayerPrefs::close() {
    Store& s = store();
    if (s.open) flush(s, true);
    s.finalize();
    s.db.close();
    s.ints.clear();
    s.floats.clear();
    s.pending.clear();
    s.pendingClear = false;
    s.batchDepth = 0;
    s.open = false;
}

bool PlayerPrefs::isOpen() {
    return store().open;
}

std::string PlayerPrefs::path() {
    return store().db.isOpen() ? store().db.path() : "";
}

int PlayerPrefs::getInt(const std::string& key, int defaultValue) {
    const Store& s = store();
    auto it = s.ints.find(key);
    if (it == s.ints.end() || it->second.type != SQLITE_INTEGER) return defaultValue;
    // A value that no 32-bit key could have written is not ours: treat it as missing.
    const sqlite3_int64 v = it->second.i;
    return v >= INT_MIN && v <= INT_MAX ? static_cast<int>(v) : defaultValue;
}

float PlayerPrefs::getFloat(const std::string& key, float defaultValue) {
    const Store& s = store();
    auto it = s.floats.find(key);
    if (it == s.floats.end()) return defaultValue;
    const Cell& c = it->second;
    if (c.type != SQLITE_FLOAT && c.type != SQLITE_INTEGER) return defaultValue;
    // Beyond the float range the conversion would be undefined: not ours either.
    if (!std::isfinite(c.d) || std::abs(c.d) > std::numeric_limits<float>::max())
        return defaultValue;
    return static_cast<float>(c.d);
}

void PlayerPrefs::setInt(const std::string& key, int value) {
    Store& s = store();
    if (!s.open) return;
    // A key has one kind at a time, as it would in a single key-value map.
    s.ints[key] = Cell{SQLITE_INTEGER, value, static_cast<double>(value)};
    s.floats.erase(key);
    write(key);
}

void PlayerPrefs::setFloat(const std::string& key, float value) {
    Store& s = store();
    if (!s.open) return;
    s.ints.erase(key);
    // SQLite keeps no NaN (it would become NULL and fail the write, and with it the whole
    // batch), and a read treats any non-finite value as missing: store it as missing, so
    // that the next read gives the caller's default either way.
    if (std::isfinite(value))
        s.floats[key] = Cell{SQLITE_FLOAT, 0, static_cast<double>(value)};
    else
        s.floats.erase(key);
    write(key);
}

bool PlayerPrefs::hasKey(const std::string& key) {
    const Store& s = store();
    return s.ints.count(key) > 0 || s.floats.count(key) > 0;
}

void PlayerPrefs::deleteAll() {
    Store& s = store();
    if (!s.open) return;
    s.ints.clear();
    s.floats.clear();
    s.pending.clear();
    s.pendingClear = true;
    if (s.batchDepth == 0) flush(s, false);
}

PrefsBatch::PrefsBatch() {
    Store& s = store();
    if (!s.open) {
        done_ = true;
        return;
    }
    ++s.batchDepth;
}

PrefsBatch::~PrefsBatch() {
    commit();
}

bool PrefsBatch::commit() {
    if (done_) return false;
    done_ = true;
    Store& s = store();
    if (s.batchDepth == 0) return false;  // the store was closed inside the batch
    if (--s.batchDepth > 0) return true;
    return flush(s, false);
}

}  // namespace pg
