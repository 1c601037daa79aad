#include "game/crowd/CrowdSpawner.h"

#include <initializer_list>

#include "game/crowd/Components.h"
#include "game/crowd/FigureManager.h"
#include "game/flow/GameManager.h"
#include "game/level/SeededRandom.h"
#include "platform/ecs/Components.h"
#include "platform/engine/Scene.h"
#include "platform/physics/EntityPhysics.h"

namespace game {

using pg::Vec3;
namespace phys = pg::physics;

CrowdSpawner::CrowdSpawner(const CrowdSpawner& o)
    : pg::BehaviourT<CrowdSpawner>(o),
      templateFigure(o.templateFigure),
      leftandrightmax(o.leftandrightmax),
      propCube(o.propCube),
      position(o.position) {}

void CrowdSpawner::start() {
    makeCrowdTemplate();
    if (!em) return;
    spawnLevel();
}

void CrowdSpawner::onDestroy() {
    if (bas) bas->dispose();
    bas.reset();
}

void CrowdSpawner::makeCrowdTemplate() {
    pg::ecs::World* world = pg::ecs::World::defaultGameObjectInjectionWorld();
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

    em->addComponent(convertedEntity, EntityMovementData{});
    em->setComponent(convertedEntity, pg::ecs::Translation{gameObject()->transform().position()});
    em->setComponent(convertedEntity, CharacterTag{false, Vec3(0.0f), false, false, 1});
    em->setComponent(convertedEntity, EntityMovementData{320.0f, 80.0f, false});
}

int CrowdSpawner::spawnLevel() {
    int count = 0;
    std::vector<int> level2Figures;
    const std::int32_t level = GameManager::currentLevelIndex;

    for (int r = 0; r < 22; ++r) {
        const float z = 7.0f + 3.0f * static_cast<float>(r);
        const int kind = SeededRandom::generateRandomInt(seedAdd(seedMul(level, 22), r), 0, 11);
        count += generateRandomArmyFull(kind, z);
    }
    for (int i = 0; i < 5; ++i) {
        const float z = 12.0f * static_cast<float>(i) + 9.0f;
        const int kind = SeededRandom::generateRandomInt(seedAdd(i, seedMul(level, 6)), 0, 6);
        count += addSoloFormation(kind, z, i, count, level2Figures);
    }
    for (int i = 0; i < 4; ++i) {
        const float z = 12.0f * static_cast<float>(i) + 7.0f;
        const int kind = SeededRandom::generateRandomInt(seedAdd(i, seedMul(level, 5)), 0, 9);
        makePropCubes(kind, z, i);
    }
    count += generateGroupArmy(5, 5, Vec3(0.0f), convertedEntity, 1);

    if (GameManager* gm = GameManager::in(gameObject()->scene())) gm->addCharacters(count);
    if (FigureManager* manager = FigureManager::instance.get())
        manager->createMatrices(count, level2Figures);
    return count;
}

int CrowdSpawner::addSoloFormation(int kind, float z, int index, int count,
                                        std::vector<int>& level2Figures) {
    auto [ordinals, made] = generateRandomArmySolo(kind, z, index);
    // count + e is the copy made right after the e-th level-2 copy: the one that stands
    // on its cell.
    for (int e : ordinals) level2Figures.push_back(count + e);
    return made;
}

int CrowdSpawner::generateGroupArmy(int nbx, int nby, Vec3 moreposition,
                                         pg::ecs::Entity _convertedEntity, int type) {
    if (nbx <= 0 || nby <= 0 || !em) return 0;
    const float halfX = (static_cast<float>(nbx) * kCellSpacing - kCellSpacing) * 0.5f;
    const float halfZ = (static_cast<float>(nby) * kCellSpacing - kCellSpacing) * 0.5f;
    for (int i = 0; i < nbx; ++i) {
        for (int j = 0; j < nby; ++j) {
            pg::ecs::Entity copy = em->instantiate(_convertedEntity);
            position =
                Vec3(static_cast<float>(i) * kCellSpacing - halfX + moreposition.x, kCellHeight,
                     static_cast<float>(j) * kCellSpacing - halfZ + moreposition.z);
            if (type == 2) em->setComponent(copy, CharacterTag{false, Vec3(0.0f), false, false, 2});
            // The cell goes to the template, after the copy: the next copy carries it.
            em->setComponent(_convertedEntity, pg::ecs::Translation{position});
            em->setComponent(_convertedEntity, pg::ecs::Rotation{pg::identityQuat()});
        }
    }
    return nbx * nby;
}

int CrowdSpawner::generateRandomArmyFull(int type, float y) {
    const float c = kCentreX, l = leftandrightmax;
    struct Block {
        int w, d;
        float x;
    };
    // Blocks are made in the order listed: the chain of copies depends on it.
    auto blocks = [&](std::initializer_list<Block> list) {
        int n = 0;
        for (const Block& b : list)
            n += generateGroupArmy(b.w, b.d, Vec3(b.x, 0.0f, y), convertedEntity, 1);
        return n;
    };
    switch (type) {
        case 0:
            return blocks({{4, 4, c - l}});
        case 1:
            return blocks({{4, 4, c + l}});
        case 2:
            return blocks({{4, 4, c}});
        case 3:
            return blocks({{4, 4, c - l}, {4, 4, c + l}});
        case 4:
            return blocks({{4, 4, c - l}, {4, 4, c}});
        case 5:
            return blocks({{4, 4, c + l}, {4, 4, c}});
        case 6:
            return blocks({{4, 4, c + l}, {4, 4, c - l}, {4, 4, c}});
        case 7:
            return blocks({{6, 3, c + l}});
        case 8:
            return blocks({{6, 3, c - l}});
        case 9:
            return blocks({{6, 3, c}});
        case 10:
            return blocks({{2, 2, c - l}, {2, 2, c + l}, {4, 3, c}});
        default:
            return 0;
    }
}

std::pair<std::vector<int>, int> CrowdSpawner::generateRandomArmySolo(int type, float y,
                                                                           int index) {
    const float c = kCentreX, l = leftandrightmax;
    std::vector<int> ordinals;
    int made = 0;
    auto one = [&](float x, float z) {
        made += generateGroupArmy(1, 1, Vec3(x, 0.0f, z), convertedEntity, 2);
        ordinals.push_back(made);
    };
    switch (type) {
        case 0:
            one(c, y);
            break;
        case 1:
            one(c + l, y);
            one(c - l, y);
            break;
        case 2:
            one(c, y);
            one(c - l, y);
            one(c + l, y);
            break;
        case 3:
            one(c, y + 3.0f);
            one(c - l, y);
            one(c + l, y);
            break;
        default: {
            const std::int32_t seed = seedAdd(seedMul(GameManager::currentLevelIndex, 5), index);
            const float b = SeededRandom::generateRandomFloat(seed, 1.7f, 1.0f);
            const int k = SeededRandom::generateRandomInt(seed, 0, 2);
            const float s = k == 0 ? b : -b;
            one(c + s, y);
            break;
        }
    }
    return {std::move(ordinals), made};
}

void CrowdSpawner::makePropCubes(int type, float y, int index) {
    if (!propCube) return;
    pg::Scene* scene = gameObject()->scene();
    auto cube = [&](float x, float h, float z) {
        scene->instantiate(*propCube, Vec3(x, h, z), pg::identityQuat());
    };
    switch (type) {
        case 0:
            cube(20.05f, 0.16f, y);
            cube(18.19f, 0.17f, y);
            break;
        case 1:
            cube(20.62f, 0.17f, y);
            cube(17.62f, 0.17f, y);
            break;
        case 2:
            cube(20.62f, 0.17f, y);
            break;
        case 3:
            cube(17.62f, 0.17f, y);
            break;
        case 4:
            cube(20.62f, 0.17f, y);
            cube(17.62f, 0.17f, y);
            cube(kCentreX, 0.17f, y + 3.0f);
            break;
        default: {
            const std::int32_t seed = seedAdd(seedMul(GameManager::currentLevelIndex, 5), index);
            const float b = SeededRandom::generateRandomFloat(seed, 1.0f, 2.0f);
            const int k = SeededRandom::generateRandomInt(seed, 0, 2);
            const float s = k == 0 ? b : -b;
            cube(kCentreX + s, 0.17f, y);
            break;
        }
    }
}

}  // namespace game
