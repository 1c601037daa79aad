/*
 * Drives the system that ties figure i to crowd entity i, one update standing for one frame.
 * Positions go from entity to figure, and a later update reads the figure's height to decide on
 * removal and scoring, so a drop needs two updates to count. The setup makes the figures at their
 * waiting place and spends one update on linking, which moves nothing; the tests start from there.
 * Scores land in the run of the shared world's game manager.
 */
#include <gtest/gtest.h>

#include "game/crowd/FigureLink.h"
#include "game/crowd/FigureManager.h"
#include "tests/game/crowd/CrowdWorld.h"

namespace game {
namespace {

using pg::Vec3;
using pg::ecs::Entity;
using pg::ecs::Translation;
using pg::physics::PhysicsVelocity;

// Twelve characters on the street, figure i for entity i; figure 3 is a level-2 one.
class FigureLinkTest : public ::testing::Test {
  protected:
    // Must stay above ten: with ten or fewer characters the link doesn't start and the setup's
    // last assertion fails.
    static constexpr int kCount = 12;

    void SetUp() override {
        auto clips = std::make_shared<pg::anim::ClipSet>();
        clips->push_back({"runningAnimation", 0.5f});
        clips->push_back({"victoryAnimation", 0.8f});
        pg::GameObject* pf = w.scene.createTemplate("Pnj");
        pf->addComponent<pg::anim::MeshAnimator>()->clips = clips;
        pg::GameObject* lvl2 = w.scene.createTemplate("PnjLvl2");
        lvl2->addComponent<pg::anim::MeshAnimator>()->clips = clips;
        auto* obj = w.scene.createObject("FigureManager");
        manager = obj->addComponent<FigureManager>();
        // The instance is static and can carry over from another test, so it is set here whatever
        // was there before.
        FigureManager::instance = manager;
        manager->pf = pf;
        manager->pfLvl2 = lvl2;

        for (int i = 0; i < kCount; ++i) {
            Entity e = w.character(Vec3(19.0f, 0.0f, 10.0f + static_cast<float>(i)));
            // A ground speed of 1 is enough for the running clip, so figures run unless a test
            // changes the velocity.
            w.em().getComponent<PhysicsVelocity>(e).linear = Vec3(0, 0, -1);
            entities.push_back(e);
        }
        manager->createMatrices(kCount, {3});
        link.update();  // the crowd exists: linking starts from the next frame
        ASSERT_TRUE(link.init);
    }

    pg::GameObject* figure(int i) { return FigureManager::figures[std::size_t(i)].get(); }
    pg::anim::MeshAnimator* animator(int i) {
        return FigureManager::animators[std::size_t(i)].get();
    }
    // Moves only the entity; the figure gets the new height in the next update.
    void setY(int i, float y) {
        w.em().getComponent<Translation>(entities[std::size_t(i)]).value.y = y;
    }
    void catchIt(int i) { w.em().getComponent<CharacterTag>(entities[std::size_t(i)]).isOk = true; }

