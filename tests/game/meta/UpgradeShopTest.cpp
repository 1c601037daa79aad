/*
 * Buys speed and size upgrades in the running game scene and compares the stored preferences, the
 * game manager's run state and the shop's labels afterwards. Diamonds are seeded through the setup
 * callback given to the engine run, one frame is stepped, and the purchase methods are then called
 * directly instead of through taps. A speed purchase costs 300 and adds one level up to 40; a size
 * purchase costs 900 and adds seven up to 45. A refused purchase has to leave store and run state
 * as they were.
 */
#include <gtest/gtest.h>

#include "MetaFixture.h"
#include "game/meta/UpgradeShop.h"

namespace {

using game::GameManager;
using game::UpgradeShop;
using meta_test::EngineRun;
using pg::PlayerPrefs;

// The game's own scene with "NbDiams" stored as given (nothing stored when negative).
struct Shop {
    // A negative amount leaves the key absent, which lets a test tell an empty store from a stored
    // zero. The lookups come after the first frame, so the labels are read from a scene that has
    // already stepped.
    explicit Shop(int storedDiams)
        : run({}, [storedDiams] {
              if (storedDiams >= 0) PlayerPrefs::setInt("NbDiams", storedDiams);
          }) {
        run.frames(1);
        shop = run.scene().findByName("SkillManager")->getComponent<UpgradeShop>();
        gm = activeManager();
    }
    // Declared first, so it is built before the two borrowed pointers are filled in and destroyed
    // after them.
    EngineRun run;
    UpgradeShop* shop = nullptr;
    GameManager* gm = nullptr;
};

TEST(UpgradeShop, EmptyStoreShowsDefaultsAndRefusesBothPurchases) {
    Shop s(-1);
    EXPECT_EQ(s.shop->textSpeed->text, "X1.9");
    EXPECT_EQ(s.shop->textSize->text, "100%");
    s.shop->increaseSpeed();
    s.shop->increaseMaxLvl();
    // Checks that the keys are absent, because a refusal that wrote back an unchanged value would
    // slip past a comparison of values.
    EXPECT_FALSE(PlayerPrefs::hasKey("NbDiams"));
    EXPECT_FALSE(PlayerPrefs::hasKey("SpeedLvl"));
    EXPECT_FALSE(PlayerPrefs::hasKey("MaxHoleLvl"));
    EXPECT_EQ(runOf(s.gm).bankedDiamonds, 0);
    EXPECT_FLOAT_EQ(runOf(s.gm).speedLevel, 10.0f);
    EXPECT_EQ(runOf(s.gm).maxHoleLevel, 10);
    EXPECT_EQ(s.shop->textSpeed->text, "X1.9");
}

TEST(UpgradeShop, SpeedUpgradeSpendsThreeHundredOnce) {
    Shop s(300);
    s.shop->increaseSpeed();
    EXPECT_EQ(PlayerPrefs::getInt("NbDiams", -1), 0);
    EXPECT_EQ(PlayerPrefs::getInt("SpeedLvl", -1), 11);
    EXPECT_EQ(runOf(s.gm).bankedDiamonds, 0);
    EXPECT_FLOAT_EQ(runOf(s.gm).speedLevel, 11.0f);
    EXPECT_EQ(s.gm->links().diamondsText->text, "0");
    // Level 11 gives 1.7 + 11 * 0.02 = 1.92.
    EXPECT_EQ(s.shop->textSpeed->text, "X1.92");

    s.shop->increaseSpeed();  // 0 left: refused
    EXPECT_EQ(PlayerPrefs::getInt("NbDiams", -1), 0);
    EXPECT_EQ(PlayerPrefs::getInt("SpeedLvl", -1), 11);
    EXPECT_EQ(s.shop->textSpeed->text, "X1.92");
}

TEST(UpgradeShop, SizeUpgradeNeedsTheFullPrice) {
    struct Case {
        int stored;
        int diamsAfter;
        int levelAfter;
        bool stored17;
    };
    // 899 is one short of the price and 900 meets it exactly, so the limit is inclusive. A new
    // Shop for each case keeps one purchase from leaking into the next.
    for (const Case c : {Case{899, 899, 10, false}, Case{900, 0, 17, true}}) {
        SCOPED_TRACE(c.stored);
        Shop s(c.stored);
        s.shop->increaseMaxLvl();
        EXPECT_EQ(PlayerPrefs::getInt("NbDiams", -1), c.diamsAfter);
        EXPECT_EQ(runOf(s.gm).bankedDiamonds, c.diamsAfter);
        EXPECT_EQ(runOf(s.gm).maxHoleLevel, c.levelAfter);
        EXPECT_EQ(PlayerPrefs::hasKey("MaxHoleLvl"), c.stored17);
        if (c.stored17) {
            EXPECT_EQ(PlayerPrefs::getInt("MaxHoleLvl", -1), 17);
        }
        EXPECT_EQ(s.shop->textSize->text, c.stored17 ? "102%" : "100%");
        EXPECT_EQ(s.gm->links().diamondsText->text, std::to_string(c.stored == 900 ? 0 : 899));
    }
}

TEST(UpgradeShop, SizeThenSpeedSpendsTwelveHundred) {
    Shop s(1200);
    s.shop->increaseMaxLvl();
    // The first purchase leaves 1200 - 900 = 300, just enough for this one, so it must work from
    // the reduced balance.
    s.shop->increaseSpeed();
    EXPECT_EQ(PlayerPrefs::getInt("NbDiams", -1), 0);
    EXPECT_EQ(PlayerPrefs::getInt("MaxHoleLvl", -1), 17);
    EXPECT_EQ(PlayerPrefs::getInt("SpeedLvl", -1), 11);
    EXPECT_EQ(runOf(s.gm).bankedDiamonds, 0);
    EXPECT_EQ(runOf(s.gm).maxHoleLevel, 17);
    EXPECT_FLOAT_EQ(runOf(s.gm).speedLevel, 11.0f);
}

TEST(UpgradeShop, SizePurchaseBuildsOnTheLevelInForce) {
    // The size level comes from the game manager, not from the store.
    Shop s(900);
    // Only the run state is changed here. The purchase gives 24 + 7 = 31, where building on the
    // default level would give 17.
    runOf(s.gm).maxHoleLevel = 24;
    s.shop->increaseMaxLvl();
    EXPECT_EQ(PlayerPrefs::getInt("MaxHoleLvl", -1), 31);
}

TEST(UpgradeShop, LabelsFreezeOnceTheRunStarts) {
    Shop s(0);
    pg::GameObject* panel = s.shop->panelSkin;
    pg::GameObject* joystick = s.shop->joystick;
    ASSERT_TRUE(panel && joystick);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(joystick->activeSelf());

    // Sets the flag without a tap; the shop picks it up during the next frame and swaps its panel
    // for the joystick.
    runOf(s.gm).started = true;
    s.run.frames(1);
    EXPECT_TRUE(s.shop->isStarted);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(joystick->activeSelf());

    // Were the labels still refreshed, speed level 30 would read X2.3, from 1.7 + 30 * 0.02.
    runOf(s.gm).speedLevel = 30.0f;
    runOf(s.gm).maxHoleLevel = 99;
    s.run.frames(2);
    EXPECT_EQ(s.shop->textSpeed->text, "X1.9");
    EXPECT_EQ(s.shop->textSize->text, "100%");
}

TEST(UpgradeShop, SpeedLabelKeepsSevenSignificantDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // Trailing zeros are dropped, so 1.7 + 65 * 0.02 prints as X3, and 1.2345678 is rounded at the
    // seventh digit to 1.234568.
    for (const Case c : {Case{1.7f + 10 * 0.02f, "X1.9"}, Case{1.7f + 11 * 0.02f, "X1.92"},
                         Case{1.7f + 65 * 0.02f, "X3"}, Case{1.2345678f, "X1.234568"}}) {
        EXPECT_EQ(UpgradeShop::speedLabel(c.value), c.text);
    }
}

}  // namespace

