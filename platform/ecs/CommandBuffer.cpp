/*
 * Queues entity changes as commands whose values live in reusable memory blocks. Recording copies
 * a value into a block and appends a command, and playback runs the commands in order and then
 * clears. Clearing destroys the copied values and rewinds to the first block without freeing any.
 */
#include "platform/ecs/CommandBuffer.h"

namespace pg::ecs {

EntityCommandBuffer::~EntityCommandBuffer() {
    clear();
}

void* EntityCommandBuffer::allocate(std::size_t size, std::size_t align) {
    if (size > kBlockSize) return nullptr;
    for (;;) {
        if (blockIndex_ == blocks_.size()) blocks_.push_back(std::make_unique<Block>());
        // Rounds the offset up to a multiple of `align`: offset 13 with align 8 gives (13 + 7) / 8
        // * 8 = 16.
        std::size_t offset = (blockOffset_ + align - 1) / align * align;
        if (offset + size <= kBlockSize) {
            blockOffset_ = offset + size;
            return blocks_[blockIndex_]->bytes.data() + offset;
        }
        ++blockIndex_;
        blockOffset_ = 0;
    }
}

void EntityCommandBuffer::record(Entity e, Op op, ComponentTypeId type, const void* value,
                                 Apply apply) {
    void* copy = nullptr;
    if (value) {
        const ComponentTypeInfo& info = detail::typeInfo(type);
        copy = allocate(info.size, info.align);
        info.copyConstruct(copy, value);
    }
    commands_.push_back(Command{e, type, op, copy, apply});
}

void EntityCommandBuffer::playback(EntityManager& em) {
    for (const Command& c : commands_) {
        switch (c.op) {
            case Op::Set:
            case Op::Remove:
                c.apply(em, c.entity, c.value);
                break;
            case Op::Destroy:
                em.destroyEntity(c.entity);
                break;
        }
    }
    clear();
}

void EntityCommandBuffer::clear() {
    // The blocks hold raw bytes and run no destructors, so each copy is destroyed here through its
    // type's function.
    for (const Command& c : commands_)
        if (c.value) detail::typeInfo(c.type).destroy(c.value);
    commands_.clear();
    blockIndex_ = 0;
    blockOffset_ = 0;
}

}  // namespace pg::ecs
