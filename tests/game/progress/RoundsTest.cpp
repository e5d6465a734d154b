// Rounds, levelling and the assembly line: visit lengths, free-play
// judgements over one-round visits, mastery at the last sublevel, assembly-line
// runs with their stars and the letter-reveal decision, and the assembly
// line's advance after a learned letter with its badges.
#include <gtest/gtest.h>

#include <filesystem>

#include "ManagerFixture.h"
#include "game/foundation/BadgeRuleBook.h"

namespace rounds_test {

namespace {

using namespace progresstest;
using game::PlayerMinigameManager;
using MinigamesEnum::PINWHIRL;
using MinigamesEnum::STROKEBY;
using MinigamesEnum::THUMPWICK;
using MinigamesEnum::VAULTRIX;

// The outer list holds the levels, the inner lists their sublevels, and each string the letters of
// one sublevel. Levels 0 and 1 have two sublevels and level 2 has one, which decides where a step
// up crosses into the next level or runs off the table.
const std::vector<std::vector<std::string>> kCatching = {
    {"T H X", "V O S"},
    {"t h x", "v o s"},
    {"T t"},
};

class RoundsTest : public ManagerTest {
protected:
    // One visit of the machine in free play: every round takes its target and
    // is booked with the next answer ('R' right, 'W' wrong). The leveling
    // result of the visit's last round.
    Manager::Leveling playVisit(MinigamesEnum::Enum minigame, const std::string& answers)
    {
        // The flags select free play and no tutorial. Each visit gets a new manager, so whatever
        // has to add up over several visits must live in the save record.
        PlayerMinigameManager manager(minigame, true, false);
        Manager::Leveling leveling = Manager::NO_CHANGE;
        for (char answer : answers) {
            manager.getCorrectLetter();
            // Cleared before each round so that a change reported in an earlier round of the visit
            // cannot be returned as the result of the last one.
            leveling = Manager::NO_CHANGE;
            manager.endRound(answer == 'R', nullptr, &leveling);
        }
        // The number of answers has to match the visit length for the machine's current level: one
        // at level 0, two at level 1, three at level 2. A string that is too short fails here.
        EXPECT_TRUE(manager.isMinigameOver());
        return leveling;
    }
    std::string levelText(unsigned minigame) const
    {
        // The record counts from zero and the text from one, so level 0, sublevel 1 reads "1.2",
        // the form the level records use.
        return std::to_string(m_save->getMinigameLevel(minigame) + 1) + "." +
               std::to_string(m_save->getMinigameSubLevel(minigame) + 1);
    }
    // The level-change records among the records.
    std::vector<std::string> levelRecords() const
    {
        std::vector<std::string> out;
        for (const std::string& r : records())
            if (r.find("\"record\":\"Level") == 0) out.push_back(r);
        return out;
    }
    std::vector<std::uint8_t> saveFile() const
    {
        const std::string bytes = platformtest::readFile(savePath());
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
};

TEST_F(RoundsTest, VisitLengthByModeMachineAndLevel)
{
    enum Mode { FREE, ASSEMBLY, TUTORIAL_FREE, TUTORIAL_ASSEMBLY };
    struct Case {
        const char* name;
        Mode mode;
        MinigamesEnum::Enum minigame;
        unsigned level; // free-play level, or assembly level
        unsigned rounds;
    };
    const Case cases[] = {
        {"catching, free-play level 0", FREE, VAULTRIX, 0, 1},
        {"catching, free-play level 1", FREE, VAULTRIX, 1, 2},
        {"word machine, free-play level 2", FREE, THUMPWICK, 2, 3},
        {"a free-play level beyond the table", FREE, PINWHIRL, 3, 1},
        {"assembly level 0", ASSEMBLY, VAULTRIX, 0, 1},
        {"assembly level 1", ASSEMBLY, STROKEBY, 1, 2},
        {"an assembly level beyond the table", ASSEMBLY, PINWHIRL, 2, 0},
        {"tutorial, assembly level 0", TUTORIAL_FREE, VAULTRIX, 0, 1},
        {"tutorial, mixed assembly level", TUTORIAL_ASSEMBLY, PINWHIRL, 1, 2},
        {"word machine tutorial, mixed assembly level", TUTORIAL_FREE, THUMPWICK, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool assembly = c.mode == ASSEMBLY || c.mode == TUTORIAL_ASSEMBLY;
        const bool tutorial = c.mode == TUTORIAL_FREE || c.mode == TUTORIAL_ASSEMBLY;
        // Only the level that belongs to the mode is set, and the other is held at 0. A case that
        // read the wrong one of the two would therefore get the wrong number of rounds.
        setLevel(c.minigame, c.mode == FREE ? c.level : 0, 0);
        setAssemblyLine(c.mode == FREE ? 0 : c.level, 0);
        // This counter is static and outlives each manager, so without the reset the assembly
        // cases would add up across the table.
        Manager::m_numMinigamesPlayedSinceEnteringForAssemblyLine = 0;
        PlayerMinigameManager manager(c.minigame, !assembly, tutorial);
        EXPECT_EQ(manager.getRoundsPerGame(), c.rounds);
        // Constructing the manager is what counts the machine, tutorials included. A free-play
        // manager leaves the counter alone.
        EXPECT_EQ(Manager::m_numMinigamesPlayedSinceEnteringForAssemblyLine, assembly ? 1u : 0u);
    }
}

TEST_F(RoundsTest, SixOneRoundVisitsMoveTheSublevelUpDownOrNot)
{
    serveLetters(VAULTRIX, kCatching);
    struct Case {
        const char* name;
        unsigned level, subLevel;
        std::vector<std::string> visits; // the answers of each visit
        unsigned newLevel, newSubLevel;
        Manager::Leveling leveling;
        std::vector<std::string> records;
    };
    // On level 0 six rounds make a period, on level 1 twelve. One wrong of six moves up, two wrong
    // change nothing and three wrong move down. The last case has the same share, six wrong of
    // twelve, and drops from level 1 to level 0. At level 0, sublevel 0 there is nowhere lower to
    // go.
    const Case cases[] = {
        {"five right: the next sublevel",
         0,
         0,
         {"R", "R", "W", "R", "R", "R"},
         0,
         1,
         Manager::SUBLEVEL_UP,
         {levelRecord("LevelUp", "1.2")}},
        {"six right on a level's last sublevel: the next level",
         0,
         1,
         {"R", "R", "R", "R", "R", "R"},
         1,
         0,
         Manager::LEVEL_UP,
         {levelRecord("LevelUp", "2.1")}},
        {"four right and two wrong: no change", 0, 1, {"R", "R", "W", "R", "W", "R"}, 0, 1, Manager::NO_CHANGE, {}},
        {"three wrong: the previous sublevel",
         0,
         1,
         {"W", "R", "W", "R", "W", "R"},
         0,
         0,
         Manager::SUBLEVEL_DOWN,
         {levelRecord("LevelDown", "1.1")}},
        {"all wrong at the very bottom: no change", 0, 0, {"W", "W", "W", "W", "W", "W"}, 0, 0, Manager::NO_CHANGE, {}},
        {"six wrong of twelve on sublevel 0: the previous level",
         1,
         0,
         {"WW", "WW", "WW", "RR", "RR", "RR"},
         0,
         0,
         Manager::LEVEL_DOWN,
         {levelRecord("LevelDown", "1.1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = levelRecords().size();
        setLevel(VAULTRIX, c.level, c.subLevel);
        unsigned played = 0;
        // Stops one visit short, because the last visit completes the period and is checked on its
        // own below. Until then neither level nor sublevel may move.
        for (std::size_t visit = 0; visit + 1 < c.visits.size(); ++visit) {
            EXPECT_EQ(playVisit(VAULTRIX, c.visits[visit]), Manager::NO_CHANGE);
            EXPECT_EQ(m_save->getMinigameLevel(VAULTRIX), c.level);
            EXPECT_EQ(m_save->getMinigameSubLevel(VAULTRIX), c.subLevel);
            played += unsigned(c.visits[visit].size());
        }
        EXPECT_EQ(m_save->getNumRoundsPlayedFor(VAULTRIX), played);
        EXPECT_EQ(playVisit(VAULTRIX, c.visits.back()), c.leveling);
        EXPECT_EQ(m_save->getMinigameLevel(VAULTRIX), c.newLevel);
        EXPECT_EQ(m_save->getMinigameSubLevel(VAULTRIX), c.newSubLevel);
        // The counts are unsigned, so a sum of zero shows that all three were cleared. This holds
        // even when the judgement changed nothing.
        EXPECT_EQ(m_save->getNumRoundsPlayedFor(VAULTRIX) + m_save->getNumRoundsCorrect(VAULTRIX) +
                      m_save->getNumRoundsIncorrect(VAULTRIX),
                  0u)
            << "the period starts again";
        const bool changed = c.leveling != Manager::NO_CHANGE;
        const LetterStatusContainer asked = m_save->GetCopyOfLettersAskedAlready(VAULTRIX);
        // The comparison works both ways: after a level change both words must be zero, and
        // without one at least one letter must still be marked as asked.
        EXPECT_EQ(asked.word(0) == 0 && asked.word(1) == 0, changed) << "a level change clears the asked letters";
        std::vector<std::string> got = levelRecords();
        // Records pile up over the cases, so those written before this one are cut off the front.
        got.erase(got.begin(), got.begin() + long(before));
        EXPECT_EQ(got, c.records);
        // A case without a level change leaves its asked letters in the shared record, and the
        // next case must not start with them.
        slot().minigames[VAULTRIX].lettersAsked.clear();
    }
}

TEST_F(RoundsTest, LongerVisitsAreJudgedOverTheirAccumulatedRounds)
{
    serveLetters(VAULTRIX, kCatching);
    setLevel(VAULTRIX, 1, 0); // two-round visits, judged every twelve rounds
    // Five visits of two rounds give ten rounds with nine right, two short of the twelve needed
    // for a judgement.
    const std::string visits[] = {"RR", "RR", "RW", "RR", "RR"};
    for (const std::string& v : visits)
        EXPECT_EQ(playVisit(VAULTRIX, v), Manager::NO_CHANGE);
    {
        // A visit left before its last round adds nothing.
        PlayerMinigameManager manager(VAULTRIX, true, false);
        // One right answer in a two-round visit, after which the manager is destroyed. Had it been
        // booked, the counts below would be 11 and 10 instead of 10 and 9.
        manager.endRound(true, nullptr, nullptr);
    }
    EXPECT_EQ(m_save->getNumRoundsPlayedFor(VAULTRIX), 10u);
    EXPECT_EQ(m_save->getNumRoundsCorrect(VAULTRIX), 9u);
    // This visit brings the total to twelve rounds with two wrong, the same share as five right of
    // six, so the sublevel goes up.
    EXPECT_EQ(playVisit(VAULTRIX, "RW"), Manager::SUBLEVEL_UP) << "ten right of twelve";
    EXPECT_EQ(levelText(VAULTRIX), "2.2");
}

TEST_F(RoundsTest, WithoutAutomaticLevellingRoundsAreCountedButTheLevelStays)
{
    serveLetters(VAULTRIX, kCatching);
    m_player->m_autoLevel = false;
    for (int visit = 0; visit < 6; ++visit)
        EXPECT_EQ(playVisit(VAULTRIX, "R"), Manager::NO_CHANGE);
    EXPECT_EQ(levelText(VAULTRIX), "1.1");
    // The period counts are cleared after six rounds even though no level is judged, while the
    // lifetime total keeps all six right answers.
    EXPECT_EQ(m_save->getNumRoundsPlayedFor(VAULTRIX) + m_save->getNumRoundsCorrect(VAULTRIX), 0u);
    EXPECT_EQ(m_save->getTotalNumLettersCorrectForMinigame(VAULTRIX), 6u);
    EXPECT_TRUE(records().empty());
}

TEST_F(RoundsTest, PassingTheLastSublevelMastersTheMachine)
{
    serveLetters(VAULTRIX, kCatching);
    // The word machine levels by its word table: one level of three sublevels.
    serveWords({{{"rat", "cat"}, {"pig", "wig"}, {"dog", "log"}}});
    struct Case {
        const char* name;
        MinigamesEnum::Enum minigame;
        unsigned level, subLevel;
        int visits;
        const char* visit; // every answer right
        const char* after;
        bool mastered;
    };
    // Visits times rounds fill one period: four visits of three rounds make twelve on level 2, and
    // six visits of one round make six for the word machine. Mastery shows as a sublevel just past
    // the table: level 2 has a single sublevel, so "3.2" does not exist in it, and neither does
    // "1.4" with three word sublevels.
    const Case cases[] = {
        {"the last sublevel of the last level", VAULTRIX, 2, 0, 4, "RRR", "3.2", true},
        {"the word machine by its words", THUMPWICK, 0, 1, 6, "R", "1.3", false},
        {"the word machine's last sublevel", THUMPWICK, 0, 2, 6, "R", "1.4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = records().size();
        setLevel(c.minigame, c.level, c.subLevel);
        Manager::Leveling leveling = Manager::NO_CHANGE;
        // Only the result of the last visit is kept, since that is the one that completes the
        // period.
        for (int visit = 0; visit < c.visits; ++visit)
            leveling = playVisit(c.minigame, c.visit);
        EXPECT_EQ(leveling, Manager::SUBLEVEL_UP);
        EXPECT_EQ(levelText(c.minigame), c.after);
        EXPECT_EQ(m_save->hasPlayerMasteredMinigame(c.minigame), c.mastered);
        // Exactly one record is expected, and the test has to end here if none was written,
        // because the next line reads the last element.
        ASSERT_EQ(records().size(), before + 1);
        EXPECT_EQ(records().back(), levelRecord("LevelUp", c.after));
        if (!c.mastered) continue;
        // Twice the visits that led to mastery, so two more full periods of right answers pass
        // without a change of level or a new record.
        for (int visit = 0; visit < 2 * c.visits; ++visit)
            EXPECT_EQ(playVisit(c.minigame, c.visit), Manager::NO_CHANGE);
        EXPECT_EQ(levelText(c.minigame), c.after) << "a mastered machine stays";
        EXPECT_EQ(records().size(), before + 1);
    }
}

TEST_F(RoundsTest, AMachineWhoseTableDidNotLoadCountsAndSavesButIsNeverJudged)
{
    struct Case {
        const char* name;
        MinigamesEnum::Enum minigame;
        const char* damagedTable; // served in place of the machine's table, or null for none at all
        game::Badges::Enum firstBadge;
    };
    const Case cases[] = {
        {"the ball machine without its letter table", PINWHIRL, nullptr, game::Badges::PINWHIRL_1},
        {"the ball machine with a damaged letter table", PINWHIRL, game::LETTER_INFO_TABLE_LOCS[PINWHIRL],
         game::Badges::PINWHIRL_1},
        {"the word machine without its word table", THUMPWICK, nullptr, game::Badges::THUMPWICK_1},
        {"the word machine with a damaged word table", THUMPWICK, game::WORD_INFO_TABLE_LOCS[0],
         game::Badges::THUMPWICK_1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case saved its totals to this file. Without the removal the load below
        // would bring them back and the expected total of six would be off.
        std::filesystem::remove(savePath());
        loadRecord();
        if (c.damagedTable) services.serve(c.damagedTable, {1, 2, 3, 4, 5, 6, 7});
        // A change made elsewhere that only the next save writes.
        m_save->setIntroCutsceneComplete();
        const std::size_t recordsBefore = levelRecords().size();
        for (int visit = 0; visit < 6; ++visit)
            EXPECT_EQ(playVisit(c.minigame, "R"), Manager::NO_CHANGE);
        EXPECT_EQ(m_save->getNumRoundsPlayedFor(c.minigame) + m_save->getNumRoundsCorrect(c.minigame), 0u)
            << "the period starts again";
        EXPECT_EQ(levelRecords().size(), recordsBefore);

        // What the record holds after the visits is what the file holds.
        loadRecord();
        // The record was just rebuilt from the file, so the total, the badge and the intro flag
        // can only be here if the visits saved them.
        EXPECT_EQ(m_save->getTotalNumLettersCorrectForMinigame(c.minigame), 6u);
        EXPECT_FALSE(m_save->badgeIsLocked(c.firstBadge));
        EXPECT_TRUE(m_save->isIntroCutsceneComplete());
        EXPECT_EQ(levelText(c.minigame), "1.1");
        EXPECT_FALSE(m_save->hasPlayerMasteredMinigame(c.minigame));
    }
}

TEST_F(RoundsTest, AssemblyLineRunsGrantStarsAndChooseTheLetterReveal)
{
    struct Case {
        const char* name;
        unsigned assemblyLevel;
        std::vector<std::string> machines; // the answers of each machine of the run
        const char* stars;                 // catching, ball, tracing
        bool reveal;
    };
    // A run has two machines of one round on level 0 and three machines of two rounds on level 1.
    // A star needs every round of its machine right, so "RW" earns none. The reveal needs all the
    // stars of the run: "110" is enough on level 0 but not on level 1.
    const Case cases[] = {
        {"level 0, both right", 0, {"R", "R"}, "110", true},
        {"level 0, the ball machine wrong", 0, {"R", "W"}, "100", false},
        {"level 1, every round right", 1, {"RR", "RR", "RR"}, "111", true},
        {"level 1, one tracing round wrong", 1, {"RR", "RR", "WR"}, "110", false},
        {"level 1, one catching round wrong", 1, {"RW", "RR", "RR"}, "011", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setAssemblyLine(c.assemblyLevel, 3);
        // Declared outside the machine loop because each machine has its own manager, and the
        // stars have to carry over from one to the next.
        bool stars[3] = {};
        for (std::size_t machine = 0; machine < c.machines.size(); ++machine) {
            // The loop index serves as the machine's enum value, which is also its place in the
            // stars array.
            PlayerMinigameManager manager(MinigamesEnum::Enum(machine), false, false);
            EXPECT_EQ(Manager::m_numMinigamesPlayedSinceEnteringForAssemblyLine, machine + 1);
            for (char answer : c.machines[machine]) {
                ASSERT_FALSE(manager.isMinigameOver());
                manager.getCorrectLetter();
                manager.logRoundData(answer == 'R', "x");
                manager.endRound(answer == 'R', stars, nullptr);
            }
            EXPECT_TRUE(manager.isMinigameOver());
            EXPECT_EQ(manager.isAssemblyLineOver(), machine + 1 == c.machines.size());
            if (manager.isAssemblyLineOver()) {
                // The reveal is decided while the run is still open. Ending the line comes after
                // it, and the machine counter must be back at 0 once the run is done.
                EXPECT_EQ(manager.shouldGoToDedave(stars), c.reveal);
                manager.endAssemblyLine(stars);
            }
        }
        std::string got;
        for (bool s : stars)
            got += s ? '1' : '0';
        EXPECT_EQ(got, c.stars);
        EXPECT_EQ(Manager::m_numMinigamesPlayedSinceEnteringForAssemblyLine, 0u);
        EXPECT_EQ(m_save->getCurAssemblyLineLetterIdx(), 3u) << "only the letter reveal moves the line on";
    }
    EXPECT_TRUE(records().empty()) << "assembly-line answers are not logged";

    PlayerMinigameManager freePlay(VAULTRIX, true, false);
    const bool all[3] = {true, true, true};
    // Free play has no run to wait for, so the line counts as over at once, yet even three stars
    // do not lead to the reveal.
    EXPECT_TRUE(freePlay.isAssemblyLineOver());
    EXPECT_FALSE(freePlay.shouldGoToDedave(all));
}

TEST_F(RoundsTest, AssemblyLineTutorialGrantsTheStarForPlaying)
{
    setAssemblyLine(1, 0);
    bool stars[3] = {};
    PlayerMinigameManager manager(PINWHIRL, false, true);
    // Both rounds are answered wrong on purpose. The star still arrives with the second one, so in
    // a tutorial it depends on finishing the visit and not on the answers.
    manager.endRound(false, stars, nullptr);
    EXPECT_FALSE(stars[PINWHIRL]) << "the mixed level's tutorial lasts two rounds";
    manager.endRound(false, stars, nullptr);
    EXPECT_TRUE(stars[PINWHIRL]);
    EXPECT_EQ(m_save->getTotalNumLettersIncorrectInMinigame(PINWHIRL), 0u) << "tutorial answers are not counted";
}

TEST_F(RoundsTest, ConfirmedLetterAdvancesTheAssemblyLineWithItsBadges)
{
    // A badge's enum value is its bit number in the unlocked mask. The whole mask is compared
    // below, so an extra badge fails a case just as a missing one does.
    constexpr std::uint32_t kLower = 1u << game::Badges::LOWER_CASE_EXPERT;
    constexpr std::uint32_t kUpper = 1u << game::Badges::UPPER_CASE_EXPERT;
    constexpr std::uint32_t kLearner5 = 1u << game::Badges::LETTER_LEARNER_5;
    struct Case {
        const char* name;
        // The level, the position in the alphabet counted from 0, and the level the player started
        // on.
        unsigned level, position, original;
        bool uk;
        unsigned newLevel, newPosition;
        bool mastered;
        std::uint32_t badges;
        std::vector<std::string> records;
    };
    // Position 25 is the 26th letter. On level 0 it leads to position 0 of level 1 and writes a
    // record; on level 1 the position stays at 25 and the line is mastered without a record. US
    // players get the upper-case badge for level 0 and the lower-case one for level 1, UK players
    // the reverse. Someone who started on level 1 never finished level 0, so mastering gives both
    // badges together.
    const Case cases[] = {
        {"the next letter", 0, 3, 0, false, 0, 4, false, 0, {}},
        {"the fifth letter learned", 0, 4, 0, false, 0, 5, false, kLearner5, {}},
        {"the 26th letter, level 0, US", 0, 25, 0, false, 1, 0, false, kUpper, {levelRecord("LevelUp", "2")}},
        {"the 26th letter, level 0, UK", 0, 25, 0, true, 1, 0, false, kLower, {levelRecord("LevelUp", "2")}},
        {"the 26th letter, level 1, started on 0, US", 1, 25, 0, false, 1, 25, true, kLower, {}},
        {"the 26th letter, level 1, started on 0, UK", 1, 25, 0, true, 1, 25, true, kUpper, {}},
        {"the 26th letter, level 1, started on 1, US", 1, 25, 1, false, 1, 25, true, kLower | kUpper, {}},
        {"the 26th letter, level 1, started on 1, UK", 1, 25, 1, true, 1, 25, true, kLower | kUpper, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUK(c.uk);
        setAssemblyLine(c.level, c.position, c.original);
        // The cases share one slot. A mastered line no longer advances, and badges from an earlier
        // case would show up in the mask, so both are cleared.
        slot().masteredAssemblyLine = 0;
        slot().badgesUnlocked = 0;
        // Writes the prepared state first, so that a later difference in the file can only come
        // from the advance itself.
        m_save->saveGame(false, dslib::Persistence::SAVE_TYPE_SAVE, false);
        const std::size_t before = records().size();
        const std::vector<std::uint8_t> file = saveFile();
        Manager::incrementAssemblyLineLevel();
        EXPECT_EQ(m_save->getAssemblyLineLevel(), c.newLevel);
        EXPECT_EQ(m_save->getCurAssemblyLineLetterIdx(), c.newPosition);
        EXPECT_EQ(m_save->hasPlayerMasteredAssemblyLine(), c.mastered);
        EXPECT_EQ(slot().badgesUnlocked, c.badges);
        std::vector<std::string> got = records();
        got.erase(got.begin(), got.begin() + long(before));
        EXPECT_EQ(got, c.records);
        EXPECT_NE(saveFile(), file) << "saved at once";
    }

    // A mastered line stays as it is and is not saved again.
    const std::vector<std::uint8_t> file = saveFile();
    // This relies on the last case above, which left the line mastered at position 25.
    const std::size_t before = records().size();
    Manager::incrementAssemblyLineLevel();
    EXPECT_EQ(m_save->getCurAssemblyLineLetterIdx(), 25u);
    EXPECT_EQ(saveFile(), file);
    EXPECT_EQ(records().size(), before);
}

} // namespace

} // namespace rounds_test
