/*
 * Checks how UIPass::parseRichText splits marked-up text into runs, each carrying its own size,
 * weight, colour and newline flag, with known tags removed and other markup kept as text.
 */
#include <gtest/gtest.h>

#include "platform/render/UIPass.h"

namespace {

using TextRun = pg::render::UIPass::Run;

TEST(UIPassRichText, TagsSetColourSizeAndWeight) {
    const pg::Color base(0.5f, 0.5f, 0.5f, 1.0f);
    struct Case {
        const char* text;
        std::vector<std::string> runs;
        float firstSize;
        bool firstBold;
        pg::Color firstColor;
    };
    // A size of 0 means that no size tag applies, and `base` is the colour of text outside a
    // colour tag.
    const Case cases[] = {
        {"<color=white><size=19><b>FPS: 60.00</b></size></color>",
         {"FPS: 60.00"},
         19.0f,
         true,
         pg::Color(1.0f)},
        {"plain", {"plain"}, 0.0f, false, base},
        {"<b>A</b>B", {"A", "B"}, 0.0f, true, base},
        {"<color=#ff0000>red</color> rest", {"red", " rest"}, 0.0f, false, pg::Color(1, 0, 0, 1)},
        // Unknown tags and broken ones are text.
        {"<wave>x", {"<wave>x"}, 0.0f, false, base},
        {"a < b", {"a < b"}, 0.0f, false, base},
    };
    for (const Case& c : cases) {
        std::vector<TextRun> runs = pg::render::UIPass::parseRichText(c.text, base);
        // Stops here on a wrong count, since the checks below index both lists.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].text, c.runs[i]) << c.text;
        EXPECT_FLOAT_EQ(runs[0].size, c.firstSize) << c.text;
        EXPECT_EQ(runs[0].bold, c.firstBold) << c.text;
        EXPECT_EQ(runs[0].color, c.firstColor) << c.text;
    }
}

TEST(UIPassRichText, NewlinesStartNewLinesAndStylesNest) {
    auto runs = pg::render::UIPass::parseRichText("<size=20>a\n<b>b</b></size>c", pg::Color(1.0f));
    // The runs are "a" at size 20, "b" bold at size 20, and "c" with both tags closed again. The
    // line break is no run of its own but a flag on the run after it.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FALSE(runs[0].newline);
    EXPECT_TRUE(runs[1].newline);
    EXPECT_TRUE(runs[1].bold);
    EXPECT_FLOAT_EQ(runs[1].size, 20.0f);
    EXPECT_FLOAT_EQ(runs[2].size, 0.0f);
    EXPECT_FALSE(runs[2].bold);
}

}  // namespace
