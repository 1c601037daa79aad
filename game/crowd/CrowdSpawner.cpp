/*
 * Turns the level plan into a crowd: start converts the template figure into a template entity,
 * then copies it once per planned character. The template step sets em, and placing does nothing
 * while em is null, so that order matters. The same call places the prop cubes, raises the game
 * manager's total and has the figures made.
 */
#include "game/crowd/CrowdSpawner.h"

#include "game/crowd/Components.h"
#include "game/crowd/FigureManager.h"
#include "game/flow/GameManager.h"
#include "platform/ecs/Components.h"
#include "platform/engine/Scene.h"
#include "platform/physics/EntityPhysics.h"

namespace game {

using pg::Vec3;
namespace phys = pg::physics;

// Copies only the editor values. The entity manager pointer and the blob store stay empty, and the
// copy makes its own when it starts.
CrowdSpawner::CrowdSpawner(const CrowdSpawner& o)
    : pg::BehaviourT<CrowdSpawner>(o),
      templateFigure(o.templateFigure),
      propCube(o.propCube),
      plan(o.plan) {}

void CrowdSpawner::start() {
    makeCrowdTemplate();
    if (plan) placeCrowd(plan->crowd);
}

void CrowdSpawner::onDestroy() {
    if (bas) bas->dispose();
    bas.reset();
}

void CrowdSpawner::makeCrowdTemplate() {
    pg::ecs::World* world = pg::ecs::World::defaultGameObjectInjectionWorld();
    // Without a world or a template figure em stays null, which makes placeCrowd return 0.
    if (!world || !templateFigure) return;
    em = &world->entityManager();
    bas = std::make_unique<pg::ecs::BlobAssetStore>();
    convertedEntity = pg::ecs::GameObjectConversionUtility::convertGameObjectHierarchy(
        *templateFigure, pg::ecs::GameObjectConversionSettings::fromWorld(*world, bas.get()));

    phys::BoxGeometry box;
    box.center = Vec3(0.0f);
    box.orientation = pg::identityQuat();
    box.size = Vec3(0.1f, 0.25f, 0.25f);
    box.bevelRadius = 0.0f;
    phys::CollisionFilter filter;
    filter.belongsTo = 0x50u;     // bits 4 and 6
    filter.collidesWith = 0x10u;  // bit 4
    filter.groupIndex = 0;
    phys::PhysicsMaterial material = phys::PhysicsMaterial::defaultMaterial();
    material.friction = 0.0f;
    material.restitution = 0.0f;
    em->setComponent(convertedEntity, phys::PhysicsGravityFactor{1.0f});
    em->setComponent(convertedEntity, phys::PhysicsCollider::createBox(box, filter, material));

    // Added before it is set further down, as the movement data has no authoring component to
    // bring it in during conversion.
    em->addComponent(convertedEntity, EntityMovementData{});
    em->setComponent(convertedEntity, pg::ecs::Translation{gameObject()->transform().position()});
    em->setComponent(convertedEntity, CharacterTag{false, Vec3(0.0f), false, false, 1});
    em->setComponent(convertedEntity, EntityMovementData{320.0f, 80.0f, false});
}

int CrowdSpawner::placeCrowd(const CrowdPlan& crowd) {
    if (!em) return 0;
    // Entities are made in plan order, because the render link pairs them with figures by index
    // and level2Figures counts in the same order.
    for (const CrowdCharacter& c : crowd.characters) {
        pg::ecs::Entity copy = em->instantiate(convertedEntity);
        em->setComponent(copy, pg::ecs::Translation{c.position});
        // Copies inherit type 1 from the template, so only other types need a write. The whole tag
        // is replaced, hence the repeated defaults.
        if (c.type != 1)
            em->setComponent(copy, CharacterTag{false, Vec3(0.0f), false, false, c.type});
    }
    if (propCube)
        for (const Vec3& at : crowd.cubes)
            gameObject()->scene()->instantiate(*propCube, at, pg::identityQuat());

    const int count = static_cast<int>(crowd.characters.size());
    // The total grows even when there is no figure manager to show the characters.
    if (GameManager* gm = GameManager::in(gameObject()->scene())) gm->addCharacters(count);
    if (FigureManager* manager = FigureManager::instance.get())
        manager->createMatrices(count, crowd.level2Figures);
    return count;
}

}  // namespace game
