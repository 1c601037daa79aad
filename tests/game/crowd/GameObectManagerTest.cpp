/*
 * Checks the figures this manager makes for a crowd and the static lists that hold them, where one
 * index means the same figure in each. It then follows the instance and the transform list through
 * a second manager, deactivation and destruction.
 */
#include <gtest/gtest.h>

#include "game/crowd/GameObectManager.h"
#include "tests/game/crowd/CrowdWorld.h"

namespace game {
namespace {

TEST(GameObectManager, MakesOneFigurePerCharacterAndTenSpareAnimators) {
    test::CrowdWorld w;
    pg::GameObject* pf = w.scene.createTemplate("Pnj");
    pf->addComponent<pg::anim::MeshAnimator>();
    pg::GameObject* lvl2 = w.scene.createTemplate("PnjLvl2");
    lvl2->addComponent<pg::anim::MeshAnimator>();
    auto* m = w.scene.createObject("GameObectManager")->addComponent<GameObectManager>();
    m->pf = pf;
    m->pfLvl2 = lvl2;
    // The manager takes the instance as soon as it is added, before any figures exist.
    ASSERT_EQ(GameObectManager::instance.get(), m);

    const std::vector<int> list = {0, 4, 6};
    // The templates must be set by now, as the figures are cloned from them in this call.
    m->createMatrices(7, list);
    ASSERT_EQ(m->transforms.size(), 7u);
    ASSERT_EQ(GameObectManager::pnjArray.size(), 7u);
    ASSERT_EQ(GameObectManager::animators.size(), 17u);
    ASSERT_EQ(GameObectManager::transformAccessArray.length(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        pg::GameObject* f = GameObectManager::pnjArray[i].get();
        ASSERT_NE(f, nullptr);
        const bool level2 = i == 0 || i == 4 || i == 6;
        EXPECT_EQ(f->name(), level2 ? "PnjLvl2(Clone)" : "Pnj(Clone)");
        EXPECT_EQ(f->transform().position(), pg::Vec3(-100.0f));
        // The clone's own transform is compared by address, so a list that held another figure's
        // transform would fail.
        EXPECT_EQ(&f->transform(), m->transforms[i]);
        EXPECT_EQ(GameObectManager::transformAccessArray.at(i), m->transforms[i]);
        EXPECT_EQ(GameObectManager::animators[i].get(), f->getComponent<pg::anim::MeshAnimator>());
    }
    // Slots 7 to 16 stay empty, so the animator list's size says nothing about the number of
    // figures.
    for (std::size_t i = 7; i < 17; ++i) EXPECT_FALSE(GameObectManager::animators[i].alive());

    // A second manager does not take over a live one; the list goes with its owner.
    auto* other = w.scene.createObject("Other")->addComponent<GameObectManager>();
    EXPECT_EQ(GameObectManager::instance.get(), m);
    other->gameObject()->setActive(false);
    EXPECT_TRUE(GameObectManager::transformAccessArray.isCreated());
    // Only now is the list released, because this manager is the instance.
    m->gameObject()->setActive(false);
    EXPECT_FALSE(GameObectManager::transformAccessArray.isCreated());
}

TEST(GameObectManager, ANewManagerReplacesADestroyedOne) {
    test::CrowdWorld w;
    auto* first = w.scene.createObject("First")->addComponent<GameObectManager>();
    GameObectManager::instance = first;
    w.scene.destroy(first->gameObject());
    w.scene.flushDestroyed();
    // With the old manager destroyed, the instance no longer counts as taken and the newcomer gets
    // it.
    auto* second = w.scene.createObject("Second")->addComponent<GameObectManager>();
    EXPECT_EQ(GameObectManager::instance.get(), second);
}

}  // namespace
}  // namespace game