    test::CrowdWorld w;
    FigureManager* manager = nullptr;
    // Needs w declared above it, as members are initialised in that order. The world's constructor
    // already created this system and gave it the game manager, so this refers to the same one.
    FigureLink& link = w.world->getOrCreateSystem<FigureLink>();
    std::vector<Entity> entities;
};

TEST(LinkMovementObjectEntityWait, NothingMovesUntilMoreThanTenCharactersExist) {
    test::CrowdWorld w;
    auto& link = w.world->getOrCreateSystem<FigureLink>();
    pg::GameObject* pf = w.scene.createTemplate("Pnj");
    auto* m = w.scene.createObject("FigureManager")->addComponent<FigureManager>();
    FigureManager::instance = m;
    m->pf = pf;
    for (int i = 0; i < 10; ++i) w.character(Vec3(19, 0, 10));
    m->createMatrices(10, {});
    link.update();
    link.update();
    // Ten characters are still too few, however many updates pass.
    EXPECT_FALSE(link.init);
    EXPECT_EQ(FigureManager::figures[0]->transform().position(), Vec3(-100.0f));
    // The eleventh character starts the link. It has no figure of its own, since only ten were
    // made.
    w.character(Vec3(19, 0, 10));
    link.update();
    EXPECT_TRUE(link.init);
    // The update that sets init poses nothing; the figures move in the one after it.
    EXPECT_EQ(FigureManager::figures[0]->transform().position(), Vec3(-100.0f));
    link.update();
    EXPECT_EQ(FigureManager::figures[0]->transform().position(), Vec3(19, 0, 10));
}

TEST_F(FigureLinkTest, FiguresTakeTheirEntitysPose) {
    const pg::Quat turned = pg::yawDegrees(30.0f);
    w.em().getComponent<pg::ecs::Rotation>(entities[5]).value = turned;
    link.update();
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(figure(i)->transform().position(), Vec3(19.0f, 0.0f, 10.0f + float(i)));
    EXPECT_LT(pg::angleDegrees(figure(5)->transform().rotation(), turned), 1e-3f);
}

TEST_F(FigureLinkTest, RemovalReadsTheHeightOfThePreviousFrame) {
    struct Case {
        const char* name;
        float y;
        bool caught;
        bool removed;
    };
    // The limit is strict and needs both conditions: -3.01 is below -3 and goes, -3 itself stays,
    // and -5 stays because that character was not caught.
    const Case cases[] = {
        {"caught at -2.9", -2.9f, true, false},
        {"caught at -3.01", -3.01f, true, true},
        {"caught exactly at -3", -3.0f, true, false},
        {"not caught at -5", -5.0f, false, false},
    };
    link.update();  // figures leave their waiting place for their entities
    int i = 0;
    for (const Case& c : cases) {
        if (c.caught) catchIt(i);
        setY(i, c.y);
        ++i;
    }
    link.update();  // figures reach their entities' heights
    for (i = 0; i < 4; ++i) EXPECT_NE(figure(i), nullptr) << cases[i].name;
    link.update();  // the test reads those heights
    // The handle of a removed figure reads null at once, before the scene flushes its destroyed
    // objects.
    for (i = 0; i < 4; ++i) EXPECT_EQ(figure(i) == nullptr, cases[i].removed) << cases[i].name;
    EXPECT_EQ(runOf(w.gm).swallowed, 1);
    EXPECT_EQ(runOf(w.gm).score, 2);  // level 1, ordinary: 2 points, once
    w.scene.flushDestroyed();
    // Entity 1 is still caught and deep, so these updates show that an empty figure slot is
    // skipped and not scored again.
    link.update();
    link.update();
    EXPECT_EQ(runOf(w.gm).swallowed, 1);
    EXPECT_EQ(runOf(w.gm).score, 2);
}

TEST_F(FigureLinkTest, ScoresLevel2FiguresAsKindTwo) {
    link.update();
    // Figure 2 is ordinary and figure 3 is level 2, so one pass covers both kinds.
    for (int i : {2, 3}) {
        catchIt(i);
        setY(i, -4.0f);
    }
    const float size = runOf(w.gm).sizeCounter;
    link.update();
    link.update();
    EXPECT_EQ(runOf(w.gm).swallowed, 2);
    // At level 1 the ordinary figure gives 2 points and the level-2 one 12, together 14.
    EXPECT_EQ(runOf(w.gm).score, (1 + 1) + (1 + 11));
    // The size counter grows by one for each figure, whatever its kind.
    EXPECT_FLOAT_EQ(runOf(w.gm).sizeCounter, size + 2.0f);
    EXPECT_EQ(runOf(w.gm).bonusCount, 2);
}

TEST_F(FigureLinkTest, GroundSpeedChoosesTheClip) {
    // Only x and z count, and 0.8 is just enough to run. The third has sqrt(0.36 + 0.36), about
    // 0.85, though neither axis reaches 0.8 alone; the fourth falls fast but has no ground speed.
    const Vec3 speeds[] = {Vec3(0, 0, -0.8f), Vec3(0, 0, -0.79f), Vec3(0.6f, -9.0f, 0.6f),
                           Vec3(0, -9.0f, 0)};
    const char* expected[] = {"runningAnimation", "victoryAnimation", "runningAnimation",
                              "victoryAnimation"};
    for (int i = 0; i < 4; ++i)
        w.em().getComponent<PhysicsVelocity>(entities[std::size_t(i)]).linear = speeds[i];
    link.update();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(animator(i)->isPlaying(expected[i])) << i;

    // Played every frame with the same name, the clip continues.
    animator(0)->advance(0.2f);
    link.update();
    link.update();
    // A restart would have set the clip back to its beginning; the time moved only through the
    // advance call above.
    EXPECT_FLOAT_EQ(animator(0)->clipTime(), 0.2f);
    EXPECT_EQ(animator(0)->starts(), 1);
}

TEST_F(FigureLinkTest, NothingHappensAfterGameOver) {
    // Puts the figures on their entities first, so a height of 0 below means that posing stopped.
    link.update();
    catchIt(0);
    setY(0, -10.0f);
    // Standing still would switch this figure to the victory clip if the link were still running.
    w.em().getComponent<PhysicsVelocity>(entities[1]).linear = Vec3(0);
    runOf(w.gm).gameOver = true;
    link.update();
    link.update();
    EXPECT_NE(figure(0), nullptr);
    EXPECT_EQ(figure(0)->transform().position().y, 0.0f);
    EXPECT_TRUE(animator(1)->isPlaying("runningAnimation"));
    EXPECT_EQ(runOf(w.gm).swallowed, 0);
    EXPECT_EQ(runOf(w.gm).score, 0);
}

TEST_F(FigureLinkTest, MoreEntitiesThanFiguresAreIgnored) {
    for (int i = 0; i < 15; ++i) {
        // These are caught and deep enough to be removed, so a link that went past the twelfth
        // entity would score them or read beyond the figure list.
        Entity e = w.character(Vec3(19, -9, 0), true);
        (void)e;
    }
    link.update();
    link.update();
    EXPECT_EQ(runOf(w.gm).swallowed, 0);
}

TEST_F(FigureLinkTest, FewerEntitiesThanFiguresLeavesTheRestWaiting) {
    // The last entity is the one taken away, so the others keep their index and their figure.
    w.em().destroyEntity(entities.back());
    link.update();
    EXPECT_EQ(figure(kCount - 1)->transform().position(), Vec3(-100.0f));
    EXPECT_EQ(figure(0)->transform().position(), Vec3(19.0f, 0.0f, 10.0f));
}

}  // namespace
}  // namespace game
