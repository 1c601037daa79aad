/*
 * Builds figures from a character count and a list of level-2 indices, then checks that the
 * parallel lists agree index by index. The rest concerns the static state: which manager holds the
 * instance and when the shared transform list is released.
 */
#include <gtest/gtest.h>

#include "game/crowd/FigureManager.h"
#include "tests/game/crowd/CrowdWorld.h"

namespace game {
namespace {

TEST(FigureManager, MakesOneFigurePerCharacterAndTenSpareAnimators) {
    test::CrowdWorld w;
    pg::GameObject* pf = w.scene.createTemplate("Pnj");
    pf->addComponent<pg::anim::MeshAnimator>();
    pg::GameObject* lvl2 = w.scene.createTemplate("PnjLvl2");
    lvl2->addComponent<pg::anim::MeshAnimator>();
    auto* m = w.scene.createObject("FigureManager")->addComponent<FigureManager>();
    m->pf = pf;
    m->pfLvl2 = lvl2;
    // Adding the component is enough to register the manager; nothing in this test assigns the
    // instance.
    ASSERT_EQ(FigureManager::instance.get(), m);

    // Includes the first and last index of seven, so both ends of the list are covered.
    const std::vector<int> list = {0, 4, 6};
    m->createMatrices(7, list);
    ASSERT_EQ(m->transforms.size(), 7u);
    ASSERT_EQ(FigureManager::figures.size(), 7u);
    // Seven figures plus ten spare slots make 17.
    ASSERT_EQ(FigureManager::animators.size(), 17u);
    ASSERT_EQ(FigureManager::transformAccessArray.length(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        pg::GameObject* f = FigureManager::figures[i].get();
        ASSERT_NE(f, nullptr);
        const bool level2 = i == 0 || i == 4 || i == 6;
        EXPECT_EQ(f->name(), level2 ? "PnjLvl2(Clone)" : "Pnj(Clone)");
        EXPECT_EQ(f->transform().position(), pg::Vec3(-100.0f));
        // Each list must point at the same clone, or a pose meant for one figure would move
        // another.
        EXPECT_EQ(&f->transform(), m->transforms[i]);
        EXPECT_EQ(FigureManager::transformAccessArray.at(i), m->transforms[i]);
        EXPECT_EQ(FigureManager::animators[i].get(), f->getComponent<pg::anim::MeshAnimator>());
    }
    // The spare slots hold no animator, so code that walks the whole list must check alive first.
    for (std::size_t i = 7; i < 17; ++i) EXPECT_FALSE(FigureManager::animators[i].alive());

    // A second manager does not take over a live one; the list goes with its owner.
    auto* other = w.scene.createObject("Other")->addComponent<FigureManager>();
    EXPECT_EQ(FigureManager::instance.get(), m);
    // Switching off a manager that isn't the instance must leave the shared list alone.
    other->gameObject()->setActive(false);
    EXPECT_TRUE(FigureManager::transformAccessArray.isCreated());
    m->gameObject()->setActive(false);
    EXPECT_FALSE(FigureManager::transformAccessArray.isCreated());
}

TEST(FigureManager, ANewManagerReplacesADestroyedOne) {
    test::CrowdWorld w;
    auto* first = w.scene.createObject("First")->addComponent<FigureManager>();
    FigureManager::instance = first;
    w.scene.destroy(first->gameObject());
    // The first manager has to be really gone before the second is added, since a live one keeps
    // its place.
    w.scene.flushDestroyed();
    auto* second = w.scene.createObject("Second")->addComponent<FigureManager>();
    EXPECT_EQ(FigureManager::instance.get(), second);
}

}  // namespace
}  // namespace game
