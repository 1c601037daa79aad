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
    resumeAt = Time::sceneTime() + static_cast<double>(w.seconds);
    return {};
}

namespace {
// Size-classed free lists of coroutine frames (main thread only). The lists own the
// frames they hold and give them back to the heap when the process ends.
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;
// A frame freed after that (by an object destroyed later at exit) goes straight back.
struct FreeLists {
    std::vector<void*> lists[kClasses];
    ~FreeLists() {
        for (auto& l : lists)
            for (void* p : l) ::operator delete(p);
        gone = true;
    }
    static inline bool gone = false;
};
FreeLists* freeLists() {
    static FreeLists all;
    return FreeLists::gone ? nullptr : &all;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    std::size_t cls = (size + kGranule - 1) / kGranule;
    FreeLists* lists = cls < kClasses ? freeLists() : nullptr;
    if (!lists) return ::operator new(size);
    auto& fl = lists->lists[cls];
    if (!fl.empty()) {
        void* p = fl.back();
        fl.pop_back();
        return p;
    }
    return ::operator new(cls* kGranule);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    std::size_t cls = (size + kGranule - 1) / kGranule;
    FreeLists* lists = cls < kClasses ? freeLists() : nullptr;
    if (!lists) {
        ::operator delete(p);
        return;
    }
    try {
        lists->lists[cls].push_back(p);
    } catch (...) {
        ::operator delete(p);
    }
}

}  // namespace pg
