#pragma once
// The parallel job over a list of scene transforms: fn(index, Transform&) for every entry
// whose object still exists, each index once. Invocations must touch only their own
// index's data and transform.
#include <cstddef>

#include "platform/ecs/Jobs.h"
#include "platform/engine/TransformAccessArray.h"

namespace pg::ecs {

template <class Fn>
JobHandle scheduleParallelForTransform(const TransformAccessArray& list, Fn&& fn,
                                       JobHandle dependsOn = {}) {
    return Jobs::parallelFor(
        list.length(), 64,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                if (Transform* t = list.at(i)) fn(i, *t);
        },
        dependsOn);
}

}  // namespace pg::ecs
