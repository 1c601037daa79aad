/*
 * Carries entity state to the visible figures by index. Each update gathers the query into
 * parallel arrays, runs the job over the transform list to move figures and raise flags, then acts
 * on the flags: scoring and destroying caught figures and choosing clips. Scoring and destruction
 * come after the job, so the figures are not destroyed while the transform list is being walked.
 */
#include "game/crowd/FigureLink.h"

#include "game/crowd/FigureManager.h"
#include "game/flow/GameManager.h"
#include "platform/engine/Scene.h"

namespace game {

using pg::ecs::Rotation;
using pg::ecs::Translation;
using pg::physics::PhysicsVelocity;

void MoveFiguresJob::execute(std::size_t i, pg::Transform& transform) const {
    if (i >= positions.size()) return;  // a figure with no entity is left alone
    const pg::Vec3 v = velocities[i].linear;
    // Height is left out, so a pure fall counts as standing: (0, -5, 0) gives 0, while the crowd's
    // (0, y, -1) gives 1.0 and runs.
    animationIndices[i] = glm::length(pg::Vec3(v.x, 0.0f, v.z)) >= kRunSpeed ? 1 : 0;
    // The height before this frame's copy: the entity's height of the previous frame.
    indexsRemove[i] = transform.position().y < kRemoveDepth && characterTags[i].isOk ? 1 : 0;
    // Comes after the depth test, which delays removal by one update: a caught entity that drops
    // from -2.9 to -3.1 moves its figure now and is flagged next time.
    transform.setPositionAndRotation(positions[i].value, rotations[i].value);
}

void FigureLink::onCreate() {
    auto& em = entityManager();
    waitQuery_ = em.createQuery<Translation, Rotation, CharacterTag>();
    linkQuery_ = em.createQuery<Translation, Rotation, CharacterTag, PhysicsVelocity>();
}

void FigureLink::onUpdate() {
    if (game && game->run().gameOver) return;
    if (!init) {
        query = waitQuery_;
        // Strictly more than kMinCrowd: 10 entities keep waiting, 11 set init, and linking starts
        // with the following update.
        if (query.calculateEntityCount() > kMinCrowd) init = true;
        return;
    }

    query = linkQuery_;
    // The four arrays in one pass over the query, in its order.
    query.forEach<Translation, Rotation, CharacterTag, PhysicsVelocity>(
        [this](pg::ecs::Entity, Translation& t, Rotation& r, CharacterTag& tag,
               PhysicsVelocity& v) {
            positions_.push_back(t);
            rotations_.push_back(r);
            characterTags_.push_back(tag);
            velocities_.push_back(v);
        });
    // One push per array for each entity keeps the lengths equal, so a single count sizes the
    // flags and bounds the loops.
    const std::size_t count = positions_.size();
    indexsAnimations_.assign(count, 0);
    indexsRemove_.assign(count, 0);

    MoveFiguresJob job{positions_,  rotations_,        characterTags_,
                       velocities_, indexsAnimations_, indexsRemove_};
    FigureManager::transformAccessArray.forEach(
        [&job](std::size_t i, pg::Transform& t) { job.execute(i, t); });

    auto& figures = FigureManager::figures;
    auto& animators = FigureManager::animators;
    for (std::size_t i = 0; i < count; ++i) {
        if (indexsRemove_[i] == 1 && i < figures.size()) {
            // Only the figure is destroyed, not its entity, so later indices keep their pairing
            // and an empty slot is passed over.
            if (pg::GameObject* figure = figures[i].get()) {
                const ScoreKind kind = figure->name() == kLevel2FigureName
                                           ? ScoreKind::Level2Character
                                           : ScoreKind::Character;
                // The job has already moved the figure, so this is the entity's current position.
                // It is read before the figure is destroyed.
                if (game) game->catchCharacter(figure->transform().position(), kind);
                figure->scene()->destroy(figure);
            }
        }
        if (i < animators.size()) {
            if (pg::anim::MeshAnimator* a = animators[i].get())
                a->play(indexsAnimations_[i] == 1 ? kRunClip : kStandClip);
        }
    }

    // The gathering pass appends, so entries left here would shift every pairing in the next
    // update.
    positions_.clear();
    rotations_.clear();
    characterTags_.clear();
    velocities_.clear();
    indexsAnimations_.clear();
    indexsRemove_.clear();
}

}  // namespace game
