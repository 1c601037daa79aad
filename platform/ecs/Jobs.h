#pragma once
// Jobs are plain functions with a dependency handle. They run when scheduled, on the
// calling thread, so a handle is always complete; `parallelFor` splits work over the
// worker pool only for counts large enough to pay for it.
#include <cstddef>
#include <functional>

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
    // fn(begin, end) over [0, count) in batches.
    static JobHandle parallelFor(std::size_t count, std::size_t minBatch,
                                 const std::function<void(std::size_t, std::size_t)>& fn,
                                 JobHandle dependsOn = {});
    static void setWorkerCount(int n);
    static int workerCount();
};

}  // namespace pg::ecs
