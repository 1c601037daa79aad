#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace pg {

class Collider;  // defined by the physics module

// A scripted component. Hooks, in the order the frame calls them: `awake` (creation step,
// once, when the object is first active), `start` (first-frame step, once, before the
// first fixed or per-frame step), `fixedUpdate`, trigger callbacks, `update`, `onGUI`
// (immediate-mode pass). `onDisable` when the object is hidden or destroyed, `onDestroy`
// when it goes. Copying a behaviour (template instantiation) copies its fields, not its
// run state.
class Behaviour : public Component {
  public:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : Component(o), enabled(o.enabled) {}
    ~Behaviour() override;

    bool enabled = true;

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onGUI() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // A hint, called a few behaviours ahead of this one's `update`: ask for the memory the
    // update will touch beyond the behaviour itself (see Scene::runUpdate).
    virtual void prefetchUpdate() const {}

    // Runs the routine to its first wait, then hands it to the scene's routine pass.
    void startCoroutine(Routine routine);
    void stopAllCoroutines();
    // A repeating timer: `fn` runs after `delay` seconds of scaled time, then every
    // `period` seconds, from the routine pass, until the behaviour goes.
    void invokeRepeating(std::function<void()> fn, float delay, float period);

    bool isActiveAndEnabled() const;
    bool hasAwoken() const { return awoken_; }
    bool hasStarted() const { return started_; }

  protected:
    static constexpr std::uint8_t kUpdateHook = 1, kFixedUpdateHook = 2, kGUIHook = 4;
    std::uint8_t hooks_ = kUpdateHook | kFixedUpdateHook | kGUIHook;

  private:
    friend class Scene;
    bool awoken_ = false;
    bool started_ = false;
    bool registered_ = false;
};

// Every behaviour derives from BehaviourT<itself>, which tells the scene which of the
// per-frame hooks the behaviour has: a hook it leaves to the base is never called, so a
// scene of thousands of figures does not visit them for nothing.
template <class Derived>
class BehaviourT : public ComponentT<Derived, Behaviour> {
  public:
    BehaviourT() { this->hooks_ = hooks(); }
    BehaviourT(const BehaviourT& o) : ComponentT<Derived, Behaviour>(o) { this->hooks_ = hooks(); }

  private:
    static constexpr std::uint8_t hooks() {
        std::uint8_t h = 0;
        if (!std::is_same_v<decltype(&Derived::update), void (Behaviour::*)()>)
            h |= Behaviour::kUpdateHook;
        if (!std::is_same_v<decltype(&Derived::fixedUpdate), void (Behaviour::*)()>)
            h |= Behaviour::kFixedUpdateHook;
        if (!std::is_same_v<decltype(&Derived::onGUI), void (Behaviour::*)()>)
            h |= Behaviour::kGUIHook;
        return h;
    }
};

}  // namespace pg
