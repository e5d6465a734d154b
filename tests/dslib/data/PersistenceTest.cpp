// The save manager over a real SAVE.DAT in a temporary folder, with a record
// shaped like the title's (12-byte header, one checked 308-byte area at 1024).

#include "SaveFixture.h"
#include "SaveRecord.h"
#include "support/FolderSnapshot.h"
#include "support/Mutations.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <memory>
#include <sstream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/fopenAtomic.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/core/Math.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/Localization.h"
#include "dslib/data/PlayerFiles.h"
#include "dslib/data/Strings.h"
#include "dslib/tools/PanicScreen.h"
#include "lib/St2Writer.h"
#include "port/Crc32.h"
#include "port/Files.h"
#include "support/MovePaths.h"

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
        std::filesystem::remove(aside());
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

namespace {

// What stands at SAVE.DAT.bak when the title starts.
enum class Aside {
    NOTHING,
    JUNK,
    ZEROS,
    SAVE,          // a readable save of this version
    OTHER_VERSION, // a save of another version
    DAMAGED_SAVE,  // the title's magic, its record failing its check
    PADDED_SAVE,   // a readable save padded past a save's size (1 MiB)
    LARGE_JUNK,    // junk larger than a save
    UNREADABLE,    // a save the title may not read (another user's, mode 600)
    LINK,          // a link to a save outside
    FOLDER,
    FIFO,
    APPEARS_AFTER_LOOK,  // nothing when looked at; a save is put there before the move
    REPLACED_AFTER_LOOK, // junk when looked at; a save is renamed over it before the move
    KILLED_COPY,         // the damaged save's own copy: a run was killed before its repair
};

// What stands at SAVE.DAT.
enum class At {
    JUNK,
    DAMAGED,
    OTHER_VERSION, // a save of another version
    ZEROS,
    LARGER_THAN_A_SAVE, // junk
    PADDED_SAVE,        // a readable save of this version padded past a save's size
    UNREADABLE_PADDED,  // a save padded past a save's size that the title may not read
};

// Whether the file at SAVE.DAT is a save this version cannot read (the
// title's magic at its head), so that it is never replaced, whatever it holds
// after. A damaged save of this version is repaired in place instead.
bool isSave(At at)
{
    return at == At::OTHER_VERSION || at == At::PADDED_SAVE;
}

// How the title runs, in a process of its own: as it is; as another user
// who may not read the file planted unreadable, at SAVE.DAT or at the aside
// name (the superuser, whom rights do not stop, becomes "nobody", whose
// folder it then is, as is every other file); in a folder it may
// not write (rights; "nobody" in the superuser's folder); on a disk that
// takes no more (a file-size limit of 1,000 bytes: renames go through, and
// every file of the folder, 1,024 bytes or more, fails to be written; the
// lines of standard error still fit).
// ALONE: as it is, in a process of its own, whose run has said nothing yet
// (what is said once a run, a link's line, is said there).
enum class How { PLAIN, ALONE, ANOTHER_USER, READ_ONLY_FOLDER, FULL_DISK };

constexpr uid_t kNobody = 65534;

// What the hook between the look and the move puts at the aside name.
std::string s_appearAt;
Bytes s_appearing;

void appearAfterTheLook()
{
    if (s_appearAt.empty()) return;
    writeFile(s_appearAt + ".planted", s_appearing);
    std::filesystem::rename(s_appearAt + ".planted", s_appearAt);
}

// How the run went, from its process's exit status.
struct Ran {
    bool exited = false;
    bool allowed = false;          // saving allowed after the load
    bool saved = false;            // the save after it reached the file
    std::vector<std::string> said; // standard error's lines
};

// Starts the title's save manager over the folder in a process of its own,
// loads, and saves progress 32.
// Loads, and saves progress 32, through the title's save manager over the
// folder.
int loadAndSave()
{
    int status = 0;
    dslib::Backup::setAfterAsideLook(&appearAfterTheLook);
    {
        SaveRecord save;
        save.loadGame();
        status |= save.isSavingAllowed() ? 1 : 0;
        save.setProgress(32);
        status |= save.saveGameNow() ? 2 : 0;
    }
    dslib::Backup::setAfterAsideLook(nullptr);
    return status;
}

// Runs loadAndSave as `run` says: as it is, in this process; otherwise in a
// process of its own.
Ran loadAndSave(const std::string& logs, How run)
{
    Ran ran;
    if (run == How::PLAIN) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int status = loadAndSave();
        ran.said = linesOf(::testing::internal::GetCapturedStderr());
        ::testing::internal::GetCapturedStdout();
        ran.exited = true;
        ran.allowed = (status & 1) != 0;
        ran.saved = (status & 2) != 0;
        return ran;
    }
    const std::string errPath = logs + "/stderr.txt";
    std::filesystem::remove(errPath);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (err < 0 || nothing < 0) {
        ADD_FAILURE() << "cannot open the run's logs";
        return ran;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err, 2);
        ::dup2(nothing, 1);
        if (run == How::FULL_DISK) {
            std::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit = {1000, 1000};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(90);
        }
        if ((run == How::ANOTHER_USER || run == How::READ_ONLY_FOLDER) && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(91);
        const int status = loadAndSave();
        std::fflush(stderr);
        ::_exit(status);
    }
    ::close(err);
    ::close(nothing);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 3) {
        ADD_FAILURE() << "the run did not end well: " << status;
        return ran;
    }
    ran.exited = true;
    ran.allowed = (WEXITSTATUS(status) & 1) != 0;
    ran.saved = (WEXITSTATUS(status) & 2) != 0;
    const Bytes said = readFile(errPath);
    ran.said = linesOf(std::string(said.begin(), said.end()));
    return ran;
}

