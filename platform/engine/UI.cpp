#include "platform/engine/UI.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/UIInput.h"

namespace pg {

float CanvasScaler::scale() {
    return CanvasFit::forScreen(Screen::width(), Screen::height()).scale;
}

Vec2 CanvasScaler::toScreen(Vec2 p) {
    return CanvasFit::forScreen(Screen::width(), Screen::height()).toScreen(p);
}

ScreenRect CanvasScaler::rectOf(const GameObject& obj) {
    const UIRect* rect = obj.renderParts().widget;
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
        if (t->gameObject()->renderParts().widget) return true;
    return false;
}

void appendTree(GameObject& o, std::vector<GameObject*>& out) {
    if (!o.activeSelf() || o.isDestroyed()) return;
    if (o.renderParts().widget) out.push_back(&o);
    std::vector<GameObject*> kids;
    for (Transform* c : o.transform().children()) kids.push_back(c->gameObject());
    std::stable_sort(kids.begin(), kids.end(), [](GameObject* a, GameObject* b) {
        const UIRect* ra = a->renderParts().widget;
        const UIRect* rb = b->renderParts().widget;
        return (ra ? ra->order : 0) < (rb ? rb->order : 0);
    });
    for (GameObject* k : kids) appendTree(*k, out);
}

}  // namespace

void collectWidgets(const Scene& scene, std::vector<GameObject*>& out) {
    out.clear();
    std::vector<GameObject*> roots;
    scene.forEachObject([&](GameObject& o) {
        if (o.renderParts().widget && o.activeInHierarchy() && !hasWidgetParent(o))
            roots.push_back(&o);
    });
    std::stable_sort(roots.begin(), roots.end(), [](GameObject* a, GameObject* b) {
        return a->renderParts().widget->order < b->renderParts().widget->order;
    });
    for (GameObject* r : roots) appendTree(*r, out);
}

}  // namespace pg
