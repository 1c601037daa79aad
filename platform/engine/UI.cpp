#include "platform/engine/UI.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"

namespace pg {

float CanvasScaler::scale() {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return std::min(w / Canvas::width, h / Canvas::height);
}

Vec2 CanvasScaler::toScreen(Vec2 p) {
    float s = scale();
    Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    Vec2 offset = (screen - Vec2(Canvas::width, Canvas::height) * s) * 0.5f;
    return offset + p * s;
}

ScreenRect CanvasScaler::rectOf(const GameObject& obj) {
    const auto* rect = obj.getComponent<UIRect>();
    Vec3 scale3 = obj.transform().lossyScale();
    Vec2 size = rect ? rect->size * Vec2(scale3) : Vec2(0.0f);
    Vec2 centre = Vec2(obj.transform().position());
    float s = scale();
    Vec2 c = toScreen(centre);
    Vec2 half = size * s * 0.5f;
    ScreenRect r{c - half, c + half};
    if (size.x >= Canvas::width - 0.5f) {
        r.min.x = 0.0f;
        r.max.x = static_cast<float>(Screen::width());
    }
    if (size.y >= Canvas::height - 0.5f) {
        r.min.y = 0.0f;
        r.max.y = static_cast<float>(Screen::height());
    }
    return r;
}

namespace {

bool hasWidgetParent(const GameObject& o) {
    for (const Transform* t = o.transform().parent(); t; t = t->parent())
        if (t->gameObject()->getComponent<UIRect>()) return true;
    return false;
}

void appendTree(GameObject& o, std::vector<GameObject*>& out) {
    if (!o.activeSelf() || o.isDestroyed()) return;
    if (o.getComponent<UIRect>()) out.push_back(&o);
    std::vector<GameObject*> kids;
    for (Transform* c : o.transform().children()) kids.push_back(c->gameObject());
    std::stable_sort(kids.begin(), kids.end(), [](GameObject* a, GameObject* b) {
        auto* ra = a->getComponent<UIRect>();
        auto* rb = b->getComponent<UIRect>();
        return (ra ? ra->order : 0) < (rb ? rb->order : 0);
    });
    for (GameObject* k : kids) appendTree(*k, out);
}

}  // namespace

void collectWidgets(const Scene& scene, std::vector<GameObject*>& out) {
    out.clear();
    std::vector<GameObject*> roots;
    scene.forEachObject([&](GameObject& o) {
        if (o.getComponent<UIRect>() && o.activeInHierarchy() && !hasWidgetParent(o))
            roots.push_back(&o);
    });
    std::stable_sort(roots.begin(), roots.end(), [](GameObject* a, GameObject* b) {
        return a->getComponent<UIRect>()->order < b->getComponent<UIRect>()->order;
    });
    for (GameObject* r : roots) appendTree(*r, out);
}

void UIEvents::process(Scene& scene) {
    const InputState& in = Input::state();
    if (holdingButton_) {
        if (in.pointerHeld && !in.pointerDown) {
            Input::consumePointer();
            return;
        }
        holdingButton_ = false;
    }
    if (!in.pointerDown) return;

    std::vector<GameObject*> widgets;
    collectWidgets(scene, widgets);
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        GameObject& w = **it;
        auto* button = w.getComponent<UIButton>();
        auto* image = w.getComponent<UIImage>();
        bool blocks = button != nullptr || (image && image->color.a > 0.0f);
        if (!blocks || !CanvasScaler::rectOf(w).contains(in.pointerPosition)) continue;
        if (!button || !button->interactable) return;
        Input::consumePointer();
        holdingButton_ = true;
        if (button->onClick) button->onClick();
        return;
    }
}

}  // namespace pg
