#include "platform/engine/UIInput.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/UI.h"

namespace pg {

CanvasFit CanvasFit::forScreen(int screenWidth, int screenHeight) {
    CanvasFit f;
    const float w = static_cast<float>(std::max(screenWidth, 1));
    const float h = static_cast<float>(std::max(screenHeight, 1));
    f.scale = std::min(w / Canvas::width, h / Canvas::height);
    f.offset = Vec2((w - Canvas::width * f.scale) * 0.5f, (h - Canvas::height * f.scale) * 0.5f);
    return f;
}

namespace {

bool contains(const GameObject& obj, Vec2 p) {
    const UIRect* rect = obj.getComponent<UIRect>();
    if (!rect) return false;
    const Vec3 c = obj.transform().position();
    const Vec3 s = obj.transform().lossyScale();
    const Vec2 size(rect->size.x * std::abs(s.x), rect->size.y * std::abs(s.y));
    // As drawn (`CanvasScaler::rectOf`): a widget as large as the canvas on an axis covers
    // the whole screen on that axis, beyond the canvas too.
    const bool wholeWidth = size.x >= Canvas::width - 0.5f;
    const bool wholeHeight = size.y >= Canvas::height - 0.5f;
    return (wholeWidth || std::abs(p.x - c.x) <= size.x * 0.5f) &&
           (wholeHeight || std::abs(p.y - c.y) <= size.y * 0.5f);
}

// Visits the active tree in draw order: parents before children, siblings by their
// `UIRect::order` and then by creation. The last button hit is the one on top.
void visit(GameObject& obj, Vec2 p, UIButton*& top) {
    if (obj.isDestroyed() || !obj.activeSelf()) return;
    if (auto* b = obj.getComponent<UIButton>(); b && b->interactable && contains(obj, p)) top = b;
    std::vector<Transform*> kids = obj.transform().children();
    std::stable_sort(kids.begin(), kids.end(), [](Transform* a, Transform* b) {
        const UIRect* ra = a->gameObject()->getComponent<UIRect>();
        const UIRect* rb = b->gameObject()->getComponent<UIRect>();
        return (ra ? ra->order : 0) < (rb ? rb->order : 0);
    });
    for (Transform* k : kids) visit(*k->gameObject(), p, top);
}

}  // namespace

UIButton* UIInput::buttonAt(Scene& scene, Vec2 canvasPoint) {
    UIButton* top = nullptr;
    std::vector<GameObject*> roots;
    scene.forEachObject([&](GameObject& o) {
        if (!o.transform().parent()) roots.push_back(&o);
    });
    for (GameObject* r : roots) visit(*r, canvasPoint, top);
    return top;
}

void UIInput::dispatch(Scene& scene) {
    const InputState& s = Input::state();
    if (s.pointerDown) {
        const Vec2 p =
            CanvasFit::forScreen(Screen::width(), Screen::height()).toCanvas(s.pointerPosition);
        if (UIButton* b = buttonAt(scene, p)) {
            pressOwned_ = true;
            if (b->onClick) ++clicks_;
            Input::consumePointer();
            // A copy: the click may destroy the button.
            if (auto fn = b->onClick) fn();
            return;
        }
        pressOwned_ = false;
    }
    if (!pressOwned_) return;
    if (s.pointerHeld && !s.pointerUp)
        Input::consumePointer();
    else
        pressOwned_ = false;
}

}  // namespace pg
