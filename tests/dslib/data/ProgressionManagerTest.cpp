// The progression store: lock queries over its tables and its saved form
// through the paged stream.

#include "SaveFixture.h"
#include "support/Mutations.h"

#include <cstdlib>
#include <memory>

#include "dslib/data/BackupStream.h"
#include "dslib/data/ProgressionManager.h"

namespace progression_manager_test {

using namespace savetest;
using dslib::BufferedForwardBackupStreamRead;
using dslib::BufferedForwardBackupStreamWrite;
using dslib::MasterLevelTable;
using dslib::MasterUnlockTable;
using dslib::ProgressionManager;
using dslib::UnlockEntry;

namespace {

const std::uint32_t END = ProgressionManager::END_OF_TABLE;

// Statistics blocks: a size word (itself included) and the statistics.
const std::uint32_t statsA[3] = {12, 0x11111111, 0x22222222};
const std::uint32_t statsB[3] = {12, 0x33333333, 0x44444444};
const std::uint32_t statsC[3] = {12, 0x55555555, 0x66666666};

// A 1 in the last column makes a level start locked, so level 1 starts open and level 2 closed.
// The -1 in the fourth column is what sets level 3 apart from the two saved ones.
const MasterLevelTable levels[] = {
    {1, "meadow", statsA, 0, 0, 0},
    {2, "cave", statsB, 0, 0, 1},
    {3, "secret", statsC, -1, 0, 1}, // kept out of the save
    {END, nullptr, nullptr, 0, 0, 0},
};

struct Calls {
    int setup = 0, teardown = 0, unlocked = 0, locked = 0;
} g_calls;

// Gives the entry three zeroed bytes, which the saved form then carries. The check for existing
// data matters because reset() runs the setup again: an entry that still has its buffer keeps it
// instead of losing the pointer to a new one.
void setupWithData(UnlockEntry* e)
{
    ++g_calls.setup;
    if (!e->data) {
        e->data = std::calloc(1, 3);
        e->dataSize = 3;
    }
}
void teardown(UnlockEntry*)
{
    ++g_calls.teardown;
}
void onUnlock(UnlockEntry*)
{
    ++g_calls.unlocked;
}
void onLock(UnlockEntry*)
{
    ++g_calls.locked;
}

// Entry 7 starts locked and has callbacks and data. Entry 9 starts unlocked with all its callbacks
// null, so the manager has to test a callback before calling it.
const MasterUnlockTable unlockables[] = {
    {7, setupWithData, nullptr, teardown, onUnlock, onLock, 1},
    {9, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {END, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

class ProgressionTest : public SaveFolder {
protected:
    void SetUp() override
    {
        SaveFolder::SetUp();
        ASSERT_TRUE(dslib::Backup::init());
        g_calls = Calls();
    }

    // The result is taken before the flush, and the flush runs even after a refusal. The start is
    // a byte position in the save file.
    static bool write(ProgressionManager& manager, std::uint32_t start, std::uint32_t length = 256)
    {
        BufferedForwardBackupStreamWrite stream(start, length);
        const bool result = manager.serialize(stream);
        stream.flush();
        return result;
    }
    static bool read(ProgressionManager& manager, std::uint32_t start, std::uint32_t length = 256)
    {
        BufferedForwardBackupStreamRead stream(start, length);
        return manager.serialize(stream);
    }
    // Progress a player made: level 2's statistics changed and it and
    // unlockable 7 (with its first byte set) unlocked.
    static void makeProgress(ProgressionManager& manager)
    {
        // Index 2 is the second statistic, because the size word sits at index 0. The write goes
        // to the manager's own copy: the table's block is const, and reset() can still bring its
        // values back.
        static_cast<std::uint32_t*>(manager.getLevelStats(2))[2] = 0xCAFE;
        manager.unlockLevel(2);
        manager.unlockUnlockable(7);
        static_cast<std::uint8_t*>(manager.getUnlockableUnlockEntry(7)->data)[0] = 0x5A;
    }
    static std::uint32_t stat(ProgressionManager& manager, std::uint32_t id, int word)
    {
        return static_cast<const std::uint32_t*>(manager.getLevelStats(id))[word];
    }
};

} // namespace

TEST_F(ProgressionTest, LocksAndLookups)
{
    ProgressionManager manager;
    manager.init(levels, unlockables);
    EXPECT_EQ(manager.getLevelCount(), 3u);
    EXPECT_EQ(g_calls.setup, 1);

    EXPECT_TRUE(manager.isLevelUnlocked(1));
    EXPECT_FALSE(manager.isLevelUnlocked(2));
    EXPECT_FALSE(manager.isLevelUnlocked(42)) << "unknown";
    EXPECT_EQ(manager.getLevelIDByName("cave"), 2u);
    EXPECT_EQ(manager.getLevelIDByName("nowhere"), 0u);
    EXPECT_FALSE(manager.isLevelUnlockedByName("nowhere"));
    // The comparison is by address: the manager hands out rows of the caller's table, so the table
    // must outlive their use.
    EXPECT_EQ(manager.getLevelTableEntry(3), &levels[2]);
    EXPECT_EQ(stat(manager, 2, 1), 0x33333333u);
    ::testing::internal::CaptureStdout();
    EXPECT_STREQ(manager.getLevelName(1), "meadow");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Accessing Level: meadow\n");
    EXPECT_EQ(manager.getLevelNameByID(42), nullptr);

    manager.unlockLevel(2);
    EXPECT_TRUE(manager.isLevelUnlocked(2));
    manager.lockLevel(1);
    EXPECT_FALSE(manager.isLevelUnlocked(1));
    manager.unlockAllLevels();
    EXPECT_TRUE(manager.isLevelUnlocked(1) && manager.isLevelUnlocked(3));

    EXPECT_FALSE(manager.isUnlockableUnlocked(7));
    manager.unlockUnlockable(7);
    EXPECT_TRUE(manager.isUnlockableUnlocked(7));
    manager.lockUnlockable(7);
    manager.lockUnlockable(8); // unknown: nothing
    EXPECT_EQ(g_calls.unlocked, 1);
    EXPECT_EQ(g_calls.locked, 1);

    manager.setCurrentLevelID(1);
    manager.setCurrentLevelID(2);
    EXPECT_EQ(manager.getCurrentLevelID(), 2u);
    EXPECT_EQ(manager.getLastLevelID(), 1u);

    // Spoils a statistic so that reset() has something to restore. The locks return to the table's
    // values as well: level 2 was opened above and ends closed.
    static_cast<std::uint32_t*>(manager.getLevelStats(1))[1] = 5;
    manager.reset();
    EXPECT_EQ(stat(manager, 1, 1), 0x11111111u);
    EXPECT_TRUE(manager.isLevelUnlocked(1));
    EXPECT_FALSE(manager.isLevelUnlocked(2));
    EXPECT_EQ(g_calls.setup, 2);

    manager.deinit();
    // Setup ran twice, at init() and at reset(), yet teardown ran once, so the two callbacks do
    // not pair up across a reset().
    EXPECT_EQ(g_calls.teardown, 1);
    EXPECT_EQ(manager.getLevelUnlockEntry(1), nullptr);
}

TEST_F(ProgressionTest, TheSavedFormByteForByte)
{
    ProgressionManager manager;
    manager.init(levels, unlockables);
    static_cast<std::uint8_t*>(manager.getUnlockableUnlockEntry(7)->data)[1] = 0xAB;
    ASSERT_TRUE(write(manager, 2048, 64));
    const Bytes file = readFile(path());
    // The form takes 3 + 9 + 9 + 2 + 5 + 2 = 30 bytes, and a 12-byte block is stored without its
    // size word as 8. Lock flags are bits in table order, a set bit meaning locked: level 2 is the
    // second saved level, so bit 1 gives 0x02, and unlockable 7 is the first entry, so bit 0 gives
    // 0x01.
    const Bytes expected = {
        2, 8,    0x02,                                     // two saved levels, 8 bytes each; level 2 locked
        1, 0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22, //
        2, 0x33, 0x33, 0x33, 0x33, 0x44, 0x44, 0x44, 0x44, //
        2, 0x01,                                           // two unlockables; 7 locked
        7, 3,    0x00, 0xAB, 0x00,                         // its own three bytes
        9, 0,                                              // no data
    };
    ASSERT_GE(file.size(), 2048u + expected.size());
    EXPECT_EQ(Bytes(file.begin() + 2048, file.begin() + 2048 + expected.size()), expected);
}

TEST_F(ProgressionTest, ProgressRoundTripsAndUnsavedLevelsKeepTheirState)
{
    ProgressionManager manager;
    manager.init(levels, unlockables);
    makeProgress(manager);
    ASSERT_TRUE(write(manager, 1024));

    ProgressionManager other;
    other.init(levels, unlockables);
    // Opened here but locked in the manager that saved, so a load that touched level 3 would show.
    other.unlockLevel(3);
    ASSERT_TRUE(read(other, 1024));
    EXPECT_EQ(stat(other, 2, 2), 0xCAFEu);
    EXPECT_EQ(stat(other, 2, 1), 0x33333333u);
    EXPECT_TRUE(other.isLevelUnlocked(2));
    EXPECT_TRUE(other.isUnlockableUnlocked(7));
    EXPECT_EQ(static_cast<std::uint8_t*>(other.getUnlockableUnlockEntry(7)->data)[0], 0x5A);
    EXPECT_TRUE(other.isLevelUnlocked(3)) << "absent from the saved form, so untouched";
}

TEST_F(ProgressionTest, TablesThatDoNotFitTheOneByteFieldsAreRefusedWhole)
{
    // 80 words make 320 bytes. Less the size word, 316 are left to save, a length that one byte
    // cannot hold.
    static std::uint32_t bigStats[80] = {320};
    static const std::uint32_t small[2] = {8, 1};
    std::vector<MasterLevelTable> tooMany;
    // The ids 0 to 255 all fit a byte, so the count of 256 is the one thing wrong with this table.
    for (std::uint32_t id = 0; id < 256; ++id)
        tooMany.push_back({id, "level", small, 0, 0, 0});
    tooMany.push_back({END, nullptr, nullptr, 0, 0, 0});
    const MasterLevelTable bigId[] = {{300, "far", small, 0, 0, 0}, {END, nullptr, nullptr, 0, 0, 0}};
    const MasterLevelTable bigBlock[] = {{1, "big", bigStats, 0, 0, 0}, {END, nullptr, nullptr, 0, 0, 0}};
    struct Case {
        const char* name;
        const MasterLevelTable* levels;
    };
    // data() points into the vector, so tooMany must not change until the loop is done; the erase
    // comes after it.
    const Case cases[] = {
        {"256 saved levels", tooMany.data()}, {"a level id over 255", bigId}, {"316 bytes of statistics", bigBlock}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressionManager manager;
        manager.init(c.levels, nullptr);
        // A stream of its own rather than write(), since the position is needed afterwards.
        // Position 0 shows that the limits are checked before the first byte goes out, not halfway
        // through the tables.
        BufferedForwardBackupStreamWrite stream(1024, 256);
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(manager.serialize(stream));
        EXPECT_NE(::testing::internal::GetCapturedStdout().find("not fit"), std::string::npos);
        EXPECT_EQ(stream.getPosition(), 0u) << "nothing written";
    }

    // 255 saved levels fit.
    tooMany.erase(tooMany.begin());
    ProgressionManager manager;
    manager.init(tooMany.data(), nullptr);
    // Each level takes an id byte and 8 - 4 = 4 bytes of statistics, so 255 levels need more than
    // 1275 bytes, too many for the default length of 256.
    EXPECT_TRUE(write(manager, 1024, 4096));
}

TEST_F(ProgressionTest, TheClusterStreamIsNotUsed)
{
    ProgressionManager manager;
    manager.init(levels, unlockables);
    dslib::BackupStreamWrite stream(0, 64);
    EXPECT_FALSE(manager.serialize(stream));
}

TEST_F(ProgressionTest, DamagedSavedFormsChangeOnlyTheSavedFields)
{
    ProgressionManager saved;
    saved.init(levels, unlockables);
    makeProgress(saved);
    std::uint32_t formLength = 0;
    {
        BufferedForwardBackupStreamWrite stream(1024, 256);
        ASSERT_TRUE(saved.serialize(stream));
        // The position counts from the start of the stream, not of the file, so it is the length
        // of the form: 30 bytes.
        formLength = stream.getPosition();
        stream.flush();
    }
    const Bytes file = readFile(path());
    ASSERT_GE(file.size(), 1024u + formLength);
    const Bytes form(file.begin() + 1024, file.begin() + 1024 + formLength);

    // The 1024 zeros put the bytes back at the position the reader starts from. The manager is set
    // up afresh, and level 3 is opened so that its state differs from the table's.
    const auto load = [&](const Bytes& bytes, ProgressionManager& manager) {
        Bytes image(1024, 0);
        image.insert(image.end(), bytes.begin(), bytes.end());
        writeFile(path(), image);
        manager.init(levels, unlockables);
        manager.unlockLevel(3);
        // A readable device never refuses: a cut form reads as zeros.
        EXPECT_TRUE(read(manager, 1024));
        // Only the saved fields of known records change.
        EXPECT_EQ(manager.getLevelCount(), 3u);
        for (std::uint32_t id : {1u, 2u, 3u})
            EXPECT_EQ(stat(manager, id, 0), 12u) << id;
        for (std::uint32_t id : {0u, 4u, 255u})
            EXPECT_EQ(manager.getLevelUnlockEntry(id), nullptr) << id;
        EXPECT_EQ(manager.getUnlockableUnlockEntry(7)->dataSize, 3u);
        // The level kept out of the save keeps its state whatever the form names.
        EXPECT_TRUE(manager.isLevelUnlocked(3));
        EXPECT_EQ(stat(manager, 3, 1), 0x55555555u);
        EXPECT_EQ(stat(manager, 3, 2), 0x66666666u);
    };
    {
        ProgressionManager manager;
        load(form, manager);
        EXPECT_EQ(stat(manager, 2, 2), 0xCAFEu);
        EXPECT_TRUE(manager.isLevelUnlocked(2));
        EXPECT_TRUE(manager.isUnlockableUnlocked(7));
        EXPECT_EQ(static_cast<std::uint8_t*>(manager.getUnlockableUnlockEntry(7)->data)[0], 0x5A);
        EXPECT_TRUE(manager.isLevelUnlocked(3)) << "absent from the saved form, so untouched";
    }
    {
        // A form naming the unsaved level in place of level 2, which is locked there.
        Bytes renamed = form;
        // Three leading bytes and the 9 bytes of level 1 come first, so index 12 is level 2's id.
        // The checks on level 3 inside load() then do the work.
        ASSERT_EQ(renamed[12], 2u);
        renamed[12] = 3;
        ProgressionManager manager;
        load(renamed, manager);
    }
    testsupport::forEachVariant(
        form,
        [&](Bytes& bytes) {
            ProgressionManager manager;
            load(bytes, manager);
        },
        100);
}

} // namespace progression_manager_test
