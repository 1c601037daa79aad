// The level's scene content: the path pieces and the path root, the grounds and street
// overlays, the three slabs, the five themes' buildings and props, the ground materials,
// the sky and the diamonds. The layout along the world line x = 19.12:
//
//   path root at z = -8; the pieces cover the street from there to z >= 106 on every level
//   (begin 14, blocks 18..30, turns 8..14, end piece 52 reaching 5.75 back over the gap);
//   turns shift the street by at most 0.45, well inside the pieces' half-width of 3.4, so
//   the street overlay (half-width 2.5) always lies on the pieces;
//   slabs at z = 88, 52, 16, scaled 2.2: their building rows stand 8 to 22 units behind
//   each origin, and the props of slab 1 reach from z = 110 back to z = -2.
#include <string>
#include <vector>

#include "game/crowd/Swallowable.h"
#include "game/level/LevelDresser.h"
#include "game/level/PathGenerator.h"
#include "game/scene/LevelModels.h"
#include "game/scene/Particles.h"
#include "game/scene/SceneContext.h"
#include "platform/engine/Render.h"
#include "platform/physics/Collider.h"

namespace game {

using pg::Vec3;
namespace lm = levelmodels;

namespace {

constexpr float kCentreX = 19.12f;
constexpr float kPathStartZ = -8.0f;
constexpr float kSlabScale = 2.2f;
constexpr float kStreetFromZ = -6.5f, kStreetToZ = 106.0f;

struct Looks {
    pg::MaterialPtr path, buildings, props, gems;
};

pg::MaterialPtr groundMaterial(const std::string& name, pg::Color color, float pattern = 0.0f,
                               pg::Color patternColor = pg::Color(0.0f)) {
    auto m = models::material(name, color);
    m->pattern = pattern;
    m->patternColor = patternColor;
    return m;
}

pg::MeshRenderer* groundRenderer(pg::GameObject* obj, lm::MeshPtr mesh,
                                 std::vector<pg::MaterialPtr> slots) {
    auto* r = obj->addComponent<pg::MeshRenderer>();
    r->mesh = std::move(mesh);
    r->materials = std::move(slots);
    r->cuttable = true;
    r->castShadow = false;
    return r;
}

// A template whose own scale is set by the placement code: the model hangs under it with
// the inverse scale, so that copies come out at the model's world size.
pg::GameObject* scaledTemplate(pg::Scene& s, const std::string& name, lm::MeshPtr mesh,
                               const pg::MaterialPtr& mat, float placedScale) {
    pg::GameObject* t = s.createTemplate(name);
    pg::GameObject* model = s.createObject("Model", &t->transform());
    model->transform().setLocalScale(Vec3(1.0f / (placedScale * kSlabScale)));
    models::attach(model, std::move(mesh), mat);
    return t;
}

// A template keeping its own scale: slab units back to world units.
pg::GameObject* slabTemplate(pg::Scene& s, const std::string& name, lm::MeshPtr mesh,
                             const pg::MaterialPtr& mat) {
    pg::GameObject* t = s.createTemplate(name);
    t->transform().setLocalScale(Vec3(1.0f / kSlabScale));
    models::attach(t, std::move(mesh), mat);
    return t;
}

// `worldX`: the building's centre from the street's centre line, in world units;
// `size`: its scale in world terms.
Building building(pg::Scene& s, const std::string& name, lm::MeshPtr mesh,
                  const pg::MaterialPtr& mat, float worldX, float size) {
    Building b;
    b.obj = s.createTemplate(name);
    models::attach(b.obj, std::move(mesh), mat);
    b.position = Vec3(worldX / kSlabScale, 0.01f, 0.0f);
    b.scale = Vec3(size / kSlabScale);
    return b;
}

// The diamonds are ordinary physics bodies that rest on the ground and fall through the
// hole's opening: a light rigid body with a box collider around the gem.
void addDiamondPhysics(pg::GameObject* diamond, pg::Vec3 center, pg::Vec3 size) {
    auto* box = diamond->addComponent<pg::BoxCollider>();
    box->center = center;
    box->size = size;
    diamond->addComponent<pg::Rigidbody>()->mass = 0.2f;
}

void buildPath(SceneContext& ctx, const Looks& looks) {
    pg::Scene& s = ctx.scene;
    pg::GameObject* root = s.createObject("Path", &ctx.world->transform());
    root->transform().setPosition(Vec3(kCentreX, 0.0f, kPathStartZ));
    ctx.pathRoot = root;
    auto* gen = root->addComponent<PathGenerator>();

    auto piece = [&](const std::string& name, lm::MeshPtr mesh) {
        pg::GameObject* t = s.createTemplate(name);
        auto* r = models::attach(t, std::move(mesh), looks.path);
        r->cuttable = true;
        r->castShadow = false;
        return t;
    };

    const float beginLength = 14.0f;
    gen->begin = {piece("PathBegin", lm::pathBegin(beginLength)), 0.0f, beginLength,
                  PathPieceType::Start};
    const float endLength = 52.0f;
    gen->end = {piece("PathEnd", lm::pathEnd(5.75f, endLength)), 0.0f, endLength, PathPieceType::End};

    const float blockLengths[12] = {18, 20, 22, 24, 26, 28, 19, 21, 23, 25, 27, 30};
    const PathPieceType blockTypes[5] = {PathPieceType::Straight, PathPieceType::Plat1, PathPieceType::Plat2,
                                     PathPieceType::Plat3, PathPieceType::Plat4};
    for (int i = 0; i < 12; ++i) {
        std::string name = std::string("PathBlock") + (i < 10 ? "0" : "") + std::to_string(i);
        gen->straightPieces.push_back({piece(name, lm::pathBlock(i, blockLengths[i])), 0.0f,
                                     blockLengths[i], blockTypes[i % 5]});
    }

    struct Turn {
        PathPieceType type;
        float shift, length;
    };
    const Turn turns[5] = {{PathPieceType::TurnRight, 0.45f, 14.0f},
                           {PathPieceType::TurnLeft, -0.45f, 14.0f},
                           {PathPieceType::TurnRightShort, 0.25f, 8.0f},
                           {PathPieceType::TurnLeftShort, -0.25f, 8.0f},
                           {PathPieceType::TurnRight, 0.3f, 12.0f}};
    for (int i = 0; i < 5; ++i)
        gen->elementTurn.push_back({piece("PathTurn" + std::to_string(i),
                                          lm::pathTurn(i, turns[i].length, turns[i].shift)),
                                    turns[i].shift, turns[i].length, turns[i].type});
}

void buildThemes(SceneContext& ctx, LevelDresser* m, const Looks& looks) {
    pg::Scene& s = ctx.scene;

    // Ground materials, each list with its own look.
    m->groundMaterials = {
        groundMaterial("CityConcreteTiles", models::rgb(190, 190, 186), 1.0f,
                       models::rgb(168, 168, 164)),
        groundMaterial("CityRedPavers", models::rgb(172, 94, 74), 2.0f, models::rgb(150, 78, 62)),
        groundMaterial("CityLawn", models::rgb(112, 172, 84)),
        groundMaterial("CitySandstone", models::rgb(214, 196, 160), 1.5f,
                       models::rgb(196, 178, 142)),
    };
    m->groundMaterialsJapan = {
        groundMaterial("JapanMoss", models::rgb(96, 150, 82)),
        groundMaterial("JapanRakedGravel", models::rgb(208, 203, 188), 3.0f,
                       models::rgb(188, 183, 168)),
        groundMaterial("JapanStoneSlabs", models::rgb(152, 152, 146), 0.8f,
                       models::rgb(132, 132, 126)),
    };
    m->groundMaterialsWestern = {
        groundMaterial("WesternSand", models::rgb(224, 192, 138)),
        groundMaterial("WesternRedEarth", models::rgb(192, 112, 72), 2.5f,
                       models::rgb(176, 100, 64)),
        groundMaterial("WesternDust", models::rgb(202, 176, 140), 2.0f, models::rgb(186, 160, 126)),
    };
    m->groundMaterialsHightCity = {
        groundMaterial("HightSlate", models::rgb(84, 90, 100), 1.0f, models::rgb(68, 73, 84)),
        groundMaterial("HightMarble", models::rgb(230, 230, 236), 1.2f, models::rgb(208, 210, 220)),
        groundMaterial("HightBlueTiles", models::rgb(122, 142, 172), 1.0f,
                       models::rgb(102, 122, 152)),
    };

    // Buildings: world footprints up to about 4.2, centred 5.6 to 6 from the centre line.
    for (int i = 0; i < lm::kCityBuildings; ++i)
        m->buildingCity.push_back(building(s, "BuildingCity" + std::to_string(i),
                                           lm::cityBuilding(i), looks.buildings,
                                           i == 3 ? 5.6f : 5.95f, i == 1 ? 1.05f : 1.0f));
    for (int i = 0; i < lm::kHightCityBuildings; ++i)
        m->buildingHightCity.push_back(building(s, "BuildingHightCity" + std::to_string(i),
                                                lm::hightCityBuilding(i), looks.buildings, 5.95f,
                                                i == 2 ? 1.0f : 1.02f));
    for (int i = 0; i < lm::kJapanBuildings; ++i)
        m->buildingJapan.push_back(building(s, "BuildingJapan" + std::to_string(i),
                                            lm::japanBuilding(i), looks.buildings,
                                            i == 1 ? 5.6f : 5.9f, 1.0f));
    for (int i = 0; i < lm::kChinaBuildings; ++i)
        m->buildingCityChina.push_back(building(s, "BuildingChina" + std::to_string(i),
                                                lm::chinaBuilding(i), looks.buildings, 5.9f, 1.0f));
    for (int i = 0; i < lm::kWesternBuildings; ++i)
        m->buildingWestern.push_back(building(s, "BuildingWestern" + std::to_string(i),
                                              lm::westernBuilding(i), looks.buildings, 5.8f, 1.0f));

    for (int i = 0; i < lm::kGrassTufts; ++i)
        m->japanGrass.push_back(
            slabTemplate(s, "GrassJapan" + std::to_string(i), lm::grassTuft(i), looks.props));
    for (int i = 0; i < lm::kJapanTrees; ++i)
        m->treeJapan.push_back(scaledTemplate(s, "TreeJapan" + std::to_string(i), lm::japanTree(i),
                                              looks.props, 0.15f));
    for (int i = 0; i < lm::kJapanProps; ++i)
        m->objJapan.push_back(
            slabTemplate(s, "ObjJapan" + std::to_string(i), lm::japanProp(i), looks.props));
    for (int i = 0; i < lm::kCityCars; ++i)
        m->carsHightCity.push_back(
            scaledTemplate(s, "CarCity" + std::to_string(i), lm::cityCar(i), looks.props, 0.27f));
    for (int i = 0; i < lm::kCityProps; ++i)
        m->objHightCity.push_back(
            slabTemplate(s, "ObjCity" + std::to_string(i), lm::cityProp(i), looks.props));
    for (int i = 0; i < lm::kWesternCars; ++i)
        m->carsWESTERN.push_back(scaledTemplate(s, "CarWestern" + std::to_string(i),
                                                lm::westernCar(i), looks.props, 0.2f));
    for (int i = 0; i < lm::kWesternProps; ++i)
        m->treeWestern.push_back(
            slabTemplate(s, "TreeWestern" + std::to_string(i), lm::westernProp(i), looks.props));
}

void buildGroundAndStreet(SceneContext& ctx, LevelDresser* m) {
    pg::Scene& s = ctx.scene;
    pg::Transform* world = &ctx.world->transform();

    // The scene's own ground, kept by level 1.
    auto plain = groundMaterial("GroundDefault", models::rgb(206, 204, 196), 1.0f,
                                models::rgb(190, 188, 180));
    auto kerb = models::material("GroundKerb", pg::Color(1.0f));
    auto hills = models::material("Hills", pg::Color(1.0f));
    auto border = models::material("LotBorder", pg::Color(1.0f));

    pg::GameObject* near = s.createObject("Ground", world);
    near->transform().setPosition(Vec3(kCentreX, 0.0f, 0.0f));
    groundRenderer(near, lm::groundNear(-40.0f, 150.0f), {plain, plain, plain, kerb});
    pg::GameObject* far = s.createObject("GroundFar", world);
    far->transform().setPosition(Vec3(kCentreX, 0.0f, 0.0f));
    groundRenderer(far, lm::groundFar(-40.0f, 150.0f), {plain, plain, plain, hills});

    const float slabZ[3] = {88.0f, 52.0f, 16.0f};
    pg::GameObject* slabs[3];
    for (int i = 0; i < 3; ++i) {
        slabs[i] = s.createObject("Slab" + std::to_string(i + 1), world);
        slabs[i]->transform().setPosition(Vec3(kCentreX, 0.0f, slabZ[i]));
        slabs[i]->transform().setLocalScale(Vec3(kSlabScale));
        groundRenderer(slabs[i], lm::slabLots(), {plain, plain, plain, border});
    }
    m->slab1 = slabs[0];
    m->slab2 = slabs[1];
    m->slab3 = slabs[2];
    m->groundRendererElements = {near, far, slabs[0], slabs[1], slabs[2]};

    auto overlayLook = models::material("StreetOverlay", pg::Color(1.0f));
    pg::GameObject* street = s.createObject("Street", world);
    street->transform().setPosition(Vec3(kCentreX, 0.0f, 0.0f));
    groundRenderer(street, lm::streetCity(kStreetFromZ, kStreetToZ), {overlayLook});
    m->street = street;
    pg::GameObject* western = s.createObject("StreetWestern", world);
    western->transform().setPosition(Vec3(kCentreX, 0.0f, 0.0f));
    groundRenderer(western, lm::streetWestern(kStreetFromZ, kStreetToZ), {overlayLook});
    western->setActive(false);
    m->streetWestern = western;
}

void buildDiamonds(SceneContext& ctx, LevelDresser* m, const Looks& looks) {
    pg::Scene& s = ctx.scene;
    pg::GameObject* gem = s.createTemplate("Diamond");
    models::attach(gem, lm::diamond(), looks.gems);
    gem->addComponent<Swallowable>()->type = Swallowable::kDiamond;
    addDiamondPhysics(gem, Vec3(0.0f), Vec3(0.26f, 0.28f, 0.26f));
    // Glints around every gem, so the line of diamonds catches the eye down the street.
    gem->addComponent<pg::ParticleEffect>()->emitter =
        particles::sparkle(pg::Color(0.75f, 0.95f, 1.0f, 1.0f), 0.45f);
    m->diams = gem;

    pg::GameObject* big = s.createTemplate("DiamondEnd");
    models::attach(big, lm::endDiamond(), looks.gems);
    big->addComponent<Swallowable>()->type = Swallowable::kBonusPrize;
    big->addComponent<pg::ParticleEffect>()->emitter =
        particles::sparkle(pg::Color(1.0f, 0.9f, 0.5f, 1.0f), 1.3f);
    addDiamondPhysics(big, Vec3(0.0f, 0.3f, 0.0f), Vec3(0.8f, 0.9f, 0.8f));
    m->diamsEnd = big;

    m->diamsContainer = s.createObject("Diamonds", &ctx.world->transform());
}

}  // namespace

void buildLevelContent(SceneContext& ctx) {
    pg::Scene& s = ctx.scene;
    ctx.world = s.createObject("Level");

    Looks looks{
        models::material("Path", pg::Color(1.0f)), models::material("Buildings", pg::Color(1.0f)),
        models::material("Props", pg::Color(1.0f)), models::material("Gems", pg::Color(1.0f))};
    looks.gems->emission = pg::Color(0.12f, 0.12f, 0.16f, 1.0f);

    // The path root's creation step builds the path; it comes after the game manager's,
    // which restores the level index.
    buildPath(ctx, looks);

    pg::GameObject* obj = s.createObject("LevelLineManager", &ctx.world->transform());
    auto* m = obj->addComponent<LevelDresser>();
    m->skyMat = models::material("Sky", m->skyColor1);
    m->skyMat->unlit = true;
    pg::RenderSettings::skyMaterial = m->skyMat;

    buildGroundAndStreet(ctx, m);
    buildThemes(ctx, m, looks);
    buildDiamonds(ctx, m, looks);
}

}  // namespace game
