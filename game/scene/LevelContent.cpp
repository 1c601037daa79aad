// The level's scene content: the path pieces and the path root, the grounds and street
// overlays, the three slabs, the five themes' buildings and props, the ground materials,
// the sky and the diamonds, made from the level catalogue; the behaviours place copies as
// the level plan says. The layout along the street's centre line:
//
//   path root at z = -8; the pieces cover the street from there to z >= 106 on every level
//   (begin 14, blocks 18..30, turns 8..14, end piece 52 reaching 5.75 back over the gap);
//   turns shift the street by at most 0.45, well inside the pieces' half-width of 3.4, so
//   the street overlay (half-width 2.5) always lies on the pieces;
//   slabs at z = 88, 52, 16, scaled 2.2: their building rows stand 8 to 22 units behind
//   each origin, and the props of slab 1 reach from z = 110 back to z = -2.
#include <map>
#include <string>
#include <vector>

#include "game/crowd/Swallowable.h"
#include "game/hole/OccluderFade.h"
#include "game/level/LevelDresser.h"
#include "game/level/LevelLayout.h"
#include "game/level/PathGenerator.h"
#include "game/scene/LevelCatalogue.h"
#include "game/scene/LevelModels.h"
#include "game/scene/Particles.h"
#include "game/scene/SceneContext.h"
#include "game/scene/Tuning.h"
#include "platform/engine/Render.h"
#include "platform/physics/Collider.h"

