#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <typeinfo>

namespace pg::ecs {

// A generational id: `index` names a slot, `version` tells whether it is still the same
// entity. Version 0 is never live.
struct Entity {
    std::uint32_t index = 0;
    std::uint32_t version = 0;
    static Entity null() { return {}; }
    bool isNull() const { return version == 0; }
    bool operator==(const Entity&) const = default;
};

using ComponentTypeId = std::uint32_t;
constexpr ComponentTypeId kMaxComponentTypes = 64;
using ComponentMask = std::uint64_t;

// How to copy and destroy a component value held as raw bytes (command buffers).
struct ComponentTypeInfo {
    ComponentTypeId id;
    std::size_t size;
    std::size_t align;
    void (*copyConstruct)(void* dst, const void* src);
    void (*destroy)(void* p);
    const char* name;
};

namespace detail {
ComponentTypeId registerType(const ComponentTypeInfo& info);
const ComponentTypeInfo& typeInfo(ComponentTypeId id);
}  // namespace detail

template <class T>
ComponentTypeId componentTypeId() {
    static const ComponentTypeId id = detail::registerType(ComponentTypeInfo{
        0, sizeof(T), alignof(T),
        [](void* dst, const void* src) { ::new (dst) T(*static_cast<const T*>(src)); },
        [](void* p) { static_cast<T*>(p)->~T(); }, typeid(T).name()});
    return id;
}

template <class T>
ComponentMask componentMask() {
    return ComponentMask{1} << componentTypeId<T>();
}

template <class... T>
ComponentMask maskOf() {
    return (ComponentMask{0} | ... | componentMask<T>());
}

}  // namespace pg::ecs
