/*
 * Turns the level plan's indices and positions into scene objects, drawing nothing at random
 * itself. awake() copies the theme first, because start() picks every themed list by it. Lookups
 * go through one bounds-checked helper, so an absent index or template skips that item and the
 * rest of the level is still dressed. Without a plan nothing is changed.
 */
#include "game/level/LevelDresser.h"

#include "platform/engine/Scene.h"

namespace game {

namespace {

const pg::Vec3 kUp(0.0f, 1.0f, 0.0f);

template <class T>
const T* entry(const std::vector<T>& list, std::optional<int> index) {
    // The sign is tested before the cast, which would turn -1 into a huge index. In a list of 3,
    // index 2 gives the last entry and index 3 gives null.
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(*index)];
}

}  // namespace

pg::GameObject* LevelDresser::copyUnder(const std::vector<pg::GameObject*>& list, int index,
                                        pg::GameObject* parent) {
    pg::GameObject* const* t = entry(list, index);
    if (!t || !*t) return nullptr;
    pg::Transform* p = parent ? &parent->transform() : nullptr;
    // The copy starts at the parent's world position, or at the world origin without a parent;
    // callers then set its local position.
    pg::Vec3 at = p ? p->position() : pg::Vec3(0.0f);
    return gameObject()->scene()->instantiate(**t, at, pg::identityQuat(), p);
}

void LevelDresser::awake() {
    if (plan) theme = plan->theme;
}

void LevelDresser::start() {
    if (!plan) return;
    const pg::Color* sky = entry(skyColours, plan->skyColourIndex);
    if (skyMat && sky) skyMat->color = *sky;
    placeDiamonds();
    if (plan->dressed) dressGround();
}

void LevelDresser::placeDiamonds() {
    pg::Transform* parent = diamsContainer ? &diamsContainer->transform() : nullptr;
    if (diams)
        for (const pg::Vec3& at : plan->diamonds)
            gameObject()->scene()->instantiate(*diams, at, pg::identityQuat(), parent);
    if (diamsEnd)
        gameObject()->scene()->instantiate(*diamsEnd, plan->endDiamond, pg::identityQuat(), parent);
}

void LevelDresser::dressGround() {
    if (const pg::MaterialPtr* ground = entry(themed().grounds, plan->groundMaterialIndex)) {
        for (pg::GameObject* element : groundRendererElements) {
            auto* r = element ? element->getComponent<pg::MeshRenderer>() : nullptr;
            if (!r) continue;
            std::vector<pg::MaterialPtr> mats = r->materials;
            // Slots beyond the third keep their own materials; a renderer with fewer slots
            // gets only the ones it has.
            for (std::size_t s = 0; s < 3 && s < mats.size(); ++s) mats[s] = *ground;
            r->materials = std::move(mats);
        }
    }

    // The plan counts slabs from 0, so b.slab 2 selects slab3. The index is not checked here and
    // must stay within 0 to 2.
    pg::GameObject* slabs[3] = {slab1, slab2, slab3};
    for (const PlannedBuilding& b : plan->buildings) {
        pg::GameObject* copy = copyUnder(themed().buildings, b.templateIndex, slabs[b.slab]);
        if (!copy) continue;
        copy->transform().rotate(kUp, b.angle, pg::Space::World);
        copy->transform().setLocalPosition(b.position);
        copy->transform().setLocalScale(b.scale);
    }

    // Comparing addresses singles out the plan's theme, and the other themes' decorations are
    // switched off. Levels that are not dressed never get here and keep the scene's own state.
    for (const ThemeTemplates& t : themes)
        for (pg::GameObject* d : t.decorations)
            if (d) d->setActive(&t == &themed());

    if (street) street->setActive(plan->cityStreet);
    if (streetWestern) streetWestern->setActive(plan->westernStreet);

    auto place = [&](const std::vector<PlannedProp>& props,
                     const std::vector<pg::GameObject*>& templates) {
        for (const PlannedProp& p : props) {
            pg::GameObject* copy = copyUnder(templates, p.templateIndex, slab1);
            if (!copy) continue;
            copy->transform().setLocalPosition(p.position);
            // Scale and angle are optional: a prop without one keeps what instantiate gave it,
            // while an angle of 0 still counts as present.
            if (p.scale) copy->transform().setLocalScale(pg::Vec3(*p.scale));
            if (p.angle) copy->transform().rotate(kUp, *p.angle, pg::Space::World);
        }
    };
    const ThemeTemplates& t = themed();
    place(plan->grass, t.grass);
    place(plan->trees, t.trees);
    place(plan->cars, t.cars);
    place(plan->roadside, t.roadside);
}

}  // namespace game
