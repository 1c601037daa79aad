#pragma once
// Whole-file writes that never leave a partial file and never lose an older one: the bytes
// go to a hidden temporary file in the target's folder, every write, the flush to disk and
// the close are checked, and only then does the file take its name. A failed write leaves
// the folder as it was.
#include <cstddef>
#include <string>

namespace pg::files {

enum class IfExists {
    // The new file takes the name; a regular file of that name is replaced in one step
    // (a file the user named on purpose). Anything else by that name is refused.
    Replace,
    // An existing name is kept: the file takes the first free one of "name.ext",
    // "name-2.ext", "name-3.ext"...
    AddNumber,
};

struct WriteResult {
    bool ok = false;
    std::string path;   // where the file landed (or would have)
    std::string error;  // why it failed, in a few words
};

WriteResult writeWholeFile(const std::string& path, const void* data, std::size_t size,
                           IfExists ifExists);

// "shot.png" numbered: 1 gives "shot.png", 2 gives "shot-2.png".
std::string numberedName(const std::string& path, int number);

}  // namespace pg::files
