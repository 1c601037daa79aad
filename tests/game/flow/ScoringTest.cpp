/*
 * Checks what a swallow does to the score, the size counter, the diamonds, the bonus gauge and the
 * floating labels. The tests call the two scoring entry points directly and read the run state and
 * the label objects, moving time on by hand in between. Swallows of one colour that are close in
 * time and place share a label, so tests that need separate labels must let the old ones go first.
 * The size is held at 1 in most longer runs so that a shrinking hole does not end the run halfway.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/flow/FlowFixture.h"

using game::GameManager;
using pg::Color;

namespace {
const Color red = pg::rgb(241, 0, 18);
const Color purple = pg::rgb(237, 0, 255);
const Color blue = pg::rgb(0, 49, 255);
}  // namespace

// Most kinds pay the level plus a fixed amount: 1 for kinds 0, 1 and 7, 11 for kind 2 and 16 for
// kind 5. Kinds 99 and 100 are worth 1 and 10 at level 8. A diamond, kind 99, also grows the size
// counter by 20 instead of 1.
TEST_F(FlowFixture, ScoreTableForBothEntryPoints) {
    struct Case {
        bool crowd;       // scoreCharacter, else scoreObject
        int level, type;  // the kind as the editor stores it
        int points;
        float scale;  // 0: the template's own (1)
        Color color;
        float grow;
        int diamonds;
    };
    // Levels 9 and 10 sit on either side of the change to the smaller label. Both texts have two
    // digits, so it is the level and not the text length that brings the scale from 0.6 down to
    // 0.4.
    const Case cases[] = {
        {true, 1, 1, 2, 0.6f, red, 1, 0},          {true, 9, 1, 10, 0.6f, red, 1, 0},
        {true, 10, 1, 11, 0.4f, red, 1, 0},        {true, 1, 2, 12, 0.9f, purple, 1, 0},
        {true, 1, 7, 2, 0.9f, purple, 1, 0},       {false, 3, 0, 4, 0.6f, red, 1, 0},
        {false, 3, 5, 19, 0.9f, blue, 1, 0},       {false, 8, 99, 1, 1.0f, Color(1), 20, 1},
        {false, 8, 100, 10, 1.0f, Color(1), 1, 0},
    };
    for (const Case& c : cases) {
        gm->setLevel(c.level);
        // The run carries on from case to case, so each case is measured against the totals just
        // before it.
        int score = run().score, eat = run().bonusCount, diams = run().runDiamonds;
        float size = run().sizeCounter;
        if (c.crowd)
            gm->scoreCharacter(pg::Vec3(20.0f, -3.2f, 10.0f), static_cast<game::ScoreKind>(c.type));
        else
            gm->scoreObject(pg::Vec3(20.0f, -3.2f, 10.0f), static_cast<game::ScoreKind>(c.type));
        pg::GameObject* label = newest("pfPoint(Clone)");
        ASSERT_NE(label, nullptr);
        auto* text = label->getComponent<pg::TextMesh>();
        EXPECT_EQ(text->text, "+" + std::to_string(c.points)) << c.level << "/" << c.type;
        EXPECT_FLOAT_EQ(label->transform().localScale().x, c.scale) << c.level << "/" << c.type;
        EXPECT_EQ(text->color, c.color) << c.level << "/" << c.type;
        // The label stands 0.6 further along z than the swallow and at a fixed height, whatever
        // the swallow's own y of -3.2.
        EXPECT_NEAR(label->transform().position().z, 10.6f, 1e-5f);
        EXPECT_FLOAT_EQ(label->transform().position().y, GameManager::kScoreLabelHeight);
        EXPECT_EQ(run().score, score + c.points);
        EXPECT_EQ(gm->links().scoreText->text, std::to_string(run().score));
        EXPECT_FLOAT_EQ(run().sizeCounter, size + c.grow);
        EXPECT_EQ(run().runDiamonds, diams + c.diamonds);
        EXPECT_EQ(run().bonusCount, eat + (c.crowd ? 1 : 0));
        label->transform().setLocalScale(pg::Vec3(1));
        // Without this the next swallow at the same spot could add to this label, and its text
        // would show a sum instead of the case's own points.
        harness->scene().destroy(label);
        frames(1);
        holdSize(1.0f);
    }
}

TEST_F(FlowFixture, CallsAfterTheEndOnlyRefreshTheScoreText) {
    holdSize(0.01f);
    frames(1);
    ASSERT_TRUE(run().gameOver);
    int score = run().score;
    float size = run().sizeCounter;
    // A marker text that the run itself would not write, so finding the score there proves the
    // calls refreshed it.
    gm->links().scoreText->text = "stale";
    gm->scoreCharacter(pg::Vec3(0), game::ScoreKind::Character);
    gm->scoreObject(pg::Vec3(0), game::ScoreKind::Diamond);
    EXPECT_EQ(gm->links().scoreText->text, std::to_string(score));
    EXPECT_EQ(run().score, score);
    EXPECT_FLOAT_EQ(run().sizeCounter, size);
    EXPECT_EQ(run().runDiamonds, 0);
    EXPECT_EQ(count("pfPoint(Clone)"), 0);
}

// The score still rises by 2, level 1 plus 1, while the gauge count stays where it was, so a bonus
// cannot charge the next one.
TEST_F(FlowFixture, BonusPhaseSwallowsStillScoreButDoNotFeedTheGauge) {
    run().bonusActive = true;
    gm->scoreCharacter(pg::Vec3(0), game::ScoreKind::Character);
    EXPECT_EQ(run().bonusCount, 0);
    EXPECT_EQ(run().score, 2);
}

// The amount falls by 0.06 a level from 5 and stops at 0.6: level 2 gives 5 - 0.12 = 4.88, level
// 73 gives 0.62, and level 74 would give 0.56 but is held at 0.6. A full gauge is 100, so 50 reads
// as one half.
TEST_F(FlowFixture, InkAmountPerSwallow) {
    EXPECT_NEAR(GameManager::inkAmountFor(2), 4.88f, 1e-5f);
    EXPECT_NEAR(GameManager::inkAmountFor(73), 0.62f, 1e-5f);
    EXPECT_FLOAT_EQ(GameManager::inkAmountFor(74), 0.6f);
    EXPECT_FLOAT_EQ(GameManager::inkAmountFor(1000), 0.6f);
    for (int i = 0; i < 50; ++i) gm->addInk();
    EXPECT_FLOAT_EQ(inkOf(gm)->amount, 0.0f);
    inkOf(gm)->amount = 50.0f;
    EXPECT_FLOAT_EQ(inkOf(gm)->normalized(), 0.5f);
}

TEST_F(FlowFixture, ScoreLabelsRiseFadeAndGo) {
    gm->scoreCharacter(pg::Vec3(19, 0, 5), game::ScoreKind::Character);
    pg::GameObject* label = newest("pfPoint(Clone)");
    ASSERT_NE(label, nullptr);
    // This stops the game manager's routines after the label was made. The label still rises and
    // goes, so its movement does not depend on them.
    holdSize(1.0f);
    frames(30);
    EXPECT_GT(label->transform().position().y, GameManager::kScoreLabelHeight);
    frames(40);
    EXPECT_EQ(count("pfPoint(Clone)"), 0);
}

TEST_F(FlowFixture, CloseSwallowsAddToOneLabel) {
    struct Case {
        const char* name;
        game::ScoreKind second;
        pg::Vec3 secondAt;
        float gap;  // seconds between the two swallows
        int labels;
        const char* newestText;
    };
    const pg::Vec3 at(19.0f, -3.0f, 5.0f);
    // The first case is inside every limit and adds 2 and 2 into one label. Each of the others
    // breaks one condition: 6 units apart, half a second apart, or a kind with another colour,
    // which pays 12 at level 1.
    const Case cases[] = {
        {"together", game::ScoreKind::Character, at + pg::Vec3(1.0f, 0, 0), 0.1f, 1, "+4 x2"},
        {"far apart", game::ScoreKind::Character, at + pg::Vec3(0, 0, 6.0f), 0.1f, 2, "+2"},
        {"too late", game::ScoreKind::Character, at, 0.5f, 2, "+2"},
        {"other colour", game::ScoreKind::Level2Character, at, 0.1f, 2, "+12"},
    };
    for (const Case& c : cases) {
        gm->scoreCharacter(at, game::ScoreKind::Character);
        holdSize(1.0f);
        frames(1, c.gap);
        gm->scoreCharacter(c.secondAt, c.second);
        EXPECT_EQ(count("pfPoint(Clone)"), c.labels) << c.name;
        pg::GameObject* label = newest("pfPoint(Clone)");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getComponent<pg::TextMesh>()->text, c.newestText) << c.name;
        frames(60);  // every label gone before the next case
        // A leftover label would spoil the counts of the next case, so the test stops here if one
        // remains.
        ASSERT_EQ(count("pfPoint(Clone)"), 0) << c.name;
    }
}

TEST_F(FlowFixture, ACatchOfAnotherColourDoesNotSplitAStreaksLabel) {
    // Crowd, diamond, crowd in quick succession: the crowd's label counts on beside the
    // diamond's instead of a third label stacking on the first.
    const pg::Vec3 at(19.0f, -3.0f, 5.0f);
    holdSize(1.0f);
    gm->scoreCharacter(at, game::ScoreKind::Character);
    frames(1, 0.1f);
    gm->scoreObject(at, game::ScoreKind::Diamond);
    frames(1, 0.1f);
    gm->scoreCharacter(at + pg::Vec3(0.5f, 0, 0), game::ScoreKind::Character);
    EXPECT_EQ(count("pfPoint(Clone)"), 2);
    std::vector<std::string> texts;
    harness->scene().forEachObject([&](pg::GameObject& o) {
        if (o.name() == "pfPoint(Clone)") texts.push_back(o.getComponent<pg::TextMesh>()->text);
    });
    // The order in which the scene visits its objects is not part of the rule, so the texts are
    // sorted before they are compared.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"+1", "+4 x2"}));
}

TEST_F(FlowFixture, AGrownHoleMergesSwallowsAcrossItsWidth) {
    struct Case {
        float holeSize;
        float apart;  // world units between the two swallows
        int labels;
    };
    // The merge distance grows with the hole. Swallows 4 units apart stay separate at size 0.64
    // and merge at size 2, where 9 units is again too far.
    const Case cases[] = {{0.64f, 4.0f, 2}, {2.0f, 4.0f, 1}, {2.0f, 9.0f, 2}};
    const pg::Vec3 at(19.0f, -3.0f, 5.0f);
    for (const Case& c : cases) {
        holdSize(c.holeSize);
        gm->scoreCharacter(at, game::ScoreKind::Character);
        frames(1, 0.1f);
        gm->scoreCharacter(at + pg::Vec3(c.apart, 0, 0), game::ScoreKind::Character);
        EXPECT_EQ(count("pfPoint(Clone)"), c.labels) << c.holeSize << " " << c.apart;
        frames(60);
        ASSERT_EQ(count("pfPoint(Clone)"), 0);
    }
}

TEST_F(FlowFixture, AStreakShowsFreshLabelsAlongTheWay) {
    // Ten swallows a second for three seconds: each label takes additions for a while, then
    // a new one starts; every point is shown once.
    holdSize(1.0f);
    int labels = 0, shown = 0, current = 0;
    for (int i = 0; i < 30; ++i) {
        gm->scoreCharacter(pg::Vec3(19.0f, -3.0f, 5.0f), game::ScoreKind::Character);
        const auto* label = newest("pfPoint(Clone)")->getComponent<game::ScoreLabel>();
        // An addition raises the count above 1, so a count of 1 marks a fresh label. For the very
        // first label the previous total is still 0 and adds nothing.
        if (label->count == 1) {  // a new label: the last one's points are final
            ++labels;
            shown += current;
        }
        current = label->points;
        frames(6);
    }
    // The last label has no successor to close it, so its points are added here. Thirty swallows
    // of 2 points must come to 60, with none lost or shown twice at a change of label.
    shown += current;
    EXPECT_GE(labels, 2);
    EXPECT_LE(labels, 4);
    EXPECT_EQ(shown, 60);
}

TEST_F(FlowFixture, BonusRoutineDrainsOverNineSeconds) {
    holdSize(1.0f);
    // The gauge is filled by hand, because the routine is started directly here and not by
    // swallows.
    run().bonusActive = true;
    run().bonusCount = 40;
    frames(1, 0.05f);
    gm->startCoroutine(gm->startBonus());
    EXPECT_TRUE(gm->links().tapBonus->activeSelf());
    EXPECT_EQ(gm->links().bonusIcon->color, pg::rgb(255, 173, 0));
    EXPECT_FLOAT_EQ(gm->links().bonusSlider->value, 1.0f);
    frames(1, 0.05f);
    // One frame of 0.05 s out of nine seconds takes 1/180 off the slider.
    EXPECT_NEAR(gm->links().bonusSlider->value, 1.0f - 1.0f / 180.0f, 1e-5f);
    // Starts at 1 because the frame above already belongs to the bonus.
    int n = 1;
    while (run().bonusActive && n < 400) {
        frames(1, 0.05f);
        // Put back after each frame, so the size cannot drift to a value that ends the run before
        // the bonus does.
        run().holeSize = 1.0f;
        ++n;
    }
    EXPECT_NEAR(n, 181, 2);
    EXPECT_EQ(run().bonusCount, 0);
    EXPECT_FALSE(gm->links().tapBonus->activeSelf());
    EXPECT_EQ(gm->links().bonusIcon->color, pg::rgb(53, 0, 108));
}
