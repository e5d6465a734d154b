// The keymap tool: bad sources are reported with their file and line; good
// ones become files the keyboard's reader reads back, and key faces.

#include "dslib/ui/AsciiMap.h"
#include "lib/Bytes.h"
#include "lib/KeymapSource.h"
#include "lib/SourceText.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace keymap_tool_test {

namespace {

// Checks keymap sources from text to finished files. Parsed sources go either to buildKeymap,
// whose bytes the engine's KeymapFile must read back field by field, or to keyFaces, which draws
// the keys of several sources as SVG text. The last test runs the mkkeymap program for both uses
// and checks its exit codes and the files it leaves.
const std::string mkkeymap = std::string(GLYPHMILL_BINARY_DIR) + "/tools/mkkeymap";

} // namespace

TEST(KeymapSourceTest, BadSourcesNameTheirFileAndLine)
{
    std::string tooMany;
    for (int i = 0; i < 256; ++i)
        tooMany += "key 0 0 16 18 a a\n";
    // A key line gives x, y, width, height, a name, a code and, optionally, a shifted code.
    // Positions must fit 0 to 255, a size of zero is refused, and so are codes above 255. The
    // eight letters of abcdefgh are too long for a name, while e_acute with seven passes in the
    // next test.
    const struct {
        const char* source;
        const char* where;
    } cases[] = {
        {"", "k.txt:1:"},
        {"# nothing\n", "k.txt:1:"},
        {"key 0 0 16 18 a a\nkye 0 0 16 18 a a\n", "k.txt:2:"},
        {"key 0 0 16 18 a\n", "k.txt:1:"},
        {"key 0 0 16 18 a a A B\n", "k.txt:1:"},
        {"\nkey 256 0 16 18 a a\n", "k.txt:2:"},
        {"key 0 -1 16 18 a a\n", "k.txt:1:"},
        {"key 0 0 0 18 a a\n", "k.txt:1:"},
        {"key 0 0 16 18 abcdefgh a\n", "k.txt:1:"},
        {"key 0 0 16 18 Big a\n", "k.txt:1:"},
        {"key 0 0 16 18 a-b a\n", "k.txt:1:"},
        {"key 0 0 16 18 a ab\n", "k.txt:1:"},
        {"key 0 0 16 18 a \u20ac\n", "k.txt:1:"},
        {"key 0 0 16 18 a code:256\n", "k.txt:1:"},
        {"key 0 0 16 18 a a shiftt\n", "k.txt:1:"},
        {tooMany.c_str(), "k.txt:256:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        try {
            writer::parseKeymapSource(c.source, "k.txt");
            ADD_FAILURE() << "accepted";
        } catch (const writer::SourceError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
        }
    }
}

TEST(KeymapSourceTest, TheReaderReadsBackEveryField)
{
    // A # would start a comment, so the hash key writes it as \#, and its shifted code is a double
    // quote escaped within quotes. The accented letters are single characters whose codes fit one
    // byte, 0xE9 and 0xC9.
    const writer::Bytes bytes = writer::buildKeymap(
        writer::parseKeymapSource("key 10 20 16 18 q q Q\n"
                                  "key 255 0 34 18 space space\n"
                                  "key 1 2 16 18 e_acute \u00e9 \u00c9\n"
                                  "key 3 4 16 18 hash \\# \"\\\"\"\n"
                                  "key 5 6 25 18 sh shift\nkey 0 0 1 1 c caps\nkey 0 0 1 1 en enter\n"
                                  "key 0 0 1 1 bk backspace\nkey 0 0 1 1 pg page\nkey 0 0 1 1 raw code:200 code:0\n",
                                  "k.txt"));
    dslib::KeymapFile file;
    ASSERT_TRUE(file.open(bytes.data(), bytes.size()));
    ASSERT_EQ(file.count(), 10u);
    // A 4-byte head and 20 bytes for each key: 204 bytes for these ten.
    EXPECT_EQ(bytes.size(), 4u + 20 * 10);
    // The words shift, caps, enter, backspace and page stand for the codes 14, 0, 15, 127 and 129.
    // shiftable tells whether a second code was given, which shiftCode alone cannot: the raw key
    // has a shifted code of 0 and is still shiftable.
    const struct {
        int x, y;
        const char* name;
        int code, shiftable, shiftCode;
    } want[] = {
        {10, 20, "q", 'q', 1, 'Q'},  {255, 0, "space", 32, 0, 0}, {1, 2, "e_acute", 0xE9, 1, 0xC9},
        {3, 4, "hash", '#', 1, '"'}, {5, 6, "sh", 14, 0, 0},      {0, 0, "c", 0, 0, 0},
        {0, 0, "en", 15, 0, 0},      {0, 0, "bk", 127, 0, 0},     {0, 0, "pg", 129, 0, 0},
        {0, 0, "raw", 200, 1, 0},
    };
    for (std::size_t i = 0; i < file.count(); ++i) {
        SCOPED_TRACE(want[i].name);
        const dslib::AsciiMap& r = file.record(i);
        EXPECT_EQ(r.x, want[i].x);
        EXPECT_EQ(r.y, want[i].y);
        EXPECT_STREQ(r.name, want[i].name);
        EXPECT_EQ(r.code, want[i].code);
        EXPECT_EQ(r.shiftable, want[i].shiftable);
        EXPECT_EQ(r.shiftCode, want[i].shiftCode);
    }
}

