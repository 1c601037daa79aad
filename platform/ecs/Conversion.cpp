/*
 * Turns a scene object into an entity. The pose components go on first, then each component that
 * implements the conversion interface adds its data to the same entity. `awake` does this for its
 * own object, and leaves `entity_` null when there is no default world.
 */
#include "platform/ecs/Conversion.h"

#include "platform/engine/Scene.h"

namespace pg::ecs {

Entity GameObjectConversionUtility::convertGameObjectHierarchy(
    const GameObject& root, const GameObjectConversionSettings& settings) {
    EntityManager& em = settings.world->entityManager();
    Entity e = em.createEntity();
    const Transform& t = root.transform();
    em.addComponent(e, Translation{t.position()});
    em.addComponent(e, Rotation{t.rotation()});
    em.addComponent(e, LocalToWorld{t.localToWorldMatrix()});
    if (root.isTemplate()) em.addComponent(e, TemplateTag{});
    GameObjectConversionSystem system(em, settings.blobAssetStore);
    // Runs after the pose is in place, so a converter can read or replace it. Components without
    // the interface are passed over.
    for (const auto& c : root.components())
        if (auto* authoring = dynamic_cast<IConvertGameObjectToEntity*>(c.get()))
            authoring->convert(e, em, system);
    return e;
}

void ConvertToEntity::awake() {
    World* world = World::defaultGameObjectInjectionWorld();
    if (!world) return;
    BlobAssetStore* store = nullptr;  // shapes made here are owned by the entities
    entity_ = GameObjectConversionUtility::convertGameObjectHierarchy(
        *gameObject(), GameObjectConversionSettings::fromWorld(*world, store));
    if (!inject) gameObject()->scene()->destroy(gameObject());
}

}  // namespace pg::ecs
