// The credits roll the demo data ships: the credits data file in the packed
// archive, read by the engine's reader, every id found in the "Credits"
// string table, laid out with the title's spacing; and the roll's one colour
// read against every pixel of the backdrop that its lines pass over.

#include "BuiltData.h"
#include "BuiltStrings.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/Strings.h"
#include "dslib/ui/Credits.h"
#include "game/flow/CreditsState.h"
#include "game/flow/GameCreditsView.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace credits_content_test {

namespace {

class CreditsContentTest : public datatest::BuiltStringTables {};

} // namespace

TEST_F(CreditsContentTest, EveryLineOfTheRollHasItsText)
{
    std::vector<dslib::CreditsRecord> records;
    ASSERT_TRUE(dslib::CreditsFile::load("csv/credits.dat", records));
    ASSERT_GT(records.size(), 2u);
    EXPECT_TRUE(records.front().header);
    // The title's spacing: 10 under a header, 20 after every id.
    dslib::CreditsDataBuilder builder("/fonts/NeeNoo14.fnt", 0x7FFF, "/fonts/BigUI.fnt", 0x7FFF, 10, 20, 0, 0);
    std::unique_ptr<dslib::CreditsData> data(
        builder.createFromCSVStructs(records.data(), unsigned(records.size()), "Credits"));
    ASSERT_GE(data->getItemCount(), int(records.size()));
    bool headerAfterHeader = false;
    for (int i = 0; i < data->getItemCount(); ++i) {
        const dslib::CreditsItem& item = *data->getItem(i);
        SCOPED_TRACE(i);
        EXPECT_FALSE(item.text.empty());
        EXPECT_EQ(item.text.rfind(L"Missing:", 0), std::wstring::npos);
        headerAfterHeader |= item.isHeader && item.gap == 50;
    }
    EXPECT_TRUE(headerAfterHeader) << "the demo roll shows two headers in a row";
}

namespace {

// WCAG relative luminance of an sRGB colour.
double luminance(double r, double g, double b)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

} // namespace

// The lines are drawn in one colour whatever the backdrop: every pixel they
// can pass over, on both editions, must leave them at least 4.5:1 (the WCAG
// ratio for text), so that a parent reads every line.
TEST(CreditsContrast, TheRollsColourReadsOnEveryPixelOfItsBackdrop)
{
    ASSERT_TRUE(datatest::builtData());
    testsupport::Image backdrop;
    ASSERT_TRUE(testsupport::readPng(GLYPHMILL_DATA_BUILD_DIR "/data/art/title/credits_bg.png", backdrop));
    // 15-bit BGR, five bits a channel.
    const unsigned c = game::CreditsState::LINE_COLOUR;
    const double text = luminance((c & 31) / 31.0, (c >> 5 & 31) / 31.0, (c >> 10 & 31) / 31.0);
    struct Edition {
        const char* name;
        int width, height, x, y;
    };
    // Lines start 10 px from the left and are as wide as the screen less 15.
    const Edition editions[] = {
        {"handheld", 320, 240, game::GameCreditsView::BACKGROUND_X, game::GameCreditsView::BACKGROUND_Y},
        {"tablet", 480, 272, 0, 0},
    };
    for (const Edition& e : editions) {
        SCOPED_TRACE(e.name);
        double worst = 100.0;
        int worstX = 0, worstY = 0;
        for (int y = 0; y < e.height; ++y)
            for (int x = 10; x < e.width - 5; ++x) {
                const int bx = x - e.x, by = y - e.y;
                ASSERT_TRUE(bx >= 0 && by >= 0 && bx < backdrop.width && by < backdrop.height)
                    << "the backdrop covers the screen at " << x << ", " << y;
                const std::uint8_t* p = backdrop.at(bx, by);
                const double ground = luminance(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0);
                const double ratio = (std::max(text, ground) + 0.05) / (std::min(text, ground) + 0.05);
                if (ratio < worst) worst = ratio, worstX = x, worstY = y;
            }
        EXPECT_GE(worst, 4.5) << "at " << worstX << ", " << worstY;
    }
}

} // namespace credits_content_test
