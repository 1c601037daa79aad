#pragma once
// Timed routines as C++20 coroutines:
//
//   Routine Foo::blink() { show(); co_await seconds(0.5f); hide(); }
//   startCoroutine(blink());
//
// Creating a routine runs nothing; starting it on a behaviour runs it at once up to its
// first wait. It then resumes in the routine pass of a later frame: `nextFrame()` in the
// next frame, `seconds(s)` once s seconds of scaled time have passed (so it never resumes
// while the time scale is 0). A routine belongs to the behaviour that started it and is
// destroyed with it, when that behaviour's object is hidden, or with the scene.
#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser toolchain's C++ library (LLVM 14) has coroutines only in their
// pre-standard home; the names are the same.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace pg {

struct WaitNextFrame {};
struct WaitSeconds {
    float seconds;
};
inline WaitNextFrame nextFrame() {
    return {};
}
inline WaitSeconds seconds(float s) {
    return {s};
}

class Routine {
  public:
    struct promise_type {
        enum class Wait { None, NextFrame, Seconds };
        Wait wait = Wait::None;
        double resumeAt = 0.0;  // scaled time, for Seconds
        std::uint64_t suspendedFrame = 0;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }

        std::suspend_always await_transform(WaitNextFrame) noexcept;
        std::suspend_always await_transform(WaitSeconds w) noexcept;

        // Coroutine frames come from a free list: routines are started every 0.1 s in play,
        // and steady-state frames must not touch the heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle release() { return std::exchange(h_, {}); }

  private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

}  // namespace pg
