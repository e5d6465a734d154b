// The save device and its paged streams, on a real file in a temporary folder.

#include "SaveFixture.h"

#include <cerrno>
#include <memory>

#include "app/fopenAtomic.h"
#include "dslib/core/Math.h"
#include "dslib/data/BackupStream.h"
#include "port/Crc32.h"
#include "support/MovePaths.h"

namespace backup_test {

using namespace savetest;
using dslib::Backup;
using dslib::BufferedForwardBackupStream;
using dslib::BufferedForwardBackupStreamRead;
using dslib::BufferedForwardBackupStreamWrite;

namespace {

std::vector<std::pair<std::uint32_t, bool>> g_errors;
void recordError(std::uint32_t code, bool flag)
{
    g_errors.emplace_back(code, flag);
}

std::uint32_t crcOf(const void* bytes, std::uint32_t count)
{
    dslib::Math::initCRC32Table();
    return MATH_CalcCRC32(dslib::Math::g_crc32Table, bytes, count);
}

Bytes pattern(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// Writes a region through a paged writer and flushes it.
bool writeRegion(std::uint32_t start, Bytes bytes)
{
    BufferedForwardBackupStreamWrite stream(start, static_cast<std::uint32_t>(bytes.size()));
    stream.serialize(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    stream.flush();
    return !stream.hasFailed();
}

class BackupTest : public SaveFolder {
protected:
    void SetUp() override
    {
        SaveFolder::SetUp();
        g_errors.clear();
        ASSERT_TRUE(Backup::init());
        Backup::setErrorCallback(&recordError);
    }
};

} // namespace

TEST_F(BackupTest, InitCreatesAFileOfZerosAndLeavesAnExistingFileAlone)
{
    EXPECT_TRUE(Backup::isInitialized());
    EXPECT_EQ(readFile(path()), Bytes(1024, 0));
    EXPECT_EQ(std::string(Backup::getPath()), path());

    const Bytes existing = {'h', 'e', 'l', 'l', 'o'};
    writeFile(path(), existing);
    const std::uint64_t before = inode(path());
    EXPECT_TRUE(Backup::init());
    EXPECT_EQ(readFile(path()), existing);
    EXPECT_EQ(inode(path()), before);
}

// A write killed before its close leaves its temporary beside the save; the
// next start clears those of the save and of the save kept aside, and
// nothing else.
TEST_F(BackupTest, InitClearsOnlyTheTemporariesOfKilledWrites)
{
    const Bytes save = pattern(1024, 3), kept = pattern(1024, 9);
    writeFile(path(), save);
    writeFile(aside(), kept);
    const std::string stale[] = {path() + ".tmpAbC123", aside() + ".tmp0Zz9aQ"};
    const std::string others[] = {path() + ".tmp", path() + ".tmpAbC1234", dir + "/OTHER.DAT.tmpAbC123",
                                  path() + ".bak2"};
    for (const std::string& name : stale)
        writeFile(name, pattern(700, 1));
    for (const std::string& name : others)
        writeFile(name, pattern(10, 2));
    ASSERT_TRUE(Backup::init());
    for (const std::string& name : stale)
        EXPECT_FALSE(std::filesystem::exists(name)) << name;
    for (const std::string& name : others)
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
    EXPECT_EQ(readFile(path()), save);
    EXPECT_EQ(readFile(aside()), kept);
}

TEST_F(BackupTest, InitFailsWithoutAWritableFolder)
{
    useFolder(dir + "/missing");
    EXPECT_FALSE(Backup::init());
    EXPECT_FALSE(Backup::isInitialized());
    EXPECT_FALSE(exists(dir + "/missing"));
}

TEST_F(BackupTest, ReadCases)
{
    writeFile(path(), pattern(1024, 1));
    struct Case {
        const char* name;
        std::uint32_t offset, size;
        std::uint32_t result;
        std::uint32_t fromFile; // leading bytes that come from the file; the rest are zeros
    };
    const Case cases[] = {
        {"inside", 10, 100, 0, 100},
        {"running off the end", 1000, 100, 0, 24},
        {"starting at the end", 1024, 16, 0, 0},
        {"starting past the end", 2000, 100, 1, 0},
    };
    const Bytes file = readFile(path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_errors.clear();
        Bytes buffer(c.size, 0xAA);
        EXPECT_EQ(Backup::read(c.offset, buffer.data(), c.size), c.result);
        for (std::uint32_t i = 0; i < c.size; ++i)
            ASSERT_EQ(buffer[i], i < c.fromFile ? file[c.offset + i] : 0) << "byte " << i;
        EXPECT_EQ(g_errors.size(), c.result ? 1u : 0u);
        if (c.result) {
            EXPECT_EQ(g_errors[0], std::make_pair(1u, false));
        }
    }
}

TEST_F(BackupTest, AFailedReadIsZeroedReportedAndPrinted)
{
    writeFile(path(), pattern(1024, 1));
    breakDevice();
    Bytes buffer(64, 0xAA);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Backup::read(0, buffer.data(), 64), 1u);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(buffer, Bytes(64, 0));
    EXPECT_EQ(g_errors.size(), 1u);
    EXPECT_NE(printed.find("Backup: read failed"), std::string::npos) << printed;
    restoreDevice();
}

TEST_F(BackupTest, WritePastTheEndFillsTheGapWithZeros)
{
    const Bytes old = pattern(1024, 3);
    writeFile(path(), old);
    const Bytes bytes = pattern(16, 99);
    EXPECT_EQ(Backup::write(2048, bytes.data(), 16), 0u);
    const Bytes file = readFile(path());
    ASSERT_EQ(file.size(), 2064u);
    EXPECT_TRUE(std::equal(old.begin(), old.end(), file.begin()));
    EXPECT_TRUE(std::all_of(file.begin() + 1024, file.begin() + 2048, [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.begin() + 2048));
}

TEST_F(BackupTest, AWriteToAMissingOrUnwritableFileFailsAndCreatesNothing)
{
    const Bytes bytes = pattern(16, 5);
    std::filesystem::remove(path());
    EXPECT_EQ(Backup::write(0, bytes.data(), 16), 1u);
    EXPECT_FALSE(exists(path()));
    EXPECT_EQ(g_errors.size(), 1u);

    ASSERT_TRUE(Backup::init());
    breakDevice();
    EXPECT_EQ(Backup::write(0, bytes.data(), 16), 1u);
    restoreDevice();
    EXPECT_EQ(readFile(path()), Bytes(1024, 0));
}

TEST_F(BackupTest, ABatchReachesTheFileInOneRewriteOrNotAtAll)
{
    const Bytes a = pattern(100, 1), b = pattern(12, 2);
    const std::uint64_t before = inode(path());
    Backup::beginBatch();
    EXPECT_EQ(Backup::write(1024, a.data(), 100), 0u);
    EXPECT_EQ(Backup::write(0, b.data(), 12), 0u);
    EXPECT_EQ(readFile(path()), Bytes(1024, 0)) << "nothing reaches the file before the commit";
    EXPECT_EQ(inode(path()), before);
    EXPECT_EQ(Backup::commitBatch(), 0u);
    EXPECT_FALSE(Backup::isBatching());
    Bytes expected(1124, 0);
    std::copy(b.begin(), b.end(), expected.begin());
    std::copy(a.begin(), a.end(), expected.begin() + 1024);
    EXPECT_EQ(readFile(path()), expected);

    // A batch that cannot be committed leaves the file as it was.
    Backup::beginBatch();
    Backup::write(0, a.data(), 100);
    breakDevice();
    EXPECT_EQ(Backup::commitBatch(), 1u);
    restoreDevice();
    EXPECT_EQ(readFile(path()), expected);
}

// The magic of these tests' saves, "KLOM" (SaveRecord.h).
const std::uint32_t kSaveMagic = 0x4D4F4C4B;

TEST_F(BackupTest, KeepAsideCopiesTheFileUnlessItHoldsOnlyZeros)
{
    EXPECT_TRUE(Backup::keepAside(kSaveMagic));
    EXPECT_FALSE(exists(aside()));
    const Bytes old = pattern(300, 9);
    writeFile(path(), old);
    EXPECT_TRUE(Backup::keepAside(kSaveMagic));
    EXPECT_EQ(readFile(aside()), old);
}

namespace {

Bytes aSave()
{
    Bytes save = pattern(1332, 3);
    std::memcpy(save.data(), &kSaveMagic, 4);
    return save;
}

// Where the hooks below put a save: at the aside name after the look there
// (before the move or copy), or just before the removal of what the look
// found there.
std::string g_appearAt;

void aSaveAppears()
{
    writeFile(g_appearAt + ".planted", aSave());
    std::filesystem::rename(g_appearAt + ".planted", g_appearAt);
}

void aSaveIsSwappedIn(const char* path)
{
    if (g_appearAt == path) aSaveAppears();
}

// Sets a file aside (junk that holds no save) or keeps a copy of one aside
// (a damaged save, repaired whether or not a copy could be kept: its line is
// said by the commit of the write after it); what stderr said.
std::string putAside(bool copy, const Bytes& file)
{
    ::testing::internal::CaptureStderr();
    if (copy) {
        EXPECT_TRUE(Backup::keepAside(kSaveMagic));
        EXPECT_EQ(Backup::write(0, file.data(), 4), 0u);
    } else {
        EXPECT_TRUE(Backup::setAside("not a save of this title", kSaveMagic));
        EXPECT_TRUE(Backup::isBlank()) << "a new save takes its place";
    }
    return ::testing::internal::GetCapturedStderr();
}

} // namespace

// Where the file system refuses RENAME_NOREPLACE (the move then makes a hard
// link and removes the old name), and where it refuses hard links too (the
// move then copies into a file made by an exclusive create), a file goes
// aside all the same, by the move of a file that holds no save and by the
// copy of a damaged one; and a save that appears at the aside name after
// the look there, before the move or the copy, is never replaced: it is
// kept, as a save the look had found there would be, and one line says so.
// Nothing is left beside the two names.
TEST_F(BackupTest, AFileGoesAsideWhateverTheFileSystemRefusesAndNeverOverASaveThatAppears)
{
    const Bytes junk = pattern(5000, 5);
    Bytes damaged = aSave();
    damaged[1200] ^= 1;
    for (const testsupport::MovePath& r : testsupport::kMovePaths)
        for (const bool copy : {false, true})
            for (const bool appears : {false, true}) {
                SCOPED_TRACE(std::string(r.name) + (copy ? ", a copy" : ", a move") +
                             (appears ? ", a save appearing" : ", the name free"));
                std::filesystem::remove(aside());
                const Bytes& file = copy ? damaged : junk;
                writeFile(path(), file);
                g_appearAt = appears ? aside() : "";
                Backup::setAfterAsideLook(appears ? &aSaveAppears : nullptr);
                refuseRenameNoReplaceSteps(r.flag, r.link);
                const std::string said = putAside(copy, file);
                refuseRenameNoReplaceSteps(0, 0);
                Backup::setAfterAsideLook(nullptr);
                EXPECT_EQ(readFile(aside()), appears ? aSave() : file);
                std::string line = copy ? path() + ": damaged; " : path() + ": not a save of this title (5000 bytes); ";
                if (appears)
                    line += aside() + " appeared after it was looked at, and is kept, so " +
                            (copy ? "no copy of this file is kept, and what was damaged starts again from its defaults"
                                  : "this file is not kept, and a new save takes its place");
                else
                    line +=
                        copy ? "a copy is kept as " + aside() + ", and what was damaged starts again from its defaults"
                             : "it was moved to " + aside() + ", and a new save takes its place";
                EXPECT_EQ(said, line + "\n");
                EXPECT_EQ(strays(dir), std::vector<std::string>{});
            }
}

// A file the look found replaceable (junk) is removed to make room only
// while it is that very file: a save swapped in at the name after the look,
// just before the removal, is kept where it stands, byte for byte, for the
// move of a file aside and for the copy of a damaged one alike, and one line
// says so. Nothing is left beside the two names.
TEST_F(BackupTest, TheRemovalNeverTakesASaveSwappedInAfterTheLook)
{
    const Bytes junk = pattern(5000, 5);
    Bytes damaged = aSave();
    damaged[1200] ^= 1;
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "a copy" : "a move");
        const Bytes& file = copy ? damaged : junk;
        writeFile(path(), file);
        writeFile(aside(), pattern(90, 7));
        g_appearAt = aside();
        setBeforeRemoval(&aSaveIsSwappedIn);
        const std::string said = putAside(copy, file);
        setBeforeRemoval(nullptr);
        EXPECT_EQ(readFile(aside()), aSave()) << "the save swapped in is kept";
        EXPECT_EQ(said, (copy ? path() + ": damaged; " : path() + ": not a save of this title (5000 bytes); ") +
                            aside() + " changed after it was looked at, and is kept, so " +
                            (copy ? "no copy of this file is kept, and what was damaged starts again from its defaults"
                                  : "this file is not kept, and a new save takes its place") +
                            "\n");
        EXPECT_EQ(strays(dir), std::vector<std::string>{});
    }
}

TEST_F(BackupTest, PagedStreamsRoundTripAcrossPagesWithTheirCRC)
{
    const Bytes bytes = pattern(2500, 11);
    BufferedForwardBackupStream::forgetCRCs();
    {
        BufferedForwardBackupStreamWrite stream(0, 2500);
        stream.serialize(const_cast<std::uint8_t*>(bytes.data()), 1000);
        EXPECT_EQ(stream.getPosition(), 1000u);
        stream.serialize(const_cast<std::uint8_t*>(bytes.data()) + 1000, 1500);
        EXPECT_EQ(stream.getPosition(), 2500u);
        EXPECT_EQ(stream.getCRC32(), crcOf(bytes.data(), 2500));
        stream.flush();
    }
    const Bytes file = readFile(path());
    ASSERT_EQ(file.size(), 2500u);
    EXPECT_EQ(file, bytes);

    BufferedForwardBackupStreamRead all(0, 2500);
    Bytes back(2500);
    all.serialize(back.data(), 3000); // cut to the region
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(all.getPosition(), 2500u);
    EXPECT_EQ(all.getCRC32(), crcOf(bytes.data(), 2500));

    // Not read to the end: the CRC of the whole region comes from the device.
    BufferedForwardBackupStreamRead part(0, 2500);
    part.serialize(back.data(), 10);
    EXPECT_EQ(part.forward(1500), 1510u);
    EXPECT_EQ(part.getCRC32(), crcOf(bytes.data(), 2500));
}

TEST_F(BackupTest, AnUnchangedRegionIsWrittenOnce)
{
    Bytes area = pattern(308, 4);
    ASSERT_TRUE(writeRegion(1024, area));
    const std::uint64_t first = inode(path());
    ASSERT_TRUE(writeRegion(1024, area));
    EXPECT_EQ(inode(path()), first) << "same bytes: nothing written";

    BufferedForwardBackupStreamWrite same(1024, 308);
    same.serialize(area.data(), 308);
    EXPECT_FALSE(same.update());

    area[100] ^= 1;
    ASSERT_TRUE(writeRegion(1024, area));
    EXPECT_NE(inode(path()), first);
    const Bytes file = readFile(path());
    EXPECT_TRUE(std::equal(area.begin(), area.end(), file.begin() + 1024));
}

TEST_F(BackupTest, TextFields)
{
    struct Case {
        std::string text;
        std::uint32_t width;
        Bytes stored;
        std::string readBack;
    };
    const Case cases[] = {
        {"abc", 8, {'a', 'b', 'c', 0, 0, 0, 0, 0}, "abc"},
        {"abcdefghij", 8, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, "abcdefgh"},
        {"abcdefgh", 8, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, "abcdefgh"},
        {"abc", 0, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + "/" + std::to_string(c.width));
        writeFile(path(), Bytes(64, 0xEE));
        BufferedForwardBackupStream::forgetCRCs();
        {
            BufferedForwardBackupStreamWrite out(0, c.width);
            std::string text = c.text;
            out.serialize(text, c.width);
            out.flush();
        }
        const Bytes file = readFile(path());
        EXPECT_TRUE(std::equal(c.stored.begin(), c.stored.end(), file.begin()));
        EXPECT_EQ(file[c.width], 0xEE);
        BufferedForwardBackupStreamRead in(0, c.width);
        std::string text = "old";
        in.serialize(text, c.width);
        EXPECT_EQ(text, c.width ? c.readBack : "old");
    }
}

TEST_F(BackupTest, AFailedPageReadIsZerosAndIsNotCached)
{
    const Bytes stored = pattern(1024, 21);
    writeFile(path(), stored);
    BufferedForwardBackupStream::forgetCRCs();
    breakDevice();
    Bytes buffer(1024, 0xAA);
    {
        BufferedForwardBackupStreamRead stream(0, 1024);
        stream.serialize(buffer.data(), 1024);
        EXPECT_TRUE(stream.hasFailed());
    }
    restoreDevice();
    EXPECT_EQ(buffer, Bytes(1024, 0));
    // Had the zeros been taken as the page's contents, writing zeros now would be skipped.
    ASSERT_TRUE(writeRegion(0, Bytes(1024, 0)));
    EXPECT_EQ(readFile(path()), Bytes(1024, 0));
}

TEST_F(BackupTest, AFailedPageWriteIsReportedAndWrittenAgainNextTime)
{
    const Bytes area = pattern(308, 8);
    breakDevice();
    {
        BufferedForwardBackupStreamWrite stream(1024, 308);
        stream.serialize(const_cast<std::uint8_t*>(area.data()), 308);
        EXPECT_TRUE(stream.update());
        EXPECT_TRUE(stream.hasFailed());
        EXPECT_FALSE(stream.update());
    }
    restoreDevice();
    EXPECT_EQ(g_errors.size(), 1u);
    ASSERT_TRUE(writeRegion(1024, area));
    const Bytes file = readFile(path());
    ASSERT_EQ(file.size(), 1332u);
    EXPECT_TRUE(std::equal(area.begin(), area.end(), file.begin() + 1024));
}

TEST_F(BackupTest, AWriterDestroyedUnflushedWritesItsPages)
{
    const Bytes bytes = pattern(1500, 6);
    {
        BufferedForwardBackupStreamWrite stream(1024, 1500);
        stream.serialize(const_cast<std::uint8_t*>(bytes.data()), 1500);
    }
    const Bytes file = readFile(path());
    ASSERT_EQ(file.size(), 2524u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.begin() + 1024));

