// The player's platform side: hint-tutorial queries and the hint records they
// leave, milestones recorded once per player and the floors they raise on the
// next start, achievement records, level texts, going home and the automatic
// levelling switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ManagerFixture.h"
#include "OdApp.h"
#include "app/CAppManager.h"
#include "app/JsonText.h"
#include "game/foundation/TitleConstants.h"

namespace hint_and_milestone_test {

namespace {

using namespace progresstest;
using game::Player;

class HintAndMilestoneTest : public ManagerTest {
protected:
    // Spells out the expected record by hand, from its "record" field to the closing brace, so a
    // change of field order or spacing shows up as a failure.
    std::string hint(unsigned questionId, char letter) const
    {
        return "\"record\":\"HintRequest\",\"questionId\":" + std::to_string(questionId) +
               ",\"hint\":\"letter: " + letter + "\"}";
    }
    // The path and query pass through JsonString, so characters that need escaping in the
    // temporary path do not break the comparison.
    std::string launch(const std::string& query) const
    {
        const std::string path = m_dir / "data/tutorials/TZV_Tutorials.swf";
        return "\"record\":\"PushApp\",\"path\":" + platform::JsonString(path) +
               ",\"query\":" + platform::JsonString(query) + "}";
    }
    // Reads the file itself, so a check sees what the next run will find on disk and not a value
    // held in memory.
    std::string profileText() const { return platformtest::readFile(m_dir / "data/profile.txt"); }
};

TEST_F(HintAndMilestoneTest, HintsLogOneRecordAndStartTheTutorialOnceWithTheLetterInLowerCase)
{
    enum Kind { SHAPE, SOUND };
    struct Case {
        const char* name;
        Kind kind;
        std::uint32_t letter;
        std::uint32_t questionId;
        const char* query; // null: nothing is logged or started
    };
    // A shape hint uses tutorial 1 for indices 0 to 25 and tutorial 2 for 26 to 51, so 45 is the
    // lower-case letter 45 - 26 = 19, t; from 52 on it does nothing. A sound hint takes the index
    // modulo 26 without an upper limit: 52 gives a, and 4294967295 leaves 21, which is v.
    const Case cases[] = {
        {"upper-case T", SHAPE, 19, 5, "tutorialId=TZV.1.0&myLetter=t"},
        {"lower-case t", SHAPE, 45, 5, "tutorialId=TZV.2.0&myLetter=t"},
        {"upper-case B", SHAPE, 1, 14, "tutorialId=TZV.1.0&myLetter=b"},
        {"lower-case b", SHAPE, 27, 14, "tutorialId=TZV.2.0&myLetter=b"},
        {"first letter", SHAPE, 0, 0, "tutorialId=TZV.1.0&myLetter=a"},
        {"last letter", SHAPE, 51, 4294967295u, "tutorialId=TZV.2.0&myLetter=z"},
        {"just past the letters", SHAPE, 52, 1, nullptr},
        {"largest index", SHAPE, 0xFFFFFFFFu, 1, nullptr},
        {"sound of B", SOUND, 1, 2, "tutorialId=TZV.7.0&myLetter=b"},
        {"sound of b", SOUND, 27, 2, "tutorialId=TZV.7.0&myLetter=b"},
        {"sound of t", SOUND, 45, 2, "tutorialId=TZV.7.0&myLetter=t"},
        {"sound past the letters wraps", SOUND, 52, 2, "tutorialId=TZV.7.0&myLetter=a"},
        {"sound of the largest index stays a letter", SOUND, 0xFFFFFFFFu, 2, "tutorialId=TZV.7.0&myLetter=v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records and launches pile up over the loop, so the totals are taken first and the older
        // records are cut off before comparing.
        const std::size_t before = records().size();
        const std::size_t launches = CAppManager::Instance()->GetLaunches().size();
        if (c.kind == SHAPE)
            m_player->playLetterHint(c.letter, c.questionId);
        else
            m_player->playLetterSoundHint(c.letter, c.questionId);
        std::vector<std::string> got = records();
        got.erase(got.begin(), got.begin() + long(before));
        std::vector<std::string> expected;
        if (c.query) {
            const std::string query = c.query;
            // The hint record has to come before the launch. Its letter is the last character of
            // the query, which works as long as myLetter stays the final field and holds one
            // letter.
            expected = {hint(c.questionId, query.back()), launch(query)};
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(CAppManager::Instance()->GetLaunches().size(), launches + (c.query ? 1 : 0));
    }
}

TEST_F(HintAndMilestoneTest, MilestonesAreRecordedAndLoggedOncePerPlayerAlsoAcrossRuns)
{
    for (std::uint32_t id = 2; id <= 7; ++id)
        EXPECT_FALSE(Player::isMilestoneUnlocked(id)) << id;

    // The second call must find the milestone already recorded and add no further record.
    Player::logMilestoneEvent(3);
    Player::logMilestoneEvent(3);
    EXPECT_TRUE(Player::isMilestoneUnlocked(3));
    EXPECT_FALSE(Player::isMilestoneUnlocked(2));
    EXPECT_NE(profileText().find("milestone = M_REBP008KG\n"), std::string::npos);

    configure(); // the next run reads the profile again
    Player::logMilestoneEvent(3);
    EXPECT_TRUE(Player::isMilestoneUnlocked(3));
    Player::logMilestoneEvent(7);
    // Three calls for milestone 3, one of them after the profile was read again, leave a single
    // record. The exact list also fixes the order.
    EXPECT_EQ(records(), (std::vector<std::string>{achievement(3), achievement(7)}));

    // Removing asks and drops; nothing is logged either way.
    Player::removeMilestoneEvent(3);
    // Milestone 4 was not recorded, so this removal has nothing to drop and must leave milestone 7
    // in place.
    Player::removeMilestoneEvent(4);
    EXPECT_FALSE(Player::isMilestoneUnlocked(3));
    EXPECT_TRUE(Player::isMilestoneUnlocked(7));
    EXPECT_EQ(profileText().find("M_REBP008KG"), std::string::npos);
    EXPECT_EQ(records().size(), 2u);
}

TEST_F(HintAndMilestoneTest, IdsWithoutACodeNeverReachThePlatform)
{
    // An empty code written to the profile would make it unreadable on the
    // next start.
    for (std::uint32_t id : {0u, 8u, 1000u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Player::milestoneIDToCode(id), "");
        Player::logMilestoneEvent(id);
        EXPECT_FALSE(Player::isMilestoneUnlocked(id));
        Player::removeMilestoneEvent(id);
    }
    EXPECT_EQ(profileText().find("milestone"), std::string::npos);
    EXPECT_TRUE(records().empty());
    // Reads the profile back as the next start would, after all the ids without a code have been
    // tried.
    configure();
}

TEST_F(HintAndMilestoneTest, AMilestoneLoggedInOneRunRaisesTheFloorOnTheNext)
{
    Player::logMilestoneEvent(4); // the ball machine's
    // The milestone has to come back from the profile, as it would on a new start, before the
    // record is loaded and checked.
    configure();
    loadRecord();
    slot().grade = 0;
    // Both machines start at 0.0, far below the floor. Milestone 4 must lift PINWHIRL to 2.3 and
    // leave VAULTRIX where it is.
    setLevel(MinigamesEnum::PINWHIRL, 0, 0);
    setLevel(MinigamesEnum::VAULTRIX, 0, 0);
    (*m_save).checkAndUpdatePlayersGrade();
    EXPECT_EQ(slot().minigames[MinigamesEnum::PINWHIRL].level, 2);
    EXPECT_EQ(slot().minigames[MinigamesEnum::PINWHIRL].subLevel, 3);
    EXPECT_EQ(slot().minigames[MinigamesEnum::VAULTRIX].level, 0);
}

TEST_F(HintAndMilestoneTest, AchievementRecordsCarryTheIdCutTo16Bits)
{
    Player::logAchievementEarned(1);
    Player::logTrackingAchievement(47);
    // 65536 + 38 is 0x10026, and its low 16 bits are 38, so the record carries 38.
    Player::logAchievementEarned(65536 + 38);
    EXPECT_EQ(records(), (std::vector<std::string>{achievement(1), achievement(47), achievement(38)}));
}

TEST_F(HintAndMilestoneTest, LevelTextsCountFromOne)
{
    struct Case {
        unsigned level, subLevel;
        const char* text;
    };
    // Levels and sublevels are stored from zero and shown from one. The parts are separate numbers
    // and not a decimal fraction, so sublevel 12 reads "3.13".
    for (const Case& c : {Case{0, 0, "1.1"}, Case{2, 3, "3.4"}, Case{2, 12, "3.13"}}) {
        setLevel(MinigamesEnum::THUMPWICK, c.level, c.subLevel);
        EXPECT_EQ(Player::getPlayerMinigameLevelAsString(MinigamesEnum::THUMPWICK), c.text);
    }
    // The assembly line text has one part, so stored level 1 reads "2" without a dot.
    setAssemblyLine(1, 0);
    EXPECT_EQ(Player::getPlayerAssemblyLevelAsString(), "2");
}

TEST_F(HintAndMilestoneTest, GoingHomeIsAUserExitAndAsksThePlatformOnce)
{
    // Starts from a value other than the expected 0, so the check proves that returnHome() sets
    // the exit type.
    OdApp::setExitType(2);
    m_player->returnHome();
    EXPECT_EQ(OdApp::getExitType(), 0);
    EXPECT_TRUE(CAppManager::Instance()->IsPopRequested());
    EXPECT_EQ(records(), (std::vector<std::string>{"\"record\":\"PopApp\"}"}));
    // The manager is one instance shared by the tests in this process, so the pop request has to
    // be cleared before the next test runs.
    CAppManager::Instance()->Reset();
}

TEST_F(HintAndMilestoneTest, TurningAutomaticLevellingOffForgetsTheAskedLettersOfEveryMachine)
{
    // Marks letter 2 as asked on every machine, so that each has something to lose.
    auto askAll = [this] {
        for (unsigned m = 0; m < MinigamesEnum::COUNT; ++m)
            (*m_save).setLettersThatHaveBeenAsked(m, 2);
    };
    // Counts the machines that still have asked letters, each comparison adding 0 or 1. Looking at
    // word 0 is enough because letter 2 is stored there.
    auto asked = [this] {
        unsigned n = 0;
        for (unsigned m = 0; m < MinigamesEnum::COUNT; ++m)
            n += slot().minigames[m].lettersAsked.word(0) != 0;
        return n;
    };
    askAll();
    // Turning the switch on must keep the asked letters; clearing belongs to turning it off.
    m_player->setAutoLevel(true);
    EXPECT_EQ(asked(), 4u);
    m_player->setAutoLevel(false);
    EXPECT_FALSE(m_player->m_autoLevel);
    EXPECT_EQ(asked(), 0u);
    // The sets are filled again so that the repeated call has something to clear. Clearing must
    // not depend on the switch actually changing.
    askAll();
    m_player->setAutoLevel(false); // already off: cleared again
    EXPECT_EQ(asked(), 0u);
}

} // namespace

} // namespace hint_and_milestone_test
