// The credits roll the demo data ships: the credits data file in the packed
// archive, read by the engine's reader, every id found in the "Credits"
// string table, laid out with the title's spacing; and the roll's one colour
// read against every pixel of the backdrop that its lines pass over.

#include "BuiltData.h"
#include "BuiltStrings.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/Strings.h"
#include "dslib/render/FontOverlay.h"
#include "dslib/scene/FontObject.h"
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
    for (int i = 0; i < data->getItemCount(); ++i) {
        const dslib::CreditsItem& item = *data->getItem(i);
        SCOPED_TRACE(i);
        EXPECT_FALSE(item.text.empty());
        EXPECT_EQ(item.text.rfind(L"Missing:", 0), std::wstring::npos);
    }
    // A heading names what the lines under it did: none stands alone.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i].header) continue;
        EXPECT_TRUE(i + 1 < records.size() && !records[i + 1].header)
            << "the heading " << records[i].id << " has no line under it";
    }
}

// Every line scrolls up the whole screen past the companion, who stands at
// the lower right: on both editions each line, centred in its box, ends left
// of every pixel the companion's animations draw.
TEST_F(CreditsContentTest, NoLineOfTheRollPassesUnderTheCompanion)
{
    ASSERT_TRUE(datatest::builtData());
    // The companion's sheet: 64 x 64 cells, each drawn with its pivot (32, 58)
    // at his place; his left-most pixel over every cell.
    testsupport::Image sheet;
    ASSERT_TRUE(testsupport::readPng(GLYPHMILL_DATA_BUILD_DIR "/data/art/characters/klomper.png", sheet));
    int reach = 64;
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x)
            if (sheet.at(x, y)[3] > 0) reach = std::min(reach, x % 64);
    const int companionLeft = reach - 32;

    std::vector<dslib::CreditsRecord> records;
    ASSERT_TRUE(dslib::CreditsFile::load("csv/credits.dat", records));
    struct Edition {
        const char* name;
        int width, companionX;
    };
    const Edition editions[] = {
        {"handheld", 320, game::GameCreditsView::KLOMPER_X},
        {"tablet", 480, game::GameCreditsView::KVAD_KLOMPER_X},
    };
    for (const dslib::CreditsRecord& r : records) {
        const std::wstring text = strings.get(r.id, "Credits", -1);
        dslib::FontObject font(r.header ? "/fonts/NeeNoo14.fnt" : "/fonts/BigUI.fnt");
        dslib::FontOverlay* overlay = font.getOverlay();
        ASSERT_NE(nullptr, overlay);
        overlay->kerning = 0;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find(L'\n', start), text.size());
            const std::wstring line = text.substr(start, end - start);
            start = end + 1;
            overlay->setText(std::string(line.begin(), line.end()).c_str());
            const int width = overlay->getTextWidth();
            for (const Edition& e : editions) {
                // The view's box: from x 10, the screen's width less 15.
                const int box = e.width - 15, right = 10 + (box + width) / 2;
                EXPECT_LT(right, e.companionX + companionLeft)
                    << e.name << ": \"" << std::string(line.begin(), line.end()) << "\" (" << r.id << ") is " << width
                    << " pixels wide";
            }
        }
    }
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
