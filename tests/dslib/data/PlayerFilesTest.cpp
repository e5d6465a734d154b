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

} // namespace

} // namespace player_files_test
