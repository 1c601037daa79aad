/*
 * Holds the process-wide worker count, zero until one is set.
 */
#include "platform/ecs/Jobs.h"

namespace pg::ecs {

namespace {
int g_workers = 0;
}

void Jobs::setWorkerCount(int n) { g_workers = n; }
int Jobs::workerCount() { return g_workers; }

}  // namespace pg::ecs
