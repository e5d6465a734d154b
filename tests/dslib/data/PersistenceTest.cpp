// The save manager over a real SAVE.DAT in a temporary folder, with a record
// shaped like the title's (12-byte header, one checked 308-byte area at 1024).

#include "SaveFixture.h"
#include "SaveRecord.h"
#include "support/Mutations.h"

#include <fcntl.h>
#include <map>
#include <memory>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/core/Math.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/Localization.h"
#include "dslib/data/Strings.h"
#include "dslib/tools/PanicScreen.h"
#include "lib/St2Writer.h"
#include "port/Crc32.h"
#include "port/Files.h"

namespace persistence_test {

using namespace savetest;

namespace {

std::uint32_t crcOf(const std::uint8_t* bytes, std::uint32_t count)
{
    dslib::Math::initCRC32Table();
    return MATH_CalcCRC32(dslib::Math::g_crc32Table, bytes, count);
}

Bytes defaultArea()
{
    Bytes bytes(kAreaSize);
    SaveRecord::setDefaults(bytes.data());
    return bytes;
}

// What a save file of this record holds for an area.
Bytes saveImage(const Bytes& area, std::uint32_t version = kVersion, std::uint32_t magic = kMagic)
{
    Bytes file(1024 + kAreaSize, 0);
    const std::uint32_t words[3] = {magic, version, crcOf(area.data(), kAreaSize)};
    for (int w = 0; w < 3; ++w)
        for (int b = 0; b < 4; ++b)
            file[4 * w + b] = static_cast<std::uint8_t>(words[w] >> (8 * b));
    std::copy(area.begin(), area.end(), file.begin() + 1024);
    return file;
}

Bytes areaOf(const SaveRecord& save)
{
    return Bytes(save.area, save.area + kAreaSize);
}

// The file's header checks the file's area.
void expectConsistent(const Bytes& file)
{
    ASSERT_GE(file.size(), 1024u + kAreaSize);
    EXPECT_EQ(le32(file, 0), kMagic);
    EXPECT_EQ(le32(file, 4), kVersion);
    EXPECT_EQ(le32(file, 8), crcOf(file.data() + 1024, kAreaSize));
}

// Saves a record holding a progress counter, as a player's earlier run did.
bool storeProgress(std::uint32_t counter)
{
    SaveRecord save;
    save.loadGame();
    save.setProgress(counter);
    return save.saveGameNow();
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// What a folder holds, name by name: the kind of each entry, a link's
// target, a file's inode, size and first bytes.
std::map<std::string, std::string> folderSnapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(folder)) {
        struct stat st;
        if (::lstat(e.path().c_str(), &st) != 0) continue;
        std::string what = std::to_string(st.st_mode & S_IFMT) + " " + std::to_string(st.st_ino);
        if (S_ISLNK(st.st_mode)) what += " -> " + std::filesystem::read_symlink(e.path()).string();
        if (S_ISREG(st.st_mode)) {
            Bytes head(4096);
            std::ifstream in(e.path(), std::ios::binary);
            in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
            head.resize(std::size_t(in.gcount()));
            what += " " + std::to_string(st.st_size) + " " + std::string(head.begin(), head.end());
        }
        entries[e.path().filename().string()] = what;
    }
    return entries;
}

class PersistenceTest : public SaveFolder {};

} // namespace

TEST_F(PersistenceTest, AFreshFileIsFormattedWithTheDefaults)
{
    SaveRecord save;
    EXPECT_FALSE(save.isDeviceFailed());
    EXPECT_EQ(save.getAlignment(), 1024u);
    EXPECT_FALSE(save.isAlignmentKept());
    EXPECT_EQ(save.getHeaderLength(), 12u);
    EXPECT_EQ(save.getAreaOffset(save.index), 1024u);
    EXPECT_EQ(readFile(path()), Bytes(1024, 0));

    EXPECT_FALSE(save.loadGame());
    EXPECT_EQ(save.defaultsCalls, 1);
    EXPECT_EQ(areaOf(save), defaultArea());
    EXPECT_EQ(readFile(path()), saveImage(defaultArea()));
    EXPECT_FALSE(exists(aside())) << "a file of zeros holds nothing worth keeping";
}

