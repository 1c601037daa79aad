#pragma once
// A list of scene transforms for a parallel job that writes them. Entry i keeps its index
// for the list's whole life; an entry whose object has been destroyed is skipped by the
// job, so the list may outlive the objects it was built over (a scene reload) safely.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/Transform.h"

namespace pg {

class TransformAccessArray {
  public:
    TransformAccessArray() = default;
    // `desiredJobCount` < 0 leaves the batching to the job runner.
    explicit TransformAccessArray(const std::vector<Transform*>& transforms,
                                  int desiredJobCount = -1);

    bool isCreated() const { return created_; }
    std::size_t length() const { return transforms_.size(); }
    int desiredJobCount() const { return desiredJobCount_; }
    // The entry's transform, or nullptr once its object is destroyed.
    Transform* at(std::size_t i) const;
    // Releases the list; it becomes empty and not created.
    void dispose();

  private:
    std::vector<Transform*> transforms_;
    std::vector<std::uint64_t> ids_;
    int desiredJobCount_ = -1;
    bool created_ = false;
};

}  // namespace pg
