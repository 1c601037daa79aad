/*
 * Fits the canvas to the screen, places widgets on it and lists them in draw order. `forScreen`
 * yields the scale and slack; `shiftOf` turns the slack into a move for a whole widget tree, and
 * `rectOf` and `drawnCentre` add that move to the centred position. The `CanvasScaler` functions
 * work out the fit afresh from the current screen size on each call. `collectWidgets` finds the
 * topmost widgets and walks down from each.
 */
#include "platform/engine/UI.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/UIInput.h"

namespace pg {

CanvasFit CanvasFit::forScreen(int screenWidth, int screenHeight) {
    CanvasFit f;
    // At least one pixel, so the scale stays above zero and `toCanvas` can divide by it.
    const float w = static_cast<float>(std::max(screenWidth, 1));
    const float h = static_cast<float>(std::max(screenHeight, 1));
    // The tighter axis decides. On 1080 x 2400 the ratios are 2 and 2.5, so the scale is 2 and the
    // offset is (0, (2400 - 1920) / 2) = (0, 240).
    f.scale = std::min(w / Canvas::width, h / Canvas::height);
    f.offset = Vec2((w - Canvas::width * f.scale) * 0.5f, (h - Canvas::height * f.scale) * 0.5f);
    f.screen = Vec2(w, h);
    return f;
}

CanvasFit CanvasFit::current() {
    return forScreen(Screen::width(), Screen::height());
}

namespace {

const UIRect* widgetOf(const GameObject& o) {
    return o.renderParts().widget;
}

// A widget's size in canvas units, as drawn.
Vec2 drawnSize(const GameObject& o, const UIRect& rect) {
    const Vec3 s = o.transform().lossyScale();
    return Vec2(rect.size.x * std::abs(s.x), rect.size.y * std::abs(s.y));
}

bool fullOn(Vec2 size, int axis) {
    const float canvas[2] = {Canvas::width, Canvas::height};
    // Half a unit of tolerance: a width of 539.5 already counts as full.
    return size[axis] >= canvas[axis] - 0.5f;
}

// -1, 0 or +1: which edge of the canvas a centre keeps to on an axis.
float bandOf(float centre, int axis) {
    const float extent = axis == 0 ? Canvas::width : Canvas::height;
    const float band = extent * CanvasFit::kEdgeBand;
    // On the x axis the band is 540 * 0.25 = 135 units: centres below 135 keep left, those above
    // 405 keep right, and the limits themselves count as the middle.
    if (centre < band) return -1.0f;
    if (centre > extent - band) return 1.0f;
    return 0.0f;
}

}  // namespace

Vec2 CanvasFit::shiftOf(const GameObject& widget) const {
    if (offset.x == 0.0f && offset.y == 0.0f) return Vec2(0.0f);
    // The tree's widgets from its root down to this one; plain objects between them do not
    // part a tree (as in `collectWidgets`).
    const GameObject* chain[64];
    int n = 0;
    for (const Transform* t = &widget.transform(); t && n < 64; t = t->parent())
        if (widgetOf(*t->gameObject())) chain[n++] = t->gameObject();
    Vec2 shift(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        if (offset[axis] == 0.0f) continue;
        // The chain was filled from the widget upwards, so counting down starts at the root. Full
        // layers are passed over; the first other widget decides for everything below it. With an
        // offset of 240, one centred at y = 900 (above 720) moves up 240 pixels.
        for (int i = n - 1; i >= 0; --i) {
            const UIRect& rect = *widgetOf(*chain[i]);
            if (rect.anchor == UIRect::Anchor::Centre) break;
            if (fullOn(drawnSize(*chain[i], rect), axis)) continue;
            shift[axis] = bandOf(chain[i]->transform().position()[axis], axis) * offset[axis];
            break;
        }
    }
    return shift;
}

ScreenRect CanvasFit::rectOf(const GameObject& obj) const {
    const UIRect* rect = widgetOf(obj);
    // An object without a `UIRect` gets an empty rectangle at its centre.
    const Vec2 size = rect ? drawnSize(obj, *rect) : Vec2(0.0f);
    const Vec2 c = toScreen(Vec2(obj.transform().position())) + shiftOf(obj);
    const Vec2 half = size * scale * 0.5f;
    ScreenRect r{c - half, c + half};
    for (int axis = 0; axis < 2; ++axis) {
        // A full axis takes the screen's own limits, whatever the centre or shift came to.
        if (!fullOn(size, axis)) continue;
        r.min[axis] = 0.0f;
        r.max[axis] = screen[axis];
    }
    return r;
}

Vec2 CanvasFit::drawnCentre(const GameObject& obj) const {
    // The shift is in pixels, so it is divided back into canvas units: at scale 2, 240 pixels turn
    // y = 900 into 1020, beyond the canvas' top of 960.
    return Vec2(obj.transform().position()) + shiftOf(obj) / scale;
}

float CanvasScaler::scale() {
    return CanvasFit::current().scale;
}

Vec2 CanvasScaler::toScreen(Vec2 p) {
    return CanvasFit::current().toScreen(p);
}

ScreenRect CanvasScaler::rectOf(const GameObject& obj) {
    return CanvasFit::current().rectOf(obj);
}

Vec2 CanvasScaler::drawnCentre(const GameObject& obj) {
    return CanvasFit::current().drawnCentre(obj);
}

namespace {

bool hasWidgetParent(const GameObject& o) {
    // Looks at all ancestors, not just the direct parent, so a widget below a plain object is not
    // listed twice, as a root and within its tree.
    for (const Transform* t = o.transform().parent(); t; t = t->parent())
        if (t->gameObject()->renderParts().widget) return true;
    return false;
}

void appendTree(GameObject& o, std::vector<GameObject*>& out) {
    if (!o.activeSelf() || o.isDestroyed()) return;
    if (o.renderParts().widget) out.push_back(&o);
    std::vector<GameObject*> kids;
    for (Transform* c : o.transform().children()) kids.push_back(c->gameObject());
    // Sorts a copy, leaving the transform's own child list as it was. Children without a `UIRect`
    // sort as order 0, and ties keep their place in the child list.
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
