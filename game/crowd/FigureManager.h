#pragma once
// The figure manager: one scene figure per crowd character, figure i for the crowd entity
// made i-th by the spawner. The render link reads the static lists every frame.
//
// Lifetime: the figures belong to the scene and go with it (or one by one when the render
// link removes a swallowed character). The static lists outlive a scene reload; their
// entries are weak, so stale ones read as destroyed until the next run's manager rebuilds
// them. The transform-access list is released when the manager that built it is disabled
// or destroyed.
#include <vector>

#include "platform/anim/MeshAnimator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TransformAccessArray.h"

namespace game {

class FigureManager : public pg::BehaviourT<FigureManager> {
  public:
    static inline pg::Ref<FigureManager> instance;

    // Editor values.
    pg::GameObject* pf = nullptr;      // figure template of ordinary characters
    pg::GameObject* pfLvl2 = nullptr;  // figure template of level-2 characters ("PnjLvl2")

    // Figure i's transform, object and animation player at index i; `animators` has ten
    // empty entries past the last figure.
    std::vector<pg::Transform*> transforms;
    static inline std::vector<pg::Ref<pg::GameObject>> figures;
    static inline std::vector<pg::Ref<pg::anim::MeshAnimator>> animators;
    static inline pg::TransformAccessArray transformAccessArray;

    static constexpr int kSpareAnimators = 10;
    // Where figures wait until the render link first moves them onto their entities.
    static constexpr pg::Vec3 kWaitingPosition{-100.0f, -100.0f, -100.0f};

    FigureManager() = default;
    FigureManager(const FigureManager& o);

    void awake() override;
    void onDisable() override;

    // Makes figureCount figures: a copy of `pfLvl2` where level2Figures holds the index, of `pf`
    // elsewhere.
    void createMatrices(int figureCount, const std::vector<int>& level2Figures);

  private:
    bool ownsAccessList_ = false;
};

}  // namespace game
