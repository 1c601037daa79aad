// The hole's scene content: the player template (the ball and the playerBody entity), the
// follower tagged "holeslider" that chases the ball, the hole template (the catching
// entity), the hole mask, the hole for ordinary objects with its holed ground, the plain
// ground and the level-complete trigger.
//
// Heights: the ball, the follower, the hole mask and the hole for objects all live on the
// street surface, y = 0. The player template is spawned 0.5552893 below it, so the ball
// hangs under the template's root by that much; the playerBody entity takes the root's pose.
//
// The tuning values and the reasons for them are in Tuning.h.
#include <cmath>
#include <memory>
#include <vector>

#include "game/crowd/Components.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelComplete.h"
#include "game/hole/Follower.h"
#include "game/hole/HoleColliderGrowthSystem.h"
#include "game/hole/HoleManager.h"
#include "game/hole/ObjectHoleFollower.h"
#include "game/hole/SteeringController.h"
#include "game/level/LevelLayout.h"
#include "game/scene/Models.h"
#include "game/scene/SceneContext.h"
#include "game/scene/Tuning.h"
#include "platform/ecs/Conversion.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Render.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsAuthoring.h"

namespace game {

using models::rgb;
using pg::Vec2;
using pg::Vec3;

namespace {

constexpr float kStreetX = layout::kStreetCentreX;
constexpr float kStartZ = -5.05f;
constexpr float kSpawnDrop = 0.5552893f;  // the player template spawns this far below y = 0

constexpr float kLerpSpeed = tuning::kLerpSpeed;
constexpr float kBallSpeed = tuning::kBallSpeed;
constexpr float kBonusBallSpeed = tuning::kBonusBallSpeed;
constexpr float kBallRadius = 0.25f;
constexpr float kMarkerRadius = 0.08f;

// The ground the ordinary bodies stand on, in world x and z.
constexpr float kGroundMinX = kStreetX - 20.0f, kGroundMaxX = kStreetX + 20.0f;
constexpr float kGroundMinZ = -40.0f, kGroundMaxZ = 150.0f;

constexpr float kLevelCompleteZ = tuning::kLevelCompleteZ;
constexpr float kHoleRadius = 0.5f;  // hole mask and outline at scale 1 (scale = holeSize)

// Crowd characters' boxes belong to 0x50 and collide with 0x10: the hole's trigger is in
// category 4 (0x10) and looks for category 6 (0x40), which only the crowd has.
const pg::physics::CollisionFilter kHoleFilter{0x10, 0x40, 0};

// Swallowed characters drop this far below the street before they are out of sight.
constexpr float kPitDepth = 12.0f;

// The inside of the hole: a unit-radius open cylinder from y 0 down to y −1 and its floor,
// dark at the rim and black at depth (the renderer scales it to the opening and the depth).
pg::MeshPtr pitMesh(int sides) {
    auto m = std::make_shared<pg::Mesh>();
    m->name = "hole-walls";
    // Fractions of the depth: the rim, a band just below it, the visible throat, the floor.
    const float levels[] = {0.0f, -0.012f, -0.1f, -0.3f, -1.0f};
    const pg::Color shades[] = {{0.30f, 0.25f, 0.40f, 1.0f},
                                {0.17f, 0.14f, 0.24f, 1.0f},
                                {0.05f, 0.04f, 0.08f, 1.0f},
                                {0.01f, 0.01f, 0.02f, 1.0f},
                                {0.0f, 0.0f, 0.0f, 1.0f}};
    constexpr int kLevels = 5;
    for (int l = 0; l < kLevels; ++l)
        for (int i = 0; i <= sides; ++i) {
            float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
            Vec3 d(std::sin(a), 0.0f, std::cos(a));
            m->positions.push_back(d + Vec3(0, levels[l], 0));
            m->normals.push_back(-d);
            m->colors.push_back(shades[l]);
        }
    const auto ring = static_cast<std::uint32_t>(sides + 1);
    for (std::uint32_t l = 0; l + 1 < static_cast<std::uint32_t>(kLevels); ++l)
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(sides); ++i) {
            std::uint32_t a = l * ring + i, b = a + 1, c = a + ring, d = c + 1;
            m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
        }
    auto centre = static_cast<std::uint32_t>(m->positions.size());
    m->positions.push_back(Vec3(0, -1, 0));
    m->normals.push_back(Vec3(0, 1, 0));
    m->colors.push_back(shades[kLevels - 1]);
    const std::uint32_t last = (kLevels - 1) * ring;
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(sides); ++i)
        m->indices.insert(m->indices.end(), {centre, last + i, last + i + 1});
    m->subMeshes.push_back({0, static_cast<std::uint32_t>(m->indices.size())});
    m->boundsMin = Vec3(-1, -1, -1);
    m->boundsMax = Vec3(1, 0, 1);
    return m;
}

