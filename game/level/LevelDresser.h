#pragma once
// Dresses the level around its path as the level plan says: the theme, the sky colour,
// the diamonds on every level and, from level 2 on, the ground material, the street
// overlays, the buildings along the street and the props. Templates, materials and scene
// objects are the scene's; this behaviour only holds references, and what it creates
// belongs to the scene.
#include <array>
#include <memory>
#include <vector>

#include "game/level/LevelPlan.h"
#include "game/level/Theme.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Render.h"

namespace game {

class LevelDresser : public pg::BehaviourT<LevelDresser> {
  public:
    std::shared_ptr<const LevelPlan> plan;

    pg::MaterialPtr skyMat;
    std::vector<pg::Color> skyColours;         // the catalogue's table, in its order
    pg::GameObject* diams = nullptr;           // template
    pg::GameObject* diamsContainer = nullptr;  // parent of every diamond
    pg::GameObject* diamsEnd = nullptr;        // template
    // Ground pieces whose material slots 0..2 take the ground material.
    std::vector<pg::GameObject*> groundRendererElements;
    pg::GameObject* street = nullptr;
    pg::GameObject* streetWestern = nullptr;
    pg::GameObject* slab1 = nullptr;  // also parents every prop
    pg::GameObject* slab2 = nullptr;
    pg::GameObject* slab3 = nullptr;
    // What each theme dresses with, by themeIndex, in the catalogue's orders. Themes may
    // share templates.
    struct ThemeTemplates {
        std::vector<pg::MaterialPtr> grounds;  // take slots 0..2 of the ground pieces
        std::vector<pg::GameObject*> buildings, cars, roadside, grass, trees;
        // Scene objects shown on this theme's dressed levels only (they start inactive).
        std::vector<pg::GameObject*> decorations;
    };
    std::array<ThemeTemplates, kThemeCount> themes;
    Theme theme = Theme::CITY;

    // Takes the plan's theme.
    void awake() override;
    // Sky, diamonds and, from level 2 on, the ground dressing.
    void start() override;

    ThemeTemplates& of(Theme t) { return themes[themeIndex(t)]; }
    // The template lists the plan's indices refer to: the plan's theme's.
    const ThemeTemplates& themed() const { return themes[themeIndex(theme)]; }

  private:
    void placeDiamonds();
    void dressGround();
    pg::GameObject* copyUnder(const std::vector<pg::GameObject*>& list, int index,
                              pg::GameObject* parent);
};

}  // namespace game