// Why the title leaves what stands at the aside name, in its line's words.
const char* takenWords(Aside aside)
{
    switch (aside) {
    case Aside::SAVE:
    case Aside::OTHER_VERSION:
    case Aside::DAMAGED_SAVE:
    case Aside::PADDED_SAVE: return "holds a save, which is kept";
    case Aside::LARGE_JUNK: return "is larger than a save, and is left as it is";
    case Aside::UNREADABLE: return "cannot be read (Permission denied), and is left as it is";
    case Aside::LINK: return "is a link, which is not followed, and is left as it is";
    case Aside::FOLDER: return "is a folder";
    case Aside::FIFO: return "is not a regular file, and is left as it is";
    case Aside::APPEARS_AFTER_LOOK: return "appeared after it was looked at, and is kept";
    case Aside::REPLACED_AFTER_LOOK: return "changed after it was looked at, and is kept";
    default: return nullptr; // free
    }
}

const char* const kNotKept = "; the title plays on, but the child's progress is not being kept";

class SaveAside : public SaveFolder {
protected:
    // Hundreds of throw-away saves: none waits for the disk.
    void SetUp() override
    {
        SaveFolder::SetUp();
        dslib::Backup::setSyncToDisk(false);
    }
    void TearDown() override
    {
        s_appearAt.clear();
        dslib::Backup::setSyncToDisk(true);
        SaveFolder::TearDown();
    }

    // Each case starts from an empty folder of the test's own.
    void clearFolder()
    {
        s_appearAt.clear();
        for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir))
            std::filesystem::remove_all(e.path());
        std::filesystem::remove_all(outside / "kept-save");
    }

    // Plants what stands at both names; the link's target lies outside the
    // folder.
    void plant(Aside what, At at)
    {
        ASSERT_TRUE(storeProgress(31));
        readable = readFile(path());
        damaged = readable;
        damaged[1024 + 100] ^= 0x40;
        // Another damaged save than the one at SAVE.DAT.
        Bytes damagedElsewhere = readable;
        damagedElsewhere[1024 + 200] ^= 0x02;
        std::filesystem::remove(path());
        switch (what) {
        case Aside::NOTHING:
        case Aside::APPEARS_AFTER_LOOK: break;
        case Aside::JUNK:
        case Aside::REPLACED_AFTER_LOOK: writeFile(aside(), Bytes(90, 7)); break;
        case Aside::ZEROS: writeFile(aside(), Bytes(1332, 0)); break;
        case Aside::SAVE: writeFile(aside(), readable); break;
        case Aside::OTHER_VERSION: writeFile(aside(), saveImage(Bytes(kAreaSize, 1), 7)); break;
        case Aside::DAMAGED_SAVE: writeFile(aside(), damagedElsewhere); break;
        case Aside::KILLED_COPY: writeFile(aside(), damaged); break;
        case Aside::PADDED_SAVE:
            writeFile(aside(), readable);
            std::filesystem::resize_file(aside(), dslib::Backup::kMaxSaveSize + 4096);
            break;
        case Aside::LARGE_JUNK:
            writeFile(aside(), Bytes(100, 0x6B));
            std::filesystem::resize_file(aside(), 2 * dslib::Backup::kMaxSaveSize);
            break;
        case Aside::UNREADABLE:
            writeFile(aside(), readable);
            ASSERT_EQ(::chmod(aside().c_str(), 0600), 0);
            if (::geteuid() == 0) {
                // The folder is nobody's; the file aside stays the
                // superuser's.
                ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
            } else {
                ASSERT_EQ(::chmod(aside().c_str(), 0), 0);
            }
            break;
        case Aside::LINK:
            writeFile(outside / "kept-save", readable);
            std::filesystem::create_symlink(outside / "kept-save", aside());
            break;
        case Aside::FOLDER: std::filesystem::create_directory(aside()); break;
        case Aside::FIFO: ASSERT_EQ(::mkfifo(aside().c_str(), 0600), 0); break;
        }
        if (what == Aside::APPEARS_AFTER_LOOK || what == Aside::REPLACED_AFTER_LOOK) {
            s_appearAt = aside();
            s_appearing = readable;
        }
        switch (at) {
        case At::JUNK: {
            Bytes junk(5000);
            for (std::size_t i = 0; i < junk.size(); ++i)
                junk[i] = static_cast<std::uint8_t>(i * 131 + 7);
            writeFile(path(), junk);
            break;
        }
        case At::DAMAGED: writeFile(path(), damaged); break;
        case At::OTHER_VERSION: writeFile(path(), saveImage(Bytes(kAreaSize, 3), 101)); break;
        case At::ZEROS: writeFile(path(), Bytes(1332, 0)); break;
        case At::LARGER_THAN_A_SAVE:
            writeFile(path(), Bytes(64, 0x4C));
            std::filesystem::resize_file(path(), dslib::Backup::kMaxSaveSize + 1);
            break;
        case At::PADDED_SAVE:
        case At::UNREADABLE_PADDED:
            writeFile(path(), readable);
            std::filesystem::resize_file(path(), 2 * dslib::Backup::kMaxSaveSize);
            break;
        }
        if (at == At::UNREADABLE_PADDED) {
            // Read whole, as root may, before the run may not.
            paddedBefore = readFile(path());
            ASSERT_EQ(::chmod(path().c_str(), 0600), 0);
            if (::geteuid() == 0) {
                // The folder is nobody's; SAVE.DAT stays the superuser's.
                ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
            } else {
                ASSERT_EQ(::chmod(path().c_str(), 0), 0);
            }
        } else if (what == Aside::UNREADABLE && ::geteuid() == 0) {
            ASSERT_EQ(::chown(path().c_str(), kNobody, kNobody), 0);
        }
        before = testsupport::folderSnapshot(dir);
        // A file larger than a save is told again by its entry alone (its
        // inode, size and head).
        saveBefore = at != At::LARGER_THAN_A_SAVE && at != At::PADDED_SAVE && at != At::UNREADABLE_PADDED
                         ? readFile(path())
                         : Bytes();
        if (what == Aside::LINK) targetBefore = readFile(outside / "kept-save");
    }

    // The progress the run saved, in the file at SAVE.DAT.
    void expectProgressKept()
    {
        SaveRecord expected;
        expected.setProgress(32);
        EXPECT_EQ(readFile(path()), saveImage(areaOf(expected))) << "the damaged save replaced, the progress kept";
    }

    testsupport::TempDir logs{"glyphmill-save-logs"};
    testsupport::TempDir outsideDir{"glyphmill-outside"};
    const std::filesystem::path outside = outsideDir.path();
    Bytes readable, damaged, saveBefore, targetBefore, paddedBefore;
    std::map<std::string, std::string> before;
};

