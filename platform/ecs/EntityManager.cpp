/*
 * Creates, copies and destroys entities and answers queries over them. A slot's mask says which
 * pools hold a component for it, so finding matches means comparing masks without touching the
 * pools. Slots of destroyed entities are reused, while `order_` keeps the creation order that
 * queries follow.
 */
#include "platform/ecs/EntityManager.h"

#include <algorithm>

namespace pg::ecs {

EntityQuery::EntityQuery(EntityManager* em, ComponentMask all, ComponentMask none)
    : em_(em), all_(all), none_(none) {
    if ((all_ & componentMask<TemplateTag>()) == 0) none_ |= componentMask<TemplateTag>();
}

int EntityQuery::calculateEntityCount() const {
    if (!em_) return 0;
    int n = 0;
    for (std::uint32_t idx : em_->creationOrder())
        if (matchesMask(em_->maskAt(idx))) ++n;
    return n;
}

bool EntityQuery::matches(Entity e) const {
    return em_ && em_->exists(e) && matchesMask(em_->maskAt(e.index));
}

void EntityQuery::toEntityArray(std::vector<Entity>& out) const {
    out.clear();
    if (!em_) return;
    for (std::uint32_t idx : em_->creationOrder())
        if (matchesMask(em_->maskAt(idx))) out.push_back(em_->entityAt(idx));
}

Entity EntityManager::createEntity() {
    std::uint32_t idx;
    if (!freeSlots_.empty()) {
        idx = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        idx = static_cast<std::uint32_t>(versions_.size());
        versions_.push_back(0);
        alive_.push_back(false);
        masks_.push_back(0);
        // Existing pools grow with the slot arrays, because components are indexed by slot. A null
        // entry is a type this manager has not used yet.
        for (auto& p : pools_)
            if (p) p->ensure(versions_.size());
    }
    // A new version makes old handles to a reused slot stale: after {3, 1} is destroyed, the next
    // entity in slot 3 is {3, 2}. A fresh slot goes from 0 to 1.
    ++versions_[idx];
    alive_[idx] = true;
    masks_[idx] = 0;
    order_.push_back(idx);
    return Entity{idx, versions_[idx]};
}

Entity EntityManager::instantiate(Entity source) {
    if (!exists(source)) return Entity::null();
    Entity e = createEntity();
    ComponentMask m = masks_[source.index] & ~componentMask<TemplateTag>();
    // Each set bit picks a pool: mask 0b101 copies from pools 0 and 2.
    for (ComponentTypeId id = 0; id < pools_.size(); ++id)
        if ((m >> id) & 1u) pools_[id]->copy(source.index, e.index);
    masks_[e.index] = m;
    return e;
}

void EntityManager::destroyEntity(Entity e) {
    if (!exists(e)) return;
    ComponentMask m = masks_[e.index];
    // Resetting releases what the values own now, not when the slot is next used.
    for (ComponentTypeId id = 0; id < pools_.size(); ++id)
        if ((m >> id) & 1u) pools_[id]->reset(e.index);
    masks_[e.index] = 0;
    alive_[e.index] = false;
    freeSlots_.push_back(e.index);
    // Erasing takes linear time but keeps the remaining entities in creation order, which swapping
    // with the last would not.
    order_.erase(std::find(order_.begin(), order_.end(), e.index));
}

void EntityManager::destroyAllEntities() {
    // Versions are left alone, so handles from before stay invalid even after their slots are
    // reused.
    for (std::uint32_t idx : order_) {
        ComponentMask m = masks_[idx];
        for (ComponentTypeId id = 0; id < pools_.size(); ++id)
            if ((m >> id) & 1u) pools_[id]->reset(idx);
        masks_[idx] = 0;
        alive_[idx] = false;
        freeSlots_.push_back(idx);
    }
    order_.clear();
}

void EntityManager::setComponentBytes(Entity e, ComponentTypeId id, const void* value) {
    if (!exists(e)) return;
    IComponentPool* p = poolById(id);
    if (!p) return;  // a pool always exists for a recorded type (record made it)
    p->assignFromBytes(e.index, value);
    masks_[e.index] |= ComponentMask{1} << id;
}

void EntityManager::removeComponent(Entity e, ComponentTypeId id) {
    if (!hasComponent(e, id)) return;
    masks_[e.index] &= ~(ComponentMask{1} << id);
    // A set mask bit implies that the pool exists, so the pointer is not null here.
    poolById(id)->reset(e.index);
}

}  // namespace pg::ecs