TEST(KeymapSourceTest, FacesOncePerArtNameAndOneLookEach)
{
    const writer::KeymapSource first =
        writer::parseKeymapSource("key 0 0 16 18 a a A\nkey 0 0 20 18 sp space\n", "1.txt");
    // The same key in another place. Position is not part of a face, so it adds none to those of
    // the first source.
    const writer::KeymapSource second = writer::parseKeymapSource("\nkey 9 9 16 18 a a A\n", "2.txt");
    const std::vector<writer::KeyFace> faces = writer::keyFaces({first, second});
    // Key a gives two faces, plain and shifted, and sp only one because it has no shifted code.
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_EQ(faces[0].sprite, "a_up");
    EXPECT_NE(faces[0].svg.find(">a</text>"), std::string::npos);
    EXPECT_EQ(faces[1].sprite, "a_shift_up");
    EXPECT_NE(faces[1].svg.find(">A</text>"), std::string::npos);
    EXPECT_EQ(faces[2].sprite, "sp_up");
    EXPECT_NE(faces[2].svg.find("width=\"20\""), std::string::npos);
    const writer::KeymapSource other = writer::parseKeymapSource("\n\nkey 0 0 16 18 a a B\n", "3.txt");
    try {
        writer::keyFaces({first, other});
        ADD_FAILURE() << "two looks accepted";
    } catch (const writer::SourceError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("3.txt:3:", 0), 0u) << e.what();
    }
}

TEST(KeymapToolTest, TheProgramWritesKeymapsAndFacesOrFailsWithThePlace)
{
    testsupport::TempDir dir;
    const std::string good = dir.write("good.txt", "key 0 0 16 18 a a A\n").string();
    const std::string bad = dir.write("bad.txt", "key 0 0 16 18 a a\nkey 0 0\n").string();
    // The / of TempDir binds tighter than +, so the path is joined first and then added to the
    // command.
    EXPECT_EQ(testsupport::runCommand(mkkeymap + " " + good + " " + dir / "out.dat").status, 0);
    std::ifstream in(dir / "out.dat", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One key makes 4 + 20 bytes.
    EXPECT_EQ(written.size(), 24u);

    // The first line is valid and the second stops too early. The program must fail without
    // leaving a file that holds only the first key.
    const auto [status, output] = testsupport::runCommand(mkkeymap + " " + bad + " " + dir / "bad.dat");
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("bad.txt:2:"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.dat"));

    // With --faces the folder comes before the sources. The test does not create it, so the
    // program has to.
    EXPECT_EQ(testsupport::runCommand(mkkeymap + " --faces " + dir / "faces" + " " + good).status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "faces/a_shift_up.svg"));
    // Besides the pictures, the program writes a list that names each face as a sprite under
    // Keyboard/Keys/.
    std::ifstream rdt(dir / "faces/keys.txt");
    const std::string list((std::istreambuf_iterator<char>(rdt)), std::istreambuf_iterator<char>());
    EXPECT_NE(list.find("sprite Keyboard/Keys/a_up\n"), std::string::npos) << list;
    EXPECT_EQ(testsupport::runCommand(mkkeymap + " " + good).status, 2) << "usage";
}

} // namespace keymap_tool_test
