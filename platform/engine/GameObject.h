#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace pg {

class Scene;
class Behaviour;
class MeshRenderer;
class StencilCutout;
class ParticleEffect;
class TrailRenderer;
class TextMesh;
class UIRect;

// An object's first component of each render role, kept as components are attached
// (components are never removed). All null: nothing of the object is drawn.
struct RenderParts {
    MeshRenderer* mesh = nullptr;
    StencilCutout* cutout = nullptr;
    ParticleEffect* particles = nullptr;
    TrailRenderer* trail = nullptr;
    TextMesh* label = nullptr;  // drawn by the interface pass
    UIRect* widget = nullptr;   // an interface widget
    // Something for the 3D pass.
    bool any() const { return mesh || cutout || particles || trail; }
};

// A scene object: name, tag, active flag, a transform and components. It belongs to one
// scene, which owns it; `Scene::destroy` removes it (and its children) at the end of the
// frame. A template is an ordinary object kept out of the running scene: it never runs,
// renders, simulates or is found by tag.
class GameObject {
  public:
    GameObject(Scene* scene, std::string name, bool isTemplate);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(const std::string& tag) const { return tag_ == tag; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    // Shows or hides the object. Showing an object for the first time runs the creation
    // step of its behaviours (and of its children's); hiding stops their timed routines.
    void setActive(bool active);

    bool isTemplate() const { return template_; }
    bool isDestroyed() const { return destroyed_; }
    Scene* scene() const { return scene_; }
    std::uint64_t id() const { return id_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren() const;
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const RenderParts& renderParts() const { return renderParts_; }

    // Called by the physics world for every behaviour on this object.
    template <class Fn>
    void forEachBehaviour(Fn&& fn);

  private:
    friend class Scene;
    void attach(std::unique_ptr<Component> c);
    void propagateActivation();

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool template_;
    bool destroyed_ = false;
    std::uint64_t id_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    RenderParts renderParts_;
};

template <class T>
T* GameObject::getComponentInChildren() const {
    if (auto* t = getComponent<T>()) return t;
    for (Transform* child : transform_.children())
        if (auto* t = child->gameObject()->getComponentInChildren<T>()) return t;
    return nullptr;
}

template <class T>
void GameObject::getComponentsInChildren(std::vector<T*>& out) const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : transform_.children())
        child->gameObject()->getComponentsInChildren<T>(out);
}

}  // namespace pg

#include "platform/engine/Behaviour.h"

namespace pg {
template <class Fn>
void GameObject::forEachBehaviour(Fn&& fn) {
    for (auto& c : components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) fn(*b);
}

template <class T>
Ref<T>::Ref(T* p) : ptr_(p) {
    if (!p) return;
    if constexpr (std::is_same_v<T, GameObject>)
        id_ = p->id();
    else
        id_ = p->gameObject() ? p->gameObject()->id() : 0;
}

template <class T>
bool Ref<T>::alive() const {
    if (!ptr_ || id_ == 0) return false;
    GameObject* obj = ObjectRegistry::find(id_);
    return obj != nullptr && !obj->isDestroyed();
}
}  // namespace pg
