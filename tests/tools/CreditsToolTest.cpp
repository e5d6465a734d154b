// The credits tool: bad sources are reported with their file and line, and
// what it writes is what the engine's reader accepts.

#include "dslib/ui/Credits.h"
#include "lib/CreditsWriter.h"
#include "lib/SourceText.h"

#include <gtest/gtest.h>

#include <string>

namespace credits_tool_test {

// Feeds credits sources to the parser and writer and checks both outcomes: a refused source must
// raise a SourceError that starts with its file and line, and an accepted one must read back
// through CreditsFile with the same ids, kinds and order. Parsing and writing share one try block,
// so a source may be refused at either step.
TEST(CreditsSourceTest, BadSourcesNameTheirFileAndLine)
{
    struct Case {
        std::string source;
        const char* where;
    };
    // Ids far enough out that the last record cannot reach its id.
    std::string farIds;
    // The 300 ids of more than 250 bytes each come to over 75,000 bytes, and the number at the end
    // keeps them distinct.
    for (int i = 0; i < 300; ++i)
        farIds += "entry " + std::string(250, 'X') + std::to_string(i) + "\n";
    const Case cases[] = {
        {"", "c.txt:1:"},
        {"# nothing\n\n", "c.txt:1:"},
        {"header A\nfooter B\n", "c.txt:2:"},
        {"header\n", "c.txt:1:"},
        {"entry A B\n", "c.txt:1:"},
        {"entry \"A B\"\n", "c.txt:1:"},
        {"entry \"A\\u00e9\"\n", "c.txt:1:"},
        {"header \"unterminated\n", "c.txt:1:"},
        {farIds, "c.txt:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.substr(0, 40));
        try {
            writer::writeCredits(writer::parseCreditsSource(c.source, "c.txt"), "c.txt");
            ADD_FAILURE() << "accepted";
        } catch (const writer::SourceError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
        }
    }
}

TEST(CreditsSourceTest, WrittenFileReadsBackInOrder)
{
    const auto bytes = writer::writeCredits(
        writer::parseCreditsSource("# roll\nheader TEAM_H\nentry NAMES  # who\nheader END_HEADER\n", "c.txt"), "c.txt");
    // The sizes are a 4-byte head, three records of 4 bytes, and each id with one byte beyond its
    // letters: 4 + 12 + 7 + 6 + 11 = 40. The comment after NAMES leaves nothing in the file.
    EXPECT_EQ(bytes.size(), 4u + 3 * 4 + 7 + 6 + 11);
    std::vector<dslib::CreditsRecord> records;
    ASSERT_TRUE(dslib::CreditsFile::read(bytes.data(), bytes.size(), records));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].id, "TEAM_H");
    EXPECT_TRUE(records[0].header);
    EXPECT_EQ(records[1].id, "NAMES");
    EXPECT_FALSE(records[1].header);
    EXPECT_EQ(records[2].id, "END_HEADER");
    EXPECT_TRUE(records[2].header);
}

} // namespace credits_tool_test
