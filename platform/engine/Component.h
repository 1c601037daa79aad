#pragma once
#include <cstdint>
#include <memory>

namespace pg {

class GameObject;
class Transform;

// What the renderer draws a component as. The render components (Render.h) and the
// interface's rectangle (UI.h) name theirs when constructed; every other component is `None`. An
// object keeps its first component of each role (GameObject::renderParts), so the renderer never
// asks a component for its type.
enum class RenderRole : std::uint8_t { None, Mesh, Cutout, Particles, Trail, Label, Widget };

// A piece of a scene object. Components are copied when a template is instantiated: the
// copy constructor is the copy, so a component that refers to objects inside its own
// template must look them up again (awake) rather than keep the template's pointers.
class Component {
  public:
    Component() = default;
    Component(const Component& other) : renderRole_(other.renderRole_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;

    virtual std::unique_ptr<Component> clone() const = 0;
    // Runs once the component belongs to its object (after `gameObject()` is set), for
    // components that an engine service must know of, such as colliders.
    virtual void onAttached() {}

    RenderRole renderRole() const { return renderRole_; }

  protected:
    explicit Component(RenderRole role) : renderRole_(role) {}

  private:
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    RenderRole renderRole_ = RenderRole::None;
};

// Gives a component its clone by copy construction.
template <class Derived, class Base = Component>
class ComponentT : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace pg
