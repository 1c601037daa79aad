/*
 * Keeps the process-wide table of component types, in which a type's id is its index.
 */
#include "platform/ecs/Entity.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace pg::ecs::detail {

namespace {
std::vector<ComponentTypeInfo>& types() {
    static std::vector<ComponentTypeInfo> t;
    return t;
}
}  // namespace

ComponentTypeId registerType(const ComponentTypeInfo& info) {
    auto& t = types();
    // An id is also a bit position in the 64-bit `ComponentMask`, so a 65th type would have no
    // bit.
    if (t.size() >= kMaxComponentTypes) {
        std::fprintf(stderr, "entity runtime: more than %u component types\n", kMaxComponentTypes);
        std::abort();
    }
    ComponentTypeInfo copy = info;
    copy.id = static_cast<ComponentTypeId>(t.size());
    t.push_back(copy);
    return copy.id;
}

// The reference points into the table, so a later registration can leave it dangling.
const ComponentTypeInfo& typeInfo(ComponentTypeId id) {
    assert(id < types().size());
    return types()[id];
}

}  // namespace pg::ecs::detail
