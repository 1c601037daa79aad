/*
 * Builds interface widgets for a scene, one game object per call. Each public function goes
 * through widget(), which creates the object, places it and gives it a UIRect, and then adds the
 * components of its kind. Callers get the main component back, or the bare object from panel(),
 * and can go on setting it up.
 */
#include "game/scene/UIBuilder.h"

namespace game::ui {

namespace {
pg::GameObject* widget(pg::Scene& s, const std::string& name, pg::GameObject* parent,
                       pg::Vec2 center, pg::Vec2 size) {
    // With a null parent the object is created without a parent transform.
    pg::GameObject* o = s.createObject(name, parent ? &parent->transform() : nullptr);
    o->transform().setPosition(pg::Vec3(center, 0.0f));
    o->addComponent<pg::UIRect>()->size = size;
    return o;
}
}  // namespace

pg::GameObject* panel(pg::Scene& s, const std::string& name, pg::GameObject* parent,
                      pg::Vec2 center, pg::Vec2 size) {
    return widget(s, name, parent, center, size);
}

pg::UIText* text(pg::Scene& s, const std::string& name, pg::GameObject* parent, pg::Vec2 center,
                 pg::Vec2 size, const std::string& value, float fontSize, pg::Color color,
                 bool bold) {
    auto* t = widget(s, name, parent, center, size)->addComponent<pg::UIText>();
    t->text = value;
    t->fontSize = fontSize;
    t->color = color;
    t->bold = bold;
    return t;
}

pg::UISlider* slider(pg::Scene& s, const std::string& name, pg::GameObject* parent, pg::Vec2 center,
                     pg::Vec2 size, pg::Color fill, pg::Color background) {
    // Only the colours are set here; the slider's other fields keep their defaults.
    auto* sl = widget(s, name, parent, center, size)->addComponent<pg::UISlider>();
    sl->fillColor = fill;
    sl->backgroundColor = background;
    return sl;
}

pg::UIImage* image(pg::Scene& s, const std::string& name, pg::GameObject* parent, pg::Vec2 center,
                   pg::Vec2 size, pg::Color color, pg::UIImage::Shape shape) {
    auto* im = widget(s, name, parent, center, size)->addComponent<pg::UIImage>();
    im->color = color;
    im->shape = shape;
    return im;
}

pg::UIButton* button(pg::Scene& s, const std::string& name, pg::GameObject* parent, pg::Vec2 center,
                     pg::Vec2 size, pg::Color color) {
    pg::GameObject* o = widget(s, name, parent, center, size);
    // The image and the button share one object, so both use the same UIRect. The image's shape
    // stays at the component's default, unlike image(), which sets one.
    auto* im = o->addComponent<pg::UIImage>();
    im->color = color;
    return o->addComponent<pg::UIButton>();
}

}  // namespace game::ui
