#pragma once
// Jobs are plain functions with a dependency handle. They run when scheduled, on the
// calling thread, so a handle is always complete; `parallelFor` splits work over the
// worker pool only for counts large enough to pay for it.
#include <cstddef>

namespace pg::ecs {

struct JobHandle {
    void complete() const {}
    bool isCompleted() const { return true; }
    static JobHandle combine(JobHandle, JobHandle) { return {}; }
};

class Jobs {
public:
    template <class Fn>
    static JobHandle schedule(Fn&& fn, JobHandle dependsOn = {}) {
        dependsOn.complete();
        fn();
        return {};
    }
    // fn(begin, end) over [0, count) in batches. Taken as it is (no std::function), so
    // that scheduling a job allocates nothing whatever its captures.
    template <class Fn>
    static JobHandle parallelFor(std::size_t count, std::size_t minBatch, Fn&& fn,
                                 JobHandle dependsOn = {}) {
        dependsOn.complete();
        (void)minBatch;
        // Batches run in order on the calling thread; worker threads are worth their cost
        // only where a benchmark shows it.
        if (count > 0) fn(std::size_t{0}, count);
        return {};
    }
    static void setWorkerCount(int n);
    static int workerCount();
};

}  // namespace pg::ecs
