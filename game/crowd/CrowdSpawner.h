#pragma once
// The crowd spawner. Once per run, before the first frame, it converts the template
// figure into the crowd template entity, copies that template into seeded formations
// along the path, places the prop cubes and has the figure manager make one figure per
// crowd character.
//
// Every copy comes from the one template in one chain: each copy takes the template's
// current translation, and the cell computed for it is then written to the template. So
// each character stands on the cell computed for the character made before it; the first
// stands on the spawner's own position and the last cell computed holds only the
// template, which no query of the game selects.
//
// Lifetime: the crowd template and its copies live in the default entity world until it
// is disposed at the restart; the blob-asset store goes with the spawner.
#include <memory>
#include <utility>
#include <vector>

#include "platform/ecs/Conversion.h"
#include "platform/engine/GameObject.h"

namespace game {

class CrowdSpawner : public pg::BehaviourT<CrowdSpawner> {
  public:
    static constexpr float kCentreX = 19.12f;  // centre line of the street
    static constexpr float kCellSpacing = 0.3f;
    static constexpr float kCellHeight = -7.0f;  // the crowd movement puts them on y = 0

    pg::ecs::EntityManager* em = nullptr;
    std::unique_ptr<pg::ecs::BlobAssetStore> bas;

    // Editor values.
    pg::GameObject* templateFigure = nullptr;  // converted into the crowd template
    float leftandrightmax = 1.3f;              // lateral offset of the side formations
    pg::GameObject* propCube = nullptr;         // template of the prop cubes

    pg::Vec3 position{0.0f};  // the cell most recently computed by generateGroupArmy
    static inline pg::ecs::Entity convertedEntity{};

    CrowdSpawner() = default;
    CrowdSpawner(const CrowdSpawner& o);

    void start() override;
    void onDestroy() override;

    // Converts the template figure and gives the crowd template its physics, movement
    // data, tag and starting translation (set-up steps 1 to 3).
    void makeCrowdTemplate();

    // A block of nbx x nby cells, 0.3 apart, centred on (moreposition.x, moreposition.z),
    // outer loop along x. Returns the number of copies made (0 when either size is 0 or
    // less).
    int generateGroupArmy(int nbx, int nby, pg::Vec3 moreposition, pg::ecs::Entity _convertedEntity,
                          int type);
    // Row formation of kind `type` (0 to 10) at row distance y.
    int generateRandomArmyFull(int type, float y);
    // Solo formation of level-2 characters: the running count after each one, and the
    // number made. `index` (0 to 4) seeds the random offset of the last kind.
    std::pair<std::vector<int>, int> generateRandomArmySolo(int type, float y, int index);
    // Prop-cube group of kind `type` at row distance y; `index` (0 to 3) seeds the offset.
    void makePropCubes(int type, float y, int index);

    // A solo formation made after `count` characters: appends count + e for each of its
    // ordinals e to the level-2 figure list and returns the number made.
    int addSoloFormation(int kind, float z, int index, int count, std::vector<int>& level2Figures);

    // The whole set-up after the template exists (steps 4 to 10). Returns the count.
    int spawnLevel();
};

}  // namespace game
