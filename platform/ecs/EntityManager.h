/*
 * Stores components by type and finds entities by the set of components they carry. Each type has
 * a pool indexed by entity slot, and each slot has a mask with one bit per type; the bit, not the
 * pool's content, decides whether a component is present. Adding writes the value and sets the
 * bit, removing clears the bit and resets the value, and queries walk the live slots comparing
 * masks. Queries and lookups keep a plain pointer to their manager, which must outlive them.
 */
#pragma once
#include <cassert>
#include <memory>
#include <vector>

#include "platform/ecs/Components.h"
#include "platform/ecs/Entity.h"

namespace pg::ecs {

// Lets the manager grow, copy and reset components knowing only their type id.
class IComponentPool {
  public:
    virtual ~IComponentPool() = default;
    // Makes room for at least `n` slots; a smaller `n` changes nothing.
    virtual void ensure(std::size_t n) = 0;
    virtual void reset(std::uint32_t index) = 0;  // back to a default value
    virtual void copy(std::uint32_t src, std::uint32_t dst) = 0;
    // `value` must point at an object of the pool's own type, as the cast is unchecked.
    virtual void assignFromBytes(std::uint32_t index, const void* value) = 0;
    virtual void clear() = 0;
};

// `T` must be default-constructible and copy-assignable. Slots without the component hold a value
// too, which costs memory but makes access a plain index.
template <class T>
class ComponentPool final : public IComponentPool {
  public:
    void ensure(std::size_t n) override {
        if (data.size() < n) data.resize(n);
    }
    void reset(std::uint32_t index) override { data[index] = T{}; }
    void copy(std::uint32_t src, std::uint32_t dst) override { data[dst] = data[src]; }
    void assignFromBytes(std::uint32_t index, const void* value) override {
        data[index] = *static_cast<const T*>(value);
    }
    void clear() override {
        data.clear();
        data.shrink_to_fit();
    }
    std::vector<T> data;
};

class EntityManager;

// All entities that carry every component of `all` and none of `none`, in creation order.
// Template entities are left out unless `all` asks for `TemplateTag`.
class EntityQuery {
  public:
    // A query without a manager matches nothing and counts zero.
    EntityQuery() = default;
    EntityQuery(EntityManager* em, ComponentMask all, ComponentMask none);

    int calculateEntityCount() const;
    // Walks all live entities to count them; it does not stop at the first match.
    bool isEmpty() const { return calculateEntityCount() == 0; }
    bool matches(Entity e) const;
    void toEntityArray(std::vector<Entity>& out) const;
    // Entry i belongs to the same entity as entry i of `toEntityArray`, provided nothing changes
    // between the two calls.
    template <class T>
    void toComponentDataArray(std::vector<T>& out) const;
    // fn(Entity, T&...) for every match, in creation order.
    template <class... T, class Fn>
    void forEach(Fn&& fn) const;
    ComponentMask all() const { return all_; }
    bool valid() const { return em_ != nullptr; }

  private:
    // With `all_` 0b0011 and `none_` 0b0100, mask 0b1011 matches, 0b0111 is excluded and 0b0001
    // lacks a required bit.
    bool matchesMask(ComponentMask m) const { return (m & all_) == all_ && (m & none_) == 0; }
    EntityManager* em_ = nullptr;
    ComponentMask all_ = 0;
    ComponentMask none_ = 0;
};

// Owner of a world's entities and components. Components are plain structs kept in one
// array per type, indexed by entity slot.
class EntityManager {
  public:
    EntityManager() = default;
    EntityManager(const EntityManager&) = delete;
    EntityManager& operator=(const EntityManager&) = delete;

    Entity createEntity();
    // A copy with all of the source's components and values, except `TemplateTag`.
    Entity instantiate(Entity source);
    void destroyEntity(Entity e);
    void destroyAllEntities();
    // The version rejects handles to a reused slot. A destroyed entity whose slot is still free
    // keeps its version, so only `alive_` rejects that one.
    bool exists(Entity e) const {
        return e.index < versions_.size() && versions_[e.index] == e.version && e.version != 0 &&
               alive_[e.index];
    }
    std::size_t entityCount() const { return order_.size(); }