std::string whyOf(At at)
{
    switch (at) {
    case At::DAMAGED: return "damaged";
    case At::LARGER_THAN_A_SAVE: return "larger than a save can be";
    case At::OTHER_VERSION: return "a save of another version";
    case At::PADDED_SAVE: return "a save longer than a save can be";
    default: return "not a save of this title";
    }
}

} // namespace

// What stands at SAVE.DAT.bak against what stands at SAVE.DAT, in a folder
// the title may write. A file at the aside name is replaced only when it was
// read whole and holds no save (nothing there, junk, zeros): every save found
// there (of this version or another, damaged, padded past a save's size, one
// the title may not read), and whatever is no file read whole (junk larger
// than a save, a link, a folder, a pipe), is left byte for byte, a link's
// target untouched; what appears there after the look is never replaced
// either, and is then taken as a name the look found taken. A save at
// SAVE.DAT this version cannot read (another version's, one padded past a
// save's size) is never written over either: where it cannot go aside it is
// left byte for byte, and the run keeps no progress; so is one whose head the
// title may not read, whatever stands aside. A damaged save of this version
// is repaired in place whatever stands aside, a copy kept there where one can
// be (the copy a killed run left there counts), and the progress after it is
// kept; anything else there is replaced and the progress after it kept. Each
// case says one line on standard error, once it is so, and it is true,
// naming a link at the aside name too (said on a line of its own only where
// nothing else names it).
TEST_F(SaveAside, WhatStandsAsideIsReplacedOnlyWhenReadWholeHoldingNoSave)
{
    const Aside asides[] = {Aside::NOTHING,
                            Aside::JUNK,
                            Aside::ZEROS,
                            Aside::SAVE,
                            Aside::OTHER_VERSION,
                            Aside::DAMAGED_SAVE,
                            Aside::PADDED_SAVE,
                            Aside::LARGE_JUNK,
                            Aside::UNREADABLE,
                            Aside::LINK,
                            Aside::FOLDER,
                            Aside::FIFO,
                            Aside::APPEARS_AFTER_LOOK,
                            Aside::REPLACED_AFTER_LOOK,
                            Aside::KILLED_COPY};
    const At ats[] = {At::JUNK,        At::DAMAGED,          At::OTHER_VERSION, At::ZEROS, At::LARGER_THAN_A_SAVE,
                      At::PADDED_SAVE, At::UNREADABLE_PADDED};
    for (const Aside a : asides)
        for (const At at : ats) {
            // A damaged save's own copy stands aside only beside it.
            if (a == Aside::KILLED_COPY && at != At::DAMAGED) continue;
            SCOPED_TRACE("aside " + std::to_string(int(a)) + ", at SAVE.DAT " + std::to_string(int(at)));
            clearFolder();
            plant(a, at);
            if (HasFatalFailure()) return;
            const std::uintmax_t size = std::filesystem::file_size(path());
            const bool unreadable = a == Aside::UNREADABLE || at == At::UNREADABLE_PADDED;
            const Ran ran = loadAndSave(logs.str(), unreadable         ? How::ANOTHER_USER
                                                    : a == Aside::LINK ? How::ALONE
                                                                       : How::PLAIN);
            if (::geteuid() != 0 && a == Aside::UNREADABLE) ::chmod(aside().c_str(), 0600);
            if (::geteuid() != 0 && at == At::UNREADABLE_PADDED) ::chmod(path().c_str(), 0600);
            ASSERT_TRUE(ran.exited);
            const std::string head = path() + ": " + whyOf(at) + " (" + std::to_string(size) + " bytes";

            const bool zeros = at == At::ZEROS;
            // Nothing is looked at aside: the file is left as it is.
            const bool unread = at == At::UNREADABLE_PADDED;
            const bool repaired = at == At::DAMAGED;
            const bool raced = !zeros && !unread && (a == Aside::APPEARS_AFTER_LOOK || a == Aside::REPLACED_AFTER_LOOK);
            // The damaged save's own copy stands there already: it is the copy.
            const char* taken = a == Aside::KILLED_COPY ? nullptr : takenWords(a);
            // A save that cannot go aside.
            const bool saveLeft = unread || (taken && isSave(at));
            std::vector<std::string> expected(1);
            if (zeros || unread) {
                expected[0] = zeros
                                  ? head + ", all zeros); a new save takes its place"
                                  : path() + ": cannot be read (Permission denied), so it is left as it is" + kNotKept;
                // Nothing was looked at aside: the link there is said on a
                // line of its own, once the load is done.
                if (a == Aside::LINK)
                    expected.push_back(aside() + ": a link, which is not followed: nothing is read or written "
                                                 "through it, and it is left as it is");
            } else if (repaired && taken) {
                expected[0] = path() + ": damaged; " + aside() + " " + taken +
                              ", so no copy of this file is kept, and what was damaged starts again from its defaults";
            } else if (repaired) {
                expected[0] = path() + ": damaged; a copy is kept as " + aside() +
                              ", and what was damaged starts again from its defaults";
            } else if (saveLeft) {
                expected[0] = head + "); " + aside() + " " + taken +
                              ", so this file cannot go aside and is left as it is" + kNotKept;
            } else if (taken) {
                expected[0] =
                    head + "); " + aside() + " " + taken + ", so this file is not kept, and a new save takes its place";
            } else {
                expected[0] = head + "); it was moved to " + aside() + ", and a new save takes its place";
            }
            EXPECT_EQ(ran.said, expected);

            // What became of SAVE.DAT, and of the progress after it: a
            // damaged save repaired, the next save landing on it.
            EXPECT_EQ(ran.allowed, !saveLeft);
            EXPECT_EQ(ran.saved, !saveLeft);
            const auto after = testsupport::folderSnapshot(dir);
            if (saveLeft) {
                EXPECT_TRUE(after.at("SAVE.DAT") == before.at("SAVE.DAT")) << "the save left as it was found";
                if (!saveBefore.empty()) {
                    EXPECT_EQ(readFile(path()), saveBefore) << "byte for byte";
                }
                if (unread) {
                    EXPECT_EQ(readFile(path()), paddedBefore) << "byte for byte";
                }
            } else {
                expectProgressKept();
            }
            // What became of the aside name.
            if (raced) {
                EXPECT_EQ(readFile(aside()), readable) << "what appeared after the look is kept";
            } else if (!zeros && !unread && !taken && repaired) {
                EXPECT_EQ(readFile(aside()), saveBefore) << "copied aside whole";
            } else if (!zeros && !unread && !taken) {
                EXPECT_TRUE(after.at("SAVE.DAT.bak") == before.at("SAVE.DAT")) << "moved aside whole, by a rename";
            } else {
                ASSERT_EQ(after.count("SAVE.DAT.bak"), before.count("SAVE.DAT.bak"));
                if (before.count("SAVE.DAT.bak")) {
                    EXPECT_TRUE(after.at("SAVE.DAT.bak") == before.at("SAVE.DAT.bak")) << "left as it was found";
                }
            }
            if (a == Aside::LINK) {
                EXPECT_EQ(readFile(outside / "kept-save"), targetBefore) << "the link's target untouched";
                EXPECT_TRUE(std::filesystem::is_symlink(aside()));
            }
            for (const auto& [name, what] : after)
                EXPECT_TRUE(name == "SAVE.DAT" || name == "SAVE.DAT.bak")
                    << "no write or removal left part way: " << name;
            if (unreadable && ::geteuid() == 0) ::chown(dir.c_str(), 0, 0);
        }
}

