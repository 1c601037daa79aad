/*
 * On awake, walks the plan's pieces in order, picks each one's template by slot and index, and
 * puts a copy under this object at the planned local position. Plan and templates must be set
 * before awake runs; without a plan nothing is built.
 */
#include "game/level/PathGenerator.h"

#include "platform/engine/Scene.h"

namespace game {

pg::GameObject* PathGenerator::templateOf(const PlannedPiece& piece) const {
    auto at = [&](const std::vector<pg::GameObject*>& list) -> pg::GameObject* {
        const auto i = static_cast<std::size_t>(piece.templateIndex);
        // An index outside the list gives null, so index 2 in a list of two never reads past its
        // end.
        return piece.templateIndex >= 0 && i < list.size() ? list[i] : nullptr;
    };
    switch (piece.slot) {
        case PathSlot::Begin:
            return begin;
        case PathSlot::End:
            return end;
        case PathSlot::Block:
            return at(blocks);
        case PathSlot::Turn:
            return at(turns);
    }
    return nullptr;
}

void PathGenerator::awake() {
    if (!plan) return;
    pg::Transform& root = transform();
    for (const PlannedPiece& piece : plan->path) {
        const pg::GameObject* t = templateOf(piece);
        // A piece without a template leaves a gap; the others keep their planned positions.
        if (!t) continue;
        // The copy starts on the template's own local values; the plan then places it.
        pg::GameObject* copy = gameObject()->scene()->instantiate(*t, &root);
        copy->transform().setLocalPosition(piece.position);
    }
}

}  // namespace game
