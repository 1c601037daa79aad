// The crowd's scene content: the figure templates (ordinary and level-2), the crowd
// template that becomes the crowd entities, the prop cube, the figure manager and the
// spawner with its editor values.
#include <array>
#include <memory>
#include <vector>

#include "game/crowd/Components.h"
#include "game/crowd/CrowdSpawner.h"
#include "game/crowd/FigureManager.h"
#include "game/crowd/Swallowable.h"
#include "game/level/LevelLayout.h"
#include "game/scene/Models.h"
#include "game/scene/SceneContext.h"
#include "platform/anim/MeshAnimator.h"
#include "platform/engine/Render.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsAuthoring.h"

namespace game {

using models::rgb;
using pg::Color;
using pg::Vec2;
using pg::Vec3;

namespace {

// Outfits a figure can wear; every copy picks one in turn, so neighbours differ.
struct Outfits {
    std::vector<pg::MaterialPtr> shirts, pants, skins, hair;
    pg::MaterialPtr dark;  // eyes and shoes
};

// Gives each figure copy its own outfit and its own place in the animation cycle.
class FigureLook : public pg::BehaviourT<FigureLook> {
  public:
    std::shared_ptr<const Outfits> outfits;
    // The turn of the next copy, one counter for every figure of a scene: a scene's
    // figures look the same whatever scenes were built before it.
    std::shared_ptr<unsigned> turn;
    int variant = -1;  // -1: next in turn

