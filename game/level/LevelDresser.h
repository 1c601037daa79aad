#pragma once
// Dresses the level around its path: the theme from the level index, the sky colour, the
// diamonds on every level and, from level 2 on, the ground material, the street overlays,
// the buildings along the street and the props. Every choice not fixed by the theme comes
// from the shared generator reseeded from the level index, so a level always looks the
// same. Templates, materials and scene objects are the scene's; this behaviour only holds
// references, and what it creates belongs to the scene.
#include <vector>

#include "game/level/Building.h"
#include "game/level/Theme.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Render.h"

namespace game {

class LevelDresser : public pg::BehaviourT<LevelDresser> {
  public:
    static pg::Color rgb255(float r, float g, float b);

    pg::MaterialPtr skyMat;
    std::vector<pg::Color> listColorsSky;  // filled before the first frame
    pg::Color skyColor1 = rgb255(145, 209, 238);
    pg::Color skyColor2 = rgb255(238, 201, 145);
    pg::Color skyColor3 = rgb255(145, 175, 238);
    pg::Color skyColor4 = rgb255(135, 226, 133);
    pg::Color skyColor5 = rgb255(147, 133, 226);
    pg::Color skyColor6 = rgb255(191, 133, 226);
    pg::Color skyColor7 = rgb255(226, 133, 217);
    pg::Color skyColor8 = rgb255(226, 133, 143);
    pg::Color skyColor9 = rgb255(226, 175, 133);
    pg::Color skyColor10 = rgb255(226, 207, 133);
    pg::Color skyColor11 = rgb255(208, 226, 133);
    pg::Color skyColor12 = rgb255(133, 226, 140);
    pg::Color skyColor13 = rgb255(133, 226, 193);
    pg::Color skyColor14 = rgb255(133, 213, 126);
    pg::Color skyColor15 = rgb255(133, 177, 226);
    pg::Color skyColor16 = rgb255(133, 154, 226);
    pg::Color skyColor17 = rgb255(105, 170, 250);
    pg::Color skyColor18 = rgb255(105, 105, 250);
    pg::Color skyColor19 = rgb255(250, 140, 105);
    pg::GameObject* diams = nullptr;           // template
    pg::GameObject* diamsContainer = nullptr;  // parent of every diamond
    int beginStartDiams = 0;
    pg::GameObject* diamsEnd = nullptr;  // template
    // Ground pieces whose material slots 0..2 take the ground material.
    std::vector<pg::GameObject*> groundRendererElements;
    std::vector<pg::MaterialPtr> groundMaterials;  // replaced while dressing some themes
    pg::GameObject* street = nullptr;
    pg::GameObject* slab1 = nullptr;  // also parents every prop
    pg::GameObject* slab2 = nullptr;
    pg::GameObject* slab3 = nullptr;
    std::vector<Building> buildingJapan;
    std::vector<pg::GameObject*> japanGrass;
    std::vector<pg::GameObject*> treeJapan;
    float grassSpreadX = 1.76f;
    float grassNumber = 30.0f;
    std::vector<pg::GameObject*> objJapan;
    std::vector<pg::MaterialPtr> groundMaterialsJapan;
    std::vector<Building> buildingHightCity;
    std::vector<pg::GameObject*> carsHightCity;
    std::vector<pg::GameObject*> objHightCity;
    std::vector<Building> buildingCity;
    std::vector<Building> buildingCityChina;
    std::vector<Building> buildingWestern;
    std::vector<pg::GameObject*> carsWESTERN;
    // The roadside-object list in use: the scene's WESTERN trees, replaced while dressing
    // the other themes.
    std::vector<pg::GameObject*> treeWestern;
    pg::GameObject* streetWestern = nullptr;
    std::vector<pg::MaterialPtr> groundMaterialsWestern;
    std::vector<Building> selectedBuilding;
    std::vector<pg::GameObject*> selectedGrass;
    std::vector<pg::GameObject*> selectedTree;
    std::vector<pg::GameObject*> cars;
    std::vector<pg::MaterialPtr> groundMaterialsHightCity;
    Theme theme = Theme::CITY;

    // Set-up: reseeds with level + 10 and picks the theme. Reads
    // `GameManager::currentLevelIndex`, restored before this runs.
    void awake() override;
    // Sky, diamonds and, from level 2 on, the ground dressing.
    void start() override;

    void generateDiams();
    void initGround();
    void SpreadGrass();

  private:
    void buildingRows();
    pg::GameObject* copyUnder(const pg::GameObject& original, pg::GameObject* parent);
};

}  // namespace game