namespace game {

using pg::Vec3;
namespace lm = levelmodels;

namespace {

constexpr float kCentreX = layout::kStreetCentreX;
constexpr float kPathStartZ = layout::kPathStartZ;
// The end piece reaches this far back over the gap before it.
constexpr float kEndPieceBack = 5.75f;
constexpr float kGroundFromZ = -40.0f, kGroundToZ = 150.0f;
constexpr float kStreetFromZ = -6.5f, kStreetToZ = 106.0f;

struct Looks {
    pg::MaterialPtr path, buildings, props, gems;
};

pg::MaterialPtr groundMaterial(const GroundLook& look) {
    auto m = models::material(look.name, look.color);
    m->pattern = look.pattern;
    m->patternColor = look.patternColor;
    return m;
}

std::vector<pg::MaterialPtr> groundMaterials(const std::vector<GroundLook>& looks) {
    std::vector<pg::MaterialPtr> out;
    for (const GroundLook& look : looks) out.push_back(groundMaterial(look));
    return out;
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

pg::GameObject* buildingTemplate(pg::Scene& s, const std::string& name, lm::MeshPtr mesh,
                                 const pg::MaterialPtr& mat) {
    pg::GameObject* t = s.createTemplate(name);
    models::attach(t, std::move(mesh), mat);
    return t;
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
    const LevelCatalogue& c = levelCatalogue();
    pg::GameObject* root = s.createObject("Path", &ctx.world->transform());
    root->transform().setPosition(Vec3(kCentreX, 0.0f, kPathStartZ));
    ctx.pathRoot = root;
    auto* gen = root->addComponent<PathGenerator>();
    gen->plan = ctx.plan;

    auto piece = [&](const std::string& name, lm::MeshPtr mesh) {
        pg::GameObject* t = s.createTemplate(name);
        auto* r = models::attach(t, std::move(mesh), looks.path);
        r->cuttable = true;
        r->castShadow = false;
        return t;
    };

    gen->begin = piece("PathBegin", lm::pathBegin(c.begin.y));
    gen->end = piece("PathEnd", lm::pathEnd(kEndPieceBack, c.end.y));
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
        std::string name = std::string("PathBlock") + (i < 10 ? "0" : "") + std::to_string(i);
        gen->blocks.push_back(piece(name, lm::pathBlock(static_cast<int>(i), c.blocks[i].y)));
    }
    for (std::size_t i = 0; i < c.turns.size(); ++i)
        gen->turns.push_back(piece("PathTurn" + std::to_string(i),
                                   lm::pathTurn(static_cast<int>(i), c.turns[i].y, c.turns[i].x)));
}

void buildThemes(SceneContext& ctx, LevelDresser* m, const Looks& looks) {
    pg::Scene& s = ctx.scene;

    // Buildings first, then the prop sets, each set made once whichever themes stand it;
    // the order the templates are made in is the scene's, kept as it has always been.
    const Theme buildingOrder[kThemeCount] = {Theme::CITY, Theme::HIGHTCITY, Theme::JAPAN,
                                              Theme::CHINA, Theme::WESTERN};
    for (Theme theme : buildingOrder) {
        const ThemeKit& kit = themeKits()[themeIndex(theme)];
        LevelDresser::ThemeTemplates& t = m->of(theme);
        t.grounds = groundMaterials(kit.grounds);
        // The plan places them by the catalogue's placements.
        for (int i = 0; i < kit.buildings; ++i)
            t.buildings.push_back(buildingTemplate(s, "Building" + kit.name + std::to_string(i),
                                                   kit.building(i), looks.buildings));
    }

    std::map<const PropSet*, LevelDresser::ThemeTemplates> propTemplates;
    auto makeProps = [&](const PropSet& p) {
        LevelDresser::ThemeTemplates t;
        for (int i = 0; i < p.grassTufts; ++i)
            t.grass.push_back(
                slabTemplate(s, p.grassName + std::to_string(i), p.grass(i), looks.props));
        for (int i = 0; i < p.trees; ++i)
            t.trees.push_back(scaledTemplate(s, p.treeName + std::to_string(i), p.tree(i),
                                             looks.props, p.treeScale));
        for (int i = 0; i < p.cars; ++i)
            t.cars.push_back(scaledTemplate(s, p.carName + std::to_string(i), p.car(i), looks.props,
                                            p.carScale));
        for (int i = 0; i < p.roadside; ++i)
            t.roadside.push_back(slabTemplate(s, p.roadsideName + std::to_string(i),
                                              p.roadsideProp(i), looks.props));
        return t;
    };
    const Theme propOrder[kThemeCount] = {Theme::JAPAN, Theme::CITY, Theme::WESTERN,
                                          Theme::HIGHTCITY, Theme::CHINA};
    for (Theme theme : propOrder) {
        const PropSet* set = themeKits()[themeIndex(theme)].props;
        auto made = propTemplates.find(set);
        if (made == propTemplates.end()) made = propTemplates.emplace(set, makeProps(*set)).first;
        LevelDresser::ThemeTemplates& t = m->of(theme);
        t.cars = made->second.cars;
        t.roadside = made->second.roadside;
        t.grass = made->second.grass;
        t.trees = made->second.trees;
    }
}

void buildGroundAndStreet(SceneContext& ctx, LevelDresser* m) {
    pg::Scene& s = ctx.scene;
    pg::Transform* world = &ctx.world->transform();

    // The scene's own ground, kept by level 1.
    auto plain = groundMaterial(
        {"GroundDefault", models::rgb(206, 204, 196), 1.0f, models::rgb(190, 188, 180)});
    auto kerb = models::material("GroundKerb", pg::Color(1.0f));
    auto hills = models::material("Hills", pg::Color(1.0f));
    auto border = models::material("LotBorder", pg::Color(1.0f));

    pg::GameObject* near = s.createObject("Ground", world);
    near->transform().setPosition(Vec3(kCentreX, 0.0f, 0.0f));
    groundRenderer(near, lm::groundNear(kGroundFromZ, kGroundToZ), {plain, plain, plain, kerb});
    pg::GameObject* far = s.createObject("GroundFar", world);
    far->transform().setPosition(Vec3(kCentreX, 0.0f, 0.0f));
    groundRenderer(far, lm::groundFar(kGroundFromZ, kGroundToZ), {plain, plain, plain, hills});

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

    // Strings of lanterns along the CHINA street, one object per stretch, so that only a
    // stretch in front of the hole fades.
    pg::GameObject* lanterns = s.createObject("StreetChina", world);
    lanterns->transform().setPosition(Vec3(kCentreX, 0.0f, 0.0f));
    const float stretch = 6.0f;
    const lm::MeshPtr row = lm::chinaLanternRow(stretch);
    const auto look = models::material("ChinaLanterns", pg::Color(1.0f));
    for (float z = kStreetFromZ; z < kStreetToZ; z += stretch) {
        pg::GameObject* one = s.createObject("LanternRow", &lanterns->transform());
        one->transform().setLocalPosition(Vec3(0.0f, 0.0f, z));
        models::attach(one, row, look);
    }
    // Red pavements beside the CHINA street, up to the finish; the pit cuts them.
    pg::GameObject* pavement = s.createObject("PavementChina", &lanterns->transform());
    groundRenderer(pavement, lm::chinaPavement(kStreetFromZ, tuning::kFinishZ), {look});
    lanterns->setActive(false);
    m->of(Theme::CHINA).decorations.push_back(lanterns);
}

void buildDiamonds(SceneContext& ctx, LevelDresser* m, const Looks& looks) {
    pg::Scene& s = ctx.scene;
    pg::GameObject* gem = s.createTemplate("Diamond");
    models::attach(gem, lm::diamond(), looks.gems);
    gem->addComponent<Swallowable>()->type = ScoreKind::Diamond;
    addDiamondPhysics(gem, Vec3(0.0f), Vec3(0.26f, 0.28f, 0.26f));
    // Glints around every gem, so the line of diamonds catches the eye down the street.
    gem->addComponent<pg::ParticleEffect>()->emitter =
        particles::sparkle(pg::Color(0.75f, 0.95f, 1.0f, 1.0f), 0.45f);
    m->diams = gem;

    pg::GameObject* big = s.createTemplate("DiamondEnd");
    models::attach(big, lm::endDiamond(), looks.gems);
    big->addComponent<Swallowable>()->type = ScoreKind::BonusPrize;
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
    if (ctx.camera) {
        // The dressing and the finish arch fade where they stand in front of the hole.
        auto* fade = ctx.camera->addComponent<OccluderFade>();
        fade->roots.push_back(&ctx.world->transform());
        if (ctx.finishMarker) fade->roots.push_back(&ctx.finishMarker->transform());
    }

    Looks looks{
        models::material("Path", pg::Color(1.0f)), models::material("Buildings", pg::Color(1.0f)),
        models::material("Props", pg::Color(1.0f)), models::material("Gems", pg::Color(1.0f))};
    looks.gems->emission = pg::Color(0.12f, 0.12f, 0.16f, 1.0f);

    // The path root's creation step builds the path.
    buildPath(ctx, looks);

    pg::GameObject* obj = s.createObject("LevelLineManager", &ctx.world->transform());
    auto* m = obj->addComponent<LevelDresser>();
    m->plan = ctx.plan;
    m->skyColours = levelCatalogue().skyColours;
    m->skyMat = models::material("Sky", m->skyColours.front());
    m->skyMat->unlit = true;
    pg::RenderSettings::skyMaterial = m->skyMat;

    buildGroundAndStreet(ctx, m);
    buildThemes(ctx, m, looks);
    buildDiamonds(ctx, m, looks);
}

}  // namespace game
