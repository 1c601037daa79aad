#pragma once
// The crowd render link: every frame it copies each crowd entity's pose onto its figure,
// picks the figure's animation from the entity's ground speed and, when a caught
// character has sunk below the removal depth, scores it, feeds the ink gauge and destroys
// its figure. It waits until the crowd exists and stops for good once the run is lost.
//
// Entity k of the query (creation order) belongs to figure k of FigureManager.
#include <cstdint>
#include <span>
#include <vector>

#include "game/crowd/Components.h"
#include "platform/ecs/Components.h"
#include "platform/ecs/World.h"
#include "platform/physics/EntityPhysics.h"

namespace pg {
class Transform;
}

namespace game {

class GameManager;

// One invocation per figure index over the transform-access list. Reads only its own
// elements of the four entity arrays and writes only its own flags and figure.
struct MoveFiguresJob {
    static constexpr float kRunSpeed = 0.8f;      // ground speed from which a figure runs
    static constexpr float kRemoveDepth = -3.0f;  // a caught figure below this goes

    std::span<const pg::ecs::Translation> positions;
    std::span<const pg::ecs::Rotation> rotations;
    std::span<const CharacterTag> characterTags;
    std::span<const pg::physics::PhysicsVelocity> velocities;
    std::span<std::int32_t> animationIndices;  // 1: run, 0: stand
    std::span<std::int32_t> indexsRemove;      // 1: swallowed, remove this frame

    void execute(std::size_t index, pg::Transform& transform) const;
};

class FigureLink : public pg::ecs::SystemBase {
  public:
    static constexpr int kMinCrowd = 10;  // linking begins once more entities than this exist
    static constexpr const char* kLevel2FigureName = "PnjLvl2(Clone)";
    static constexpr const char* kRunClip = "runningAnimation";
    static constexpr const char* kStandClip = "victoryAnimation";

    bool init = false;
    pg::ecs::EntityQuery query;
    // The run the fallen are scored into, set by the scene that owns it; with none the
    // figures still follow their entities.
    GameManager* game = nullptr;

    void onCreate() override;
    void onUpdate() override;

  private:
    pg::ecs::EntityQuery waitQuery_;
    pg::ecs::EntityQuery linkQuery_;
    // Frame-lifetime arrays: emptied at the end of every frame, their capacity kept, so a
    // steady frame allocates nothing.
    std::vector<pg::ecs::Translation> positions_;
    std::vector<pg::ecs::Rotation> rotations_;
    std::vector<CharacterTag> characterTags_;
    std::vector<pg::physics::PhysicsVelocity> velocities_;
    std::vector<std::int32_t> indexsAnimations_;
    std::vector<std::int32_t> indexsRemove_;
};

}  // namespace game
