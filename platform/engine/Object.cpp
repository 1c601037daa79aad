/*
 * Hands out ids for objects and resolves them back to pointers, so that a stale id yields null
 * instead of another object. An id joins a slot number with that slot's generation; remove()
 * clears the slot and queues it for reuse, and find() compares generations before returning the
 * pointer.
 */
#include "platform/engine/Object.h"

namespace pg {

std::vector<ObjectRegistry::Slot>& ObjectRegistry::slots() {
    static std::vector<Slot> s;
    return s;
}
std::vector<std::uint32_t>& ObjectRegistry::freeSlots() {
    static std::vector<std::uint32_t> f;
    return f;
}

// Ids pack (generation << 32) | (slot + 1); 0 is never an id.
std::uint64_t ObjectRegistry::add(GameObject* obj) {
    auto& s = slots();
    auto& f = freeSlots();
    std::uint32_t slot;
    if (!f.empty()) {
        slot = f.back();
        f.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(s.size());
        s.push_back({});
    }
    s[slot].obj = obj;
    // Raising the generation on every use makes older ids of this slot mismatch: slot 0 first
    // gives 0x100000001, then 0x200000001 when reused.
    s[slot].generation++;
    return (std::uint64_t{s[slot].generation} << 32) | (std::uint64_t{slot} + 1);
}

void ObjectRegistry::remove(std::uint64_t id) {
    auto& s = slots();
    std::uint32_t slot = static_cast<std::uint32_t>(id & 0xffffffffu) - 1;
    if (slot >= s.size() || s[slot].generation != static_cast<std::uint32_t>(id >> 32)) return;
    s[slot].obj = nullptr;
    freeSlots().push_back(slot);
}

GameObject* ObjectRegistry::find(std::uint64_t id) {
    auto& s = slots();
    // Id 0 wraps round to slot 0xffffffff here and fails the range check.
    std::uint32_t slot = static_cast<std::uint32_t>(id & 0xffffffffu) - 1;
    if (slot >= s.size() || s[slot].generation != static_cast<std::uint32_t>(id >> 32))
        return nullptr;
    return s[slot].obj;
}

std::size_t ObjectRegistry::liveCount() {
    return slots().size() - freeSlots().size();
}

}  // namespace pg
