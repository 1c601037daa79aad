#pragma once
// Interface widgets. A widget's object position is its centre in canvas units: a
// 540 x 960 portrait canvas, origin bottom-left, y up, scaled to the screen by the
// renderer. Showing and hiding is the object's active flag.
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace pg {

struct Canvas {
    static constexpr float width = 540.0f;
    static constexpr float height = 960.0f;
};

class UIRect : public ComponentT<UIRect> {
public:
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

}  // namespace pg
