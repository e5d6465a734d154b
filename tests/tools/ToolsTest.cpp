// The data tools: readable sources become files the engine reads back, and bad
// input is reported with its file and line.

#include "../dslib/data/DataFixtures.h"

#include "dslib/data/NcrFile.h"
#include "dslib/data/ParamsResource.h"
#include "dslib/data/RamFile.h"
#include "dslib/data/RdtResourceFactory.h"
#include "lib/Bytes.h"
#include "lib/PngImage.h"
#include "lib/RdtSource.h"
#include "lib/SourceText.h"
#include "lib/St2Source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace tools_test {

using namespace dslib;
using writer::Bytes;

namespace {

// Takes string tables, resource archives and file archives from readable source to the engine's
// own readers, and checks the pixel conversion and file writing beneath them. The tests build
// bytes with the writer library or run the mkarc, mkst2 and mkrdt programs, put the results in the
// fixture's folder, and then open them through its services. The archive test also follows offsets
// through the raw bytes, so it depends on the exact layout of a block. Bad sources must fail with
// their file and line.
std::string tool(const char* name)
{
    return std::string(GLYPHMILL_BINARY_DIR) + "/tools/" + name;
}

// The unpacked bytes of a frame's or member's stored form.
Bytes unpack(const Bytes& stored)
{
    RamFile ram(stored.data(), static_cast<std::uint32_t>(stored.size()));
    NcrFile f(&ram, static_cast<std::uint32_t>(stored.size()), 0, 0);
    // An entry that cannot be opened gives no bytes, which then fails the caller's comparison or
    // size check.
    if (!f.open("")) return {};
    return datatest::readAll(f);
}

} // namespace

// Adds nothing to the base fixture, whose folder, string service and file manager the tests below
// use.
class ToolsTest : public datatest::DataServicesTest {};

TEST_F(ToolsTest, StringTableSourceReadsBackThroughTheStringService)
{
    const std::string source = "# greetings\n"
                               "language english\n"
                               "TITLE = Letter works  \n"
                               "LINES = one\\ntwo \\# \\u00e9\n"
                               "EMPTY =\n"
                               "language french\n"
                               "TITLE = Atelier\n";
    dir.write("strings/game.st2", writer::buildSt2(writer::parseSt2Source(source, "game.txt")));
    // The key is found in lower case although the source has TITLE. The last argument picks the
    // language, 0 for English and 1 for French.
    EXPECT_EQ(strings->get("title", "game", 0), L"Letter works");
    EXPECT_EQ(strings->get("LINES", "game", 0), L"one\ntwo # \u00e9");
    EXPECT_EQ(strings->get("EMPTY", "game", 0), L"");
    EXPECT_EQ(strings->get("TITLE", "game", 1), L"Atelier");
}

TEST(ToolSourceTest, BadSourcesNameTheirFileAndLine)
{
    struct Case {
        const char* source;
        const char* where;
    };
    const Case st2[] = {
        {"A = b\n", "t.txt:1:"},
        {"language english\nA = b\na = c\n", "t.txt:3:"},
        {"language english\n\nnonsense\n", "t.txt:3:"},
        {"language elvish\n", "t.txt:1:"},
        {"language english\nA = \\q\n", "t.txt:2:"},
        {"language english\nA = \\u12\n", "t.txt:2:"},
        {"", "t.txt:1:"},
    };
    for (const Case& c : st2) {
        SCOPED_TRACE(c.source);
        try {
            writer::parseSt2Source(c.source, "t.txt");
            ADD_FAILURE() << "accepted";
        } catch (const writer::SourceError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
        }
    }
    // A frame needs a sprite before it. Points, origins and parameter keys take two numbers each,
    // and points must be whole. The index form may not change and a sprite name may not repeat.
    const Case rdt[] = {
        {"frame a.png\n", "r.txt:1:"},
        {"sprite s\nformat rgba9999\n", "r.txt:2:"},
        {"sprite s\nframe missing.png\n", "r.txt:2:"},
        {"sprite s\nparam p point 1\n", "r.txt:2:"},
        {"sprite s\nparam p point 1.5 2\n", "r.txt:2:"},
        {"sprite s\nparam p int 1 key 1\n", "r.txt:2:"},
        {"index tree\nindex hash\n", "r.txt:2:"},
        {"sprite s\nsprite s\n", "r.txt:2:"},
        {"sprite s\nframe a.png origin 1\n", "r.txt:2:"},
        {"sprite s\nparam p raw 2 0102\n", "r.txt:2:"},
        {"sprite s\nparam p text \"open\n", "r.txt:2:"},
    };
    for (const Case& c : rdt) {
        SCOPED_TRACE(c.source);
        try {
            // The folder does not exist, so no case can pick up a real picture by accident.
            writer::parseRdtSource(c.source, "r.txt", "/nonexistent-folder");
            ADD_FAILURE() << "accepted";
        } catch (const writer::SourceError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
        }
    }
}

