/*
 * Keeps a scene object's registration, tag, active state and component list in step with the
 * scene. An object is in the registry from construction to destruction, which is how a `Ref` finds
 * out by id whether its target still exists. Changes of tag, visibility and components are stored
 * here first and then reported to the scene, if there is one.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UI.h"

namespace pg {

Transform& Component::transform() const {
    return gameObject_->transform();
}

GameObject::GameObject(Scene* scene, std::string name, bool isTemplate)
    : scene_(scene), name_(std::move(name)), template_(isTemplate), transform_(this) {
    id_ = ObjectRegistry::add(this);
}

GameObject::~GameObject() {
    ObjectRegistry::remove(id_);
}

void GameObject::setTag(std::string tag) {
    // The old tag is saved because the scene needs both: the old one as an argument, the new one
    // from the object.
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
    // Visibility is measured on both sides of the change because a hidden parent can mask it.
    // Switching on a child of a hidden object sets its flag, but the scene is not told, as the
    // child stays hidden.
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
    // The owner is set first, so that registration and `onAttached` can already call
    // `gameObject()`.
    c->gameObject_ = this;
    // `c` is empty after the move below; the reference stays valid because the list owns the
    // component by pointer.
    Component& ref = *c;
    components_.push_back(std::move(c));
    // The role is the component's own type's (set by its constructor): the casts are exact.
    switch (ref.renderRole()) {
        case RenderRole::None:
            break;
        case RenderRole::Mesh:
            // A second component of the same role stays in the list but does not replace the first
            // here.
            if (!renderParts_.mesh) renderParts_.mesh = static_cast<MeshRenderer*>(&ref);
            break;
        case RenderRole::Cutout:
            if (!renderParts_.cutout) renderParts_.cutout = static_cast<StencilCutout*>(&ref);
            break;
        case RenderRole::Particles:
            if (!renderParts_.particles)
                renderParts_.particles = static_cast<ParticleEffect*>(&ref);
            break;
        case RenderRole::Trail:
            if (!renderParts_.trail) renderParts_.trail = static_cast<TrailRenderer*>(&ref);
            break;
        case RenderRole::Label:
            if (!renderParts_.label) renderParts_.label = static_cast<TextMesh*>(&ref);
            break;
        case RenderRole::Widget:
            if (!renderParts_.widget) renderParts_.widget = static_cast<UIRect*>(&ref);
            break;
    }
    if (scene_) scene_->registerComponent(*this, ref);
    ref.onAttached();
}

}  // namespace pg
