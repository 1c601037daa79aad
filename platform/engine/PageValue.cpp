#include "platform/engine/PageValue.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pg {

#ifdef __EMSCRIPTEN__
// The JavaScript below names the call's arguments $0 and $1.
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

void publishToPage(const char* name, const std::string& json) {
    // Each name is a getter on window.pitgobbler over values the page holds no reference to.
    // (JavaScript, which the C++ layout would break.)
    // clang-format off
    EM_ASM(
        {
            const name = UTF8ToString($0);
            const value = JSON.parse(UTF8ToString($1),
                                     (key, v) => (v !== null && typeof v === 'object') ? Object.freeze(v) : v);
            const shown = window.pitgobbler || (window.pitgobbler = {});
            const values = Module.pageValues || (Module.pageValues = {});
            if (!(name in values))
                Object.defineProperty(shown, name, {get : () => values[name], enumerable : true});
            values[name] = value;
        },
        name, json.c_str());
    // clang-format on
}
#else
void publishToPage(const char*, const std::string&) {}
#endif

}  // namespace pg
