#include "game/level/LevelDresser.h"

#include "game/flow/GameManager.h"
#include "game/level/SeededRandom.h"
#include "platform/engine/Scene.h"

namespace game {

namespace {

constexpr float kRowDepths[4] = {-3.7f, -5.75f, -8.0f, -10.0f};
constexpr float kTreeWindows[4][2] = {
    {-6.0f, -12.0f}, {-12.0f, -18.0f}, {-20.0f, -27.0f}, {-27.0f, -37.0f}};
constexpr float kCarWindows[4][2] = {
    {-4.0f, -11.0f}, {-14.0f, -21.0f}, {-24.0f, -31.0f}, {-34.0f, -41.0f}};
const pg::Vec3 kUp(0.0f, 1.0f, 0.0f);

// A draw over a list: an integer draw over its indices. An empty list still makes the draw
// (none, by the generator's rule for an empty range) and yields nothing.
template <class T>
const T* drawOver(const std::vector<T>& list) {
    std::int32_t i = SharedRandom::range(0, static_cast<std::int32_t>(list.size()));
    if (list.empty()) return nullptr;
    return &list[static_cast<std::size_t>(i)];
}

bool isCityTheme(Theme t) {
    return t == Theme::HIGHTCITY || t == Theme::CITY ||
           t == Theme::CHINA;
}

}  // namespace

pg::Color LevelDresser::rgb255(float r, float g, float b) {
    return pg::Color(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}

pg::GameObject* LevelDresser::copyUnder(const pg::GameObject& original,
                                            pg::GameObject* parent) {
    pg::Transform* p = parent ? &parent->transform() : nullptr;
    pg::Vec3 at = p ? p->position() : pg::Vec3(0.0f);
    return gameObject()->scene()->instantiate(original, at, pg::identityQuat(), p);
}

void LevelDresser::awake() {
    const std::int32_t level = GameManager::currentLevelIndex;
    SharedRandom::reseed(seedAdd(level, 10));
    theme = themeForLevel(level);
}

void LevelDresser::start() {
    const std::int32_t level = GameManager::currentLevelIndex;
    for (const pg::Color& c :
         {skyColor1, skyColor2, skyColor3, skyColor4, skyColor5, skyColor6, skyColor7, skyColor8,
          skyColor9, skyColor10, skyColor11, skyColor12, skyColor13, skyColor14, skyColor15,
          skyColor16, skyColor17, skyColor18, skyColor19})
        listColorsSky.push_back(c);

    SharedRandom::reseed(level);
    const pg::Color* sky = drawOver(listColorsSky);
    if (skyMat && sky) skyMat->color = *sky;

    generateDiams();  // continues seed `level`'s sequence

    if (level >= 2) initGround();
}

void LevelDresser::generateDiams() {
    if (diams) {
        for (int i = 0; i < 60; ++i) {
            const float f = static_cast<float>(i);
            float dz = SharedRandom::range(f * 0.12f + 0.6f, f * 0.12f + 1.5f);
            float dx = SharedRandom::range(0.08f, 1.0f);
            float x = (i % 2 == 0) ? 19.12f - dx : 19.12f + dx;
            float z = dz + f * 0.8f;
            z = z + 46.7f;
            gameObject()->scene()->instantiate(
                *diams, pg::Vec3(x, 0.15f, z), pg::identityQuat(),
                diamsContainer ? &diamsContainer->transform() : nullptr);
        }
    }
    if (diamsEnd)
        gameObject()->scene()->instantiate(*diamsEnd, pg::Vec3(19.12f, 0.15f, 98.0f),
                                           pg::identityQuat(),
                                           diamsContainer ? &diamsContainer->transform() : nullptr);
}

void LevelDresser::initGround() {
    switch (theme) {
        case Theme::JAPAN:
            selectedBuilding = buildingJapan;
            groundMaterials = groundMaterialsJapan;
            break;
        case Theme::HIGHTCITY:
            selectedBuilding = buildingHightCity;
            groundMaterials = groundMaterialsHightCity;
            break;
        case Theme::CITY:
            selectedBuilding = buildingCity;
            break;
        case Theme::CHINA:
            selectedBuilding = buildingCityChina;
            break;
        case Theme::WESTERN:
            selectedBuilding = buildingWestern;
            groundMaterials = groundMaterialsWestern;
            break;
    }

    // The material is drawn after the building list is chosen and before any building
    // draw, so a level always gets the same ground and the same buildings.
    const std::int32_t level = GameManager::currentLevelIndex;
    SharedRandom::reseed(seedAdd(level, theme == Theme::CHINA ? 15 : 5));
    const pg::MaterialPtr* ground = drawOver(groundMaterials);
    if (ground) {
        for (pg::GameObject* element : groundRendererElements) {
            auto* r = element ? element->getComponent<pg::MeshRenderer>() : nullptr;
            if (!r) continue;
            std::vector<pg::MaterialPtr> mats = r->materials;
            // Slots beyond the third keep their own materials; a renderer with fewer slots
            // gets only the ones it has.
            for (std::size_t s = 0; s < 3 && s < mats.size(); ++s) mats[s] = *ground;
            r->materials = std::move(mats);
        }
    }

    buildingRows();
    SpreadGrass();
}

void LevelDresser::buildingRows() {
    const bool western = theme == Theme::WESTERN;
    // On WESTERN both rows face the street; elsewhere each building takes a right angle.
    const std::vector<float> anyRightAngle{0.0f, 90.0f, 180.0f, 270.0f};
    const std::vector<float> firstSet = western ? std::vector<float>{90.0f} : anyRightAngle;
    const std::vector<float> secondSet = western ? std::vector<float>{-90.0f} : anyRightAngle;
    struct Pass {
        pg::GameObject* slab;
        float side;
        const std::vector<float>* angles;
    };
    const Pass passes[6] = {{slab1, 1.0f, &firstSet}, {slab1, -1.0f, &secondSet},
                            {slab2, 1.0f, &firstSet}, {slab2, -1.0f, &secondSet},
                            {slab3, 1.0f, &firstSet}, {slab3, -1.0f, &secondSet}};
    for (const Pass& pass : passes) {
        for (float depth : kRowDepths) {
            const Building* b = drawOver(selectedBuilding);
            pg::GameObject* copy = b && b->obj ? copyUnder(*b->obj, pass.slab) : nullptr;
            const float* angle = drawOver(*pass.angles);
            if (!copy) continue;
            copy->transform().rotate(kUp, *angle, pg::Space::World);
            copy->transform().setLocalPosition(
                pg::Vec3(pass.side * b->position.x, b->position.y, depth));
            copy->transform().setLocalScale(b->scale);
        }
    }
}

void LevelDresser::SpreadGrass() {
    switch (theme) {
        case Theme::JAPAN:
            selectedGrass = japanGrass;
            selectedTree = treeJapan;
            if (street) street->setActive(false);
            treeWestern = objJapan;
            break;
        case Theme::HIGHTCITY:
        case Theme::CITY:
        case Theme::CHINA:
            cars = carsHightCity;
            if (street) street->setActive(true);
            treeWestern = objHightCity;
            break;
        case Theme::WESTERN:
            cars = carsWESTERN;
            if (street) street->setActive(false);
            if (streetWestern) streetWestern->setActive(true);
            break;
    }
    const bool western = theme == Theme::WESTERN;

    if (theme == Theme::JAPAN) {
        for (int i = 0; static_cast<float>(i) < grassNumber; ++i) {
            float x = SharedRandom::range(-grassSpreadX, grassSpreadX);
            float z = SharedRandom::range(10.0f, -40.0f);
            pg::GameObject* const* g = drawOver(selectedGrass);
            if (!g || !*g) continue;
            pg::GameObject* copy = copyUnder(**g, slab1);
            copy->transform().setLocalPosition(pg::Vec3(x, 0.0f, z));
        }
        std::int32_t n = SharedRandom::range(3, 5);
        for (std::int32_t i = 0; i < n; ++i) {
            float x = SharedRandom::range(-grassSpreadX, grassSpreadX);
            float z = SharedRandom::range(kTreeWindows[i][0], kTreeWindows[i][1]);
            pg::GameObject* const* t = drawOver(selectedTree);
            if (!t || !*t) continue;
            pg::GameObject* copy = copyUnder(**t, slab1);
            copy->transform().setLocalPosition(pg::Vec3(x, 0.04f, z));
            copy->transform().setLocalScale(pg::Vec3(0.15f));
        }
    } else {
        const float spread = western ? 1.22f : 1.12f;
        const float scale = western ? 0.2f : 0.27f;
        for (int i = 0; i < 4; ++i) {
            float x = SharedRandom::range(-spread, spread);
            pg::GameObject* const* c = drawOver(cars);
            pg::GameObject* copy = c && *c ? copyUnder(**c, slab1) : nullptr;
            float z = SharedRandom::range(kCarWindows[i][0], kCarWindows[i][1]);
            if (copy) {
                copy->transform().setLocalPosition(pg::Vec3(x, 0.0f, z));
                copy->transform().setLocalScale(pg::Vec3(scale));
            }
            if (western) {
                float heading = SharedRandom::range(0.0f, 360.0f);
                if (copy) copy->transform().rotate(kUp, heading, pg::Space::World);
            }
        }
    }

    // The roadside line: object i lies in the band from -i*step to -(i+1)*step and at
    // least 3.9 further along -z than the one before; step is never below 4, so every band
    // leaves room for an accepted draw.
    float angles[4] = {0.0f, 90.0f, 180.0f, 270.0f};
    const std::int32_t k = SharedRandom::range(0, 4);
    const std::int32_t n = SharedRandom::range(6, 10);
    const float step = static_cast<float>(40 / n);
    float lo = 0.0f, hi = step, prev = -50.0f;
    for (std::int32_t i = 0; i < n; ++i) {
        pg::GameObject* const* o = drawOver(treeWestern);
        pg::GameObject* copy = o && *o ? copyUnder(**o, slab1) : nullptr;
        float z = SharedRandom::range(-lo, -hi);
        while ((-z) - prev < 3.9f) z = SharedRandom::range(-lo, -hi);
        float x = SharedRandom::range(-1.12f, 1.12f);
        if (copy) copy->transform().setLocalPosition(pg::Vec3(x, 0.0f, z));
        if (isCityTheme(theme)) angles[k] = SharedRandom::range(0.0f, 360.0f);
        if (copy) copy->transform().rotate(kUp, angles[k], pg::Space::World);
        lo = lo + step;
        hi = hi + step;
        prev = -z;
    }
}

}  // namespace game