// The ball wakes inside the game manager's creation step; it then becomes the target of
// the follower, which exists from the scene's build.
class FollowerTarget : public pg::BehaviourT<FollowerTarget> {
  public:
    void awake() override {
        pg::GameObject* follower = gameObject()->scene()->findWithTag("holeslider");
        if (Follower* followerBody = follower ? follower->getComponent<Follower>() : nullptr)
            followerBody->Player = gameObject();
    }
};

std::vector<Vec2> circle(float radius, int points) {
    std::vector<Vec2> out;
    out.reserve(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(points);
        out.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return out;
}

// The ball: the player template's moving part, pushed along the street by its controller.
pg::GameObject* makePlayerTemplate(SceneContext& ctx) {
    pg::Scene& s = ctx.scene;
    pg::GameObject* root = s.createTemplate("Player");
    // The playerBody entity: the crowd walks while it exists; its rotation stays locked.
    root->addComponent<pg::ecs::ConvertToEntity>()->inject = true;
    root->addComponent<PlayerBodyTagAuthoring>();
    root->addComponent<FreezeAllTagAuthoring>();
    auto* chefBody = root->addComponent<pg::physics::PhysicsBodyAuthoring>();
    chefBody->motionType = pg::physics::BodyMotionType::Dynamic;
    chefBody->lockRotation = true;

    pg::GameObject* ball = s.createObject("Ball", &root->transform());
    ball->transform().setLocalPosition(Vec3(0.0f, kSpawnDrop, 0.0f));
    auto* rb = ball->addComponent<pg::Rigidbody>();
    rb->mass = 1.0f;
    rb->useGravity = false;
    rb->constraints =
        pg::RigidbodyConstraints::FreezePositionY | pg::RigidbodyConstraints::FreezeRotation;
    // A trigger: the ball rolls over diamonds and props instead of kicking them away
    // from the hole that follows it.
    auto* col = ball->addComponent<pg::SphereCollider>();
    col->center = Vec3(0.0f, kBallRadius, 0.0f);
    col->radius = kBallRadius;
    col->isTrigger = true;
    col->hitByRaycasts = false;

    // The hole is what the player steers: the ball only marks where the finger leads it, a
    // faint short streak and a small flat dot just ahead of the rim.
    auto* trail = ball->addComponent<pg::TrailRenderer>();
    trail->color = pg::Color(1.0f, 1.0f, 1.0f, 0.16f);
    trail->width = 0.08f;
    trail->time = 0.2f;

    auto* ctl = ball->addComponent<SteeringController>();
    ctl->myCamera = ctx.camera ? ctx.camera->getComponent<pg::Camera>() : nullptr;
    ctl->lerpSpeed = kLerpSpeed;
    ctl->ballSpeed = kBallSpeed;
    ctl->bonusBallSpeed = kBonusBallSpeed;
    ctl->trail = trail;
    ctl->isEmitting = true;
    ball->addComponent<FollowerTarget>();

    models::MeshBuilder b("ball");
    b.cylinder(Vec3(0.0f, 0.006f, 0.0f), kMarkerRadius, 0.008f, 20, rgb(235, 235, 245));
    auto* marker = models::attach(ball, b.build(), models::material("ball", pg::Color(1.0f)));
    marker->alpha = 0.35f;
    marker->castShadow = false;
    marker->cuttable = true;  // over a big hole's opening it is not drawn
    return root;
}

// The hole's catching entity: a kinematic cylinder trigger kept under the follower and at
// the hole's size by the entity systems. The scene object goes once converted.
pg::GameObject* makeHoleTemplate(pg::Scene& s) {
    pg::GameObject* t = s.createTemplate("Hole");
    t->addComponent<pg::ecs::ConvertToEntity>()->inject = false;
    t->addComponent<PlayerHoleTagAuthoring>();
    auto* shape = t->addComponent<pg::physics::PhysicsShapeAuthoring>();
    shape->shapeType = pg::physics::ShapeType::Cylinder;
    shape->center = Vec3(0.0f);
    shape->height = 1.0f;
    shape->radius = HoleColliderGrowthSystem::radiusFor(0.64f);
    shape->sideCount = 32;
    shape->bevelRadius = 0.0f;
    shape->filter = kHoleFilter;
    shape->material.friction = 0.0f;
    shape->material.response = pg::physics::CollisionResponse::RaiseTriggerEvents;
    t->addComponent<pg::physics::PhysicsBodyAuthoring>()->motionType =
        pg::physics::BodyMotionType::Kinematic;
    return t;
}

}  // namespace

