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
    UIRect() : ComponentT(RenderRole::Widget) {}
    Vec2 size{100.0f, 40.0f};
    int order = 0;  // draw order among siblings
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

// Where widgets lie on the screen for drawing: the canvas fit of `CanvasFit` (UIInput.h),
// except that a widget as large as the canvas on an axis (a full-screen panel) stretches
// over the whole screen on that axis, so that shades cover every pixel whatever the
// window's shape.
struct ScreenRect {
    Vec2 min{0.0f}, max{0.0f};
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

class CanvasScaler {
  public:
    static float scale();
    static Vec2 toScreen(Vec2 canvasPoint);
    // Screen rectangle of a widget's object: its world position is the centre in canvas
    // units, its `UIRect` size the size (scaled by the object's lossy scale).
    static ScreenRect rectOf(const GameObject& obj);
};

// The widgets of a scene in draw order: a parent before its children, siblings by
// `UIRect::order` and then creation order. Only objects with a `UIRect` that are active in
// the hierarchy take part; a widget under a parent without `UIRect` starts a tree of its own.
void collectWidgets(const Scene& scene, std::vector<GameObject*>& out);

}  // namespace pg
