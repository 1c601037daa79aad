#pragma once
// Key-value preferences on SQLite: integer and float keys are separate kinds. Every write
// is durable when the call returns; writes made inside a `PrefsBatch` land together or
// not at all. Failures never reach the caller: they print one line on stderr and the
// game goes on with defaults.
#include <memory>
#include <string>

namespace pg {

class PrefsStore;

class PlayerPrefs {
public:
    // Opens (creating it if needed) "<dataDir>/prefs.sqlite". A file that is not a usable
    // store is renamed aside as "prefs.sqlite.corrupt-<time>" and a fresh one is made.
    static bool open(const std::string& dataDir);
    // A store that lives in memory only (level inspector, tests).
    static void openInMemory();
    static void close();
    static bool isOpen();

    static int getInt(const std::string& key, int defaultValue = 0);
    static float getFloat(const std::string& key, float defaultValue = 0.0f);
    static void setInt(const std::string& key, int value);
    static void setFloat(const std::string& key, float value);
    static bool hasKey(const std::string& key);
    static void deleteAll();

    // Path of the open store file ("" in memory).
    static std::string path();
};

// Groups writes into one transaction: they land when the outermost batch ends.
class PrefsBatch {
public:
    PrefsBatch();
    ~PrefsBatch();
    PrefsBatch(const PrefsBatch&) = delete;
    PrefsBatch& operator=(const PrefsBatch&) = delete;
    // Ends the batch now; returns whether the writes landed.
    bool commit();

private:
    bool done_ = false;
};

}  // namespace pg
