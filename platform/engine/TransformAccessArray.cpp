/*
 * Stores each object's id beside its transform and looks the id up before handing the pointer out,
 * so the stored pointer is not followed to learn whether its object still exists.
 */
#include "platform/engine/TransformAccessArray.h"

#include "platform/engine/GameObject.h"

namespace pg {

TransformAccessArray::TransformAccessArray(const std::vector<Transform*>& transforms)
    : transforms_(transforms), created_(true) {
    ids_.reserve(transforms_.size());
    // Id 0 marks a null entry: it keeps its index, and `at` answers nullptr.
    for (Transform* t : transforms_) ids_.push_back(t ? t->gameObject()->id() : 0);
}

Transform* TransformAccessArray::at(std::size_t i) const {
    if (i >= transforms_.size() || ids_[i] == 0) return nullptr;
    GameObject* obj = ObjectRegistry::find(ids_[i]);
    if (!obj || obj->isDestroyed()) return nullptr;
    return transforms_[i];
}

void TransformAccessArray::dispose() {
    transforms_ = {};
    ids_ = {};
    created_ = false;
}

}  // namespace pg