TEST_F(ToolsTest, ResourceArchiveSourceBuildsSpritesFromPictures)
{
    // A 3x2 RGBA picture and a 2x2 palette picture.
    Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};
    writer::writePng((dir.path() / "red.png").string(), 3, 2, rgba);
    // Four palette entries are as many as two bits can select, so the picture fits the index2
    // format used below.
    writer::writePalettePng((dir.path() / "pal.png").string(), 2, 2, Bytes{0, 1, 2, 3},
                            {0x000000FF, 0xFFFFFFFF, 0xFF0000FF, 0x00FF00FF});
    const std::string source = "index tree\n"
                               "sprite Sprites/Red\n"
                               "format rgba4444\n"
                               "frame red.png origin -1 2 trim 1 0 duration 2.5\n"
                               "frame red.png stored\n"
                               "param center point 3 -2\n"
                               "param loop byte 1 key -1 -1\n"
                               "sprite sprites/pal\n"
                               "format index2\n"
                               "frame pal.png\n";
    writer::RdtSourceResult r = writer::parseRdtSource(source, "game.txt", dir.path().string());
    const Bytes archive = r.writer.build(r.form);
    dir.write("game.rdt", archive);
    RdtResourceFactory factory("/game.rdt");
    // The name is looked up in lower case with a leading slash, and 12 is its length with that
    // slash. The writer's blockOffset takes it without one.
    const std::uint32_t red = factory.findResource("/sprites/red", 12);
    ASSERT_EQ(red, r.writer.blockOffset("sprites/red"));
    ASSERT_NE(factory.findResource("/sprites/pal", 12), 0u);

    // Block head: type 4, one parameter record, 2 + 2 records.
    EXPECT_EQ(writer::getU32(archive, red + 6), 4u);
    ASSERT_EQ(archive[red + 10], 1);
    // In the block, the type is at byte 6, the number of parameters at 10, the position of the
    // parameters at 12 and the record table at 16.
    const std::uint32_t records = red + 16;
    // The table starts with a two-byte count, low byte first. The four records are the header, the
    // durations and the two frames, in that order.
    ASSERT_EQ(archive[records] | archive[records + 1] << 8, 4);
    // Copies the stored bytes of record i. Its position, counted from the start of the archive, is
    // the i-th 4-byte number after the count, so record 2 is looked up at records + 10. There the
    // length is at byte 2 and the data begins at byte 6.
    auto record = [&](int i) {
        const std::uint32_t at = writer::getU32(archive, records + 2 + 4 * i);
        const std::uint32_t n = writer::getU32(archive, at + 2);
        return Bytes(archive.begin() + at + 6, archive.begin() + at + 6 + n);
    };
    const Bytes header = unpack(record(0));
    EXPECT_EQ(header, (Bytes{2, 0, 0, 0, 0, 0, 2, 0}));
    // 2.5 becomes 2.5 * 16 = 40, and the frame without a duration gets 16, which is 1.
    EXPECT_EQ(unpack(record(1)), (Bytes{40, 0, 16, 0})) << "durations in sixteenths";
    const Bytes frame0 = record(2);
    EXPECT_EQ((frame0[0] >> 4) & 0xF, 1) << "zlib";
    // The word "stored" on the second frame turns compression off. The upper four bits of the
    // first byte tell the two forms apart.
    const Bytes frame1 = record(3);
    EXPECT_EQ((frame1[0] >> 4) & 0xF, 0) << "stored";
    const Bytes f0 = unpack(frame0);
    // A 10-byte head and 3 x 2 pixels of two bytes make 22 bytes. The check stops the test before
    // the indexing below could run past the end.
    ASSERT_EQ(f0.size(), 10u + 3 * 2 * 2);
    // The width takes the low bits and the trim starts at bit 14: 3 + 16384 = 16387.
    EXPECT_EQ(f0[0] | f0[1] << 8, 3 | 1 << 14) << "width with its trim";
    // The cast to a signed 16-bit number is needed because the two bytes alone would read as
    // 65535.
    EXPECT_EQ(static_cast<std::int16_t>(f0[4] | f0[5] << 8), -1);
    EXPECT_EQ(f0[10] | f0[11] << 8, 0xF00F) << "opaque red in 4-4-4-4";
    // The second pixel is 0, 255, 0, 128. Keeping the upper four bits of each gives 0, F, 0, 8.
    EXPECT_EQ(f0[12] | f0[13] << 8, 0x0F08);
    const Bytes f1 = unpack(frame1);
    ASSERT_EQ(f1.size(), f0.size());
    // The first ten bytes are skipped because the heads differ: only the first frame sets an
    // origin and a trim.
    EXPECT_TRUE(std::equal(f1.begin() + 10, f1.end(), f0.begin() + 10)) << "same pixels, stored";

    // The loader starts at the parameter position read from the block head. `file` is declared
    // before `params`, so it is destroyed after it.
    RamFile file(archive.data(), static_cast<std::uint32_t>(archive.size()));
    ResourceRef<ParamsResourceData, 1> params(
        new RdtParamsResourceLoader(nullptr, &file, writer::getU32(archive, red + 12)));
    EXPECT_EQ(params->find("center", 0, 0)->getInt(0), 3) << "whole pixels";
    // LOOP finds the parameter written as "loop", under the key pair -1 -1 given in the source.
    // "center" has no key in the source and is found under 0 0.
    EXPECT_EQ(params->find("LOOP", -1, -1)->getValue()[0], 1);
}

