/*
 * Holds the plain data that the crowd's systems query, and the authoring components that copy it
 * onto an entity. During conversion each authoring component's convert adds one component by
 * value, so later changes to the authoring object do not reach the entity.
 */
#pragma once
// The game's own entity components and their authoring forms, which put them on the
// entity when a scene template is converted.
#include <cstdint>

#include "platform/ecs/Conversion.h"
#include "platform/engine/Math.h"

namespace game {

// Once isOk is set, the movement system stops pinning the height to 0, and the render link may
// remove the figure when it has sunk far enough.
struct CharacterTag {
    bool isGravity = false;
    pg::Vec3 position{0.0f};
    bool isRunning = false;
    bool isOk = false;
    std::int32_t type = 1;
};

// The movement system's query requires this component although its loop reads none of the fields:
// an entity without it does not run.
struct EntityMovementData {
    float moveSpeed = 0.0f;
    float destinationMoveSpeed = 0.0f;
    bool destinationReached = false;
};

struct HoleTag {};
struct PlayerBodyTag {};
struct FreezeAllTag {};

class CharacterTagAuthoring : public pg::ComponentT<CharacterTagAuthoring>,
                              public pg::ecs::IConvertGameObjectToEntity {
  public:
    bool isGravity = false;
    pg::Vec3 position{0.0f};
    bool isRunning = false;
    bool isOk = false;
    std::int32_t type = 1;
    void convert(pg::ecs::Entity e, pg::ecs::EntityManager& em,
                 pg::ecs::GameObjectConversionSystem&) override {
        // Filled by position, so the order must match the fields of CharacterTag; swapped bools
        // would still compile.
        em.addComponent(e, CharacterTag{isGravity, position, isRunning, isOk, type});
    }
};

// Self is passed on so that each authoring class is its own component type. The tags are empty:
// their presence on the entity is the information.
template <class Tag, class Self>
class TagAuthoring : public pg::ComponentT<Self>, public pg::ecs::IConvertGameObjectToEntity {
  public:
    void convert(pg::ecs::Entity e, pg::ecs::EntityManager& em,
                 pg::ecs::GameObjectConversionSystem&) override {
        em.addComponent(e, Tag{});
    }
};

class PlayerHoleTagAuthoring : public TagAuthoring<HoleTag, PlayerHoleTagAuthoring> {};
class PlayerBodyTagAuthoring : public TagAuthoring<PlayerBodyTag, PlayerBodyTagAuthoring> {};
class FreezeAllTagAuthoring : public TagAuthoring<FreezeAllTag, FreezeAllTagAuthoring> {};

}  // namespace game