// A readable save kept aside, or nothing there, and a folder the title may
// not write, or a disk that takes no more: every save found is left byte for
// byte, SAVE.DAT too unless it could be moved aside (a damaged save's repair
// is tried, and fails), and one line says what was done and what could not
// be, once it is so, never that a file is not kept while it stands as it
// was.
TEST_F(SaveAside, WhereNothingCanBeWrittenEachLineIsTrueWhenSaid)
{
    const How runs[] = {How::READ_ONLY_FOLDER, How::FULL_DISK};
    const Aside asides[] = {Aside::SAVE, Aside::NOTHING};
    const At ats[] = {At::JUNK, At::DAMAGED, At::OTHER_VERSION, At::ZEROS, At::PADDED_SAVE};
    for (const How run : runs)
        for (const Aside a : asides)
            for (const At at : ats) {
                SCOPED_TRACE(std::string(run == How::FULL_DISK ? "a full disk" : "a read-only folder") +
                             (a == Aside::SAVE ? ", a save aside" : ", nothing aside") + ", at SAVE.DAT " +
                             std::to_string(int(at)));
                clearFolder();
                plant(a, at);
                if (HasFatalFailure()) return;
                const std::uintmax_t size = std::filesystem::file_size(path());
                if (run == How::READ_ONLY_FOLDER) {
                    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
                }
                const Ran ran = loadAndSave(logs.str(), run);
                ::chmod(dir.c_str(), 0700);
                ASSERT_TRUE(ran.exited);
                const std::string why = run == How::FULL_DISK ? "File too large" : "Permission denied";
                const std::string head = path() + ": " + whyOf(at) + " (" + std::to_string(size) + " bytes";
                const std::string taken = aside() + " holds a save, which is kept";
                std::string expected;
                bool moved = false;
                if (at == At::ZEROS) {
                    expected = head +
                               ", all zeros), and is left as it is: a new save cannot be written in its place (" + why +
                               ")" + kNotKept;
                } else if (at == At::DAMAGED) {
                    // Where no copy can be kept, the repair is tried all the
                    // same, but not in a folder that refuses writes.
                    const std::string repairFailed =
                        "the repaired save cannot be written (" + why + "), so it is left as it is" + kNotKept;
                    expected = a == Aside::SAVE ? path() + ": damaged; " + taken +
                                                      ", so no copy of this file is kept, and " + repairFailed
                               : run == How::READ_ONLY_FOLDER
                                   ? path() + ": damaged, and cannot be copied to " + aside() + " (" + why +
                                         "), so it is left as it is" + kNotKept
                                   : path() + ": damaged, and cannot be copied to " + aside() + " (" + why +
                                         "), so no copy of it is kept, and " + repairFailed;
                } else if (a == Aside::SAVE && isSave(at)) {
                    expected = head + "); " + taken + ", so this file cannot go aside and is left as it is" + kNotKept;
                } else if (a == Aside::SAVE) {
                    expected = head + "); " + taken +
                               ", so this file cannot go aside and is left as it is: a new save cannot be written "
                               "in its place (" +
                               why + ")" + kNotKept;
                } else if (run == How::READ_ONLY_FOLDER) {
                    expected = head + ") and cannot be moved aside (" + why + "), so it is left as it is" + kNotKept;
                } else {
                    moved = true; // a rename takes no room
                    expected = head + "); it was moved to " + aside() + ", and a new save cannot be written in its " +
                               "place (" + why + ")" + kNotKept;
                }
                EXPECT_EQ(ran.said, std::vector<std::string>{expected});
                EXPECT_FALSE(ran.saved);
                if (a == Aside::SAVE) {
                    EXPECT_EQ(readFile(aside()), readable) << "the save kept aside, byte for byte";
                }
                const auto after = testsupport::folderSnapshot(dir);
                if (moved) {
                    EXPECT_TRUE(after.at("SAVE.DAT.bak") == before.at("SAVE.DAT")) << "moved aside whole";
                    EXPECT_FALSE(exists(path()));
                } else {
                    EXPECT_TRUE(after.at("SAVE.DAT") == before.at("SAVE.DAT")) << "left as it is";
                    if (!saveBefore.empty()) {
                        EXPECT_EQ(readFile(path()), saveBefore) << "byte for byte";
                    }
                }
                if (a == Aside::NOTHING && !moved) {
                    EXPECT_FALSE(exists(aside()));
                }
            }
}

