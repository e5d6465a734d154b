// The curriculum tool: bad sources are reported with their file and line, and
// the program writes the table its source names or fails without writing.

#include "../dslib/data/DataFixtures.h"

#include "lib/CurriculumSource.h"
#include "lib/SourceText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace curriculum_tool_test {

using writer::Bytes;

// Tests the curriculum sources at two levels: the library's parser and builder are called
// directly, and the mkcurriculum program is run through the shell. Refused sources must name the
// file and line, and accepted ones must give the exact bytes of the table. The program test uses
// the library's result as its reference, so it checks the handling of arguments, files and exit
// codes and not the format again.
TEST(CurriculumSourceTest, BadSourcesNameTheirFileAndLine)
{
    struct Case {
        const char* source;
        const char* where;
    };
    // Alternates B and a up to 53 entries, one more than 26 letters in two cases can give.
    std::string fiftyThree = "table letters\nlevel 1\nsublevel";
    for (int i = 0; i < 53; ++i)
        fiftyThree += i % 2 ? " a" : " B";
    std::string elevenPictures = "table images\nB";
    for (int i = 0; i < 11; ++i)
        elevenPictures += " ball" + std::to_string(i);
    std::string twentyOneLevels = "table words\n";
    for (int i = 1; i <= 21; ++i)
        twentyOneLevels += "level " + std::to_string(i) + "\nsublevel rat cat\n";
    const std::string twentyThreeWords = "table words\nlevel 1\nsublevel" + [] {
        std::string s;
        for (int i = 0; i < 23; ++i)
            s += " rat";
        return s;
    }() + "\n";
    const Case cases[] = {
        {"", "c.txt:1:"},
        {"# only a comment\n", "c.txt:1:"},
        {"table letter\n", "c.txt:1:"},
        {"table letters\nsublevel A\n", "c.txt:2:"},
        {"table letters\nlevel 2\n", "c.txt:2:"},
        {"table letters\nlevel 1\n\nsublevel A 3\n", "c.txt:4:"},
        {"table letters\nlevel 1\nsublevel AB\n", "c.txt:3:"},
        {"table letters\nlevel 1\nsublevel A:b-\n", "c.txt:3:"},
        {"table letters\nlevel 1\nsublevel\n", "c.txt:3:"},
        {"table letters\nlevel 1\nlevel 2\n", "c.txt:3:"},
        {"table letters\nlevel 1\nsublevel A\nlevel 2\n", "c.txt:4:"},
        {fiftyThree.c_str(), "c.txt:3:"},
        {"table words\nlevel 1\nsublevel rat Cat\n", "c.txt:3:"},
        {"table words\nlevel 1\nsublevel rat cats\n", "c.txt:3:"},
        {"table words\nlevel 1\nsublevel rat\n", "c.txt:3:"},
        {twentyThreeWords.c_str(), "c.txt:3:"},
        {twentyOneLevels.c_str(), "c.txt:42:"},
        {"table images\na apple\n", "c.txt:2:"},
        {"table images\nA apple\nB ball\nA ant\n", "c.txt:4:"},
        {"table images\nA app-le\n", "c.txt:2:"},
        {"table images\nA\n", "c.txt:2:"},
        {elevenPictures.c_str(), "c.txt:2:"},
        {"table names\nqueen princess\n", "c.txt:2:"},
        {"table names\nqueen queen\nqueen queen princess\n", "c.txt:3:"},
        {"table names\njuice juice Juice\n", "c.txt:2:"},
        {"table names\njuice juice \"juice, box\"\n", "c.txt:2:"},
        {"table names\nju-ice ju-ice\n", "c.txt:2:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        try {
            writer::parseCurriculumSource(c.source, "c.txt");
            ADD_FAILURE() << "accepted";
        } catch (const writer::SourceError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
        }
    }
}

TEST(CurriculumSourceTest, EqualStringsAreStoredOnce)
{
    const Bytes once = writer::buildCurriculum(writer::parseCurriculumSource("table images\nA ant\n", "c.txt"));
    const Bytes twice = writer::buildCurriculum(writer::parseCurriculumSource("table images\nA ant\nB ant\n", "c.txt"));
    // A table of pictures has 26 records of 44 bytes whichever letters are used, followed by the
    // strings: 1144 + 1 + 4 = 1149 bytes.
    EXPECT_EQ(once.size(), 26u * 44 + 1 + 4) << "the empty string, then \"ant\"";
    EXPECT_EQ(twice.size(), once.size());
    // The number at byte 4 of a record leads to its first string. A is record 0 and B is record 1,
    // 44 bytes on, and both must hold the same value because "ant" is shared.
    EXPECT_EQ(writer::getU32(twice, 4), writer::getU32(twice, 44 + 4));
}

TEST(CurriculumToolTest, ProgramWritesTheTableOrFailsWithTheLine)
{
    const datatest::TempDir dir;
    const std::string tool = std::string(GLYPHMILL_BINARY_DIR) + "/tools/mkcurriculum";
    // Runs the program through the shell and returns its exit code, or -1 when it did not exit
    // normally. Standard output is redirected before 2>&1, so that errors land in the same file.
    auto run = [&](const std::string& args) {
        const int status =
            std::system((tool + " " + args + " >" + (dir.path() / "out.txt").string() + " 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Reads what the latest run printed. Each run overwrites out.txt, so this must be called
    // before the next one.
    auto output = [&] {
        const Bytes text = writer::readFile((dir.path() / "out.txt").string());
        return std::string(text.begin(), text.end());
    };

    const std::string good = "table words\nlevel 1\nsublevel rat pig\n";
    dir.write("good.txt", datatest::bytesOf(good));
    const std::string table = (dir.path() / "Thumpwick.wordInfo").string();
    ASSERT_EQ(run((dir.path() / "good.txt").string() + " " + table), 0) << output();
    // The file name given to the parser here differs from the path given to the program, which
    // does no harm because it is not part of the table.
    EXPECT_EQ(writer::readFile(table), writer::buildCurriculum(writer::parseCurriculumSource(good, "good.txt")));

    // The first three lines are valid and the fourth is refused, so the program has already
    // accepted part of the source when it fails. Even then no output file may be left.
    dir.write("bad.txt", datatest::bytesOf("table words\nlevel 1\nsublevel rat pig\nsublevel rats\n"));
    const std::string badOut = (dir.path() / "bad.wordInfo").string();
    EXPECT_EQ(run((dir.path() / "bad.txt").string() + " " + badOut), 1);
    EXPECT_NE(output().find("bad.txt:4:"), std::string::npos) << output();
    EXPECT_FALSE(std::filesystem::exists(badOut));

    // A source that cannot be read gives status 1, like a bad one; a wrong number of arguments
    // gives 2.
    EXPECT_EQ(run((dir.path() / "none.txt").string() + " " + badOut), 1);
    EXPECT_EQ(run("only-one-argument"), 2);
}

} // namespace curriculum_tool_test
