#pragma once
// Where the data folder's changes go beyond the program. On the desktop the folder is on
// disk: a commit that returned is already on the medium, and a file written for the player
// stays where it was written. In the browser the folder lives in the page's memory, backed
// by its persistent storage (IndexedDB), and each final change is copied there; a file for
// the player is handed to the browser as a download instead.
#include <string>

namespace pg::files {

// The store file at `path` changed and the change is final: a transaction committed, or
// the store was made, or a damaged one was moved aside and a fresh one started in its
// place. In the browser the file (and whatever else is new in its folder) is on its way to
// the persistent storage when this returns, ordered after every earlier change.
void storeCommitted(const std::string& path);

// The player asked for the file at `path` (a screenshot). In the browser it is downloaded
// under its own file name and removed from the data folder; on the desktop nothing happens.
void handToPlayer(const std::string& path);

}  // namespace pg::files
