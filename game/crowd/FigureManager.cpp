/*
 * Makes one figure per crowd character and publishes them in index-aligned lists that the render
 * link reads. createMatrices rebuilds all the lists together, and onDisable releases the transform
 * list if this manager made it.
 */
#include "game/crowd/FigureManager.h"

#include <algorithm>

#include "platform/engine/Scene.h"

namespace game {

// Copies the two templates only; the figure lists and the ownership of the transform list are not
// carried over.
FigureManager::FigureManager(const FigureManager& o)
    : pg::BehaviourT<FigureManager>(o), pf(o.pf), pfLvl2(o.pfLvl2) {}

void FigureManager::awake() {
    if (!instance.alive()) instance = this;
}

void FigureManager::onDisable() {
    if (ownsAccessList_ && transformAccessArray.isCreated()) transformAccessArray.dispose();
    ownsAccessList_ = false;
}

void FigureManager::createMatrices(int figureCount, const std::vector<int>& level2Figures) {
    const std::size_t n = static_cast<std::size_t>(std::max(figureCount, 0));
    transforms.assign(n, nullptr);
    figures.assign(n, {});
    animators.assign(n + kSpareAnimators, {});

    std::vector<bool> isLvl2(n, false);
    // Indices out of range are ignored and duplicates do no harm: with n = 5, {1, 1, 7} marks just
    // figure 1.
    for (int index : level2Figures)
        if (index >= 0 && static_cast<std::size_t>(index) < n)
            isLvl2[static_cast<std::size_t>(index)] = true;

    pg::Scene* scene = gameObject()->scene();
    for (std::size_t i = 0; i < n; ++i) {
        const pg::GameObject* source = isLvl2[i] ? pfLvl2 : pf;
        // A missing template leaves a null slot rather than shortening the lists, so later figures
        // keep their index.
        if (!source) continue;
        pg::GameObject* figure = scene->instantiate(*source, kWaitingPosition, pg::identityQuat());
        transforms[i] = &figure->transform();
        animators[i] = figure->getComponent<pg::anim::MeshAnimator>();
        figures[i] = figure;
    }

    if (transformAccessArray.isCreated()) transformAccessArray.dispose();
    transformAccessArray = pg::TransformAccessArray(transforms);
    ownsAccessList_ = true;
}

}  // namespace game
