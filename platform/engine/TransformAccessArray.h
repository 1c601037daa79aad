#pragma once
// A list of scene transforms to write in one pass. Entry i keeps its index for the list's
// whole life; an entry whose object has been destroyed is skipped, so the list may outlive
// the objects it was built over (a scene reload) safely.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/Transform.h"

namespace pg {

class TransformAccessArray {
  public:
    TransformAccessArray() = default;
    explicit TransformAccessArray(const std::vector<Transform*>& transforms);

    bool isCreated() const { return created_; }
    std::size_t length() const { return transforms_.size(); }
    // The entry's transform, or nullptr once its object is destroyed.
    Transform* at(std::size_t i) const;
    // Releases the list; it becomes empty and not created.
    void dispose();
    // fn(index, Transform&) for every entry whose object still exists, in index order.
    template <class Fn>
    void forEach(Fn&& fn) const {
        for (std::size_t i = 0; i < transforms_.size(); ++i)
            if (Transform* t = at(i)) fn(i, *t);
    }

  private:
    std::vector<Transform*> transforms_;
    std::vector<std::uint64_t> ids_;
    bool created_ = false;
};

}  // namespace pg
