// The usage records of rounds and hints: question ids by machine, level,
// sublevel and locale, the assembly line's ids, and the tracking achievements
// of fifteen wrong answers and long play.
#include <gtest/gtest.h>

#include "ManagerFixture.h"

namespace usage_records_test {

namespace {

using namespace progresstest;
using game::PlayerMinigameManager;
using MinigamesEnum::PINWHIRL;
using MinigamesEnum::STROKEBY;
using MinigamesEnum::THUMPWICK;
using MinigamesEnum::VAULTRIX;

// Adds nothing to ManagerTest. It only gives these tests a suite name of their own.
class UsageRecordsTest : public ManagerTest {};

// Builds a row from its record key onward, the form in which records() returns rows. Question and
// answer are expected empty even though the tests pass an answer in, so only the kind and the id
// tell such rows apart.
std::string answerRecord(const char* kind, unsigned id)
{
    return std::string("\"record\":\"") + kind + "\",\"questionId\":" + std::to_string(id) +
           ",\"question\":\"\",\"answer\":\"\"}";
}

std::string hintRecord(unsigned id)
{
    return "\"record\":\"HintRequest\",\"questionId\":" + std::to_string(id) + ",\"hint\":\"\"}";
}

TEST_F(UsageRecordsTest, FreePlayAnswersAndHintsCarryTheQuestionIdOfTheirPoint)
{
    struct Case {
        MinigamesEnum::Enum minigame;
        unsigned level, subLevel;
        bool uk;
        unsigned id; // 0: no row
    };
    // The locale changes the id at some points only: VAULTRIX 0.0 is 1 in US and 101 in UK
    // English, while 1.0 is 15 in both. A sublevel past the last known one gives 0, as VAULTRIX
    // 0.4 does, though 2.4 is a valid point with id 106.
    const Case cases[] = {
        {VAULTRIX, 0, 0, false, 1},   {VAULTRIX, 0, 0, true, 101},   {VAULTRIX, 1, 0, false, 15},
        {VAULTRIX, 1, 0, true, 15},   {VAULTRIX, 0, 3, true, 104},   {VAULTRIX, 2, 4, false, 106},
        {VAULTRIX, 0, 4, false, 0},   {PINWHIRL, 0, 0, false, 2},    {PINWHIRL, 0, 0, true, 73},
        {PINWHIRL, 1, 3, true, 80},   {PINWHIRL, 2, 0, true, 23},    {PINWHIRL, 2, 4, false, 108},
        {STROKEBY, 0, 1, false, 27},  {STROKEBY, 0, 1, true, 86},    {STROKEBY, 2, 7, false, 41},
        {STROKEBY, 2, 7, true, 100},  {STROKEBY, 2, 8, true, 105},   {STROKEBY, 2, 9, false, 0},
        {THUMPWICK, 0, 0, true, 42},  {THUMPWICK, 1, 5, false, 53},  {THUMPWICK, 2, 5, false, 59},
        {THUMPWICK, 2, 6, true, 62},  {THUMPWICK, 2, 12, false, 68}, {THUMPWICK, 2, 13, false, 107},
        {THUMPWICK, 2, 14, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "minigame " << c.minigame << ", " << c.level << "." << c.subLevel
                                        << (c.uk ? ", UK English" : ", US English"));
        setUK(c.uk);
        setLevel(c.minigame, c.level, c.subLevel);
        // The second argument chooses free play when true and the assembly line when false. The
        // locale and level are set before the manager is built.
        PlayerMinigameManager manager(c.minigame, true, false);
        // Rows pile up over all the cases, so the count taken here marks where this case's own
        // rows begin.
        const std::size_t before = records().size();
        EXPECT_EQ(manager.getQuestionID(), c.id);
        manager.logRoundData(true, "answer");
        // The answer may be text or a number. Both forms are logged once here, and neither value
        // shows up in its row.
        manager.logRoundData(false, 7u);
        manager.logHintRequest();
        std::vector<std::string> got = records();
        got.erase(got.begin(), got.begin() + long(before));
        std::vector<std::string> expected;
        if (c.id != 0) {
            expected.push_back(answerRecord("CorrectAnswer", c.id));
            expected.push_back(answerRecord("WrongAnswer", c.id));
        }
        // A hint is logged even where the point has no id, with questionId 0. Only the answers are
        // dropped there.
        expected.push_back(hintRecord(c.id));
        EXPECT_EQ(got, expected);
    }
}

TEST_F(UsageRecordsTest, AssemblyLineHintsCarryTheAssemblyLevelsIdAndAnswersAreNotLogged)
{
    for (unsigned level : {0u, 1u}) {
        SCOPED_TRACE(level);
        setAssemblyLine(level, 0);
        PlayerMinigameManager manager(PINWHIRL, false, false);
        const std::size_t before = records().size();
        manager.logRoundData(true, "answer");
        manager.logRoundData(false, 3u);
        manager.logHintRequest();
        const std::vector<std::string> got = records();
        // One new row after three calls proves that neither answer was logged. It also makes sure
        // back() has a row to return.
        ASSERT_EQ(got.size(), before + 1);
        EXPECT_EQ(got.back(), hintRecord(level == 0 ? 60 : 61));
    }
}

TEST_F(UsageRecordsTest, FifteenthWrongAnswerInAMachineEarnsItsAchievement)
{
    // Indexed by the minigame's number. The ids do not run in that order, so they cannot be worked
    // out by adding the index to 38.
    const unsigned ids[] = {38, 40, 41, 39};
    for (unsigned minigame = 0; minigame < 4; ++minigame) {
        SCOPED_TRACE(minigame);
        PlayerMinigameManager manager(MinigamesEnum::Enum(minigame), true, false);
        const std::size_t before = records().size();
        // Going one past the mark shows that the row comes with the 15th wrong answer and that the
        // 16th adds no second one.
        for (int wrong = 1; wrong <= 16; ++wrong) {
            manager.markRoundCorrectOrIncorrect(false);
            EXPECT_EQ(records().size(), before + (wrong >= 15 ? 1 : 0)) << "after wrong answer " << wrong;
        }
        EXPECT_EQ(records().back(), achievement(ids[minigame]));
        EXPECT_EQ(m_save->getTotalNumLettersIncorrectInMinigame(minigame), 16u);
    }
}

TEST_F(UsageRecordsTest, LongPlayInAMachineEarnsItsAchievementOnce)
{
    const unsigned ids[] = {42, 44, 45, 43};
    for (unsigned minigame = 0; minigame < 4; ++minigame) {
        SCOPED_TRACE(minigame);
        // Set one below the mark. The first call finds 53999, logs nothing and counts to 54000.
        // The second finds 54000, logs the row and counts to 54001. Later calls neither log nor
        // count.
        slot().minigames[minigame].timeInMinigame = 53999;
        PlayerMinigameManager manager(MinigamesEnum::Enum(minigame), true, false);
        const std::size_t before = records().size();
        manager.logThirtyMinuteTimeAchievement();
        EXPECT_EQ(records().size(), before);
        manager.logThirtyMinuteTimeAchievement();
        ASSERT_EQ(records().size(), before + 1) << "on the tick that finds 54,000";
        EXPECT_EQ(records().back(), achievement(ids[minigame]));
        manager.logThirtyMinuteTimeAchievement();
        manager.logThirtyMinuteTimeAchievement();
        EXPECT_EQ(records().size(), before + 1);
        EXPECT_EQ(m_save->getTimeInMinigame(minigame), 54001u) << "the counter stops one past the mark";
    }
}

TEST_F(UsageRecordsTest, LongAssemblyLinePlayAcrossTheThreeMachinesEarnsOneAchievement)
{
    // The three times are added up: 20000 + 20000 + 13999 = 53999, one short of the mark.
    slot().minigames[VAULTRIX].lalTimeInMinigame = 20000;
    slot().minigames[PINWHIRL].lalTimeInMinigame = 20000;
    slot().minigames[STROKEBY].lalTimeInMinigame = 13999;
    // Both managers work on the same save, so time counted by one brings the other's achievement
    // nearer.
    PlayerMinigameManager ball(PINWHIRL, false, false);
    PlayerMinigameManager tracing(STROKEBY, false, false);
    ball.logThirtyMinuteLALAchievement();
    EXPECT_TRUE(records().empty());
    // The ball call raised the sum to 54000 without a row. This call finds it there, logs the
    // achievement and brings the sum to 54001.
    tracing.logThirtyMinuteLALAchievement();
    EXPECT_EQ(records(), std::vector<std::string>{achievement(46)});
    ball.logThirtyMinuteLALAchievement();
    tracing.logThirtyMinuteLALAchievement();
    EXPECT_EQ(records().size(), 1u);
    // Only the first call of each manager counted, which is why each time is just one above its
    // starting value.
    EXPECT_EQ(m_save->getLALTimeInMinigame(PINWHIRL), 20001u);
    EXPECT_EQ(m_save->getLALTimeInMinigame(STROKEBY), 14000u) << "counting stops above the mark";
}

} // namespace

} // namespace usage_records_test