namespace {

// Where the load's own steps put a save at SAVE.DAT: the n-th step reached
// (the look at the aside name, or any removal's taking of a name) puts it
// there by a rename, as another program would.
int s_stepsReached = 0;
int s_putAtStep = 0;
std::string s_putAt;
Bytes s_put;

void putASaveAtTheStep()
{
    if (++s_stepsReached != s_putAtStep) return;
    writeFile(s_putAt + ".put", s_put);
    std::filesystem::rename(s_putAt + ".put", s_putAt);
}

void putASaveBeforeARemoval(const char*)
{
    putASaveAtTheStep();
}

// What the load finds at SAVE.DAT and SAVE.DAT.bak, each a way the load
// writes the save's name: a move aside and a new save, a copy aside and a
// repair, a new save in place of a file of zeros, or of junk that cannot go
// aside, and the first save of a new player.
enum class LoadWrites { MOVE, REPAIR, ZEROS, JUNK_ASIDE_TAKEN, BLANK };

} // namespace

// A readable save put at SAVE.DAT at any step of the load (after the look at
// the aside name, before any removal the load makes), through each of the
// three ways a file moves (renameat2, a hard link, a copy), is never written
// over nor read and patched: afterwards it stands byte for byte at SAVE.DAT
// or SAVE.DAT.bak, and the save the run makes after the load does not
// replace it either. The next start leaves no private name unsaid.
TEST_F(SaveAside, ASavePutAtTheSaveNameDuringTheLoadIsNeverLost)
{
    int reached = 0, lost = 0;
    for (const testsupport::MovePath& r : testsupport::kMovePaths)
        for (const LoadWrites writes :
             {LoadWrites::MOVE, LoadWrites::REPAIR, LoadWrites::ZEROS, LoadWrites::JUNK_ASIDE_TAKEN, LoadWrites::BLANK})
            for (int step = 1;; ++step) {
                SCOPED_TRACE(std::string(r.name) + ", writes " + std::to_string(int(writes)) + ", step " +
                             std::to_string(step));
                clearFolder();
                ::testing::internal::CaptureStdout();
                const bool stored = storeProgress(77);
                s_put = readFile(path());
                const bool stored2 = storeProgress(31);
                ::testing::internal::GetCapturedStdout();
                ASSERT_TRUE(stored && stored2);
                Bytes there = readFile(path());
                switch (writes) {
                case LoadWrites::MOVE: there = Bytes(5000, 0x5A); break;
                case LoadWrites::REPAIR: there[1024 + 100] ^= 0x40; break;
                case LoadWrites::ZEROS: there = Bytes(1332, 0); break;
                case LoadWrites::JUNK_ASIDE_TAKEN:
                    there = Bytes(5000, 0x5A);
                    writeFile(aside(), readFile(path()));
                    break;
                case LoadWrites::BLANK: there = Bytes(1024, 0); break;
                }
                writeFile(path(), there);
                const Bytes asideBefore = exists(aside()) ? readFile(aside()) : Bytes();
                s_putAt = path();
                s_stepsReached = 0;
                s_putAtStep = step;
                refuseRenameNoReplaceSteps(r.flag, r.link);
                setBeforeRemoval(&putASaveBeforeARemoval);
                dslib::Backup::setAfterAsideLook(&putASaveAtTheStep);
                ::testing::internal::CaptureStderr();
                ::testing::internal::CaptureStdout();
                {
                    SaveRecord save;
                    save.loadGame();
                    save.setProgress(32);
                    save.saveGameNow();
                }
                ::testing::internal::GetCapturedStdout();
                const std::string said = ::testing::internal::GetCapturedStderr();
                dslib::Backup::setAfterAsideLook(nullptr);
                setBeforeRemoval(nullptr);
                refuseRenameNoReplaceSteps(0, 0);
                if (s_stepsReached < step) {
                    // The load has no such step (it has one at least), and
                    // with nothing put there the progress is kept.
                    EXPECT_GT(step, 1);
                    expectProgressKept();
                    break;
                }
                ++reached;
                const bool kept =
                    (exists(path()) && readFile(path()) == s_put) || (exists(aside()) && readFile(aside()) == s_put);
                EXPECT_TRUE(kept) << "the save put at SAVE.DAT is kept byte for byte; said: " << said;
                lost += kept ? 0 : 1;
                if (!asideBefore.empty() && writes == LoadWrites::JUNK_ASIDE_TAKEN) {
                    EXPECT_EQ(readFile(aside()), asideBefore) << "the save aside kept";
                }
                // The next start: whatever private name is left is said.
                ::testing::internal::CaptureStderr();
                ::testing::internal::CaptureStdout();
                ASSERT_TRUE(dslib::Backup::init());
                dslib::settleStrandedLeftovers(kMagic);
                ::testing::internal::GetCapturedStdout();
                const std::string next = ::testing::internal::GetCapturedStderr();
                for (const std::string& name : strays(dir))
                    EXPECT_NE(next.find(name), std::string::npos) << name << " left unsaid";
                EXPECT_TRUE((exists(path()) && readFile(path()) == s_put) ||
                            (exists(aside()) && readFile(aside()) == s_put))
                    << "the next start keeps it too";
            }
    std::printf("a save put at SAVE.DAT at each step of the load: %d rows reached their step, %d lost it\n", reached,
                lost);
}

