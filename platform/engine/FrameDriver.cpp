/*
 * Repeats a frame callback until it returns false, then runs the finishing callback once. The
 * desktop build does this in a plain loop; the Emscripten build keeps both callbacks in one heap
 * object that the browser's loop reaches through a global.
 */
#include "platform/engine/FrameDriver.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pg {

#ifdef __EMSCRIPTEN__
namespace {
struct BrowserLoop {
    std::function<bool()> frame;
    std::function<void()> done;
};
BrowserLoop* loop = nullptr;

void browserFrame() {
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    BrowserLoop* finished = loop;
    // Cleared before `done` runs, so that a loop started from `done` is not wiped out.
    loop = nullptr;
    finished->done();
    delete finished;
}
}  // namespace

void runFrames(std::function<bool()> frame, std::function<void()> done) {
    loop = new BrowserLoop{std::move(frame), std::move(done)};
    // 0 frames a second: the browser's display rate (requestAnimationFrame).
    emscripten_set_main_loop(&browserFrame, 0, 1);
}

void markPage(const char* name) {
    EM_ASM(
        {
            if (typeof performance != "undefined") performance.mark(UTF8ToString($0));
        },
        name);
}
#else
void runFrames(std::function<bool()> frame, std::function<void()> done) {
    while (frame()) {
    }
    done();
}

void markPage(const char*) {}
#endif

}  // namespace pg
