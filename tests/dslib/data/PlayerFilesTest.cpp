// The player's files in a folder another title already runs on.

#include "SaveFixture.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "dslib/data/PlayerFiles.h"

namespace player_files_test {

using namespace savetest;

namespace {

class PlayerFiles : public SaveFolder {};

// The other title's save and its write under way stay whole: this one
// neither clears nor writes anything there, says once why, and says nothing
// of each write it leaves out. In a folder of its own both go through.
TEST_F(PlayerFiles, AFolderAnotherTitleHoldsIsNeitherClearedNorWritten)
{
    const Bytes first = {'f', 'i', 'r', 's', 't'}, second = {'s', 'e', 'c', 'o', 'n', 'd'};
    for (const bool inUse : {true, false}) {
        SCOPED_TRACE(inUse ? "in use" : "free");
        testsupport::TempDir own("glyphmill-player-files");
        useFolder(own.str());
        const std::string save = own / "SAVE.DAT", temp = save + ".tmpAbC123";
        writeFile(save, first);
        writeFile(temp, first);
        const int other = open(own.str().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        if (inUse) {
            ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(dslib::clearUnfinishedWrites(), inUse ? 0 : 1);
        EXPECT_EQ(dslib::writePlayerFile(save, second.data(), second.size()), !inUse);
        EXPECT_EQ(dslib::writePlayerFile(own / "sound-levels.txt", "music = 1\n", 10), !inUse);
        const std::string said = testing::internal::GetCapturedStderr();
        if (inUse) {
            EXPECT_EQ(said.rfind("platform: the player's folder " + own.str() + "/ is in use by another title", 0), 0u)
                << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        EXPECT_EQ(readFile(save), inUse ? first : second);
        EXPECT_EQ(exists(temp), inUse);
        EXPECT_EQ(exists(own / "sound-levels.txt"), !inUse);
        close(other);
        useFolder(dir);
    }
}

// What a kill leaves at each step of a removal (removeIfSame: the name taken
// to a private name, then removed) and of the two moves that fall back
// (a hard link, then the old name removed; a copy, then the old name
// removed), and what a put-back that finds its name taken again leaves: the
// next start judges each private name as the aside rule judges any file.
// Only another name, or a copy, of a player's file goes, and so does one
// that holds nothing; one that may hold a save goes back to its name where
// that is free, else stays, and one line names it. Nothing is lost, and
// SAVE.DAT.bak is no longer a file with other names.
TEST_F(PlayerFiles, APrivateNameAKillLeftIsJudgedAtTheNextStart)
{
    const Bytes save = {'K', 'L', 'O', 'M', 102, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes other = {'K', 'L', 'O', 'M', 7, 0, 0, 0, 9, 9, 9, 9};
    const Bytes junk = {'j', 'u', 'n', 'k'};
    const std::uint32_t kMagic = 0x4D4F4C4B; // "KLOM" as the header's first word
    enum class Then { GONE, BACK, STAYS_SAID };
    struct Case {
        const char* what;
        const char* leftover;     // the private name
        bool saveThere, bakThere; // what stands at SAVE.DAT and SAVE.DAT.bak (save, other)
        enum { EMPTY, ZEROS, SAVE, OTHER, JUNK, SHORT, LINK_TO_BAK, COPY_OF_BAK, LINK_TO_SAVE } holds;
        Then then;
        const char* home; // where it goes back
    };
    const Case cases[] = {
        {"the removal of junk aside, killed before the rename", "SAVE.DAT.bak.removingAb12Cd", true, true, Case::EMPTY,
         Then::GONE, ""},
        {"the removal of zeros aside, killed after the rename", "SAVE.DAT.bak.removingAb12Cd", true, false, Case::ZEROS,
         Then::GONE, ""},
        {"the removal of junk aside, killed after the rename", "SAVE.DAT.bak.removingAb12Cd", true, false, Case::JUNK,
         Then::BACK, "SAVE.DAT.bak"},
        {"a put-back of a save, its name free again", "SAVE.DAT.bak.removingAb12Cd", true, false, Case::OTHER,
         Then::BACK, "SAVE.DAT.bak"},
        {"a put-back of a save that found its name taken", "SAVE.DAT.bak.removingAb12Cd", true, true, Case::OTHER,
         Then::STAYS_SAID, "SAVE.DAT.bak"},
        {"a put-back of junk that found its name taken", "SAVE.DAT.bak.removingAb12Cd", true, true, Case::JUNK,
         Then::GONE, ""},
        {"a put-back of a short file that found its name taken", "SAVE.DAT.removingAb12Cd", true, true, Case::SHORT,
         Then::GONE, ""},
        {"a hard-link move aside, killed in the removal of the old name", "SAVE.DAT.removingZz9Yy8", false, true,
         Case::LINK_TO_BAK, Then::GONE, ""},
        {"a copy move aside, killed in the removal of the old name", "SAVE.DAT.removingZz9Yy8", false, true,
         Case::COPY_OF_BAK, Then::GONE, ""},
        {"a hard-link write aside, killed in the removal of its temporary", "SAVE.DAT.bak.tmpQw3Er4.removingTy5Ui6",
         true, true, Case::LINK_TO_BAK, Then::GONE, ""},
        {"a copy write aside, killed in the removal of its temporary", "SAVE.DAT.bak.tmpQw3Er4.removingTy5Ui6", true,
         true, Case::COPY_OF_BAK, Then::GONE, ""},
        {"a hard-link put-back, killed in the removal of the private name", "SAVE.DAT.removingAa1Bb2.removingCc3Dd4",
         true, false, Case::LINK_TO_SAVE, Then::GONE, ""},
        {"a write in place of the save, killed before the old one went", "SAVE.DAT.replacingZz9Yy8", true, false,
         Case::SAVE, Then::GONE, ""},
        {"a write in place of the save, killed with the name free", "SAVE.DAT.replacingZz9Yy8", false, false,
         Case::SAVE, Then::BACK, "SAVE.DAT"},
        {"a put-back of a save left aside by a write in place", "SAVE.DAT.removingZz9Yy8", true, false, Case::SAVE,
         Then::STAYS_SAID, "SAVE.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir own("glyphmill-player-files");
        useFolder(own.str());
        const std::string save_ = own / "SAVE.DAT", bak = own / "SAVE.DAT.bak", left = own / c.leftover;
        if (c.saveThere) writeFile(save_, Bytes(save.begin(), save.end() - 1));
        if (c.bakThere) writeFile(bak, other);
        switch (c.holds) {
        case Case::EMPTY: writeFile(left, Bytes()); break;
        case Case::ZEROS: writeFile(left, Bytes(1332, 0)); break;
        case Case::SAVE: writeFile(left, save); break;
        case Case::OTHER: writeFile(left, c.bakThere ? save : other); break;
        case Case::JUNK: writeFile(left, junk); break;
        case Case::SHORT: writeFile(left, Bytes(save.begin(), save.begin() + 3)); break;
        case Case::LINK_TO_BAK: ASSERT_EQ(::link(bak.c_str(), left.c_str()), 0); break;
        case Case::COPY_OF_BAK: writeFile(left, other); break;
        case Case::LINK_TO_SAVE: ASSERT_EQ(::link(save_.c_str(), left.c_str()), 0); break;
        }
        const Bytes held = readFile(left);
        const Bytes atSave = exists(save_) ? readFile(save_) : Bytes();
        const Bytes atBak = exists(bak) ? readFile(bak) : Bytes();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        // The start, then the load, which knows the title's magic.
        const int cleared = dslib::clearUnfinishedWrites() + dslib::settleStrandedLeftovers(kMagic);
        testing::internal::GetCapturedStdout();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exists(left), c.then == Then::STAYS_SAID);
        EXPECT_EQ(cleared, c.then == Then::STAYS_SAID ? 0 : 1);
        if (c.then == Then::STAYS_SAID) {
            EXPECT_EQ(readFile(left), held) << "left as it is";
            EXPECT_EQ(said, left + ": left by a write that was stopped, and holds what stood at " + own.str() + "/" +
                                c.home + " (it may be a save); " + own.str() + "/" + c.home +
                                " holds another file, so it is left as it is under this name\n");
        } else {
            EXPECT_EQ(said, "");
        }
        if (c.then == Then::BACK) {
            EXPECT_EQ(readFile(own / c.home), held) << "brought back";
        }
        // What stood at the two names stands there still, SAVE.DAT.bak a
        // file of one name.
        if (!atSave.empty()) {
            EXPECT_EQ(readFile(save_), atSave);
        }
        if (!atBak.empty()) {
            EXPECT_EQ(readFile(bak), atBak);
            struct stat st;
            ASSERT_EQ(::lstat(bak.c_str(), &st), 0);
            EXPECT_EQ(st.st_nlink, 1u);
        }
        useFolder(dir);
    }
}

} // namespace

} // namespace player_files_test
