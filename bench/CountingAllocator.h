#pragma once
// The benchmark binary replaces the global allocation functions (and Bullet's allocation
// hook) with counting ones, so a benchmark can tell how many heap allocations a stretch of
// code made, on any thread.
#include <cstdint>

namespace bench {

std::uint64_t allocationCount();

// While tracing is on, the call stack of every allocation is kept (up to a few thousand);
// `printAllocationSites` prints the most frequent stacks on stderr and forgets them. For
// finding what allocates; the stacks are raw addresses with their object files (pipe them
// through addr2line -Cfe).
void setAllocationTracing(bool on);
void printAllocationSites(int top);
// Traces kept so far, and a way to drop those kept after a mark.
int allocationTraceMark();
void rewindAllocationTraces(int mark);

}  // namespace bench
