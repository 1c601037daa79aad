#pragma once
// A small owner of one SQLite connection for the local stores (preferences, analytics
// outbox).
//
// Opening tells three kinds of trouble apart, because they call for opposite answers:
// - a file that is not a usable store (not a database, malformed, tables of another layout)
//   is renamed aside ("<file>.corrupt-<time>") and a fresh store replaces it;
// - a store that is busy (another program holds its lock past the wait), failing (I/O
//   errors that outlast a few tries), unreadable (permissions), a symbolic link, or whose
//   journal is not a plain file is left exactly as it is: the caller plays on without it;
// - a store that can be read but not written is opened read-only.
// Each outcome that is not a plain success prints one line on stderr.
//
// The connection is defensive (a store's content can only be data: no triggers, no views,
// an untrusted schema) and durable (rollback journal with the directory synced after the
// journal is removed: a commit that returned survives a power cut).
#include <sqlite3.h>

#include <string>
#include <vector>

namespace pg {

class SqliteDb {
  public:
    struct Layout {
        // Creates the tables of a fresh store.
        std::string schema;
        // Statements that must prepare against a healthy store.
        std::vector<std::string> probes;
        // Queries whose first value must be a non-zero integer (column types, for instance).
        std::vector<std::string> checks;
    };
    enum class Mode { Closed, Writable, ReadOnly };

    SqliteDb() = default;
    ~SqliteDb() { close(); }
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // `label` names the store in messages ("preferences"), `withoutIt` says what playing on
    // without it means ("progress will not be saved"). Returns the mode reached; Closed
    // means the store cannot be used now and a line said why.
    Mode open(const std::string& path, const Layout& layout, const std::string& label,
              const std::string& withoutIt);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    Mode mode() const { return db_ ? mode_ : Mode::Closed; }
    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }

    bool exec(const char* sql);
    // SQLite's message for the latest failure, with the system's reason when there is one.
    std::string errorText() const;
    // Prints "pitgobbler: <label> store <path>: <what>" as one line.
    void report(const std::string& what) const;

    // How long a statement waits for another program's lock before it gives up.
    static constexpr int kBusyTimeoutMs = 5000;

  private:
    enum class Outcome { Ok, Damaged, Busy, Failing };
    Outcome tryOpen(const std::string& file, const Layout& layout, std::string& why);
    Outcome fail(int code, std::string& why, const std::string& context = "");
    sqlite3* db_ = nullptr;
    Mode mode_ = Mode::Closed;
    std::string path_;
    std::string label_;
};

}  // namespace pg
