/*
 * Copies each crowd entity's position and rotation onto the figure at the same index, and derives
 * from the same data whether that figure runs, stands or goes. Nothing is linked until the crowd
 * is large enough; from then on an update gathers the component arrays, runs the transform job to
 * completion, then scores, destroys and animates figures from the flags it wrote. Query order must
 * match figure order, since the index is the sole link between them.
 */
#include "game/crowd/LinkMovementObjectEntity.h"

#include "game/crowd/GameObectManager.h"
#include "game/flow/GameManager.h"
#include "platform/ecs/TransformJobs.h"
#include "platform/engine/Scene.h"

namespace game {

using pg::ecs::Rotation;
using pg::ecs::Translation;
using pg::physics::PhysicsVelocity;

void MoveGameObjectTransformJob2::execute(std::size_t i, pg::Transform& transform) const {
    if (i >= positions.size()) return;  // a figure with no entity is left alone
    const pg::Vec3 v = physicsVelocitys[i].linear;
    // Only ground speed picks the clip: a velocity of (3, -9, 4) counts as 5, so the fall adds
    // nothing.
    indexsAnimations[i] = glm::length(pg::Vec3(v.x, 0.0f, v.z)) >= kRunSpeed ? 1 : 0;
    // The height before this frame's copy: the entity's height of the previous frame.
    indexsRemove[i] = transform.position().y < kRemoveDepth && pnjTags[i].isOk ? 1 : 0;
    transform.setPositionAndRotation(positions[i].value, rotations[i].value);
}

void LinkMovementObjectEntity::onCreate() {
    auto& em = entityManager();
    waitQuery_ = em.createQuery<Translation, Rotation, PnjTag>();
    linkQuery_ = em.createQuery<Translation, Rotation, PnjTag, PhysicsVelocity>();
}

void LinkMovementObjectEntity::onUpdate() {
    if (GameManager::gameOver) return;
    if (!init) {
        query = waitQuery_;
        // Strictly more than kMinCrowd entities are needed, and copying starts on a later update
        // because this one returns either way.
        if (query.calculateEntityCount() > kMinCrowd) init = true;
        return;
    }

    query = linkQuery_;
    // The four arrays in one pass over the query, in its order.
    query.forEach<Translation, Rotation, PnjTag, PhysicsVelocity>(
        [this](pg::ecs::Entity, Translation& t, Rotation& r, PnjTag& tag, PhysicsVelocity& v) {
            positions_.push_back(t);
            rotations_.push_back(r);
            pnjTags_.push_back(tag);
            velocities_.push_back(v);
        });
    const std::size_t count = positions_.size();
    indexsAnimations_.assign(count, 0);
    indexsRemove_.assign(count, 0);

    MoveGameObjectTransformJob2 job{positions_,  rotations_,        pnjTags_,
                                    velocities_, indexsAnimations_, indexsRemove_};
    // The job fills the flag vectors in place, so it must complete before the loop below reads
    // them.
    pg::ecs::scheduleParallelForTransform(
        GameObectManager::transformAccessArray,
        [&job](std::size_t i, pg::Transform& t) { job.execute(i, t); }, dependency)
        .complete();

    auto& figures = GameObectManager::pnjArray;
    auto& animators = GameObectManager::animators;
    GameManager* gm = GameManager::instance;
    for (std::size_t i = 0; i < count; ++i) {
        if (indexsRemove_[i] == 1 && i < figures.size()) {
            if (pg::GameObject* figure = figures[i].get()) {
                const int kind = figure->name() == kLevel2FigureName ? 2 : 1;
                // Kind and position are read while the figure still exists; without a manager it
                // is destroyed unscored.
                if (gm) {
                    gm->nbDie += 1;
                    gm->addPointPf(figure->transform().position(), kind);
                    gm->IncreaseEncre();
                }
                figure->scene()->destroy(figure);
            }
        }
        if (i < animators.size()) {
            if (pg::anim::MeshAnimator* a = animators[i].get())
                a->play(indexsAnimations_[i] == 1 ? kRunClip : kStandClip);
        }
    }

    // The gathering pass appends, so leftovers would shift every index on the next update.
    positions_.clear();
    rotations_.clear();
    pnjTags_.clear();
    velocities_.clear();
    indexsAnimations_.clear();
    indexsRemove_.clear();
}

}  // namespace game
