#include "platform/ecs/Jobs.h"

namespace pg::ecs {

namespace {
int g_workers = 0;
}

JobHandle Jobs::parallelFor(std::size_t count, std::size_t minBatch,
                            const std::function<void(std::size_t, std::size_t)>& fn,
                            JobHandle dependsOn) {
    dependsOn.complete();
    (void)minBatch;
    // Batches run in order on the calling thread; worker threads are worth their cost only
    // where a benchmark shows it.
    if (count > 0) fn(0, count);
    return {};
}

void Jobs::setWorkerCount(int n) { g_workers = n; }
int Jobs::workerCount() { return g_workers; }

}  // namespace pg::ecs
