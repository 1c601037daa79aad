#pragma once
// Interface widgets. A widget's object position is its centre in canvas units: a
// 540 x 960 portrait canvas, origin bottom-left, y up, scaled to the screen by the
// renderer. Showing and hiding is the object's active flag.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace pg {

struct Canvas {
    static constexpr float width = 540.0f;
    static constexpr float height = 960.0f;
};

class UIRect : public ComponentT<UIRect> {
  public:
    // How a widget tree keeps to a screen whose shape is not the canvas' (see `CanvasFit`).
    // `Auto`: by where its centre lies on the canvas. `Centre`: where the centred fit puts
    // it, always; for a tree that belongs to a centred panel however near an edge it lies,
    // and for one that moves across the canvas, which would jump from band to band.
    enum class Anchor { Auto, Centre };
    UIRect() : ComponentT(RenderRole::Widget) {}
    Vec2 size{100.0f, 40.0f};
    int order = 0;  // draw order among siblings
    Anchor anchor = Anchor::Auto;
};

class UIText : public ComponentT<UIText> {
  public:
    enum class Align { Left, Center, Right };
    std::string text;
    Color color{1.0f};
    float fontSize = 32.0f;
    Align align = Align::Center;
    bool bold = false;
    bool outline = true;
};

class UISlider : public ComponentT<UISlider> {
  public:
    float value = 0.0f;  // 0..1
    Color fillColor{1.0f, 0.8f, 0.1f, 1.0f};
    Color backgroundColor{0.0f, 0.0f, 0.0f, 0.35f};
};

class UIImage : public ComponentT<UIImage> {
  public:
    enum class Shape { Rect, RoundedRect, Circle, Diamond, Star };
    Color color{1.0f};
    Shape shape = Shape::RoundedRect;
};

// A tappable widget. The press that hits it is taken from the game's input.
class UIButton : public ComponentT<UIButton> {
  public:
    std::function<void()> onClick;
    bool interactable = true;
};

class GameObject;
class Scene;

// Where widgets lie on the screen. Screen points are pixels, origin bottom-left, y up.
struct ScreenRect {
    Vec2 min{0.0f}, max{0.0f};
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// The canvas on a screen: one uniform scale that fits it inside the screen, centred. Where
// the screen's shape differs from the canvas', the slack is `offset` on each side of one
// axis, and widget trees keep to the screen's edges:
//   - a widget as large as the canvas on an axis (a full-screen layer: a shade, the HUD's
//     holder) stretches over the whole screen on that axis;
//   - the first widget of a tree, counted from its root, that is not a full-screen layer on
//     an axis is the tree's anchor on that axis: if its centre lies in the outer `kEdgeBand`
//     of the canvas on that axis, it keeps its distance to that edge of the screen (moves by
//     the slack); elsewhere it stays where the centred fit puts it. Everything under it
//     moves with it, so a tree is never split; `UIRect::Anchor::Centre` on it, or on a
//     layer above it, keeps it centred.
// Drawing and hit-testing both go through `rectOf`: a widget is hit where it is drawn.
// On a screen of the canvas' shape the slack is zero and nothing moves.
struct CanvasFit {
    static constexpr float kEdgeBand = 0.25f;  // of the canvas' width or height

    float scale = 1.0f;
    Vec2 offset{0.0f};  // screen pixels of the canvas origin
    Vec2 screen{Canvas::width, Canvas::height};

    static CanvasFit forScreen(int screenWidth, int screenHeight);
    static CanvasFit current();  // for `Screen`'s size
    Vec2 toCanvas(Vec2 screenPixels) const { return (screenPixels - offset) / scale; }
    Vec2 toScreen(Vec2 canvas) const { return canvas * scale + offset; }

    // Screen pixels a widget is moved by from the centred fit, as its tree's anchors decide.
    Vec2 shiftOf(const GameObject& widget) const;
    // The screen rectangle a widget is drawn in and hit in: its world position is the
    // centre in canvas units, its `UIRect` size the size (times its lossy scale).
    ScreenRect rectOf(const GameObject& widget) const;
    // The canvas point, in the centred fit, where a widget's centre is drawn: where a widget
    // anchored `Centre` goes to lie over it.
    Vec2 drawnCentre(const GameObject& widget) const;
};

// `CanvasFit` for `Screen`'s current size.
class CanvasScaler {
  public:
    static float scale();
    static Vec2 toScreen(Vec2 canvasPoint);
    static ScreenRect rectOf(const GameObject& obj);
    static Vec2 drawnCentre(const GameObject& obj);
};

// The widgets of a scene in draw order: a parent before its children, siblings by
// `UIRect::order` and then creation order. Only objects with a `UIRect` that are active in
// the hierarchy take part; a widget under a parent without `UIRect` starts a tree of its own.
void collectWidgets(const Scene& scene, std::vector<GameObject*>& out);

}  // namespace pg
