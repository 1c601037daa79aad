/*
 * Hands a behaviour's coroutines and timers to the scene its object belongs to. Without an object
 * or a scene, these calls do nothing.
 */
#include "platform/engine/Behaviour.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace pg {

Behaviour::~Behaviour() = default;

void Behaviour::startCoroutine(Routine routine) {
    if (!routine.valid()) return;
    Scene* s = gameObject() ? gameObject()->scene() : nullptr;
    if (!s) return;
    s->startRoutine(this, std::move(routine));
}

void Behaviour::stopAllCoroutines() {
    if (gameObject() && gameObject()->scene()) gameObject()->scene()->stopRoutines(this);
}

void Behaviour::invokeRepeating(std::function<void()> fn, float delay, float period) {
    if (gameObject() && gameObject()->scene())
        gameObject()->scene()->addTimer(this, std::move(fn), delay, period);
}

bool Behaviour::isActiveAndEnabled() const {
    // The object is tested for null before it is used, and the walk up its parents comes last.
    return enabled && gameObject() && !gameObject()->isDestroyed() &&
           gameObject()->activeInHierarchy();
}

}  // namespace pg
