// The credits roll the demo data ships: the credits data file in the packed
// archive, read by the engine's reader, every id found in the "Credits"
// string table, laid out with the title's spacing.

#include "BuiltStrings.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/Strings.h"
#include "dslib/ui/Credits.h"

#include <gtest/gtest.h>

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

} // namespace credits_content_test
