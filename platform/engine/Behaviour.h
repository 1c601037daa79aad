#pragma once
#include <cstdint>
#include <functional>
#include <string>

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

    // Runs the routine to its first wait, then hands it to the scene's routine pass.
    void startCoroutine(Routine routine);
    void stopAllCoroutines();
    // A repeating timer: `fn` runs after `delay` seconds of scaled time, then every
    // `period` seconds, from the routine pass, until the behaviour goes.
    void invokeRepeating(std::function<void()> fn, float delay, float period);

    bool isActiveAndEnabled() const;
    bool hasAwoken() const { return awoken_; }
    bool hasStarted() const { return started_; }

private:
    friend class Scene;
    bool awoken_ = false;
    bool started_ = false;
    bool registered_ = false;
};

template <class Derived>
using BehaviourT = ComponentT<Derived, Behaviour>;

}  // namespace pg
