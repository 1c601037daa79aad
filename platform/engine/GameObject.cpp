#include "platform/engine/GameObject.h"

#include "platform/engine/Scene.h"

namespace pg {

Transform& Component::transform() const { return gameObject_->transform(); }

GameObject::GameObject(Scene* scene, std::string name, bool isTemplate)
    : scene_(scene), name_(std::move(name)), template_(isTemplate), transform_(this) {
    id_ = ObjectRegistry::add(this);
}

GameObject::~GameObject() { ObjectRegistry::remove(id_); }

void GameObject::setTag(std::string tag) {
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    if (scene_) scene_->retag(*this, old);
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject()->active_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (active_ == active) return;
    bool wasActive = activeInHierarchy();
    active_ = active;
    bool nowActive = activeInHierarchy();
    if (!scene_ || template_ || wasActive == nowActive) return;
    if (nowActive)
        scene_->onActivated(*this);
    else
        scene_->onDeactivated(*this);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (scene_) scene_->registerComponent(*this, ref);
    ref.onAttached();
}

}  // namespace pg
