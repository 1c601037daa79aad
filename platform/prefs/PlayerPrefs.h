#pragma once
// Key-value preferences on SQLite: integer and float keys are separate kinds.
//
// The whole store is read once, when it opens; reads are answered from that copy (kept up
// to date by every write), so a read never fails and never turns a passing fault into a
// default. Every write is durable when the call returns; writes made inside a `PrefsBatch`
// land together or not at all. A write the store does not take (busy past the wait, an I/O
// error) prints one line and stays pending: the next write, batch or `close` writes it
// again, with everything else still pending, in one transaction.
//
// A store that cannot be used at open (busy, failing, unreadable, a symbolic link, a
// journal that is not a plain file) or is read-only is never written: the game plays on
// with what it could read (nothing, or the read-only store's keys), one line says so, and
// the file stays as it is. Only a file that is not a usable store is renamed aside.
#include <string>

namespace pg {

class PlayerPrefs {
  public:
    // Opens (creating it if needed) "<dataDir>/prefs.sqlite". A file that is not a usable
    // store is renamed aside as "prefs.sqlite.corrupt-<time>" and a fresh one is made.
    // Returns whether writes will reach the file. A data folder that cannot be made is the
    // caller's to report (the store says nothing more about it).
    static bool open(const std::string& dataDir);
    // A store that lives in memory only (benchmarks, tests).
    static void openInMemory();
    // Writes what is still pending, then forgets every key.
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
    // Ends the batch now; returns whether its writes are in the file (or, for a store that
    // is not saving, kept as it announced). False: they stay pending for the next save.
    bool commit();

  private:
    bool done_ = false;
};

}  // namespace pg
