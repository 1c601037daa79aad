#pragma once
// Weak references to scene objects. A destroyed object's memory goes at the end of the
// frame; anything that may outlive it keeps a `Ref` and asks `alive()` before use.
#include <cstdint>
#include <vector>

namespace pg {

class GameObject;

// Registry of live objects by slot, with a generation per slot so that a reused slot never
// revives an old reference.
class ObjectRegistry {
  public:
    static std::uint64_t add(GameObject* obj);
    static void remove(std::uint64_t id);
    static GameObject* find(std::uint64_t id);
    static std::size_t liveCount();

  private:
    struct Slot {
        GameObject* obj = nullptr;
        std::uint32_t generation = 0;
    };
    static std::vector<Slot>& slots();
    static std::vector<std::uint32_t>& freeSlots();
};

// Weak reference to a component (or the object itself when T is GameObject).
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(T* p);  // NOLINT: implicit on purpose, like a pointer
    bool alive() const;
    T* get() const { return alive() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return alive(); }
    T* raw() const { return ptr_; }
    bool operator==(const Ref& o) const { return ptr_ == o.ptr_ && id_ == o.id_; }

  private:
    T* ptr_ = nullptr;
    std::uint64_t id_ = 0;
};

}  // namespace pg
