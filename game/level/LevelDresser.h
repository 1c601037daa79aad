#pragma once
// Dresses the level around its path as the level plan says: the theme, the sky colour,
// the diamonds on every level and, from level 2 on, the ground material, the street
// overlays, the buildings along the street and the props. Templates, materials and scene
// objects are the scene's; this behaviour only holds references, and what it creates
// belongs to the scene.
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
    // Ground materials per theme, in the catalogue's order (CITY and CHINA share the first).
    std::vector<pg::MaterialPtr> groundMaterials;
    std::vector<pg::MaterialPtr> groundMaterialsJapan;
    std::vector<pg::MaterialPtr> groundMaterialsWestern;
    std::vector<pg::MaterialPtr> groundMaterialsHightCity;
    pg::GameObject* street = nullptr;
    pg::GameObject* streetWestern = nullptr;
    pg::GameObject* slab1 = nullptr;  // also parents every prop
    pg::GameObject* slab2 = nullptr;
    pg::GameObject* slab3 = nullptr;
    // Building templates per theme.
    std::vector<pg::GameObject*> buildingCity, buildingHightCity, buildingJapan, buildingCityChina,
        buildingWestern;
    // Prop templates.
    std::vector<pg::GameObject*> japanGrass, treeJapan, objJapan;
    std::vector<pg::GameObject*> carsHightCity, objHightCity;
    std::vector<pg::GameObject*> carsWESTERN, treeWestern;
    Theme theme = Theme::CITY;

    // Takes the plan's theme.
    void awake() override;
    // Sky, diamonds and, from level 2 on, the ground dressing.
    void start() override;

    // The template lists the plan's indices refer to, for the plan's theme.
    const std::vector<pg::MaterialPtr>& themeGroundMaterials() const;
    const std::vector<pg::GameObject*>& themeBuildings() const;
    const std::vector<pg::GameObject*>& themeCars() const;
    const std::vector<pg::GameObject*>& themeRoadside() const;

  private:
    void placeDiamonds();
    void dressGround();
    pg::GameObject* copyUnder(const std::vector<pg::GameObject*>& list, int index,
                              pg::GameObject* parent);
};

}  // namespace game