// A thread puts a save at SAVE.DAT by a rename at a moment of its own while
// the load runs, once per run, through each of the three ways a file moves:
// it is never lost, whichever step it meets, and stands afterwards at
// SAVE.DAT or SAVE.DAT.bak byte for byte.
TEST_F(SaveAside, ASaveRacingTheLoadAtTheSaveNameIsNeverLost)
{
    int races = 0, lost = 0;
    for (int round = 0; round < 15; ++round)
        for (const testsupport::MovePath& r : testsupport::kMovePaths)
            for (const LoadWrites writes :
                 {LoadWrites::MOVE, LoadWrites::REPAIR, LoadWrites::ZEROS, LoadWrites::JUNK_ASIDE_TAKEN}) {
                clearFolder();
                ::testing::internal::CaptureStdout();
                const bool stored = storeProgress(77 + round);
                const Bytes put = readFile(path());
                const bool stored2 = storeProgress(31);
                ::testing::internal::GetCapturedStdout();
                ASSERT_TRUE(stored && stored2);
                Bytes there = readFile(path());
                if (writes == LoadWrites::MOVE || writes == LoadWrites::JUNK_ASIDE_TAKEN) there = Bytes(5000, 0x5A);
                if (writes == LoadWrites::REPAIR) there[1024 + 100] ^= 0x40;
                if (writes == LoadWrites::ZEROS) there = Bytes(1332, 0);
                if (writes == LoadWrites::JUNK_ASIDE_TAKEN) writeFile(aside(), readFile(path()));
                writeFile(path(), there);
                writeFile(path() + ".put", put);
                refuseRenameNoReplaceSteps(r.flag, r.link);
                ::testing::internal::CaptureStderr();
                ::testing::internal::CaptureStdout();
                std::atomic<bool> go{false};
                const int delay = (round * 53) % 400;
                std::thread racer([&] {
                    while (!go) {
                    }
                    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(delay);
                    while (std::chrono::steady_clock::now() < until) {
                    }
                    std::filesystem::rename(path() + ".put", path());
                });
                {
                    // The load alone: a save put there before the load reads
                    // it is loaded, and a save after the load may then
                    // rightly replace it.
                    SaveRecord save;
                    go = true;
                    save.loadGame();
                }
                racer.join();
                ::testing::internal::GetCapturedStdout();
                ::testing::internal::GetCapturedStderr();
                refuseRenameNoReplaceSteps(0, 0);
                ++races;
                const bool kept =
                    (exists(path()) && readFile(path()) == put) || (exists(aside()) && readFile(aside()) == put);
                lost += kept ? 0 : 1;
            }
    std::printf("a save racing the load at SAVE.DAT: %d lost of %d races\n", lost, races);
    EXPECT_EQ(lost, 0);
}

