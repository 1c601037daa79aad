#pragma once
// Who calls the frames of a windowed session. On the desktop the program loops here; in the
// browser the page's animation frames call `frame`, and a program must not block between
// them.
#include <functional>

namespace pg {

// Calls `frame` once per frame until it returns false, then `done` once.
// Desktop: returns after `done`. Browser: hands both to the page's frame loop and never
// returns to its caller (the caller's stack is abandoned, not unwound), so everything the
// two use must live on the heap, owned by them.
void runFrames(std::function<bool()> frame, std::function<void()> done);

// Browser: records a named moment in the page's performance timeline (performance.mark),
// for the page and its measurements to read. Desktop: nothing.
void markPage(const char* name);

// True when the browser paces the frames (waiting between frames would stall the page).
constexpr bool framesPacedByBrowser() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return false;
#endif
}

}  // namespace pg