TEST_F(PersistenceTest, ProgressSurvivesARestart)
{
    {
        SaveRecord save;
        save.loadGame();
        save.setProgress(77);
        EXPECT_TRUE(save.saveGameNow());
    }
    SaveRecord again;
    EXPECT_TRUE(again.loadGame());
    std::uint32_t counter = 0;
    EXPECT_TRUE(again.holdsProgress(counter));
    EXPECT_EQ(counter, 77u);
    EXPECT_EQ(again.defaultsCalls, 0);
}

TEST_F(PersistenceTest, ADamagedFileIsKeptAsideAndRepaired)
{
    struct Case {
        const char* name;
        void (*damage)(Bytes&);
    };
    const Case cases[] = {
        {"a changed area byte", [](Bytes& f) { f[1024 + 100] ^= 0x40; }},
        {"a changed check word", [](Bytes& f) { f[9] ^= 1; }},
        {"cut inside the area", [](Bytes& f) { f.resize(1100); }},
        {"cut after the header", [](Bytes& f) { f.resize(12); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(aside());
        SaveRecord writer;
        writer.loadGame();
        writer.setProgress(5);
        ASSERT_TRUE(writer.saveGameNow());
        Bytes damaged = readFile(path());
        c.damage(damaged);
        writeFile(path(), damaged);

        SaveRecord save;
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(save.loadGame());
        const std::vector<std::string> err = linesOf(::testing::internal::GetCapturedStderr());
        EXPECT_TRUE(save.isAreaCleared(save.index));
        EXPECT_EQ(save.defaultsCalls, 1);
        EXPECT_EQ(areaOf(save), defaultArea());
        EXPECT_EQ(readFile(aside()), damaged);
        ASSERT_EQ(err.size(), 1u);
        EXPECT_EQ(err[0].rfind(path() + ": damaged; a copy is kept as " + aside(), 0), 0u) << err[0];
        const Bytes repaired = readFile(path());
        expectConsistent(repaired);
        EXPECT_EQ(repaired, saveImage(defaultArea()));
    }
}

TEST_F(PersistenceTest, AForeignFileIsKeptAsideAndFormatted)
{
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"another version", saveImage(Bytes(kAreaSize, 7), 101)},
        {"another magic", saveImage(Bytes(kAreaSize, 7), kVersion, 0x12345678)},
        {"a few bytes", Bytes{1, 2, 3, 4, 5}},
        {"a large foreign file", Bytes(5000, 0x33)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path(), c.file);
        SaveRecord save;
        EXPECT_FALSE(save.loadGame());
        EXPECT_EQ(areaOf(save), defaultArea());
        EXPECT_EQ(readFile(aside()), c.file);
        EXPECT_EQ(readFile(path()), saveImage(defaultArea())) << "a new save, none of the old bytes";

        SaveRecord reload;
        EXPECT_TRUE(reload.loadGame());
        EXPECT_EQ(reload.defaultsCalls, 0);
    }
}

