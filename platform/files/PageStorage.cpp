#include "platform/files/PageStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pg::files {

#ifdef __EMSCRIPTEN__
void storeCommitted(const std::string& path) {
    // The page's storage code (app/web/saves.js) makes the copy; without it (the program
    // under Node) the folder is the process's own and nothing is to be done.
    EM_ASM(
        {
            if (Module['pgStoreCommitted']) Module['pgStoreCommitted'](UTF8ToString($0));
        },
        path.c_str());
}

void handToPlayer(const std::string& path) {
    EM_ASM(
        {
            if (Module['pgHandToPlayer']) Module['pgHandToPlayer'](UTF8ToString($0));
        },
        path.c_str());
}
#else
void storeCommitted(const std::string&) {}
void handToPlayer(const std::string&) {}
#endif

}  // namespace pg::files