void buildHoleContent(SceneContext& ctx) {
    pg::Scene& s = ctx.scene;
    GameManager* gm = ctx.gameManager;
    const Vec3 start(kStreetX, 0.0f, kStartZ);

    // The follower: the object the hole mask, the camera and the hole entity follow.
    pg::GameObject* follower = s.createObject("HoleSlider");
    follower->setTag("holeslider");
    follower->transform().setPosition(start);
    auto* chase = follower->addComponent<Follower>();
    chase->pace = tuning::kFollowerPace;
    chase->turnDegreesPerSecond = tuning::kFollowerTurn;
    {
        // A small chevron at the bottom of the pit shows where the hole is heading.
        models::MeshBuilder b("follower");
        b.box(Vec3(-0.06f, -1.5f, 0.0f), Vec3(0.06f, 0.03f, 0.22f), rgb(120, 96, 200),
              pg::yawDegrees(-35.0f));
        b.box(Vec3(0.06f, -1.5f, 0.0f), Vec3(0.06f, 0.03f, 0.22f), rgb(120, 96, 200),
              pg::yawDegrees(35.0f));
        models::attach(follower, b.build(), models::material("follower", pg::Color(1.0f)));
    }

    // The hole mask: cuts the ground for the renderer and carries the collider that the
    // level-complete trigger looks for.
    pg::GameObject* mask = s.createObject("HoleMask");
    mask->setTag("PlayerMask");
    mask->transform().setPosition(start);
    // The pit below the opening: dark walls and floor, deep enough for swallowed characters
    // to drop out of sight.
    auto* cutout = mask->addComponent<pg::StencilCutout>();
    cutout->radius = kHoleRadius;
    cutout->depth = kPitDepth;
    cutout->inside = pitMesh(64);
    mask->addComponent<pg::Rigidbody>()->isKinematic = true;
    auto* maskCol = mask->addComponent<pg::SphereCollider>();
    maskCol->radius = kHoleRadius;
    maskCol->isTrigger = true;  // it must not push the objects it is about to swallow
    maskCol->hitByRaycasts = false;

    // The plain ground of the ordinary physics world, its top at y = 0.
    pg::GameObject* ground = s.createObject("GroundCollider");
    ground->transform().setPosition(
        Vec3((kGroundMinX + kGroundMaxX) * 0.5f, -0.5f, (kGroundMinZ + kGroundMaxZ) * 0.5f));
    auto* groundCol = ground->addComponent<pg::BoxCollider>();
    groundCol->size = Vec3(kGroundMaxX - kGroundMinX, 1.0f, kGroundMaxZ - kGroundMinZ);
    {
        // An underlay just below the level's own ground, so the street never shows a gap.
        models::MeshBuilder b("ground-underlay");
        b.quad(Vec3(0.0f, 0.48f, 0.0f), Vec2(kGroundMaxX - kGroundMinX, kGroundMaxZ - kGroundMinZ),
               rgb(118, 122, 130));
        auto* r =
            models::attach(ground, b.build(), models::material("ground-underlay", pg::Color(1.0f)));
        r->cuttable = true;
        r->castShadow = false;
    }

    // The ground's 2D outline, in the plane that maps world x to 2D x and world z to 2D y.
    pg::GameObject* ground2D = s.createObject("Ground2D");
    auto* ground2DCol = ground2D->addComponent<pg::PolygonCollider2D>();
    ground2DCol->setPath(0, {Vec2(kGroundMinX, kGroundMinZ), Vec2(kGroundMaxX, kGroundMinZ),
                             Vec2(kGroundMaxX, kGroundMaxZ), Vec2(kGroundMinX, kGroundMaxZ)});

    // The hole's outline, moved and scaled to the hole by the hole manager.
    pg::GameObject* hole2D = s.createObject("Hole2D");
    hole2D->addComponent<pg::PolygonCollider2D>()->setPath(0, circle(kHoleRadius, 32));

    // The holed ground: its object turns the 2D plane (x, y) onto the ground (x, z).
    pg::GameObject* holed = s.createObject("GroundWithHole");
    holed->transform().setRotation(glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0)));
    auto* holedCol = holed->addComponent<pg::MeshCollider>();
    holedCol->sharedMesh = ground2DCol->createMesh(true, true);

    // The hole for ordinary objects: on the hole mask, at the hole's scale, with a trigger
    // volume a little wider than the opening.
    pg::GameObject* holeForObj = s.createObject("HoleForObj");
    holeForObj->transform().setPosition(start);
    holeForObj->addComponent<ObjectHoleFollower>()->maskHole = mask;
    auto* manager = holeForObj->addComponent<HoleManager>();
    manager->groundOutline = hole2D->getComponent<pg::PolygonCollider2D>();
    manager->groundOutline2D = ground2DCol;
    manager->generatedMeshCollider = holedCol;
    manager->groundCollider = groundCol;
    // Kinematic, so that its trigger also finds bodies that have come to rest.
    holeForObj->addComponent<pg::Rigidbody>()->isKinematic = true;
    auto* volume = holeForObj->addComponent<pg::BoxCollider>();
    volume->size = Vec3(1.5f, 2.0f, 1.5f);
    volume->isTrigger = true;
    volume->hitByRaycasts = false;

    // Near the end of the street, beyond the finish and its bonus zone.
    pg::GameObject* complete = s.createObject("LevelCompleteTrigger");
    complete->transform().setPosition(Vec3(kStreetX, 0.5f, kLevelCompleteZ));
    auto* completeCol = complete->addComponent<pg::BoxCollider>();
    completeCol->size = Vec3(kGroundMaxX - kGroundMinX, 3.0f, 1.0f);
    completeCol->isTrigger = true;
    completeCol->hitByRaycasts = false;
    complete->addComponent<LevelComplete>();

    if (gm) {
        GameManager::Links& links = gm->links();
        links.holeMask = mask;
        links.holeForObjects = holeForObj;
        links.playerTemplate = makePlayerTemplate(ctx);
        links.holeTemplate = makeHoleTemplate(s);
    }
}

}  // namespace game
