#pragma once
// The benchmark binary replaces the global allocation functions (and Bullet's allocation
// hook) with counting ones, so a benchmark can tell how many heap allocations a stretch of
// code made, on any thread.
#include <cstdint>

namespace bench {

std::uint64_t allocationCount();

}  // namespace bench