TEST(UpgradeShop, TopLevelsAreSoldOutAndTheCardShowsTheStartSize) {
    struct Case {
        int speed, size;
        const char *speedPrice, *sizePrice, *sizeLabel;
        int speedAfter, sizeAfter;
    };
    // The rows are the default levels, the last purchase before both limits (39 + 1 = 40, 38 + 7 =
    // 45), and both limits already reached.
    const Case cases[] = {
        {10, 10, "300", "900", "100%", 11, 17},
        {39, 38, "300", "900", "106%", 40, 45},
        {40, 45, "MAX", "MAX", "108%", 40, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EngineRun run({}, [&c] {
            // 5000 covers both prices together, so a refusal here can only come from the level
            // limit.
            PlayerPrefs::setInt("NbDiams", 5000);
            PlayerPrefs::setInt("SpeedLvl", c.speed);
            PlayerPrefs::setInt("MaxHoleLvl", c.size);
        });
        run.frames(1);
        auto* shop = run.scene().findByName("SkillManager")->getComponent<UpgradeShop>();
        EXPECT_EQ(shop->priceSpeed->text, c.speedPrice);
        EXPECT_EQ(shop->priceSize->text, c.sizePrice);
        EXPECT_EQ(shop->textSize->text, c.sizeLabel);
        shop->increaseSpeed();
        shop->increaseMaxLvl();
        EXPECT_EQ(PlayerPrefs::getInt("SpeedLvl", -1), c.speedAfter);
        EXPECT_EQ(PlayerPrefs::getInt("MaxHoleLvl", -1), c.sizeAfter);
        // The first two rows spend 300 + 900 and end at 3800; the sold-out row keeps its 5000.
        const int spent = (c.speedAfter > c.speed ? 300 : 0) + (c.sizeAfter > c.size ? 900 : 0);
        EXPECT_EQ(PlayerPrefs::getInt("NbDiams", -1), 5000 - spent);
        run.frames(1);
        EXPECT_EQ(shop->priceSize->text, c.sizeAfter == 45 ? "MAX" : "900");
    }
}