// A file larger than a save (never read whole: only its size is looked at)
// and one of junk are moved aside whole, a new save of the defaults of a
// save's size takes their place, stderr says so in one line, and the
// progress of the run is kept from the next save on.
TEST_F(PersistenceTest, AFileThatHoldsNoSaveIsSetAsideAndProgressIsKeptAfterIt)
{
    struct Case {
        const char* name;
        std::uintmax_t size;
        Bytes bytes; // written, then the file is stretched to size with a hole
    };
    Bytes junk(5000);
    for (std::size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<std::uint8_t>(i * 131 + 7);
    const Case cases[] = {
        {"300 MB", std::uintmax_t(300) << 20, {1, 2, 3}},
        {"5,000 junk bytes", junk.size(), junk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(aside());
        writeFile(path(), c.bytes);
        std::filesystem::resize_file(path(), c.size);
        {
            ::testing::internal::CaptureStderr();
            SaveRecord save;
            EXPECT_FALSE(save.loadGame());
            const std::vector<std::string> err = linesOf(::testing::internal::GetCapturedStderr());
            ASSERT_EQ(err.size(), 1u);
            EXPECT_EQ(err[0].rfind(path() + ": ", 0), 0u) << err[0];
            EXPECT_NE(err[0].find("moved to " + aside()), std::string::npos) << err[0];
            EXPECT_TRUE(save.isSavingAllowed());
            EXPECT_EQ(readFile(path()), saveImage(defaultArea()));
            EXPECT_EQ(std::filesystem::file_size(aside()), c.size);
            Bytes kept(c.bytes.size());
            std::ifstream(aside(), std::ios::binary)
                .read(reinterpret_cast<char*>(kept.data()), std::streamsize(kept.size()));
            EXPECT_EQ(kept, c.bytes) << "kept as it was";
            save.setProgress(9);
            EXPECT_TRUE(save.saveGameNow());
        }
        SaveRecord again;
        EXPECT_TRUE(again.loadGame());
        std::uint32_t counter = 0;
        EXPECT_TRUE(again.holdsProgress(counter));
        EXPECT_EQ(counter, 9u);
        EXPECT_EQ(std::filesystem::file_size(path()), 1024u + kAreaSize);
    }
}

TEST_F(PersistenceTest, AnUnchangedSecondSaveWritesNothing)
{
    SaveRecord save;
    save.loadGame();
    save.setProgress(1);
    ASSERT_TRUE(save.saveGameNow());
    const std::uint64_t written = inode(path());
    ASSERT_TRUE(save.saveGameNow());
    EXPECT_EQ(inode(path()), written);

    save.setProgress(2);
    ASSERT_TRUE(save.saveGameNow());
    EXPECT_NE(inode(path()), written);
    expectConsistent(readFile(path()));

    // After a restart the loaded pages are known too.
    SaveRecord again;
    again.loadGame();
    const std::uint64_t loaded = inode(path());
    again.immediateSave();
    EXPECT_EQ(inode(path()), loaded);
}

TEST_F(PersistenceTest, AFileThatCannotBeReadIsNeverFormatted)
{
    ASSERT_TRUE(storeProgress(42));
    const Bytes progress = readFile(path());
    SaveRecord save;
    breakDevice();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(save.loadGame());
    save.setProgress(43);
    EXPECT_FALSE(save.saveGameNow());
    save.formatCard();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    restoreDevice();
    EXPECT_FALSE(save.isSavingAllowed());
    EXPECT_EQ(readFile(path()), progress);
    EXPECT_FALSE(exists(aside()));
    EXPECT_NE(printed.find("could not be read"), std::string::npos) << printed;
    EXPECT_NE(printed.find("saving is off"), std::string::npos) << printed;
}

// Whatever lies at the aside name, a file holding no save, or a damaged one,
// is replaced and the progress of the run is kept from the next save on; a
// readable save lying there is never written over, nor is a folder, and
// stderr says in one line what was kept and what was not. What holds no
// readable save there (junk, a damaged save, a link) makes room for the file
// set aside.
TEST_F(PersistenceTest, WhateverLiesAsideADamagedSaveIsReplacedAndAReadableOneIsKept)
{
    ASSERT_TRUE(storeProgress(31));
    const Bytes readable = readFile(path());
    Bytes damagedRecord = readable;
    damagedRecord[1024 + 100] ^= 0x40;
    const Bytes junk(700, 0x5A), foreign = saveImage(Bytes(kAreaSize, 1), 7);
    enum class Aside { NOTHING, READABLE_SAVE, DAMAGED_SAVE, JUNK, FOLDER, LINK_TO_A_SAVE };
    struct Case {
        const char* name;
        const Bytes* file; // at SAVE.DAT
        Aside aside;
        bool kept;        // the file goes aside
        const char* said; // in stderr's one line
    };
    const Case cases[] = {
        {"junk beside a readable save", &junk, Aside::READABLE_SAVE, false, "holds a readable save, which is kept"},
        {"a damaged record beside a readable save", &damagedRecord, Aside::READABLE_SAVE, false,
         "holds a readable save, which is kept"},
        {"another version beside a folder", &foreign, Aside::FOLDER, false, "is a folder"},
        {"a damaged record beside a folder", &damagedRecord, Aside::FOLDER, false, "is a folder"},
        {"junk beside a damaged save", &junk, Aside::DAMAGED_SAVE, true, "moved to"},
        {"a damaged record beside junk", &damagedRecord, Aside::JUNK, true, "a copy is kept as"},
        {"junk beside a link to a save", &junk, Aside::LINK_TO_A_SAVE, true, "moved to"},
        {"junk beside nothing", &junk, Aside::NOTHING, true, "moved to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(aside());
        switch (c.aside) {
        case Aside::NOTHING: break;
        case Aside::READABLE_SAVE: writeFile(aside(), readable); break;
        case Aside::DAMAGED_SAVE: writeFile(aside(), damagedRecord); break;
        case Aside::JUNK: writeFile(aside(), Bytes(90, 7)); break;
        case Aside::FOLDER: std::filesystem::create_directory(aside()); break;
        case Aside::LINK_TO_A_SAVE:
            writeFile(dir + "/elsewhere", readable);
            std::filesystem::create_symlink(dir + "/elsewhere", aside());
            break;
        }
        writeFile(path(), *c.file);
        {
            ::testing::internal::CaptureStderr();
            SaveRecord save;
            save.loadGame();
            // The line of the save (a link planted aside is said on a line of its own).
            std::vector<std::string> err;
            for (const std::string& line : linesOf(::testing::internal::GetCapturedStderr()))
                if (line.rfind(aside() + ": a link", 0) != 0) err.push_back(line);
            ASSERT_EQ(err.size(), 1u);
            EXPECT_EQ(err[0].rfind(path() + ": ", 0), 0u) << err[0];
            EXPECT_NE(err[0].find(c.said), std::string::npos) << err[0];
            EXPECT_TRUE(save.isSavingAllowed());
            expectConsistent(readFile(path()));
            save.setProgress(32);
            EXPECT_TRUE(save.saveGameNow());
        }
        SaveRecord again;
        EXPECT_TRUE(again.loadGame());
        std::uint32_t counter = 0;
        EXPECT_TRUE(again.holdsProgress(counter));
        EXPECT_EQ(counter, 32u) << "the progress after it is kept";
        if (c.kept) {
            EXPECT_EQ(readFile(aside()), *c.file);
        }
        if (c.aside == Aside::READABLE_SAVE) {
            EXPECT_EQ(readFile(aside()), readable) << "never written over";
        }
        if (c.aside == Aside::FOLDER) {
            EXPECT_TRUE(std::filesystem::is_directory(aside()));
        }
        if (c.aside == Aside::LINK_TO_A_SAVE) {
            EXPECT_EQ(readFile(dir + "/elsewhere"), readable) << "not followed";
        }
    }
}

// A title on a folder another title holds (the lock the platform's claim
// takes, held here by the test) changes nothing there, whatever lies at
// SAVE.DAT and beside it: no file is moved, copied, replaced or made, and
// stderr holds the claim's one line alone. The run plays on with what it
// could read.
TEST_F(PersistenceTest, OnAFolderAnotherTitleHoldsNothingChangesAndOneLineIsSaid)
{
    ASSERT_TRUE(storeProgress(12));
    const Bytes readable = readFile(path());
    Bytes damagedRecord = readable;
    damagedRecord[1024 + 100] ^= 0x40;
    struct Case {
        const char* name;
        void (*plant)(const std::string& folder, const Bytes& readable, const Bytes& damaged);
    };
    const Case cases[] = {
        {"nothing", [](const std::string&, const Bytes&, const Bytes&) {}},
        {"a readable save", [](const std::string& f, const Bytes& r, const Bytes&) { writeFile(f + "/SAVE.DAT", r); }},
        {"a damaged record", [](const std::string& f, const Bytes&, const Bytes& d) { writeFile(f + "/SAVE.DAT", d); }},
        {"junk", [](const std::string& f, const Bytes&, const Bytes&) { writeFile(f + "/SAVE.DAT", Bytes(700, 9)); }},
        {"a file larger than a save",
         [](const std::string& f, const Bytes&, const Bytes&) {
             writeFile(f + "/SAVE.DAT", Bytes{1});
             std::filesystem::resize_file(f + "/SAVE.DAT", dslib::Backup::kMaxSaveSize + 1);
         }},
        {"zeros", [](const std::string& f, const Bytes&, const Bytes&) { writeFile(f + "/SAVE.DAT", Bytes(400, 0)); }},
        {"a folder",
         [](const std::string& f, const Bytes&, const Bytes&) { std::filesystem::create_directory(f + "/SAVE.DAT"); }},
        {"a link",
         [](const std::string& f, const Bytes& r, const Bytes&) {
             writeFile(f + "/other", r);
             std::filesystem::create_symlink(f + "/other", f + "/SAVE.DAT");
         }},
        {"junk beside a readable save",
         [](const std::string& f, const Bytes& r, const Bytes&) {
             writeFile(f + "/SAVE.DAT", Bytes(700, 9));
             writeFile(f + "/SAVE.DAT.bak", r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir held("glyphmill-held");
        c.plant(held.str(), readable, damagedRecord);
        const auto snapshot = folderSnapshot(held.str());
        const int other = ::open(held.str().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        useFolder(held.str());
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        {
            SaveRecord save;
            save.loadGame();
            save.setProgress(13);
            EXPECT_FALSE(save.saveGameNow());
            save.formatCard();
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        ::testing::internal::GetCapturedStdout();
        ::close(other);
        useFolder(dir);
        EXPECT_EQ(err, "platform: the player's folder " + held.str() +
                           "/ is in use by another title: this one plays on, but writes and clears nothing there (its "
                           "progress, profile, sound levels and logs are not kept)\n");
        EXPECT_EQ(folderSnapshot(held.str()), snapshot) << "every file as it was found";
    }
}

TEST_F(PersistenceTest, AFailedSaveIsReportedAndWrittenByTheNextOne)
{
    SaveRecord save;
    save.loadGame();
    save.setProgress(10);
    breakDevice();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(save.saveGameNow());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    restoreDevice();
    EXPECT_NE(printed.find("Backup: write failed"), std::string::npos) << printed;
    EXPECT_EQ(readFile(path()), saveImage(defaultArea()));

    EXPECT_TRUE(save.saveGameNow());
    Bytes expected(kAreaSize);
    std::copy(save.area, save.area + kAreaSize, expected.begin());
    EXPECT_EQ(readFile(path()), saveImage(expected));
}

TEST_F(PersistenceTest, WithoutADeviceTheGameRunsOnDefaults)
{
    useFolder(dir + "/missing");
    SaveRecord save;
    EXPECT_TRUE(save.isDeviceFailed());
    EXPECT_EQ(save.getAlignment(), 256u);
    EXPECT_TRUE(save.isAlignmentKept());
    EXPECT_EQ(save.getAreaOffset(save.index), 256u);
    EXPECT_TRUE(save.loadGame());
    EXPECT_EQ(areaOf(save), defaultArea());
    EXPECT_FALSE(save.saveGameNow());
    EXPECT_FALSE(exists(dir + "/missing"));
}

namespace {

struct Areas : dslib::Persistence {
    explicit Areas(std::uint32_t maxAreas, std::uint32_t alignment = 1024) : dslib::Persistence(alignment, maxAreas) {}
    void initializeDefaultsOfClearedSlots() override {}
    std::uint32_t getBackupVersion() const override { return 1; }
    std::uint32_t getMagicNumber() const override { return 0x5445; }
    const char* getLoadingSpriteLocation() const override { return ""; }
};

} // namespace

TEST_F(PersistenceTest, AreasArePlacedAlignedAfterTheHeader)
{
    std::uint8_t a[100], b[2000], c[10], d[4];
    Areas areas(3, 300);
    EXPECT_EQ(areas.getAlignment(), 1024u);
    EXPECT_EQ(areas.registerMemAreaHelper(a, 100, Areas::AUTOMATIC_OFFSET, true), 0u);
    EXPECT_EQ(areas.registerMemAreaHelper(b, 2000, Areas::AUTOMATIC_OFFSET, false), 1u);
    EXPECT_EQ(areas.getHeaderLength(), 16u);
    EXPECT_EQ(areas.registerMemAreaHelper(c, 10, 9000, true), 2u);
    EXPECT_EQ(areas.registerMemAreaHelper(d, 4, Areas::AUTOMATIC_OFFSET, true), 3u) << "all taken";
    EXPECT_EQ(areas.getAreaOffset(0), 1024u);
    EXPECT_EQ(areas.getAreaOffset(1), 2048u);
    EXPECT_EQ(areas.getAreaOffset(2), 9000u);

    Areas none(0);
    EXPECT_EQ(none.registerMemAreaHelper(a, 100, Areas::AUTOMATIC_OFFSET, true), 0u);
}

TEST_F(PersistenceTest, MixedCheckedAndUncheckedAreasRoundTrip)
{
    struct Pair : Areas {
        Pair() : Areas(2)
        {
            registerMemAreaHelper(plain, sizeof plain, AUTOMATIC_OFFSET, false);
            registerMemAreaHelper(checked, sizeof checked, AUTOMATIC_OFFSET, true);
        }
        std::uint8_t plain[50] = {};
        std::uint8_t checked[60] = {};
    };
    {
        Pair save;
        save.loadGame();
        std::memset(save.plain, 1, sizeof save.plain);
        std::memset(save.checked, 2, sizeof save.checked);
        ASSERT_TRUE(save.saveGameNow());
    }
    Pair save;
    EXPECT_TRUE(save.loadGame());
    EXPECT_FALSE(save.isAreaCleared(1)) << "the checked area's word lies inside the stored header";
    EXPECT_EQ(Bytes(save.checked, save.checked + 60), Bytes(60, 2));
    EXPECT_EQ(Bytes(save.plain, save.plain + 50), Bytes(50, 1));
}

TEST_F(PersistenceTest, ClearingAnAreaTouchesExactlyItsBytes)
{
    std::uint8_t block[16];
    std::memset(block, 0xEE, sizeof block);
    Areas areas(2);
    areas.registerMemAreaHelper(block + 5, 6, Areas::AUTOMATIC_OFFSET, true);
    areas.clearMemArea(7); // out of range: area 0
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(block[i], i >= 5 && i < 11 ? 0 : 0xEE) << "byte " << i;
    EXPECT_TRUE(areas.isAreaCleared(0));
    areas.clearMemArea(1); // a free entry stays alone
    EXPECT_FALSE(areas.isAreaCleared(1));
}

namespace {

struct CountingSource : dslib::InputSource {
    const dslib::InputEvent* doGetInput() override { return &event; }
    dslib::InputSourceType doGetType() const override { return dslib::INPUT_SOURCE_DEVICE; }
    void doDisable(dslib::InputType) override {}
    void doEnable(dslib::InputType type) override { enables.push_back(type); }
    bool doIsEnabled(dslib::InputType) const override { return true; }
    dslib::InputEvent event;
    std::vector<dslib::InputType> enables;
};

} // namespace

TEST_F(PersistenceTest, ASteppedSaveCommitsWhenItsLastPageIsDoneAndHandsInputBack)
{
    dslib::Input hub;
    CountingSource* source = new CountingSource;
    hub.registerInputSource(Ref<dslib::InputSource>(source));
    dslib::Input* const oldHub = theDSLib->input;
    theDSLib->input = &hub;
    SaveRecord save;
    save.loadGame();
    const Bytes before = readFile(path());
    save.setProgress(3);
    save.startSteppedSave(2);
    save.preFrame();
    save.preFrame(); // the countdown ends: the save starts
    EXPECT_TRUE(save.isSaving());
    EXPECT_EQ(readFile(path()), before) << "nothing reaches the file before the last page";
    for (int frame = 0; frame < 4 && readFile(path()) == before; ++frame)
        save.preFrame();
    Bytes expected(save.area, save.area + kAreaSize);
    EXPECT_EQ(readFile(path()), saveImage(expected));
    EXPECT_TRUE(source->enables.empty());
    save.preFrame();
    EXPECT_FALSE(save.isSaving());
    EXPECT_EQ(source->enables, std::vector<dslib::InputType>{dslib::INPUT_BOTH});
    theDSLib->input = oldHub;
}

TEST_F(PersistenceTest, EraseWritesTheDefaults)
{
    SaveRecord save;
    save.loadGame();
    save.setProgress(9);
    save.saveGameNow();
    save.eraseCard();
    EXPECT_EQ(areaOf(save), defaultArea());
    EXPECT_EQ(readFile(path()), saveImage(defaultArea()));
}

TEST_F(PersistenceTest, DamagedFilesLoadTheirProgressOrTheDefaults)
{
    ASSERT_TRUE(storeProgress(77));
    const Bytes valid = readFile(path());
    testsupport::checkVariants(
        valid,
        [&](Bytes& file, bool control) {
            writeFile(path(), file);
            ::testing::internal::CaptureStdout();
            SaveRecord save;
            const bool loaded = save.loadGame();
            ::testing::internal::GetCapturedStdout();
            // Whatever the file held, it now checks its area.
            expectConsistent(readFile(path()));
            std::uint32_t counter = 0;
            if (save.holdsProgress(counter) && counter == 77) {
                EXPECT_TRUE(loaded);
                EXPECT_EQ(save.defaultsCalls, 0);
                return true;
            }
            EXPECT_FALSE(control) << "the unchanged file lost its progress";
            EXPECT_EQ(areaOf(save), defaultArea()) << "a refused file gives the defaults";
            return false;
        },
        16);
}

namespace {

const char kNotice[] = "Your game could not be loaded.";

// The string tables the title loads before its save, holding the child's
// notice.
class PersistenceNoticeTest : public SaveFolder {
protected:
    void SetUp() override
    {
        SaveFolder::SetUp();
        install.write(
            "strings/savegamestrings.st2",
            writer::buildSt2(writer::St2Table{{writer::St2Language{
                "english",
                {{"LOAD_ERROR_TEXT", writer::utf8ToUtf16(kNotice)}, {"CARD_ERROR_TEXT", std::u16string(u"card")}}}}}));
        DSLIBI_InitFS((install.str() + "/").c_str());
        theDSLib->fileMan = &fileMan;
        theDSLib->localization = &localization;
        theDSLib->strings = &strings;
        localization.cacheStrings();
    }
    void TearDown() override
    {
        theDSLib->strings = nullptr;
        theDSLib->localization = nullptr;
        theDSLib->fileMan = nullptr;
        SaveFolder::TearDown();
    }

    testsupport::TempDir install{"glyphmill-install"};
    dslib::FileMan fileMan;
    dslib::Localization localization;
    dslib::Strings strings{5};
};

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

// Whatever damage the loader meets, the child is told once, in the table's
// words, and the damaged file is kept aside (one of nothing but zeros holds
// nothing to keep). A new player's blank file tells nothing.
TEST_F(PersistenceNoticeTest, EveryDamagedFileGetsTheChildsNoticeOnce)
{
    ASSERT_TRUE(storeProgress(5));
    const Bytes valid = readFile(path());
    struct Case {
        const char* name;
        Bytes file;
        bool notice;
    };
    Bytes badCheck = valid;
    badCheck[1024 + 100] ^= 0x40;
    Bytes otherMagic = valid;
    otherMagic[0] ^= 1;
    const Case cases[] = {
        {"the new player's blank file", Bytes(1024, 0), false},
        {"a valid save", valid, false},
        {"a checksum that does not match", badCheck, true},
        {"a wrong header", otherMagic, true},
        {"zeros the size of a save", Bytes(valid.size(), 0), true},
        {"only the header", Bytes(valid.begin(), valid.begin() + 12), true},
        {"cut inside the area", Bytes(valid.begin(), valid.begin() + 1100), true},
        {"an empty file", Bytes(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(aside());
        writeFile(path(), c.file);
        ::testing::internal::CaptureStdout();
        {
            SaveRecord save;
            save.loadGame();
        }
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(count(out, kNotice), c.notice ? 1u : 0u) << out;
        EXPECT_EQ(out.find("Missing:"), std::string::npos) << out;
        expectConsistent(readFile(path()));
        const bool zeros = std::all_of(c.file.begin(), c.file.end(), [](std::uint8_t b) { return b == 0; });
        if (c.notice && !zeros)
            EXPECT_EQ(readFile(aside()), c.file);
        else
            EXPECT_FALSE(exists(aside()));
    }
}

// Without a save device, only something at the save's name that could not be
// used is a failed load: nothing there (a first launch where no file can be
// made) tells the child nothing. Either way standard error, and it alone,
// says once that the progress is not being kept.
TEST_F(PersistenceNoticeTest, WithoutADeviceOnlySomethingThereIsAFailedLoad)
{
    struct Case {
        const char* name;
        const char* folder; // below the test's folder
        int (*plant)(const char* path);
        bool notice;
    };
    const Case cases[] = {
        {"nothing, and no file can be made", "missing", nullptr, false},
        {"a folder", "folder", [](const char* p) { return ::mkdir(p, 0700); }, true},
        {"a pipe", "pipe", [](const char* p) { return ::mkfifo(p, 0600); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir + "/" + c.folder;
        if (c.plant) {
            std::filesystem::create_directory(folder);
            ASSERT_EQ(c.plant((folder + "/SAVE.DAT").c_str()), 0);
        }
        useFolder(folder);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        {
            SaveRecord save;
            EXPECT_TRUE(save.isDeviceFailed());
            EXPECT_TRUE(save.loadGame());
            EXPECT_EQ(areaOf(save), defaultArea());
        }
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(count(out, kNotice), c.notice ? 1u : 0u) << out;
        EXPECT_EQ(count(err, "\n"), 1u) << err;
        EXPECT_EQ(err.rfind(folder + "/SAVE.DAT: ", 0), 0u) << err;
        EXPECT_EQ(count(err, "progress is not being kept"), 1u) << err;
        EXPECT_EQ(count(out, "progress"), 0u) << out;
    }
}

// A save that fails after a load that went well (a line of play in a folder
// that takes no file) does not tell the child the load failed: no load-error
// notice on the title's output, however many saves fail. The panic screen is
// still set up, as the device's is; what is so (progress is not being kept)
// goes to standard error, at most once.
TEST_F(PersistenceNoticeTest, FailedSavesAfterAGoodLoadTellNoLoadError)
{
    ASSERT_TRUE(storeProgress(5));
    SaveRecord save;
    ::testing::internal::CaptureStdout();
    save.loadGame();
    EXPECT_EQ(count(::testing::internal::GetCapturedStdout(), kNotice), 0u);
    std::uint32_t counter = 0;
    EXPECT_TRUE(save.holdsProgress(counter));
    EXPECT_EQ(counter, 5u);

    breakDevice();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    for (std::uint32_t i = 0; i < 8; ++i) {
        save.setProgress(6 + i);
        EXPECT_FALSE(save.saveGameNow());
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    restoreDevice();
    EXPECT_EQ(count(out, kNotice), 0u) << out;
    EXPECT_NE(out.find("Backup: write failed"), std::string::npos) << "the device's own report stays: " << out;
    EXPECT_LE(count(err, "progress is not being kept"), 1u) << err;
    EXPECT_TRUE(dslib::PanicScreen::isSetUp());
}

} // namespace persistence_test
