#include "platform/engine/Routine.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "platform/engine/Time.h"

namespace pg {

std::suspend_always Routine::promise_type::await_transform(WaitNextFrame) noexcept {
    wait = Wait::NextFrame;
    suspendedFrame = Time::frameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) noexcept {
    wait = Wait::Seconds;
    suspendedFrame = Time::frameCount();
    resumeAt = Time::time() + static_cast<double>(w.seconds);
    return {};
}

namespace {
// Size-classed free lists of coroutine frames (main thread only).
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;
std::vector<void*>& freeList(std::size_t cls) {
    static std::vector<void*> lists[kClasses];
    return lists[cls];
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls >= kClasses) return ::operator new(size);
    auto& fl = freeList(cls);
    if (!fl.empty()) {
        void* p = fl.back();
        fl.pop_back();
        return p;
    }
    return ::operator new(cls * kGranule);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    auto& fl = freeList(cls);
    try {
        fl.push_back(p);
    } catch (...) {
        ::operator delete(p);
    }
}

}  // namespace pg
