// The level data file as the level maker writes it and the level reads it:
// every record and parameter block comes back as native records, and a table
// of damaged files is refused, each with one line naming the fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dslib/data/BinaryResource.h"
#include "dslib/data/RamFile.h"
#include "game/foundation/Clickable.h"
#include "game/foundation/LevelFile.h"
#include "lib/LevelSource.h"
#include "lib/RelocWriter.h"
#include "lib/SourceText.h"

namespace level_file_test {

namespace {

using writer::Bytes;

// The numbers after spawn are type, x and y, then the parameters of that type. The group lines
// split the spawns into a group of five and a group of one. Both layers name the same tileset, and
// the floor runs from -40 to 680, past both sides of the 640 wide level.
const char* const SOURCE = R"(
level 640 272 main=1
tileset works 7 "levels/t/tiles.bin"
layer "levels/t/far.map" tileset=works tiles=80x34 parallax=2048,4096 scroll=16,0 budget=768 priority=2 wrap=1
layer "levels/t/main.map" tileset=works tiles=80x34 budget=1024 priority=1 wrap=1 wrap2=1
floor -40 232 680 232 one-way
wall-left 600 100 600 232 flags=4
group
spawn 0 100 226
spawn 161 200 150 "light" 2
spawn 177 400 232 3 "objects/doors/word"
spawn 5 10 20 40 101 1 0 1 1
spawn 170 620 140
group
spawn 27 1 2 null 1
)";

// A level file with its relocation entries exposed for damage.
struct LevelBlob {
    // The file starts with a marker word, then the payload's offset at byte 4, then relocation
    // entries from byte 8 up to the payload. An entry is the payload offset of a word that holds a
    // pointer.
    Bytes bytes;
    std::uint32_t payloadAt = 0;

    explicit LevelBlob(const std::string& source = SOURCE)
        : bytes(writer::writeLevel(writer::parseLevelSource(source, "test.txt")))
    {
        payloadAt = writer::getU32(bytes, 4);
    }
    // Takes an offset into the payload, as the stored pointers are, so a value read here can be
    // passed straight back in to follow it.
    std::uint32_t word(std::uint32_t payloadOffset) const { return writer::getU32(bytes, payloadAt + payloadOffset); }
    void setWord(std::uint32_t payloadOffset, std::uint32_t v) { writer::setU32(bytes, payloadAt + payloadOffset, v); }
    // Takes the pointer word off the relocation table (its entry then names
    // word 0, which is listed anyway).
    void unlist(std::uint32_t payloadOffset)
    {
        // The entry is overwritten, not removed, so the table keeps its length and the payload
        // stays where it is.
        for (std::uint32_t at = 8; at < payloadAt; at += 4)
            if (writer::getU32(bytes, at) == payloadOffset) writer::setU32(bytes, at, 0);
    }
    // Adds the pointer word to the relocation table.
    void list(std::uint32_t payloadOffset)
    {
        std::vector<std::uint32_t> entries{payloadOffset};
        for (std::uint32_t at = 8; at < payloadAt; at += 4)
            entries.push_back(writer::getU32(bytes, at));
        std::sort(entries.begin(), entries.end());
        bytes = writer::buildRelocatable(Bytes(bytes.begin() + payloadAt, bytes.end()), entries);
        // The longer table moves the payload, so its place is read again. Offsets the caller
        // already holds stay good, as they count from the start of the payload.
        payloadAt = writer::getU32(bytes, 4);
    }
    // Word 0 points to the level record. The damage cases rely on its shape: layer count at +0,
    // width at +2, group count at +6, then pointers to the groups at +8, the layers at +12 and the
    // collision at +16. A group takes 8 bytes, with its records pointer at +4.
    std::uint32_t levelAt() const { return word(0); }
};

// Loads the bytes as the resource manager does and reads them.
struct Loaded {
    // The order of the members matters: destruction runs the other way, file first, then blob,
    // then bytes, and the loader's file is set up over the storage of bytes.
    Bytes bytes;
    dslib::ResourceRef<dslib::BinaryResourceData, 1> blob;
    game::LevelFile file;
    bool ok = false;