    // A writer that was never given anything writes nothing.
    const std::uint64_t before = inode(path());
    {
        BufferedForwardBackupStreamWrite idle(4096, 100);
    }
    EXPECT_EQ(inode(path()), before);
}

TEST_F(BackupTest, AWriteOverlappingACachedPageMakesItUnknown)
{
    const Bytes page = pattern(1024, 30);
    ASSERT_TRUE(writeRegion(1024, page));
    ASSERT_TRUE(writeRegion(1000, pattern(100, 200))); // covers bytes 1024..1099 too
    ASSERT_TRUE(writeRegion(1024, page));
    const Bytes file = readFile(path());
    EXPECT_TRUE(std::equal(page.begin(), page.end(), file.begin() + 1024));
}

TEST_F(BackupTest, TheClusterStreamWritesChangedClustersOnly)
{
    const Bytes bytes = pattern(600, 40);
    {
        dslib::BackupStreamWrite out(100, 600);
        out.serialize(const_cast<std::uint8_t*>(bytes.data()), 600);
        EXPECT_EQ(out.getPosition(), 600u);
        EXPECT_FALSE(out.hasFailed());
    }
    Bytes file = readFile(path());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.begin() + 100));

    const std::uint64_t before = inode(path());
    {
        dslib::BackupStreamWrite same(100, 600);
        same.compareAndWriteFast(bytes.data(), 600);
    }
    EXPECT_EQ(inode(path()), before) << "equal bytes leave every cluster clean";

    dslib::BackupStreamRead in(100, 600);
    Bytes back(600);
    in.serialize(back.data(), 600);
    EXPECT_EQ(back, bytes);
    in.seek(0, 0);
    in.crc(10);
    EXPECT_EQ(in.getCRC32(), crcOf(bytes.data(), 600)) << "the rest of the region is counted in";
    EXPECT_EQ(in.getPosition(), 10u);
    in.seek(-4, 2);
    EXPECT_EQ(in.getPosition(), 596u);

    ::testing::internal::CaptureStdout();
    dslib::BackupStreamRead whole(0xFFF00, 0x1000);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Card end is 1052416, totalsize is 1048576\n");
    EXPECT_EQ(whole.getSize(), 0x100u);
}

TEST_F(BackupTest, AClusterThatCouldNotBeReadIsNotWrittenBack)
{
    const Bytes stored = pattern(1024, 50);
    writeFile(path(), stored);
    breakDevice();
    {
        dslib::BackupStreamWrite out(0, 16);
        out.writeFast(Bytes(16, 1).data(), 16);
        EXPECT_TRUE(out.hasFailed());
    }
    restoreDevice();
    EXPECT_EQ(readFile(path()), stored);
}

} // namespace backup_test