    void awake() override {
        if (!outfits || !turn) return;
        const unsigned k = variant >= 0 ? static_cast<unsigned>(variant) : (*turn)++;
        const Outfits& o = *outfits;
        auto pick = [k](const std::vector<pg::MaterialPtr>& list, unsigned stride) {
            return list[(k * stride + k / list.size()) % list.size()];
        };
        const pg::MaterialPtr shirt = pick(o.shirts, 1), pants = pick(o.pants, 3),
                              skin = pick(o.skins, 5), hair = pick(o.hair, 7);
        std::vector<pg::MeshRenderer*> renderers;
        gameObject()->getComponentsInChildren(renderers);
        for (pg::MeshRenderer* r : renderers) {
            const std::string& part = r->gameObject()->name();
            if (part == "Body") r->materials = {shirt, skin, hair, o.dark};
            if (part == "ArmL" || part == "ArmR") r->materials = {shirt, skin};
            if (part == "LegL" || part == "LegR") r->materials = {pants, o.dark};
        }
        if (auto* a = gameObject()->getComponent<pg::anim::MeshAnimator>())
            a->timeOffset = static_cast<float>((k * 37u) % 100u) / 100.0f;
    }
};

std::shared_ptr<const pg::anim::ClipSet> figureClips() {
    auto clips = std::make_shared<pg::anim::ClipSet>();
    pg::anim::AnimationClip run{"runningAnimation", 0.42f};
    run.legSwing = 0.75f;
    run.armSwing = 0.65f;
    run.bob = 0.018f;
    run.lean = 0.14f;
    pg::anim::AnimationClip cheer{"victoryAnimation", 0.7f};
    cheer.jump = 0.08f;
    cheer.armRaise = 2.6f;
    cheer.legSwing = 0.08f;
    clips->push_back(run);
    clips->push_back(cheer);
    return clips;
}

struct FigureStyle {
    const char* name;
    float scale;
    bool crown;
    std::shared_ptr<const Outfits> outfits;
    std::shared_ptr<unsigned> turn;
};

// A little person standing on its origin, facing -z (towards the player) when its root
// has no rotation: the rig's "Body" carries torso and head and turns the model round;
// limbs hang from hips and shoulders so that the clips can swing them.
pg::GameObject* makeFigureTemplate(pg::Scene& s, const FigureStyle& style,
                                   std::shared_ptr<const pg::anim::ClipSet> clips) {
    const Color white(1.0f);
    pg::GameObject* root = s.createTemplate(style.name);
    root->transform().setLocalScale(Vec3(style.scale));

    constexpr float kHip = 0.17f;
    pg::GameObject* body = s.createObject("Body", &root->transform());
    body->transform().setLocalPosition(Vec3(0.0f, kHip, 0.0f));
    body->transform().setLocalRotation(pg::yawDegrees(180.0f));
    // Beyond this distance from the camera a figure is a few pixels tall: its head is a
    // coarser sphere, its hair and eyes one box each, its hands octahedra (a crowd is most of
    // a level's triangles, and a software rasteriser pays for each of them; legs, boxes
    // already, keep their one mesh).
    constexpr float kDistantFigure = 10.0f;
    {
        // A stand-in body: the torso, a head of `headRings` rings, the hair one box, and the
        // eyes one box (`flatEyes` false) or, where the image is small, one flat strip.
        auto standInBody = [&](const char* suffix, int headRings, bool flatEyes) {
            models::MeshBuilder m(std::string(style.name) + suffix);
            m.box(Vec3(0, 0.085f, 0), Vec3(0.13f, 0.17f, 0.08f), white);
            m.subMesh().sphere(Vec3(0, 0.228f, 0), 0.062f, headRings, 4, white);
            m.subMesh();
            if (style.crown)
                m.box(Vec3(0, 0.297f, 0), Vec3(0.09f, 0.05f, 0.09f), rgb(255, 200, 40));
            else
                m.box(Vec3(0, 0.272f, -0.01f), Vec3(0.13f, 0.04f, 0.115f), white);
            m.subMesh();
            if (flatEyes)
                m.panel(Vec3(0, 0.236f, 0.063f), Vec2(0.058f, 0.016f), white);
            else
                m.box(Vec3(0, 0.236f, 0.058f), Vec3(0.058f, 0.016f, 0.01f), white);
            return m.build();
        };
        models::MeshBuilder b(std::string(style.name) + "-body");
        b.distant(standInBody("-body-far", 3, false), kDistantFigure);
        b.coarse(standInBody("-body-coarse", 2, true), kDistantFigure);
        b.box(Vec3(0, 0.085f, 0), Vec3(0.13f, 0.17f, 0.08f), white);  // torso: shirt
        b.subMesh().sphere(Vec3(0, 0.228f, 0), 0.062f, 5, 8, white);  // head: skin
        b.subMesh();                                                  // hair
        if (style.crown) {
            b.cylinder(Vec3(0, 0.272f, 0), 0.05f, 0.05f, 6, rgb(255, 200, 40), 0.06f);
            b.cone(Vec3(0, 0.322f, 0), 0.018f, 0.03f, 5, rgb(255, 80, 200));
        } else {
            b.box(Vec3(0, 0.272f, -0.01f), Vec3(0.13f, 0.04f, 0.115f), white);
            b.box(Vec3(0, 0.232f, -0.046f), Vec3(0.128f, 0.08f, 0.04f), white);
        }
        b.subMesh();  // eyes
        b.box(Vec3(-0.022f, 0.236f, 0.058f), Vec3(0.014f, 0.016f, 0.01f), white);
        b.box(Vec3(0.022f, 0.236f, 0.058f), Vec3(0.014f, 0.016f, 0.01f), white);
        pg::MeshRenderer* r = models::attach(body, b.build(), style.outfits->shirts[0]);
        r->materials = {style.outfits->shirts[0], style.outfits->skins[0], style.outfits->hair[0],
                        style.outfits->dark};
    }
    // One mesh per limb kind, shared by both sides: left and right limbs of every figure
    // of a kind are one draw. Far off, a hand is an octahedron rather than a ball.
    std::shared_ptr<const pg::Mesh> legMesh, armMesh;
    {
        models::MeshBuilder leg(std::string(style.name) + "-leg");
        leg.box(Vec3(0, -0.075f, 0), Vec3(0.052f, 0.15f, 0.06f), white);
        leg.subMesh().box(Vec3(0, -0.158f, 0.012f), Vec3(0.056f, 0.024f, 0.085f), white);
        // Where the image is small: one box down to the sole, and the top of the toe.
        models::MeshBuilder legCoarse(std::string(style.name) + "-leg-coarse");
        legCoarse.box(Vec3(0, -0.085f, 0), Vec3(0.052f, 0.17f, 0.06f), white);
        legCoarse.subMesh().quad(Vec3(0, -0.146f, 0.0425f), Vec2(0.056f, 0.025f), white);
        leg.coarse(legCoarse.build(), kDistantFigure);
        legMesh = leg.build();
        models::MeshBuilder far(std::string(style.name) + "-arm-far");
        far.box(Vec3(0, -0.06f, 0), Vec3(0.038f, 0.12f, 0.042f), white);
        far.subMesh().sphere(Vec3(0, -0.132f, 0), 0.022f, 2, 4, white);
        models::MeshBuilder arm(std::string(style.name) + "-arm");
        arm.distant(far.build(), kDistantFigure);
        models::MeshBuilder armCoarse(std::string(style.name) + "-arm-coarse");
        armCoarse.box(Vec3(0, -0.06f, 0), Vec3(0.038f, 0.12f, 0.042f), white);
        armCoarse.subMesh().sphere(Vec3(0, -0.132f, 0), 0.022f, 2, 3, white);
        arm.coarse(armCoarse.build(), kDistantFigure);
        arm.box(Vec3(0, -0.06f, 0), Vec3(0.038f, 0.12f, 0.042f), white);
        arm.subMesh().sphere(Vec3(0, -0.132f, 0), 0.022f, 3, 6, white);
        armMesh = arm.build();
    }
    auto limb = [&](const char* name, Vec3 pivot, bool leg) {
        pg::GameObject* o = s.createObject(name, &body->transform());
        o->transform().setLocalPosition(pivot);
        if (leg)
            models::attach(o, legMesh, style.outfits->pants[0])->materials = {
                style.outfits->pants[0], style.outfits->dark};
        else
            models::attach(o, armMesh, style.outfits->shirts[0])->materials = {
                style.outfits->shirts[0], style.outfits->skins[0]};
    };
    limb("LegL", Vec3(-0.034f, 0.0f, 0.0f), true);
    limb("LegR", Vec3(0.034f, 0.0f, 0.0f), true);
    limb("ArmL", Vec3(-0.086f, 0.158f, 0.0f), false);
    limb("ArmR", Vec3(0.086f, 0.158f, 0.0f), false);

    auto* anim = root->addComponent<pg::anim::MeshAnimator>();
    anim->clips = std::move(clips);
    anim->defaultClip = "runningAnimation";
    // Feet at the origin, the head's top 0.52 above: a sphere of 0.6 about the feet holds it.
    anim->cullWhenUnseen = true;
    anim->boundsRadius = 0.6f;
    auto* look = root->addComponent<FigureLook>();
    look->outfits = style.outfits;
    look->turn = style.turn;
    return root;
}

std::shared_ptr<const Outfits> makeOutfits(const char* prefix, std::initializer_list<Color> shirts,
                                           std::initializer_list<Color> pants) {
    auto o = std::make_shared<Outfits>();
    int i = 0;
    for (Color c : shirts)
        o->shirts.push_back(
            models::material(std::string(prefix) + "-shirt" + std::to_string(i++), c));
    i = 0;
    for (Color c : pants)
        o->pants.push_back(
            models::material(std::string(prefix) + "-pants" + std::to_string(i++), c));
    i = 0;
    for (Color c : {rgb(255, 214, 170), rgb(232, 178, 130), rgb(176, 120, 80), rgb(110, 72, 46)})
        o->skins.push_back(
            models::material(std::string(prefix) + "-skin" + std::to_string(i++), c));
    i = 0;
    for (Color c :
         {rgb(40, 28, 20), rgb(120, 70, 30), rgb(230, 190, 90), rgb(20, 20, 24), rgb(190, 60, 30)})
        o->hair.push_back(models::material(std::string(prefix) + "-hair" + std::to_string(i++), c));
    o->dark = models::material(std::string(prefix) + "-dark", rgb(34, 34, 40));
    return o;
}

pg::GameObject* makePropCubeTemplate(pg::Scene& s) {
    pg::GameObject* cube = s.createTemplate("PnjCube");
    models::MeshBuilder b("pnj-cube");
    const float h = 0.32f;
    b.box(Vec3(0), Vec3(h), rgb(255, 255, 255));
    // A ribbon round a gift box.
    b.subMesh();
    b.box(Vec3(0), Vec3(h * 1.02f, h * 1.02f, h * 0.22f), rgb(255, 255, 255));
    b.box(Vec3(0), Vec3(h * 0.22f, h * 1.02f, h * 1.02f), rgb(255, 255, 255));
    b.box(Vec3(0, h * 0.56f, 0), Vec3(h * 0.3f, h * 0.1f, h * 0.3f), rgb(255, 255, 255),
          pg::yawDegrees(45.0f));
    pg::MeshRenderer* r =
        models::attach(cube, b.build(), models::material("pnj-cube", rgb(64, 196, 255)));
    r->materials = {models::material("pnj-cube", rgb(64, 196, 255)),
                    models::material("pnj-cube-ribbon", rgb(255, 236, 80))};
    cube->addComponent<pg::BoxCollider>()->size = Vec3(h);
    cube->addComponent<pg::Rigidbody>()->mass = 1.0f;
    cube->addComponent<Swallowable>()->type = ScoreKind::PropCube;
    return cube;
}

// The template converted into the crowd entities: a tag and a dynamic body, nothing to
// draw. (The spawner sets the collider and gravity again as the crowd needs them.)
pg::GameObject* makeCrowdEntityTemplate(pg::Scene& s) {
    pg::GameObject* t = s.createTemplate("PnjEntity");
    t->addComponent<CharacterTagAuthoring>();
    auto* shape = t->addComponent<pg::physics::PhysicsShapeAuthoring>();
    shape->shapeType = pg::physics::ShapeType::Box;
    shape->size = Vec3(0.1f, 0.25f, 0.25f);
    shape->filter = {0x50u, 0x10u, 0};
    shape->material.friction = 0.0f;
    auto* body = t->addComponent<pg::physics::PhysicsBodyAuthoring>();
    body->motionType = pg::physics::BodyMotionType::Dynamic;
    body->mass = 1.0f;
    body->gravityFactor = 1.0f;
    return t;
}

}  // namespace

void buildCrowdContent(SceneContext& ctx) {
    pg::Scene& s = ctx.scene;
    auto clips = figureClips();

    auto ordinary = makeOutfits(
        "pnj",
        {rgb(235, 64, 52), rgb(52, 152, 235), rgb(46, 204, 113), rgb(241, 196, 15),
         rgb(155, 89, 182), rgb(230, 126, 34), rgb(26, 188, 156), rgb(236, 240, 241)},
        {rgb(44, 62, 80), rgb(52, 73, 94), rgb(99, 110, 114), rgb(30, 55, 120), rgb(80, 50, 30)});
    // Level-2 characters: bigger, in royal purple and gold, with a crown.
    auto royal = makeOutfits("pnjlvl2", {rgb(142, 36, 170), rgb(106, 27, 154)},
                             {rgb(255, 193, 7), rgb(240, 170, 0)});

    auto* managerObj = s.createObject("FigureManager");
    auto* manager = managerObj->addComponent<FigureManager>();
    auto turn = std::make_shared<unsigned>(0u);
    manager->pf = makeFigureTemplate(s, {"Pnj", 1.0f, false, ordinary, turn}, clips);
    manager->pfLvl2 = makeFigureTemplate(s, {"PnjLvl2", 1.3f, true, royal, turn}, clips);

    auto* spawnerObj = s.createObject("EntitySpawnerBlob");
    // The plan's crowd chain starts on the spawner.
    spawnerObj->transform().setPosition(ctx.plan ? ctx.plan->crowd.start
                                                 : layout::kSpawnerPosition);
    auto* spawner = spawnerObj->addComponent<CrowdSpawner>();
    spawner->plan = ctx.plan;
    spawner->templateFigure = makeCrowdEntityTemplate(s);
    spawner->propCube = makePropCubeTemplate(s);
}

}  // namespace game