TEST_F(ToolsTest, ProgramsBuildFilesAndRejectBadInputWithTheLine)
{
    // 400 equal letters shrink well and a single one cannot, so the packer has to choose a
    // different form for each file.
    dir.write("src/UI/Logo.txt", datatest::bytesOf(std::string(400, 'a')));
    dir.write("src/tiny", datatest::bytesOf("x"));
    const std::string arc = (dir.path() / "fs.arc").string();
    testsupport::CommandRun packed =
        testsupport::runCommand(tool("mkarc") + " " + (dir.path() / "src").string() + " " + arc);
    ASSERT_EQ(packed.status, 0) << packed.output;
    ASSERT_TRUE(fileMan->registerArchive("/fs.arc", true));
    // The file was packed as UI/Logo.txt and is asked for in lower case. The check after it must
    // stop the test on failure, since the reference is used next.
    Ref<File> logo = fileMan->get("ui/logo.txt");
    ASSERT_TRUE(logo);
    // The flags of the two files differ by 8 alone: 13 = 5 + 8.
    EXPECT_EQ(logo->getTypeFlags(), 13u) << "compressed because it shrinks";
    EXPECT_EQ(fileMan->get("tiny")->getTypeFlags(), 5u) << "stored because it does not";

    dir.write("bad.txt", datatest::bytesOf("language english\nOK = fine\nbroken line\n"));
    // The third line has no equals sign. The place is searched for anywhere in the output, as the
    // program is given the full path of the source.
    testsupport::CommandRun bad = testsupport::runCommand(tool("mkst2") + " " + (dir.path() / "bad.txt").string() +
                                                          " " + (dir.path() / "o.st2").string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("bad.txt:3:"), std::string::npos) << bad.output;

    // Here the text itself is well formed and the fault is the absent picture, which must still be
    // reported at the line that names it.
    dir.write("bad.rdt.txt", datatest::bytesOf("sprite a\nframe nothere.png\n"));
    testsupport::CommandRun badRdt = testsupport::runCommand(
        tool("mkrdt") + " " + (dir.path() / "bad.rdt.txt").string() + " " + (dir.path() / "o.rdt").string());
    EXPECT_EQ(badRdt.status, 1);
    EXPECT_NE(badRdt.output.find("bad.rdt.txt:2:"), std::string::npos) << badRdt.output;

    testsupport::CommandRun noFolder =
        testsupport::runCommand(tool("mkarc") + " " + (dir.path() / "none").string() + " " + arc);
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.output.find("not a folder"), std::string::npos);
}

