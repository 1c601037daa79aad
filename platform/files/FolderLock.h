#pragma once
// An exclusive advisory lock on a file in a folder, held for the object's life. The kernel
// drops it when the process ends, however it ends (SIGKILL, a crash), so a lock is never
// left behind by a game that is gone.
#include <string>

namespace pg::files {

class FolderLock {
  public:
    enum class State {
        Held,        // this process holds the lock
        Busy,        // another process holds it
        Unavailable  // no lock could be taken (see `error`)
    };

    FolderLock() = default;
    // Takes the lock on "<dir>/<name>", creating the file if needed. A folder that cannot
    // take a new file (read-only) still locks through an existing lock file.
    FolderLock(const std::string& dir, const std::string& name);
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    int error() const { return error_; }  // errno of an Unavailable lock

  private:
    int fd_ = -1;
    State state_ = State::Unavailable;
    int error_ = 0;
};

}  // namespace pg::files