    // Overwrites the value when the component is already there. The entity must exist: the assert
    // that checks it disappears when NDEBUG is defined.
    template <class T>
    void addComponent(Entity e, const T& value = T{}) {
        assert(exists(e));
        auto& p = pool<T>();
        p.data[e.index] = value;
        masks_[e.index] |= componentMask<T>();
    }
    // Sets an existing component; adds it when missing.
    template <class T>
    void setComponent(Entity e, const T& value) {
        addComponent<T>(e, value);
    }
    // The reference points into the pool's vector. Creating or instantiating an entity may grow
    // that vector, so fetch the reference again afterwards.
    template <class T>
    T& getComponent(Entity e) {
        assert(hasComponent<T>(e));
        return pool<T>().data[e.index];
    }
    // Null when the entity or the component is missing. The pointer is valid only as long as a
    // reference from `getComponent`.
    template <class T>
    T* tryGetComponent(Entity e) {
        return hasComponent<T>(e) ? &pool<T>().data[e.index] : nullptr;
    }
    template <class T>
    bool hasComponent(Entity e) const {
        return exists(e) && (masks_[e.index] & componentMask<T>()) != 0;
    }
    bool hasComponent(Entity e, ComponentTypeId id) const {
        return exists(e) && (masks_[e.index] & (ComponentMask{1} << id)) != 0;
    }
    template <class T>
    void removeComponent(Entity e) {
        if (!hasComponent<T>(e)) return;
        masks_[e.index] &= ~componentMask<T>();
        pool<T>().reset(e.index);
    }
    // Used by command buffers.
    void setComponentBytes(Entity e, ComponentTypeId id, const void* value);
    void removeComponent(Entity e, ComponentTypeId id);

    template <class... T>
    EntityQuery createQuery() {
        (pool<T>(), ...);
        return EntityQuery(this, maskOf<T...>(), 0);
    }
    template <class... T>
    EntityQuery createQueryExcluding(ComponentMask none) {
        (pool<T>(), ...);
        return EntityQuery(this, maskOf<T...>(), none);
    }
    // An empty `all` is met by any mask, so this finds entities with no components as well, but
    // still not templates.
    EntityQuery universalQuery() { return EntityQuery(this, 0, 0); }

    // Creation-order list of live slots and their masks, for queries.
    const std::vector<std::uint32_t>& creationOrder() const { return order_; }
    ComponentMask maskAt(std::uint32_t index) const { return masks_[index]; }
    Entity entityAt(std::uint32_t index) const { return Entity{index, versions_[index]}; }

    template <class T>
    ComponentPool<T>& pool() {
        ComponentTypeId id = componentTypeId<T>();
        // Ids are shared by all managers, so the first type used here may have id 5; the vector
        // then gets six entries, with null for the unused ones.
        if (pools_.size() <= id) pools_.resize(id + 1);
        if (!pools_[id]) {
            pools_[id] = std::make_unique<ComponentPool<T>>();
            pools_[id]->ensure(versions_.size());
        }
        // The cast holds because entry `id` is filled only above, with the pool of the type that
        // owns the id.
        return *static_cast<ComponentPool<T>*>(pools_[id].get());
    }

  private:
    IComponentPool* poolById(ComponentTypeId id) const {
        return id < pools_.size() ? pools_[id].get() : nullptr;
    }

    // `versions_`, `alive_` and `masks_` are indexed by slot and grow together, in `createEntity`.
    std::vector<std::uint32_t> versions_;
    std::vector<bool> alive_;
    std::vector<ComponentMask> masks_;
    // Used as a stack: the slot freed last is reused first.
    std::vector<std::uint32_t> freeSlots_;
    // Holds each live slot once. Reuse means the indices need not ascend.
    std::vector<std::uint32_t> order_;
    // Indexed by type id. Pools are held by pointer, so growing this vector does not move a pool
    // in use by `forEach`.
    std::vector<std::unique_ptr<IComponentPool>> pools_;
};

template <class T>
void EntityQuery::toComponentDataArray(std::vector<T>& out) const {
    out.clear();
    if (!em_) return;
    auto& p = em_->pool<T>();
    for (std::uint32_t idx : em_->creationOrder())
        if (matchesMask(em_->maskAt(idx))) out.push_back(p.data[idx]);
}

// `fn` must not create or destroy entities: that alters the list being walked and may move the
// components it was handed. Record such changes in a command buffer.
template <class... T, class Fn>
void EntityQuery::forEach(Fn&& fn) const {
    if (!em_) return;
    // Pools are looked up once, before the loop. Fetching them by type requires each type in
    // `T...` to be listed once.
    auto pools = std::tuple<ComponentPool<T>*...>(&em_->pool<T>()...);
    for (std::uint32_t idx : em_->creationOrder()) {
        if (!matchesMask(em_->maskAt(idx))) continue;
        fn(em_->entityAt(idx), std::get<ComponentPool<T>*>(pools)->data[idx]...);
    }
}

// Read or write access to one component type by entity, for a pass over many entities.
template <class T>
class ComponentLookup {
  public:
    ComponentLookup() = default;
    ComponentLookup(EntityManager* em, bool readOnly) : em_(em), readOnly_(readOnly) {}
    bool hasComponent(Entity e) const { return em_ && em_->hasComponent<T>(e); }
    // Needs a manager and a present component; ask `hasComponent` first when in doubt.
    T& operator[](Entity e) const { return em_->getComponent<T>(e); }
    bool isReadOnly() const { return readOnly_; }

  private:
    EntityManager* em_ = nullptr;
    bool readOnly_ = true;
};

}  // namespace pg::ecs