TEST(RdtPixelTest, ConvertsPicturesIntoEveryPixelFormat)
{
    const Bytes rgba = {0xFF, 0x80, 0x08, 0xFF, 0x00, 0x00, 0xFF, 0x10};
    struct Case {
        unsigned format;
        Bytes expected;
    };
    // Values are stored low byte first. For the first pixel, format 1 keeps 31, 16, 1 and alpha 1,
    // which gives 0xFC03 and the bytes 03 FC. The second has alpha 0x10, whose top bit is 0, so
    // only blue remains: 0x003E.
    const Case cases[] = {
        {1, {0x03, 0xFC, 0x3E, 0x00}}, // R5 G5 B5 A1, alpha bit 0
        {2, {0x0F, 0xF8, 0xF1, 0x00}}, // R4 G4 B4 A4
        {3, rgba},
    };
    for (const Case& c : cases)
        EXPECT_EQ(writer::rdtConvertRgba(rgba.data(), 2, 1, c.format), c.expected) << c.format;

    // Index formats fill the whole power-of-two texture, low bits first.
    const Bytes indices = {1, 2, 3, 0};
    // Four pixels in a row still fill an 8 x 8 texture, 16 bytes at two bits each. The first byte
    // holds all four indices: 1 + 2 * 4 + 3 * 16 = 57, with the last index, 0, in the top bits.
    const Bytes two = writer::rdtPackIndices(indices.data(), 4, 1, writer::kIndex2);
    ASSERT_EQ(two.size(), 8u * 8 * 2 / 8);
    EXPECT_EQ(two[0], 1 | 2 << 2 | 3 << 4);
    // At four bits a texture row of 8 pixels takes 4 bytes, so the second row of the picture
    // begins at byte 4, not directly after the first two pixels.
    const Bytes four = writer::rdtPackIndices(indices.data(), 2, 2, writer::kIndex4b);
    ASSERT_EQ(four.size(), 8u * 8 * 4 / 8);
    EXPECT_EQ(four[0], 1 | 2 << 4);
    EXPECT_EQ(four[4], 3) << "the second row starts 8 pixels on";
    const Bytes big = {4};
    // Index 4 needs three bits and must be refused, not cut down to 0.
    EXPECT_THROW(writer::rdtPackIndices(big.data(), 1, 1, writer::kIndex2), std::runtime_error);
    // The side is a power of two and at least 8: 0 gives 8, and 20 is rounded up to 32.
    EXPECT_EQ(writer::rdtTextureSide(0), 8u);
    EXPECT_EQ(writer::rdtTextureSide(20), 32u);
}

namespace {

// Written files appear whole or not at all: no temporary file stays behind,
// and a file that cannot be written leaves what was there before.
TEST(ToolOutputTest, FilesAppearWholeOrNotAtAll)
{
    testsupport::TempDir dir;
    const std::string path = dir / "out.bin";
    writer::writeFile(path, Bytes{1, 2, 3});
    // The second write replaces the three bytes completely, and it uses a string where the first
    // used bytes.
    writer::writeFile(path, std::string("four"));
    EXPECT_EQ(writer::readFile(path), (Bytes{'f', 'o', 'u', 'r'}));
    writer::writePng(dir / "pic.png", 1, 1, Bytes{1, 2, 3, 4});
    // Looks at every entry left in the folder, after both the plain writes and the picture.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();

    // writeFile does not create folders: a target in an absent one throws, and the folder must
    // still be absent afterwards.
    EXPECT_THROW(writer::writeFile(dir / "missing/out.bin", Bytes{1}), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

} // namespace

} // namespace tools_test