    explicit Loaded(Bytes b) : bytes(std::move(b))
    {
        auto* ram = new dslib::RamFile(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        blob = dslib::ResourceRef<dslib::BinaryResourceData, 1>(
            new dslib::BinaryResourceLoader(Ref<dslib::File>(ram), 4, -1));
        ok = blob.get() && file.read(*blob.get());
    }
};

TEST(LevelFile, ReadsEveryRecordIntoNativeRecords)
{
    Loaded l(LevelBlob().bytes);
    ASSERT_TRUE(l.ok) << l.file.error();
    const dslib::LevelData& level = *l.file.data();
    EXPECT_EQ(level.layerCount, 2);
    EXPECT_EQ(level.mainLayerPriority, 1);
    EXPECT_EQ(level.width, 640);
    EXPECT_EQ(level.height, 272);
    ASSERT_EQ(level.spawnGroupCount, 2);

    const dslib::SpawnGroup& first = level.spawnGroups[0];
    ASSERT_EQ(first.count, 5u);
    EXPECT_EQ(first.objects[0].type, 0u);
    EXPECT_EQ(first.objects[0].x, 100);
    EXPECT_EQ(first.objects[0].y, 226);
    EXPECT_EQ(first.objects[0].params, nullptr);
    // A toy's block reads as the toy's own parameter struct.
    const auto* toy = static_cast<const game::ClickableSpawnParams*>(first.objects[1].params);
    ASSERT_NE(toy, nullptr);
    EXPECT_STREQ(toy->name, "light");
    EXPECT_EQ(toy->mode, 2);
    // The parameters come as an untyped pointer, so this struct has to match the block's fields in
    // order and type: the button id, then the name as a native pointer.
    struct Entrance {
        std::int32_t buttonId;
        const char* name;
    };
    const auto* door = static_cast<const Entrance*>(first.objects[2].params);
    EXPECT_EQ(door->buttonId, 3);
    EXPECT_STREQ(door->name, "objects/doors/word");
    // The source line gives 40 and 101 and then four byte values; the word between height and
    // width has no value in the text.
    struct Trigger {
        std::int32_t height, unused, width;
        std::uint8_t bias1, bias2, bias3, bits;
    };
    const auto* trigger = static_cast<const Trigger*>(first.objects[3].params);
    EXPECT_EQ(trigger->height, 40);
    EXPECT_EQ(trigger->width, 101);
    EXPECT_EQ(trigger->bias1, 1);
    EXPECT_EQ(trigger->bias2, 0);
    EXPECT_EQ(trigger->bits, 1);
    EXPECT_EQ(first.objects[4].params, nullptr) << "a type that takes no parameters";
    const dslib::SpawnGroup& second = level.spawnGroups[1];
    ASSERT_EQ(second.count, 1u);
    struct Persistent {
        const char* name;
        std::uint8_t numbered;
    };
    const auto* item = static_cast<const Persistent*>(second.objects[0].params);
    EXPECT_EQ(item->name, nullptr) << "a null string stays null";
    EXPECT_EQ(item->numbered, 1);

    const dslib::BGLayerData& far = level.layers[0];
    EXPECT_STREQ(far.name, "levels/t/far.map");
    EXPECT_STREQ(static_cast<const char*>(far.tileset), "levels/t/tiles.bin");
    EXPECT_EQ(far.tilesetValue, 7);
    EXPECT_EQ(far.mapWidth, 80);
    EXPECT_EQ(far.parallaxX, 2048);
    EXPECT_EQ(far.parallaxY, 4096);
    EXPECT_EQ(far.autoScrollX, 16);
    EXPECT_EQ(far.tileCount, 768);
    EXPECT_EQ(far.priority, 2);
    EXPECT_EQ(far.wrap, 1);
    EXPECT_EQ(level.layers[1].tileset, far.tileset) << "one tileset record, shared";
    EXPECT_EQ(level.layers[1].wrap2, 1);

    ASSERT_NE(level.collision, nullptr);
    ASSERT_EQ(level.collision->count, 2);
    const dslib::CollisionVector& floor = level.collision->vectors[0];
    // The two ends become a centre, a unit direction and a half length in 20.12 fixed point: (-40
    // + 680) / 2 = 320 and (680 + 40) / 2 = 360, and a direction of 4096 is 1.
    EXPECT_EQ(floor.centreX, 320 << 12);
    EXPECT_EQ(floor.centreY, 232 << 12);
    EXPECT_EQ(floor.directionX, 4096);
    EXPECT_EQ(floor.directionY, 0);
    EXPECT_EQ(floor.halfLength, 360 << 12);
    EXPECT_EQ(floor.type, dslib::CollisionVector::TYPE_FLOOR);
    EXPECT_EQ(floor.flags, dslib::CollisionVector::FLAG_ONE_WAY);
    EXPECT_EQ(floor.owner, nullptr);
    const dslib::CollisionVector& wall = level.collision->vectors[1];
    EXPECT_EQ(wall.type, dslib::CollisionVector::TYPE_WALL_FACING_LEFT);
    // The wall runs from y 100 to y 232 at a fixed x, so its direction is 1 along y.
    EXPECT_EQ(wall.directionY, 4096);
    EXPECT_EQ(wall.flags, 4);
}

// Each row damages a fresh copy of the good file and names a piece of the expected refusal, so a
// file refused for a different reason fails the test.
TEST(LevelFile, RefusesDamagedFilesWithOneLineNamingTheFault)
{
    struct Case {
        const char* name;
        void (*damage)(LevelBlob&);
        const char* error; // a part of the refusal's text
    };
    const Case cases[] = {
        {"plain bytes, not relocatable", [](LevelBlob& b) { writer::setU32(b.bytes, 0, 0x12345678); },
         "not a relocatable"},
        {"the level pointer not listed",
         [](LevelBlob& b) {
             // The entry for word 0 is turned to word 4, so the level pointer keeps its value but
             // is no longer listed.
             for (std::uint32_t at = 8; at < b.payloadAt; at += 4)
                 if (writer::getU32(b.bytes, at) == 0) writer::setU32(b.bytes, at, 4);
         },
         "level pointer"},
        {"nine layers", [](LevelBlob& b) { b.bytes[b.payloadAt + b.levelAt()] = 9; }, "9 layers, at most 8"},
        {"no width", [](LevelBlob& b) { writer::setU16(b.bytes, b.payloadAt + b.levelAt() + 2, 0); }, "is empty"},
        {"groups past the payload", [](LevelBlob& b) { writer::setU16(b.bytes, b.payloadAt + b.levelAt() + 6, 60000); },
         "spawn groups at"},
        {"records past the payload", [](LevelBlob& b) { b.setWord(b.word(b.levelAt() + 8), 0x10000000); },
         "records at"},
        {"groups sharing more records than the payload holds",
         [](LevelBlob& b) {
             std::string source = "level 10 10\nspawn 0 1 1\nspawn 0 2 2\nspawn 0 3 3\n";
             for (int i = 0; i < 40; ++i)
                 source += "group\n";
             b = LevelBlob(source);
             // Every group names the first group's three records.
             const std::uint32_t groups = b.word(b.levelAt() + 8);
             const std::uint32_t records = b.word(groups + 4);
             for (std::uint32_t g = 1; g <= 40; ++g) {
                 b.setWord(groups + g * 8, 3);
                 b.setWord(groups + g * 8 + 4, records);
                 // Listed as well, so that the refusal is about the sum and not about an unlisted
                 // pointer. Taken singly each group's range is good, but the 41 groups together
                 // claim 123 records where three were written.
                 b.list(groups + g * 8 + 4);
             }
         },
         "more than the payload"},
        {"a parameter pointer not listed",
         [](LevelBlob& b) {
             const std::uint32_t records = b.word(b.word(b.levelAt() + 8) + 4);
             // A spawn record takes 16 bytes with its parameter pointer at +12, so this is the
             // pointer of the second record, the toy.
             b.unlist(records + 16 + 12);
         },
         "parameter pointer is not listed"},
        {"a string without an end",
         [](LevelBlob& b) {
             // Overwrites the run of zeros at the end of the file, so that a string stored last
             // loses its terminator and runs on to the end of the payload.
             for (auto it = b.bytes.rbegin(); it != b.bytes.rend() && *it == 0; ++it)
                 *it = 'x';
         },
         "string pointer"},
        {"a layer name without an end",
         [](LevelBlob& b) { std::memset(&b.bytes[b.payloadAt + b.word(b.levelAt() + 12)], 'a', 256); },
         "map name has no end"},
        {"a tileset pointer not listed", [](LevelBlob& b) { b.unlist(b.word(b.levelAt() + 12) + 256); },
         "tileset pointer"},
        {"segments past the payload",
         [](LevelBlob& b) { writer::setU16(b.bytes, b.payloadAt + b.word(b.levelAt() + 16), 0xFFFF); }, "segments at"},
        {"the collision pointer outside the payload",
         [](LevelBlob& b) {
             for (std::uint32_t at = 8; at < b.payloadAt; at += 4)
                 if (writer::getU32(b.bytes, at) == b.levelAt() + 16) writer::setU32(b.bytes, at, 0);
             b.setWord(b.levelAt() + 16, 0x7FFFFFF0);
         },
         "not a listed pointer"},
    };
    // The unchanged file reads.
    ASSERT_TRUE(Loaded(LevelBlob().bytes).ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelBlob blob;
        c.damage(blob);
        // Output is captured around the load alone, so the refusal line can be compared with the
        // error text.
        testing::internal::CaptureStdout();
        Loaded l(blob.bytes);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(l.ok);
        // A refusal must not leave a half-read level for the caller to pick up.
        EXPECT_EQ(l.file.data(), nullptr);
        EXPECT_NE(l.file.error().find(c.error), std::string::npos) << l.file.error();
        EXPECT_NE(printed.find("LevelFile: " + l.file.error() + "\n"), std::string::npos) << printed;
    }
}

// The first read fails on 2 bytes, too few for the 4-byte level pointer, and its error text must
// be gone after the second. That second read uses a blob l.file has already read, so reading must
// not use the blob up.
TEST(LevelFile, AGoodReadAfterARefusalStandsAlone)
{
    game::LevelFile file;
    const std::vector<std::uint32_t> none;
    const std::uint8_t tiny[2] = {1, 2};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(file.read(tiny, 2, none));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(file.error().find("holds no level pointer"), std::string::npos);
    Loaded l(LevelBlob().bytes);
    ASSERT_TRUE(l.ok);
    ASSERT_TRUE(file.read(*l.blob.get()));
    EXPECT_TRUE(file.error().empty());
    EXPECT_EQ(file.data()->spawnGroups[0].count, 5u);
}

TEST(LevelMaker, NamesTheFileAndLineOfEveryMistake)
{
    struct Case {
        const char* name;
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"no level line", "# nothing\n", "test.txt:1: no level line"},
        {"a statement before the level", "floor 0 0 1 0\nlevel 10 10\n", "test.txt:1: the level line comes first"},
        {"too few parameters", "level 10 10\nspawn 177 0 0 1\n", "test.txt:2: spawn type 177 takes more"},
        {"too many parameters", "level 10 10\nspawn 0 0 0 \"x\"\n", "test.txt:2: spawn type 0 takes no parameters"},
        {"a byte out of range", "level 10 10\nspawn 27 0 0 \"a\" 256\n", "test.txt:2:"},
        {"an unknown tileset", "level 10 10\nlayer \"m\" tileset=none\n", "test.txt:2: unknown tileset none"},
        {"a ninth layer",
         "level 10 10\nlayer a\nlayer a\nlayer a\nlayer a\nlayer a\nlayer a\nlayer a\nlayer a\nlayer a\n",
         "test.txt:10: a level has at most 8 layers"},
        {"an unknown statement", "level 10 10\nbridge 1 2\n", "test.txt:2: unknown statement bridge"},
        {"a level without size", "level 0 10\n", "test.txt:1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            writer::parseLevelSource(c.source, "test.txt");
            // Reached when nothing was thrown. An exception of a different type is not caught here
            // and fails the test through the framework.
            ADD_FAILURE() << "accepted";
        } catch (const writer::SourceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

} // namespace

} // namespace level_file_test