namespace {

// A record of two checked areas, each with defaults of its own.
struct TwoAreas : dslib::Persistence {
    TwoAreas() : dslib::Persistence(1024, 2)
    {
        registerMemAreaHelper(first, sizeof first, AUTOMATIC_OFFSET, true);
        registerMemAreaHelper(second, sizeof second, AUTOMATIC_OFFSET, true);
    }
    void initializeDefaultsOfClearedSlots() override
    {
        if (isAreaCleared(0)) std::memset(first, 0xA0, sizeof first);
        if (isAreaCleared(1)) std::memset(second, 0xB0, sizeof second);
    }
    std::uint32_t getBackupVersion() const override { return kVersion; }
    std::uint32_t getMagicNumber() const override { return kMagic; }
    const char* getLoadingSpriteLocation() const override { return ""; }
    // Progress in both areas.
    void play(std::uint8_t round)
    {
        for (std::size_t i = 0; i < sizeof first; ++i)
            first[i] = static_cast<std::uint8_t>(round + i);
        for (std::size_t i = 0; i < sizeof second; ++i)
            second[i] = static_cast<std::uint8_t>(round * 7 + i);
    }
    std::uint8_t first[308] = {};
    std::uint8_t second[200] = {};
};

} // namespace

// A save of two areas whose first area is damaged, as a parent would meet
// it twice (a byte changed, the title started, another byte changed, started
// again), beside each kind of file at SAVE.DAT.bak: each start repairs it in
// place, only the damaged area from its defaults, the other area as it was,
// and the progress saved after each repair is there at the next start. Where
// the aside name is free or holds junk the first damaged save is copied there
// and stays byte for byte through the second repair; anything else there
// stays as it was found. Each start says one line.
TEST_F(SaveAside, EveryStartRepairsADamagedSaveKeepingItsUndamagedAreaWhateverStandsAside)
{
    const Aside asides[] = {Aside::NOTHING, Aside::JUNK,   Aside::SAVE,       Aside::OTHER_VERSION,
                            Aside::LINK,    Aside::FOLDER, Aside::KILLED_COPY};
    for (const Aside a : asides) {
        SCOPED_TRACE("aside " + std::to_string(int(a)));
        clearFolder();
        {
            TwoAreas start;
            start.loadGame();
            start.play(1);
            ASSERT_TRUE(start.saveGameNow());
        }
        const Bytes good = readFile(path());
        switch (a) {
        case Aside::JUNK: writeFile(aside(), Bytes(90, 7)); break;
        case Aside::SAVE: writeFile(aside(), good); break;
        case Aside::OTHER_VERSION: writeFile(aside(), saveImage(Bytes(kAreaSize, 1), 7)); break;
        case Aside::LINK:
            writeFile(outside / "kept-save", good);
            std::filesystem::create_symlink(outside / "kept-save", aside());
            break;
        case Aside::FOLDER: std::filesystem::create_directory(aside()); break;
        default: break;
        }
        Bytes firstCopy;
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE("start " + std::to_string(round));
            // A byte of the first area changed: 1100, then 1200.
            Bytes damaged = readFile(path());
            damaged[1000 + 100 * round] ^= 0x10;
            writeFile(path(), damaged);
            if (a == Aside::KILLED_COPY && round == 1) writeFile(aside(), damaged);
            const bool copied = (a == Aside::NOTHING || a == Aside::JUNK) && round == 1;
            const auto before = testsupport::folderSnapshot(dir);
            TwoAreas old;
            std::memcpy(old.second, damaged.data() + 2048, sizeof old.second);
            ::testing::internal::CaptureStdout();
            ::testing::internal::CaptureStderr();
            {
                TwoAreas start;
                EXPECT_TRUE(start.loadGame());
                EXPECT_TRUE(start.isAreaCleared(0));
                EXPECT_FALSE(start.isAreaCleared(1));
                EXPECT_EQ(Bytes(start.first, start.first + 308), Bytes(308, 0xA0)) << "the damaged area's defaults";
                EXPECT_EQ(Bytes(start.second, start.second + 200), Bytes(old.second, old.second + 200))
                    << "the undamaged area kept";
                EXPECT_TRUE(start.isSavingAllowed());
                std::memset(start.second, 0x50 + round, sizeof start.second);
                EXPECT_TRUE(start.saveGameNow());
            }
            const std::vector<std::string> said = linesOf(::testing::internal::GetCapturedStderr());
            ::testing::internal::GetCapturedStdout();
            ASSERT_EQ(said.size(), 1u);
            const bool copyThere = copied || (a == Aside::KILLED_COPY && round == 1);
            EXPECT_EQ(said[0].rfind(path() + (copyThere ? ": damaged; a copy is kept as " + aside() + ", "
                                                        : ": damaged; " + aside() + " "),
                                    0),
                      0u)
                << said[0];
            EXPECT_NE(said[0].find("what was damaged starts again from its defaults"), std::string::npos) << said[0];

            // What stands aside.
            const auto after = testsupport::folderSnapshot(dir);
            if (copied) {
                firstCopy = damaged;
                EXPECT_EQ(readFile(aside()), damaged) << "the damaged save copied whole";
            } else {
                EXPECT_TRUE(after.at("SAVE.DAT.bak") == before.at("SAVE.DAT.bak")) << "left as it was found";
                if (!firstCopy.empty()) {
                    EXPECT_EQ(readFile(aside()), firstCopy) << "the first copy kept byte for byte";
                }
            }
            // The progress after the repair, at the next start.
            TwoAreas next;
            EXPECT_TRUE(next.loadGame());
            EXPECT_FALSE(next.isAreaCleared(0));
            EXPECT_FALSE(next.isAreaCleared(1));
            EXPECT_EQ(Bytes(next.first, next.first + 308), Bytes(308, 0xA0));
            EXPECT_EQ(Bytes(next.second, next.second + 200), Bytes(200, std::uint8_t(0x50 + round)));
        }
        if (a == Aside::LINK) {
            EXPECT_EQ(readFile(outside / "kept-save"), good) << "the link's target untouched";
        }
    }
}

