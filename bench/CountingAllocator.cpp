/*
 * Replaces the global operator new and delete, and Bullet's allocation hook, with versions that
 * end in malloc-family calls and bump one shared atomic counter. Each form of operator new goes
 * through allocate or allocateAligned, which call count() before asking for memory, so a request
 * that fails is counted too; frees are not counted. While tracing is on, count() also records the
 * caller's stack in a fixed array, which printAllocationSites later groups, prints and empties.
 */
#include "bench/CountingAllocator.h"

#include <LinearMath/btAlignedAllocator.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<std::uint64_t> g_allocations{0};

// Allocation stacks, kept in static storage so that tracing itself allocates nothing.
constexpr int kTraceDepth = 24;
constexpr int kTraceCapacity = 8192;
struct Trace {
    void* frames[kTraceDepth];
    int depth;
};
Trace g_traces[kTraceCapacity];
std::atomic<int> g_traceCount{0};
std::atomic<bool> g_tracing{false};
// True while this thread is inside backtrace(), so an allocation made by the unwinder is counted
// but does not start another trace and recurse. Being per thread, it does not stop other threads
// from tracing.
thread_local bool t_inTrace = false;

void count() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (!g_tracing.load(std::memory_order_relaxed) || t_inTrace) return;
    // The atomic increment gives each thread its own slot without a lock. It keeps rising once the
    // array is full, so readers clamp it: 9000 traced allocations leave 8192 stored stacks.
    const int i = g_traceCount.fetch_add(1, std::memory_order_relaxed);
    if (i >= kTraceCapacity) return;
    t_inTrace = true;
    g_traces[i].depth = backtrace(g_traces[i].frames, kTraceDepth);
    t_inTrace = false;
}

void* allocate(std::size_t size) {
    count();
    // malloc(0) may return null, which the loop below would take for exhaustion; operator new must
    // return a real pointer even for size zero.
    if (size == 0) size = 1;
    // A new handler may release memory, so the request is retried after each call. The loop ends
    // with a pointer, with bad_alloc once no handler is installed, or with whatever the handler
    // throws.
    for (;;) {
        if (void* p = std::malloc(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    count();
    std::size_t a = static_cast<std::size_t>(align);
    if (a < sizeof(void*)) a = sizeof(void*);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: size 20 at alignment 16
    // gives 35 / 16 * 16 = 32. Size 0 gives 0, hence the next line.
    std::size_t rounded = (size + a - 1) / a * a;
    if (rounded == 0) rounded = a;
    for (;;) {
        if (void* p = std::aligned_alloc(a, rounded)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

// Bullet allocates through its own hook (bodies, shapes, arrays, pools), not through
// operator new; counting it too makes the count cover the physics worlds.
void* bulletAllocate(std::size_t size) {
    count();
    // Failure reaches Bullet as null: no new handler runs and nothing is thrown.
    return std::malloc(size);
}
void bulletFree(void* p) {
    std::free(p);
}

// Installs the hook from a static object's constructor, so worlds created from main onwards are
// counted.
struct BulletHook {
    BulletHook() { btAlignedAllocSetCustom(bulletAllocate, bulletFree); }
} g_bulletHook;

}  // namespace

namespace bench {
std::uint64_t allocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

void setAllocationTracing(bool on) {
    // backtrace() loads its unwinder on first use, which allocates: do it now.
    if (on) {
        void* frames[2];
        // Keeps this priming call from recording a trace when tracing was already on.
        t_inTrace = true;
        backtrace(frames, 2);
        t_inTrace = false;
    }
    g_tracing.store(on);
}

int allocationTraceMark() {
    // The clamp makes a mark a number of stored traces, even after the array has overflowed.
    return std::min(g_traceCount.load(), kTraceCapacity);
}
void rewindAllocationTraces(int mark) {
    // Later traces overwrite the slots from the mark on; the allocation counter is untouched.
    g_traceCount.store(mark);
}

void printAllocationSites(int top) {
    // The vectors below allocate through the counted operator new, so tracing stops here to keep
    // them out of the array being read. The former state returns at the end.
    const bool was = g_tracing.exchange(false);
    const int n = std::min(g_traceCount.load(), kTraceCapacity);
    // Skip the two frames inside this file.
    auto key = [](const Trace& t) { return std::vector<void*>(t.frames + 2, t.frames + t.depth); };
    std::vector<std::pair<int, std::vector<void*>>> sites;
    std::vector<std::vector<void*>> stacks;
    for (int i = 0; i < n; ++i) stacks.push_back(key(g_traces[i]));
    // Sorting puts equal stacks side by side, so one pass can count runs: A, B, A becomes A, A, B,
    // giving 2 and 1.
    std::sort(stacks.begin(), stacks.end());
    for (std::size_t i = 0; i < stacks.size();) {
        std::size_t j = i;
        while (j < stacks.size() && stacks[j] == stacks[i]) ++j;
        sites.push_back({static_cast<int>(j - i), stacks[i]});
        i = j;
    }
    std::sort(sites.begin(), sites.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::fprintf(stderr, "%d allocations traced\n", n);
    for (int k = 0; k < top && k < static_cast<int>(sites.size()); ++k) {
        std::fprintf(stderr, "--- %d allocations at:\n", sites[k].first);
        backtrace_symbols_fd(sites[k].second.data(), static_cast<int>(sites[k].second.size()),
                             STDERR_FILENO);
    }
    g_traceCount.store(0);
    g_tracing.store(was);
}
}  // namespace bench

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// Catches everything, not just bad_alloc, because a new handler may throw its own type and an
// exception leaving a noexcept function would terminate the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return allocateAligned(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}

// Memory from malloc and aligned_alloc is released alike by free, so every delete form ignores its
// size and alignment arguments. A new allocation path must stay compatible with free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
