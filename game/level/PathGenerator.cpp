#include "game/level/PathGenerator.h"

#include "game/flow/GameManager.h"
#include "game/level/SeededRandom.h"
#include "platform/engine/Scene.h"

namespace game {

namespace {

// The copy keeps the template's own position, rotation and scale as its local values.
pg::GameObject* place(pg::Transform& root, const PathPiece& piece) {
    if (!piece.pf) return nullptr;
    return root.gameObject()->scene()->instantiate(*piece.pf, &root);
}

const PathPiece& drawFrom(const std::vector<PathPiece>& list) {
    std::int32_t i = SharedRandom::range(0, static_cast<std::int32_t>(list.size()));
    return list[static_cast<std::size_t>(i)];
}

}  // namespace

void PathGenerator::awake() {
    // Too short lists are a scene authoring error; building half a path helps no one.
    if (straightPieces.empty() || elementTurn.empty()) return;
    const std::int32_t level = GameManager::currentLevelIndex;
    pg::Transform& root = transform();

    place(root, begin);

    // The first block and the turn both take the first draw after reseeding with the level,
    // over lists of different lengths; the second block is the first draw of level + 50.
    SharedRandom::reseed(level);
    const PathPiece& b1 = drawFrom(straightPieces);
    pg::GameObject* first = place(root, b1);
    pg::Vec3 q(0.0f);
    if (first) {
        pg::Vec3 p = first->transform().localPosition();
        q = pg::Vec3(p.x, p.y, p.z + begin.y - 0.25f);
        first->transform().setLocalPosition(q);
    }

    SharedRandom::reseed(level);
    const PathPiece& turn = drawFrom(elementTurn);
    pg::GameObject* turnObj = place(root, turn);
    pg::Vec3 t(q.x + b1.x, q.y, q.z + b1.y - 0.25f);
    if (turnObj) turnObj->transform().setLocalPosition(t);

    SharedRandom::reseed(seedAdd(level, 50));
    const PathPiece& b2 = drawFrom(straightPieces);
    pg::GameObject* second = place(root, b2);
    pg::Vec3 s(t.x + turn.x, t.y, t.z + turn.y - 0.25f);
    if (second) second->transform().setLocalPosition(s);

    // The end piece sits 5.5 further on than the overlap rule would put it; the sums are
    // made one by one in 32-bit floats.
    pg::GameObject* endObj = place(root, end);
    float z = s.z + b2.y;
    z = z + 5.0f;
    z = z - 0.25f;
    z = z + 0.5f;
    if (endObj) endObj->transform().setLocalPosition(pg::Vec3(s.x + b2.x, s.y, z));
}

}  // namespace game
