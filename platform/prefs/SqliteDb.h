#pragma once
// A small owner of one SQLite connection for the local stores (preferences, analytics
// outbox). Opening checks that the file is a usable database with the expected tables;
// one that is not is renamed aside ("<file>.corrupt-<time>") and replaced by a fresh one,
// so nothing is ever deleted.
#include <sqlite3.h>

#include <string>
#include <vector>

namespace pg {

class SqliteDb {
public:
    SqliteDb() = default;
    ~SqliteDb() { close(); }
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // `schema` creates the tables; `probes` are statements that must prepare against a
    // healthy store; `checks` are queries whose first value must be a non-zero integer
    // (column types, for instance). `label` names the store in messages.
    bool open(const std::string& path, const std::string& schema,
              const std::vector<std::string>& probes, const std::string& label,
              const std::vector<std::string>& checks = {});
    void close();
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }

    bool exec(const char* sql);
    // Prints one line on stderr for a failure, once per distinct message.
    void report(const std::string& what);
    std::string errorText() const;

private:
    bool tryOpen(const std::string& path, const std::string& schema,
                 const std::vector<std::string>& probes, const std::vector<std::string>& checks,
                 std::string& why);
    sqlite3* db_ = nullptr;
    std::string path_;
    std::string label_;
    std::vector<std::string> reported_;
};

}  // namespace pg
