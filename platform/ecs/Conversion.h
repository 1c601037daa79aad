#pragma once
// Conversion of a scene object (usually a template) into an entity. The entity gets the
// object's world pose as `Translation`, `Rotation` and `LocalToWorld`; every component of
// the object that implements `IConvertGameObjectToEntity` then adds its own data.
// Converting a template gives a template entity (`TemplateTag`).
#include <memory>
#include <vector>

#include "platform/ecs/World.h"
#include "platform/engine/GameObject.h"

namespace pg::ecs {

// Keeps the shared data made during conversions (collider shapes) alive until disposed.
class BlobAssetStore {
  public:
    ~BlobAssetStore() { dispose(); }
    void add(std::shared_ptr<const void> blob) { blobs_.push_back(std::move(blob)); }
    void dispose() { blobs_.clear(); }
    std::size_t size() const { return blobs_.size(); }

  private:
    std::vector<std::shared_ptr<const void>> blobs_;
};

struct GameObjectConversionSettings {
    World* world = nullptr;
    BlobAssetStore* blobAssetStore = nullptr;
    static GameObjectConversionSettings fromWorld(World& w, BlobAssetStore* store) {
        return {&w, store};
    }
};

class GameObjectConversionSystem {
  public:
    GameObjectConversionSystem(EntityManager& em, BlobAssetStore* store)
        : dstManager(em), blobAssetStore(store) {}
    EntityManager& dstManager;
    BlobAssetStore* blobAssetStore;
};

class IConvertGameObjectToEntity {
  public:
    virtual ~IConvertGameObjectToEntity() = default;
    virtual void convert(Entity entity, EntityManager& dstManager,
                         GameObjectConversionSystem& conversionSystem) = 0;
};

class GameObjectConversionUtility {
  public:
    static Entity convertGameObjectHierarchy(const GameObject& root,
                                             const GameObjectConversionSettings& settings);
};

// Behaviour that converts its own object into an entity of the default world when the
// object is created. `inject` keeps the scene object; otherwise it is destroyed.
class ConvertToEntity : public BehaviourT<ConvertToEntity> {
  public:
    bool inject = true;
    void awake() override;
    Entity entity() const { return entity_; }

  private:
    Entity entity_{};
};

}  // namespace pg::ecs
