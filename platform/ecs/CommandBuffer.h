#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ecs/EntityManager.h"

namespace pg::ecs {

// Structural changes recorded now and applied later, in the order they were recorded.
// Values are copied into blocks that are kept and reused, so a buffer that is played back
// every frame stops allocating once it has warmed up.
class EntityCommandBuffer {
  public:
    EntityCommandBuffer() = default;
    ~EntityCommandBuffer();
    EntityCommandBuffer(const EntityCommandBuffer&) = delete;
    EntityCommandBuffer& operator=(const EntityCommandBuffer&) = delete;

    template <class T>
    void setComponent(Entity e, const T& value) {
        record(e, Op::Set, componentTypeId<T>(), &value, &applySet<T>);
    }
    template <class T>
    void addComponent(Entity e, const T& value = T{}) {
        record(e, Op::Set, componentTypeId<T>(), &value, &applySet<T>);
    }
    template <class T>
    void removeComponent(Entity e) {
        record(e, Op::Remove, componentTypeId<T>(), nullptr, &applyRemove<T>);
    }
    void destroyEntity(Entity e) { record(e, Op::Destroy, 0, nullptr, nullptr); }

    // Applies every command, then empties the buffer. Commands on entities that no longer
    // exist are skipped.
    void playback(EntityManager& em);
    void clear();
    std::size_t size() const { return commands_.size(); }
    bool empty() const { return commands_.empty(); }

  private:
    enum class Op : std::uint8_t { Set, Remove, Destroy };
    using Apply = void (*)(EntityManager&, Entity, const void*);
    template <class T>
    static void applySet(EntityManager& em, Entity e, const void* v) {
        if (em.exists(e)) em.setComponent<T>(e, *static_cast<const T*>(v));
    }
    template <class T>
    static void applyRemove(EntityManager& em, Entity e, const void*) {
        em.removeComponent<T>(e);
    }
    struct Command {
        Entity entity;
        ComponentTypeId type;
        Op op;
        void* value;
        Apply apply;
    };
    static constexpr std::size_t kBlockSize = 16 * 1024;
    struct Block {
        alignas(std::max_align_t) std::array<std::byte, kBlockSize> bytes;
    };

    void record(Entity e, Op op, ComponentTypeId type, const void* value, Apply apply);
    void* allocate(std::size_t size, std::size_t align);

    std::vector<Command> commands_;
    std::vector<std::unique_ptr<Block>> blocks_;
    std::size_t blockIndex_ = 0;
    std::size_t blockOffset_ = 0;
};

}  // namespace pg::ecs
