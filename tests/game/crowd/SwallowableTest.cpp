/*
 * Places single objects at chosen depths and distances, updates them by hand and reads the score
 * and the destroyed state. Whether an object is scored depends on its kind, height and z and, for
 * diamonds and prizes, on the run being in the bonus zone. Once settled, an object is marked by
 * isValid and further updates skip it.
 */
#include <gtest/gtest.h>

#include "game/crowd/Swallowable.h"
#include "game/flow/GameManager.h"
#include "platform/engine/Scene.h"
#include "tests/game/flow/RunAccess.h"

namespace game {
namespace {

// A scene with one swallowable object and a standalone game manager (no score label
// template, so scoring changes only the numbers).
class SwallowableTest : public ::testing::Test {
  protected:
    // Points depend on the level, so the expected scores below are for level 3.
    void SetUp() override { gm.setLevel(3); }

    Swallowable* makeObject(int type, pg::Vec3 at) {
        pg::GameObject* o = scene.createObject("Prop");
        o->transform().setPosition(at);
        auto* p = o->addComponent<Swallowable>();
        p->type = static_cast<ScoreKind>(type);  // as the editor stores it
        return p;
    }

    pg::Scene scene{"test"};
    // Built from the scene, so it has to stay below it in the class.
    GameManager& gm = addManager(scene);
};

struct Case {
    const char* name;
    int type;
    pg::Vec3 at;
    bool bonusEnd;
    bool scored;
    bool destroyed;
};

TEST_F(SwallowableTest, DepthAndDistanceBoundaries) {
    // Ordinary kinds must be below -3.3, diamonds and prizes below -1 and in the bonus zone; all
    // limits are strict. Past z 97 nothing scores: objects are destroyed there, except the prize,
    // which stays.
    const Case cases[] = {
        {"ordinary above depth", 0, {19, -3.2f, 10}, false, false, false},
        {"ordinary exactly at depth", 0, {19, -3.3f, 10}, false, false, false},
        {"ordinary below depth", 0, {19, -3.31f, 10}, false, true, true},
        {"ordinary kind 5 below depth", 5, {19, -3.31f, 10}, false, true, true},
        {"diamond deep before the bonus zone", 99, {19, -2.0f, 60}, false, false, false},
        {"diamond deep in the bonus zone", 99, {19, -2.0f, 60}, true, true, true},
        {"diamond exactly at bonus depth", 99, {19, -1.0f, 60}, true, false, false},
        {"prize below bonus depth", 100, {19, -1.01f, 60}, true, true, true},
        {"ordinary at z 97 is still watched", 0, {19, -3.31f, 97}, false, true, true},
        {"ordinary at z 97 on the ground stays", 0, {19, 0.0f, 97}, false, false, false},
        {"ordinary beyond z 97 goes unscored", 0, {19, -5.0f, 97.01f}, false, false, true},
        {"diamond beyond z 97 goes unscored", 99, {19, -2.0f, 98}, true, false, true},
        {"prize beyond z 97 stays", 100, {19, -2.0f, 98}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one game manager, so points from the case before must be cleared.
        runOf(gm).score = 0;
        runOf(gm).inBonusZone = c.bonusEnd;
        Swallowable* p = makeObject(c.type, c.at);
        p->update();
        EXPECT_EQ(runOf(gm).score > 0, c.scored);
        // Destruction waits for the scene's flush, so the object can still be read here.
        EXPECT_EQ(p->gameObject()->isDestroyed(), c.destroyed);
        // The mark goes with destruction, not with points: objects removed beyond z 97 carry it
        // too.
        EXPECT_EQ(p->isValid, c.destroyed);
    }
}

TEST_F(SwallowableTest, ScoresOnceWithItsKind) {
    Swallowable* p = makeObject(5, {19, -4.0f, 10});
    const float size = runOf(gm).sizeCounter;
    p->update();
    // A second update on the same object must add nothing.
    p->update();
    EXPECT_EQ(runOf(gm).score, 3 + 16);  // kind 5 at level 3
    EXPECT_FLOAT_EQ(runOf(gm).sizeCounter, size + 1.0f);
}

TEST_F(SwallowableTest, DiamondWaitsForTheBonusZone) {
    Swallowable* p = makeObject(99, {19, -2.0f, 60});
    p->update();
    EXPECT_EQ(runOf(gm).runDiamonds, 0);
    // The first update left the object unmarked, so it can still be collected once the zone is
    // reached.
    runOf(gm).inBonusZone = true;
    p->update();
    p->update();
    EXPECT_EQ(runOf(gm).runDiamonds, 1);
    EXPECT_EQ(runOf(gm).score, 1);
}

TEST_F(SwallowableTest, PrizeBeyondTheEndIsNeverScored) {
    runOf(gm).inBonusZone = true;
    // Deep enough and in the bonus zone, so its z of 98 is the only thing that stops the score.
    Swallowable* p = makeObject(100, {19, -2.0f, 98});
    for (int i = 0; i < 5; ++i) p->update();
    EXPECT_EQ(runOf(gm).score, 0);
    EXPECT_FALSE(p->isValid);
    EXPECT_FALSE(p->gameObject()->isDestroyed());
}

TEST_F(SwallowableTest, ValidInTheEditorIsLeftAlone) {
    // Without the mark, the first position would score and the second would be removed for lying
    // past z 97.
    for (pg::Vec3 at : {pg::Vec3(19, -5, 10), pg::Vec3(19, 0, 99)}) {
        Swallowable* p = makeObject(0, at);
        p->isValid = true;
        p->update();
        EXPECT_EQ(runOf(gm).score, 0);
        EXPECT_FALSE(p->gameObject()->isDestroyed());
    }
}

}  // namespace
}  // namespace game
