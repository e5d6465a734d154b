// The once-per-start grade check and the milestone floors, by cases.
#include <gtest/gtest.h>

#include <array>

#include "ProgressFixture.h"
#include "game/foundation/TitleConstants.h"

namespace grade_check_test {

namespace {

using progresstest::ProfileSpec;
using progresstest::ProgressTest;

// Where one minigame stands. The fields are plain unsigned so that the tables below stay short;
// run() narrows level and subLevel to a byte when it stores them.
struct Level {
    unsigned level, subLevel, startingLevel;
};
using Levels = std::array<Level, 4>;

// The stored grade is a byte, so a grade of -1 appears as 255, while currentGrade keeps its sign.
// The milestones are indices into game::milestoneCodes.
struct Case {
    const char* name;
    int player;
    int rangeLow;
    std::uint8_t storedGrade;
    int currentGrade;
    Levels before;
    std::vector<int> milestones;
    Levels after;
    std::uint8_t gradeAfter;
};

class GradeCheckTest : public ProgressTest {
protected:
    // Sets up a profile and a save, runs the check once and compares all four minigames. The
    // profile has to be in place before the record is loaded, and the slot is filled after loading
    // so that the case's values are the ones checked.
    void run(const Case& c)
    {
        SCOPED_TRACE(c.name);
        // One test runs many cases on the same save path. Without this, a case could load the
        // record left by the one before it.
        std::filesystem::remove(savePath());
        ProfileSpec spec;
        spec.player = c.player;
        spec.rangeLow = c.rangeLow;
        spec.rangeHigh = 12;
        spec.grade = c.currentGrade;
        for (int id : c.milestones)
            spec.milestones.push_back(game::milestoneCodes[id]);
        useProfile(spec);
        save::Save& record = loadRecord();
        slot().grade = c.storedGrade;
        // Every minigame gets round counts of 5 and letter 2 as asked. These marks show afterwards
        // whether the check started its counting again or left it alone.
        for (unsigned m = 0; m < 4; ++m) {
            save::MinigameProgress& p = slot().minigames[m];
            p.level = std::uint8_t(c.before[m].level);
            p.subLevel = std::uint8_t(c.before[m].subLevel);
            p.startingLevel = c.before[m].startingLevel;
            p.numRoundsPlayed = p.numRoundsCorrect = p.numRoundsIncorrect = 5;
            record.setLettersThatHaveBeenAsked(m, 2);
        }
        // A copy, not a reference, because the check changes the slot in place and the old values
        // are needed for comparison.
        const save::Slot before = slot();

        record.checkAndUpdatePlayersGrade();

        EXPECT_EQ(slot().grade, c.gradeAfter);
        for (unsigned m = 0; m < 4; ++m) {
            SCOPED_TRACE("minigame " + std::to_string(m));
            const save::MinigameProgress& p = slot().minigames[m];
            EXPECT_EQ(p.level, c.after[m].level);
            EXPECT_EQ(p.subLevel, c.after[m].subLevel);
            EXPECT_EQ(p.startingLevel, c.after[m].startingLevel);
            const save::MinigameProgress& was = before.minigames[m];
            // The expectation follows from what actually moved. A milestone floor that is already
            // met must therefore keep the counts and asked letters, just like a case in which
            // nothing happens.
            const bool changed =
                p.level != was.level || p.subLevel != was.subLevel || p.startingLevel != was.startingLevel;
            // A changed minigame starts its counting and its asked sets again.
            EXPECT_EQ(p.numRoundsPlayed, changed ? 0 : 5);
            EXPECT_EQ(p.numRoundsCorrect, changed ? 0 : 5);
            EXPECT_EQ(p.lettersAsked.word(0), changed ? 0u : 1u << 2);
        }
        // Only the minigames and the stored grade move.
        EXPECT_EQ(slot().assemblyLineLevel, before.assemblyLineLevel);
        EXPECT_EQ(slot().meterLevel, before.meterLevel);
    }
};

// The reset levels match the current grade minus the low end of the range: with a range from -2,
// grade 0 gives level 2 and grade -1 gives level 1.
constexpr Level kStart2{2, 0, 2};
// Two machines stand at sublevel 0 and two at 1. A reset must bring them all to sublevel 0, so the
// uneven start shows that the sublevel is written too.
const Levels kAtStart1 = {Level{1, 0, 1}, Level{1, 1, 1}, Level{1, 0, 1}, Level{1, 1, 1}};
const Levels kAtStart0 = {Level{0, 0, 0}, Level{0, 1, 0}, Level{0, 0, 0}, Level{0, 1, 0}};
const Levels kAllReset2 = {kStart2, kStart2, kStart2, kStart2};
const Levels kAllReset1 = {Level{1, 0, 1}, Level{1, 0, 1}, Level{1, 0, 1}, Level{1, 0, 1}};

TEST_F(GradeCheckTest, GradeChanges)
{
    // Minigame 1 is at sublevel 2, past the 0 or 1 of the start tables. With this progress the
    // fall below zero resets none of the four machines.
    const Levels progressed = {Level{1, 0, 1}, Level{1, 2, 1}, Level{1, 0, 1}, Level{1, 1, 1}};
    // The stored grade changes just in the cases that reset the levels. Where a fall meets
    // progress, milestone 2 still lifts minigame 0 from 1.0 to 2.3, but its startingLevel stays 1
    // and the stored grade stays 0. In the reset case with milestone 4, the floor comes after the
    // reset and lifts 2.0 to 2.3.
    const Case cases[] = {
        {"player 3 changes nothing", 3, -2, 255, 0, kAtStart1, {3, 4, 7}, kAtStart1, 255},
        {"rose from below zero: reset to grade 0's level", 1, -2, 255, 0, kAtStart1, {}, kAllReset2, 0},
        {"rose from below zero, then the floors",
         1,
         -2,
         255,
         0,
         kAtStart1,
         {4},
         {kStart2, Level{2, 3, 2}, kStart2, kStart2},
         0},
        {"rose above zero: nothing, not even the floors", 1, -2, 1, 2, kAtStart1, {3}, kAtStart1, 1},
        {"fell below zero without progress: reset", 1, -2, 0, -1, kAtStart0, {}, kAllReset1, 255},
        {"fell below zero after progress: only the floors",
         1,
         -2,
         0,
         -1,
         progressed,
         {2},
         {Level{2, 3, 1}, Level{1, 2, 1}, Level{1, 0, 1}, Level{1, 1, 1}},
         0},
        {"range from 0, grade fell: nothing", 1, 0, 3, 2, kAtStart1, {}, kAtStart1, 3},
        {"range from 0, grade fell, floors not applied", 1, 0, 3, 2, kAtStart1, {3}, kAtStart1, 3},
        {"range from 0, grade rose: nothing", 1, 0, 2, 3, kAtStart1, {3}, kAtStart1, 2},
    };
    for (const Case& c : cases)
        run(c);
}

// Stored and current grade are both 1 in these cases, so no reset takes place and each change
// comes from a floor.
TEST_F(GradeCheckTest, MilestoneFloorsForEachMachine)
{
    // Floors compare the level first and the sublevel second. Position 1.7 is below the floor 2.3
    // although 7 is more than 3, so raising it lowers the sublevel to 3.
    const Levels low = {Level{1, 7, 0}, Level{2, 2, 0}, Level{0, 9, 0}, Level{2, 4, 0}};
    // Covers positions past a floor, such as 2.5 against 2.3, and exactly on one, such as 2.3 and
    // 2.12. Neither may move, and a floor must not pull a machine back.
    const Levels high = {Level{2, 5, 0}, Level{2, 3, 0}, Level{1, 0, 0}, Level{2, 12, 0}};
    // With several milestones the highest floor wins whatever their order: {6, 5} ends at 10, not
    // at 5. Milestones 2 and 3 give the same floor for minigame 0.
    const Case cases[] = {
        {"no milestone", 1, 0, 1, 1, low, {}, low, 1},
        {"milestone 3: catching machine",
         1,
         0,
         1,
         1,
         low,
         {3},
         {Level{2, 3, 0}, Level{2, 2, 0}, Level{0, 9, 0}, Level{2, 4, 0}},
         1},
        {"milestone 2: catching machine",
         1,
         0,
         1,
         1,
         low,
         {2},
         {Level{2, 3, 0}, Level{2, 2, 0}, Level{0, 9, 0}, Level{2, 4, 0}},
         1},
        {"milestone 4: ball machine",
         1,
         0,
         1,
         1,
         low,
         {4},
         {Level{1, 7, 0}, Level{2, 3, 0}, Level{0, 9, 0}, Level{2, 4, 0}},
         1},
        {"milestone 5: word machine to 5",
         1,
         0,
         1,
         1,
         low,
         {5},
         {Level{1, 7, 0}, Level{2, 2, 0}, Level{0, 9, 0}, Level{2, 5, 0}},
         1},
        {"milestone 6: word machine to 10",
         1,
         0,
         1,
         1,
         low,
         {6, 5},
         {Level{1, 7, 0}, Level{2, 2, 0}, Level{0, 9, 0}, Level{2, 10, 0}},
         1},
        {"milestones 5 and 7: word machine to 12",
         1,
         0,
         1,
         1,
         low,
         {5, 7},
         {Level{1, 7, 0}, Level{2, 2, 0}, Level{0, 9, 0}, Level{2, 12, 0}},
         1},
        {"every milestone: the tracing machine never moves",
         1,
         0,
         1,
         1,
         low,
         {2, 3, 4, 5, 6, 7},
         {Level{2, 3, 0}, Level{2, 3, 0}, Level{0, 9, 0}, Level{2, 12, 0}},
         1},
        {"already at or past the floors", 1, 0, 1, 1, high, {2, 3, 4, 5, 6, 7}, high, 1},
    };
    for (const Case& c : cases)
        run(c);
}

} // namespace

} // namespace grade_check_test
