// The sample quiz: the usage records of a scripted visit, the sublevel moving
// up and down (never below 1), the CYO walk, the clock text and "gameData".
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "SampleFixture.h"
#include "app/CDrawManager.h"
#include "app/CGraphics2D.h"
#include "app/PlatformHost.h"
#include "devices/HalvexTypes.h"
#include "platform/PlatformFixture.h"
#include "samples/OdGameState.h"

namespace game_state_test {

namespace {

// The record names of the usage log, in order.
std::vector<std::string> recordNames(const std::string& path)
{
    std::vector<std::string> names;
    for (const std::string& line : platformtest::readLines(path)) {
        const std::string key = "\"record\":\"";
        const size_t at = line.find(key);
        if (at == std::string::npos) continue;
        const size_t start = at + key.size();
        names.push_back(line.substr(start, line.find('"', start) - start));
    }
    return names;
}

class GameState : public samplestest::SampleTest {
protected:
    std::string usageLog() { return m_config.dataDir + "/usage.log"; }
    void answer(OdGameState& state, bool correct, int times)
    {
        for (int i = 0; i < times; ++i)
            state.buttonSelected(correct ? 2 : 3);
    }
};

TEST_F(GameState, ScriptedVisitWritesItsRecordsAndLevelsAndTheGameDataFile)
{
    OdGameState state;
    state.Enter(nullptr);
    // The hint button and the answer buttons do nothing before the activity.
    platform::SetButtons(Corvane::Halvex::kButtonHint);
    platform::PumpEvents();
    platform::PostTouch(false, 20, 240 - 110); // "CA", still disabled
    state.Update(nullptr);
    platform::SetButtons(0);
    platform::PostTouch(false, 20, 240 - 205); // "Activity Start"
    state.Update(nullptr);
    EXPECT_EQ(state.question(), "apple");
    EXPECT_FALSE(state.button(0).isEnabled());
    EXPECT_TRUE(state.button(2).isEnabled());

    answer(state, true, 5);
    EXPECT_STREQ(state.levelText(), "1.2");
    answer(state, false, 4);
    EXPECT_STREQ(state.levelText(), "1.1");
    answer(state, false, 5); // at the floor: no record, the sublevel stays 1
    EXPECT_EQ(state.sublevel(), 1);
    EXPECT_STREQ(state.levelText(), "1.1");
    answer(state, true, 12); // 26 words in all; the 27th question is "apple" again
    EXPECT_EQ(state.question(), "apple");
    state.Exit();

    std::vector<std::string> expected = {"GameStart", "GameAreaStart", "ActivityStart"};
    expected.insert(expected.end(), 5, "CorrectAnswer");
    expected.push_back("LevelUp");
    expected.insert(expected.end(), 4, "WrongAnswer");
    expected.push_back("LevelDown");
    expected.insert(expected.end(), 5, "WrongAnswer");
    for (int i = 0; i < 12; ++i) {
        expected.push_back("CorrectAnswer");
        if (i == 4 || i == 9) expected.push_back("LevelUp");
    }
    expected.insert(expected.end(), {"ActivityExit", "GameAreaExit", "GameExit"});
    EXPECT_EQ(recordNames(usageLog()), expected);

    std::string zeros;
    for (int i = 0; i < 30; ++i)
        zeros += i ? ",0" : "0";
    EXPECT_EQ(platformtest::readFile(m_config.dataDir + "/gameData"),
              " level=1\n sublevel=3\n cyoStatus=[" + zeros + "]\n");
}

TEST_F(GameState, CyoWalkCountsCorrectAnswersPerItemAndLeavesWhenAllAreDone)
{
    platformtest::writeFile(m_config.dataDir + "/profile.txt",
                            "cyo_id = 42\ncyo_repeat = 2\ncyo_item = one 1\ncyo_item = two\ncyo_item = three\n");
    configure();
    OdGameState state;
    state.Enter(nullptr);
    state.buttonSelected(0);
    state.buttonSelected(4);
    EXPECT_EQ(state.cyoMode(), 1);
    EXPECT_EQ(state.button(4).getCaption(), "CYO On");
    EXPECT_EQ(state.question(), "two"); // "one" is complete already
    answer(state, true, 1);
    EXPECT_EQ(state.question(), "three");
    answer(state, false, 1); // a wrong answer also moves on
    EXPECT_EQ(state.question(), "two");
    answer(state, true, 1); // "two" done after its second right answer
    EXPECT_EQ(state.cyoCounter(1), 2);
    EXPECT_EQ(state.question(), "three");
    answer(state, true, 2); // counted once, then "three" again, then done: CYO ends
    EXPECT_EQ(state.cyoMode(), 0);
    EXPECT_EQ(state.button(4).getCaption(), "CYO Off");
    state.Exit();
    const std::vector<std::string> names = recordNames(usageLog());
    EXPECT_EQ(std::count(names.begin(), names.end(), "CyoStart"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "CyoExit"), 1);
    EXPECT_NE(platformtest::readFile(m_config.dataDir + "/gameData").find("cyoStatus=[0,2,2,0"), std::string::npos);
}

// In a player's folder another title holds (its lock held here by another
// open of the folder, as another process would), the sample writes no
// "gameData" there, nor makes any folder there: the claim's one line is all.
TEST_F(GameState, WritesNothingInAFolderAnotherTitleHolds)
{
    const std::filesystem::path held = m_dir.path() / "held";
    std::filesystem::create_directories(held);
    const int other = open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    m_config.dataDir = held.string();
    testing::internal::CaptureStderr();
    configure();
    {
        OdGameState state;
        state.Enter(nullptr);
        state.Exit();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    close(other);
    // Apart from the claim's line, standard error holds the sample's debug
    // channel only.
    EXPECT_EQ(said.rfind("platform: the player's folder " + held.string() +
                             " is in use by another title: this one plays on, but writes and clears nothing there (its "
                             "progress, profile, sound levels and logs are not kept)\n",
                         0),
              0u)
        << said;
    EXPECT_EQ(said.find("platform:", 1), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::is_empty(held)) << "nothing written or made there";
}

TEST(GameClock, MonthFirstWithLeadingZeros)
{
    std::tm date{};
    date.tm_year = 2026 - 1900;
    date.tm_mon = 2;
    date.tm_mday = 5;
    date.tm_hour = 9;
    date.tm_min = 7;
    date.tm_sec = 3;
    EXPECT_EQ(OdGameState::clockText(date), "03/05/2026 09:07:03");
}

} // namespace

} // namespace game_state_test
