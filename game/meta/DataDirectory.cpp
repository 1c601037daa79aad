/*
 * Holds one process-wide path string; the getter returns a reference, so later sets show through
 * it.
 */
#include "game/meta/DataDirectory.h"

namespace game {

namespace {
std::string& storage() {
    static std::string dir;
    return dir;
}
}  // namespace

void setDataDirectory(std::string dir) {
    storage() = std::move(dir);
}
const std::string& dataDirectory() {
    return storage();
}

}  // namespace game
