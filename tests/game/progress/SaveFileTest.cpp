// SAVE.DAT as the title writes it: a fresh record byte by byte, records that
// must not be trusted (damaged, another version, values out of range), and
// the save at exit.
#include <gtest/gtest.h>

#include <zlib.h>

#include "ProgressFixture.h"
#include "dslib/data/SaveFixture.h"

namespace save_file_test {

namespace {

using progresstest::ProgressTest;
using savetest::Bytes;
using savetest::le32;

// The checksummed record sits behind a header area of 1024 bytes, of which only the first 12 are
// filled here: magic, version and CRC. 1024 + 308 gives the 1332 bytes the first test expects.
constexpr std::size_t kSlotAt = 1024;
constexpr std::size_t kSlotSize = 308;

// Writes the lowest byte first whatever the host's byte order, so 102 becomes 0x66, 0, 0, 0.
// Nothing checks the range: at + 3 must lie inside b.
void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// The file a fresh record gives for these starting values, written from the
// record's documented offsets rather than from the title's structure.
Bytes freshFile(unsigned freeplay, unsigned assembly, std::uint8_t grade, unsigned meterLevel)
{
    // Starting from zeros means any field not set below is expected to be zero in a fresh record.
    Bytes slot(kSlotSize, 0);
    // Four minigame records of 36 bytes lie back to back, so minigame 2 has its starting level at
    // 96 and its level at 104.
    for (int m = 0; m < 4; ++m) {
        put32(slot, 36 * m + 24, freeplay);         // startingLevel
        slot[36 * m + 32] = std::uint8_t(freeplay); // level
    }
    slot[144] = std::uint8_t(assembly);
    slot[145] = std::uint8_t(assembly);
    put32(slot, 252, meterLevel);
    slot[304] = grade;

    Bytes file(kSlotAt + kSlotSize, 0);
    file[0] = 'K';
    file[1] = 'L';
    file[2] = 'O';
    file[3] = 'M';
    put32(file, 4, 102);
    // The CRC covers the slot alone, so it must be taken after the last slot field is set. Magic
    // and version lie outside it.
    put32(file, 8, std::uint32_t(crc32(0, slot.data(), uInt(slot.size()))));
    std::copy(slot.begin(), slot.end(), file.begin() + kSlotAt);
    return file;
}

TEST_F(ProgressTest, AFreshRecordIsWrittenByteForByte)
{
    useProfile({});
    loadRecord();
    const Bytes file = savetest::readFile(savePath());
    // An assertion rather than an expectation, because the loop below indexes expected by the size
    // of the file read.
    ASSERT_EQ(file.size(), 1332u);
    const Bytes expected = freshFile(2, 1, 1, 2);
    for (std::size_t i = 0; i < file.size(); ++i)
        ASSERT_EQ(int(file[i]), int(expected[i])) << "byte " << i;
}

TEST_F(ProgressTest, RecordsThatCannotBeTrustedStartAgainFromTheDefaults)
{
    struct Case {
        const char* name;
        void (*damage)(Bytes&);
    };
    // Only the first case breaks the CRC. The other two change header bytes the CRC does not
    // cover, so the header itself has to get them refused.
    const Case cases[] = {
        {"damaged CRC", [](Bytes& f) { f[kSlotAt + 288] ^= 0x01; }},
        {"version 101", [](Bytes& f) { put32(f, 4, 101); }},
        {"another magic", [](Bytes& f) { f[0] = 'X'; }},
    };
    // Values that later index fixed tables, written with a valid CRC.
    struct Range {
        const char* name;
        std::size_t offset;
        std::uint32_t value;
        bool word;
    };
    // Offsets count from the start of the slot: 36 * 2 + 32 is the level of minigame 2. The last
    // column tells a 32-bit field from a single byte.
    const Range ranges[] = {
        {"minigame level 3", 36 * 2 + 32, 3, false},
        {"assembly-line level 2", 144, 2, false},
        {"original assembly-line level 2", 145, 2, false},
        {"assembly-line letter 26", 146, 26, false},
        {"meter level 3", 252, 3, true},
    };
    useProfile({});
    const Bytes fresh = freshFile(2, 1, 1, 2);

    auto check = [&](const char* name, const Bytes& stored) {
        SCOPED_TRACE(name);
        // Without this, the copy set aside by an earlier case could stand in for one this case
        // failed to make.
        std::filesystem::remove(asidePath());
        savetest::writeFile(savePath(), stored);
        loadRecord();
        EXPECT_EQ(savetest::readFile(savePath()), fresh);
        EXPECT_EQ(savetest::readFile(asidePath()), stored) << "the old file is kept aside";
        EXPECT_TRUE(m_save->isSavingAllowed());
    };

    // Positive control: progress in range survives.
    Bytes good = fresh;
    good[kSlotAt + 32] = 2;
    // The sublevel is what sets this record apart from a fresh one, since the level is 2 in both.
    // A load that fell back to the defaults would read 0 here.
    good[kSlotAt + 33] = 7;
    put32(good, 8, std::uint32_t(crc32(0, good.data() + kSlotAt, kSlotSize)));
    savetest::writeFile(savePath(), good);
    loadRecord();
    EXPECT_EQ(m_save->getMinigameSubLevel(0), 7u);
    EXPECT_EQ(savetest::readFile(savePath()), good);

    for (const Case& c : cases) {
        Bytes stored = good;
        c.damage(stored);
        check(c.name, stored);
    }
    for (const Range& r : ranges) {
        Bytes stored = good;
        if (r.word)
            put32(stored, kSlotAt + r.offset, r.value);
        else
            stored[kSlotAt + r.offset] = std::uint8_t(r.value);
        // With the CRC made valid again, only the check of the value itself can turn the record
        // down.
        put32(stored, 8, std::uint32_t(crc32(0, stored.data() + kSlotAt, kSlotSize)));
        check(r.name, stored);
    }
}

TEST_F(ProgressTest, ChangesSinceTheLastSavePointAreWrittenAtExitOnlyWhenThereAreAny)
{
    useProfile({});
    loadRecord();
    // Comparing contents would miss a rewrite of the same bytes, so the test watches the file's
    // inode instead.
    const std::uint64_t before = savetest::inode(savePath());
    m_save->saveAtExit();
    EXPECT_EQ(savetest::inode(savePath()), before) << "nothing changed, nothing written";

    m_save->setMeterPoints(40);
    m_save->setMovementTutorialComplete();
    // The record moves to a local table so that its deinit() does the saving. The shared pointer
    // is cleared first, and release() keeps the fixture from owning the record as well.
    game::the.save = nullptr;
    game::Globals table;
    table.save = m_save.release();
    table.deinit(); // the title's exit

    loadRecord();
    EXPECT_EQ(m_save->getMeterPoints(), 40u);
    EXPECT_TRUE(m_save->isMovementTutorialComplete());
}

} // namespace

} // namespace save_file_test