// What README tells a parent: the title never reads SAVE.DAT.bak; a save
// kept there is brought back by renaming it to SAVE.DAT, over the new one,
// while the title is not running. Here a later version's save, set aside by
// this version, is brought back for the version that reads it.
TEST_F(PersistenceTest, ASaveKeptAsideIsBroughtBackByRenamingItOverTheNewOne)
{
    {
        SaveRecord later(kVersion + 1);
        later.loadGame();
        later.setProgress(44);
        ASSERT_TRUE(later.saveGameNow());
    }
    const Bytes kept = readFile(path());
    {
        SaveRecord save; // this version: the later save goes aside
        EXPECT_FALSE(save.loadGame());
        save.setProgress(5);
        EXPECT_TRUE(save.saveGameNow());
    }
    EXPECT_EQ(readFile(aside()), kept);
    {
        SaveRecord save; // never reads the file aside
        EXPECT_TRUE(save.loadGame());
        std::uint32_t counter = 0;
        EXPECT_TRUE(save.holdsProgress(counter));
        EXPECT_EQ(counter, 5u);
    }
    std::filesystem::rename(aside(), path());
    SaveRecord later(kVersion + 1);
    EXPECT_TRUE(later.loadGame());
    std::uint32_t counter = 0;
    EXPECT_TRUE(later.holdsProgress(counter));
    EXPECT_EQ(counter, 44u) << "the save brought back";
    EXPECT_EQ(later.defaultsCalls, 0);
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
        const auto snapshot = testsupport::folderSnapshot(held.str());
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
        const std::string out = ::testing::internal::GetCapturedStdout();
        ::close(other);
        useFolder(dir);
        EXPECT_EQ(err, "platform: the player's folder " + held.str() +
                           "/ is in use by another title: this one plays on, but writes and clears nothing there (its "
                           "progress, profile, sound levels and logs are not kept)\n");
        EXPECT_EQ(testsupport::folderSnapshot(held.str()), snapshot) << "every file as it was found";
        for (const char* said : {"Persistence:", "Backup:", "SAVE.DAT"})
            EXPECT_EQ(out.find(said), std::string::npos)
                << "nothing of the folder on the title's output either: " << out;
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
            // Room aside for each variant: a damaged save is repaired only
            // once a copy of it is kept.
            std::filesystem::remove(aside());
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
