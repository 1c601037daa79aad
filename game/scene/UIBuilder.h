#pragma once
// Small helpers that make interface widgets for the scene builders. Positions are canvas
// units (540 x 960, origin bottom-left, y up) of the widget's centre.
#include <string>

#include "platform/engine/Scene.h"
#include "platform/engine/UI.h"

namespace game::ui {

pg::GameObject* panel(pg::Scene& s, const std::string& name, pg::GameObject* parent,
                      pg::Vec2 center, pg::Vec2 size);
pg::UIText* text(pg::Scene& s, const std::string& name, pg::GameObject* parent, pg::Vec2 center,
                 pg::Vec2 size, const std::string& value, float fontSize,
                 pg::Color color = pg::Color(1.0f), bool bold = true);
pg::UISlider* slider(pg::Scene& s, const std::string& name, pg::GameObject* parent, pg::Vec2 center,
                     pg::Vec2 size, pg::Color fill,
                     pg::Color background = pg::Color(0, 0, 0, 0.35f));
pg::UIImage* image(pg::Scene& s, const std::string& name, pg::GameObject* parent, pg::Vec2 center,
                   pg::Vec2 size, pg::Color color,
                   pg::UIImage::Shape shape = pg::UIImage::Shape::RoundedRect);
pg::UIButton* button(pg::Scene& s, const std::string& name, pg::GameObject* parent, pg::Vec2 center,
                     pg::Vec2 size, pg::Color color);

// Canvas colours of the game's look.
namespace palette {
inline const pg::Color white{1.0f, 1.0f, 1.0f, 1.0f};
inline const pg::Color ink{0.16f, 0.13f, 0.28f, 1.0f};
inline const pg::Color shade{0.05f, 0.03f, 0.12f, 0.72f};
inline const pg::Color gold{1.0f, 0.78f, 0.15f, 1.0f};
inline const pg::Color diamond{0.3f, 0.85f, 1.0f, 1.0f};
inline const pg::Color pink{1.0f, 0.35f, 0.6f, 1.0f};
inline const pg::Color green{0.3f, 0.85f, 0.4f, 1.0f};
}  // namespace palette

}  // namespace game::ui
