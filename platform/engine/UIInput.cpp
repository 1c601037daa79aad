/*
 * Finds the button under a point and gives it the press. `buttonAtScreen` walks the object trees
 * from the scene's roots, each later hit replacing the one before. `dispatch` uses it on the frame
 * a press begins, then keeps the pointer consumed through `pressOwned_` while the press is held.
 */
#include "platform/engine/UIInput.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/UI.h"

namespace pg {

namespace {

// Visits the active tree in draw order: parents before children, siblings by their
// `UIRect::order` and then by creation. The last button hit is the one on top.
void visit(GameObject& obj, const CanvasFit& fit, Vec2 p, UIButton*& top) {
    if (obj.isDestroyed() || !obj.activeSelf()) return;
    // Only an interactable button with a `UIRect` can be hit, so other widgets drawn over it do
    // not block the press. Children are visited even when their parent is missed.
    if (auto* b = obj.getComponent<UIButton>();
        b && b->interactable && obj.getComponent<UIRect>() && fit.rectOf(obj).contains(p))
        top = b;
    std::vector<Transform*> kids = obj.transform().children();
    std::stable_sort(kids.begin(), kids.end(), [](Transform* a, Transform* b) {
        const UIRect* ra = a->gameObject()->getComponent<UIRect>();
        const UIRect* rb = b->gameObject()->getComponent<UIRect>();
        return (ra ? ra->order : 0) < (rb ? rb->order : 0);
    });
    for (Transform* k : kids) visit(*k->gameObject(), fit, p, top);
}

}  // namespace

UIButton* UIInput::buttonAtScreen(Scene& scene, Vec2 screenPoint) {
    const CanvasFit fit = CanvasFit::current();
    UIButton* top = nullptr;
    std::vector<GameObject*> roots;
    scene.forEachObject([&](GameObject& o) {
        if (!o.transform().parent()) roots.push_back(&o);
    });
    for (GameObject* r : roots) visit(*r, fit, screenPoint, top);
    return top;
}

UIButton* UIInput::buttonAt(Scene& scene, Vec2 canvasPoint) {
    return buttonAtScreen(scene, CanvasFit::current().toScreen(canvasPoint));
}

void UIInput::dispatch(Scene& scene) {
    const InputState& s = Input::state();
    if (s.pointerDown) {
        if (UIButton* b = buttonAtScreen(scene, s.pointerPosition)) {
            pressOwned_ = true;
            if (b->onClick) ++clicks_;
            // Consumed before the action runs, so the press is already taken whatever the action
            // does.
            Input::consumePointer();
            // A copy: the click may destroy the button.
            if (auto fn = b->onClick) fn();
            return;
        }
        // A press that misses the buttons ends any ownership left from an earlier one.
        pressOwned_ = false;
    }
    if (!pressOwned_) return;
    // The frame of release is not consumed; it only ends the ownership.
    if (s.pointerHeld && !s.pointerUp)
        Input::consumePointer();
    else
        pressOwned_ = false;
}

}  // namespace pg
