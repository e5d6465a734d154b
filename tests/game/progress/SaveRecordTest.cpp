// The save record's rules: starting levels by grade and range, the meter
// level's climb, minigame level changes and the asked sets, and the absorbed
// out-of-range arguments.
#include <gtest/gtest.h>

#include "ProgressFixture.h"

namespace save_record_test {

namespace {

using progresstest::ProfileSpec;
using progresstest::ProgressTest;

TEST_F(ProgressTest, StartingLevelsByGradeAndRange)
{
    struct Case {
        const char* name;
        int player, grade, rangeLow;
        unsigned freeplay, assembly, meter;
        std::uint8_t storedGrade;
    };
    // A grade of -1 gives free play 1 even at the range's start, so it outranks the rule that a
    // grade equal to rangeLow gives 0. Player 3 gets 0 whatever the grade. The meter follows the
    // grade alone: 0 for grades 0 and -1, otherwise 2. Thus grade 0 with rangeLow -1 gives free
    // play 2 and assembly 1, but meter 0.
    const Case cases[] = {
        {"grade at the range's start", 1, 1, 1, 0, 0, 2, 1},
        {"grade 0 at the range's start", 1, 0, 0, 0, 0, 0, 0},
        {"grade 255 (-1)", 1, -1, 0, 1, 0, 0, 255},
        {"grade 255 at the range's start", 1, -1, -1, 1, 0, 0, 255},
        {"grade 0 above the range's start", 1, 0, -1, 2, 1, 0, 0},
        {"any other grade", 1, 3, 0, 2, 1, 2, 3},
        {"player 3", 3, 3, 0, 0, 0, 2, 3},
        {"player 3 with grade 0", 3, 0, -2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting levels are worked out for a fresh record, so a file left by the previous case
        // would hide this case's profile.
        std::filesystem::remove(savePath());
        ProfileSpec spec;
        spec.player = c.player;
        spec.grade = c.grade;
        spec.rangeLow = c.rangeLow;
        spec.rangeHigh = 12;
        useProfile(spec);
        save::Save& record = loadRecord();
        for (unsigned m = 0; m < 4; ++m) {
            EXPECT_EQ(record.getMinigameLevel(m), c.freeplay) << m;
            EXPECT_EQ(slot().minigames[m].startingLevel, c.freeplay) << m;
        }
        EXPECT_EQ(record.getAssemblyLineLevel(), c.assembly);
        EXPECT_EQ(record.getOriginalAssemblyLineLevel(), c.assembly);
        EXPECT_EQ(record.getMeterLevel(), c.meter);
        // The grade is kept as a byte, which is why -1 comes back as 255.
        EXPECT_EQ(slot().grade, c.storedGrade);
    }
}

TEST_F(ProgressTest, TenLetterTransformationsRaiseTheMeterLevelUpToTwo)
{
    ProfileSpec spec;
    // Grade 0 starts the meter at 0. The default profile starts it at 2, which leaves no climb to
    // see.
    spec.grade = 0;
    useProfile(spec);
    save::Save& record = loadRecord();
    ASSERT_EQ(record.getMeterLevel(), 0u);
    for (unsigned level = 1; level <= 2; ++level) {
        // Nine plays must leave the level alone. The tenth raises it and sets the count back to 0,
        // so the second level takes ten more.
        for (int i = 0; i < 9; ++i)
            record.incrementDedavePlays();
        EXPECT_EQ(record.getMeterLevel(), level - 1);
        record.incrementDedavePlays();
        EXPECT_EQ(record.getMeterLevel(), level);
        EXPECT_EQ(slot().dedavePlays, 0u);
    }
    // 25 plays would be enough for two more levels, so this shows that at level 2 there is neither
    // a rise nor a reset of the count.
    for (int i = 0; i < 25; ++i)
        record.incrementDedavePlays();
    EXPECT_EQ(record.getMeterLevel(), 2u);
    EXPECT_EQ(slot().dedavePlays, 25u) << "at the top the count only goes on";
}

TEST_F(ProgressTest, LevelChangesClearTheAskedSetsSublevelChangesKeepThem)
{
    useProfile({});
    save::Save& record = loadRecord();
    auto ask = [&record]() {
        record.setLettersThatHaveBeenAsked(3, 1);  // B
        record.setLettersThatHaveBeenAsked(3, 27); // b
        record.setWordThatHasBeenAsked(4);
    };
    // False needs both letter words and the word set to be empty, while a single mark left
    // anywhere gives true.
    auto asked = [&record]() {
        const LetterStatusContainer set = record.GetCopyOfLettersAskedAlready(3);
        return set.word(0) != 0 || set.word(1) != 0 || record.getCopyOfWordsAskedAlready() != 0;
    };
    ask();
    // Each word holds 26 letters, capitals in word 0 and small letters in word 1. Index 27 is
    // therefore bit 27 - 26 = 1 of word 1.
    EXPECT_EQ(record.GetCopyOfLettersAskedAlready(3).word(0), 1u << 1);
    EXPECT_EQ(record.GetCopyOfLettersAskedAlready(3).word(1), 1u << 1);
    EXPECT_EQ(record.getCopyOfWordsAskedAlready(), 1u << 4);

    struct Step {
        const char* name;
        void (save::Save::*change)(unsigned);
        bool clears;
    };
    // The last step resets minigame 0 while the marks belong to minigame 3, so both those letters
    // and the asked words must stay.
    const Step steps[] = {
        {"sublevel up", &save::Save::incrementMinigameSublevel, false},
        {"sublevel down", &save::Save::decrementMinigameSublevel, false},
        {"level up", &save::Save::incrementMinigameLevel, true},
        {"level down", &save::Save::decrementMinigameLevel, true},
        {"reset minigame 0", &save::Save::resetLettersThatHaveBeenAsked, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The marks are set again for each step, because a step that clears leaves nothing for the
        // next one to lose.
        ask();
        (record.*s.change)(s.name == std::string("reset minigame 0") ? 0 : 3);
        EXPECT_EQ(asked(), !s.clears);
    }
    // At level 0 a level down changes nothing at all.
    record.setMinigameLevel(3, 0, 2);
    ask();
    // The level is unsigned, so a plain decrement at 0 would wrap round to a huge value. The call
    // has to leave both level and marks as they are.
    record.decrementMinigameLevel(3);
    EXPECT_EQ(record.getMinigameLevel(3), 0u);
    EXPECT_TRUE(asked());
    // Resetting the minigame that owns the marks empties its letters and the asked words too, as
    // asked() looks at both.
    record.resetLettersThatHaveBeenAsked(3);
    EXPECT_FALSE(asked());
}

TEST_F(ProgressTest, OutOfRangeMinigamesAndBadgesAreAbsorbed)
{
    useProfile({});
    save::Save& record = loadRecord();
    // A copy of the whole slot, compared byte by byte below, catches a stray write into a
    // neighbouring field that the getters would not show.
    const save::Slot before = slot();
    // 4 is the first index past the last minigame, and 200 lies far beyond it.
    for (unsigned m : {4u, 200u}) {
        record.incrementMinigameLevel(m);
        record.setLettersThatHaveBeenAsked(m, 3);
        record.setPlayerMasteredMinigame(m);
        record.incrementNumLettersCorrectInMinigame(m);
        EXPECT_EQ(record.increaseNumRoundsCorrect(m, 3), 0u);
        EXPECT_EQ(record.getMinigameLevel(m), 0u);
        EXPECT_EQ(record.getTotalNumLettersCorrectForMinigame(m), 0u);
        EXPECT_EQ(record.GetCopyOfLettersAskedAlready(m).word(0), 0u);
    }
    record.unlockBadge(30);
    record.setBadgeToDisplay(30, true);
    EXPECT_EQ(std::memcmp(&before, &slot(), sizeof before), 0);
    EXPECT_TRUE(record.badgeIsLocked(30));
    // The slot is unchanged, so this true was not stored by setBadgeToDisplay. It is the fixed
    // answer for a badge out of range.
    EXPECT_TRUE(record.badgeIsToBeDisplayed(30));
    EXPECT_EQ(record.getNumBadgesUnlocked(30), 0u);

    // Round counters wrap at 256.
    record.increaseNumRoundsCorrect(1, 255);
    // The call returns the new total: 255 + 1 = 256, which the counter holds as 0. Minigame 1
    // began at 0, since the calls above changed nothing.
    EXPECT_EQ(record.increaseNumRoundsCorrect(1, 1), 0u);
}

} // namespace

} // namespace save_record_test
