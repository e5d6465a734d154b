// The badge rules: exact thresholds, the announcements to the platform, the
// collector cascade at ten and twenty badges, and one save per new badge.
#include <gtest/gtest.h>

#include <algorithm>

#include "ProgressFixture.h"
#include "app/Profile.h"
#include "game/foundation/BadgeRuleBook.h"

namespace badge_rule_book_test {

namespace {

using game::BadgeRuleBook;
using game::Badges::Enum;
using progresstest::ProgressTest;

// A save manager that counts the saves made through it.
class CountingSave : public save::Save {
public:
    // Counts each call before forwarding it, whatever its type, so the tests can compare exact
    // numbers of saves while the real save still runs.
    void saveGame(bool a, SaveType type, bool b) override
    {
        ++saves;
        save::Save::saveGame(a, type, b);
    }
    int saves = 0;
};

// The rules are static calls that take no record, so the fixture puts its own counting record in
// game::the.save and reads the results back from that record's slot.
class BadgeTest : public ProgressTest {
protected:
    void SetUp() override
    {
        ProgressTest::SetUp();
        useProfile({});
        m_record = std::make_unique<CountingSave>();
        m_record->loadGame();
        // Zeroed after loading, so a save made while loading cannot upset exact totals such as the
        // 9 expected after nine badges.
        m_record->saves = 0;
        game::the.save = m_record.get();
    }
    void TearDown() override
    {
        // The global is a plain pointer to what m_record owns, so it is cleared before the record
        // is destroyed.
        game::the.save = nullptr;
        m_record.reset();
        ProgressTest::TearDown();
    }

    // Sorted so that comparisons don't depend on the order of announcement. Duplicates are kept,
    // so a badge announced twice shows up in the size.
    std::vector<U32> announced() const
    {
        std::vector<U32> ids = platform::CurrentProfile().badges;
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // A bit mask: bit n stands for badge n, so badges 0 to 3 together read 0xF.
    std::uint32_t unlocked() const { return m_record->getCurrentSlot()->badgesUnlocked; }

    std::unique_ptr<CountingSave> m_record;
};

TEST_F(BadgeTest, CorrectAnswerThresholdsAreExactCounts)
{
    struct Case {
        unsigned minigame;
        std::vector<std::pair<unsigned, int>> thresholds; // count, badge
    };
    // These thresholds unlock nine badges in all, one short of the ten that would bring in a
    // collector badge and upset the expected mask.
    const Case cases[] = {
        {0, {{1, 12}, {15, 13}}},
        {1, {{1, 6}, {15, 7}}},
        {2, {{1, 14}, {15, 15}}},
        {3, {{1, 17}, {15, 18}, {50, 19}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minigame);
        // The record is shared by all the cases, so each one starts from the badges the earlier
        // ones left.
        std::uint32_t expected = unlocked();
        for (unsigned count = 1; count <= 60; ++count) {
            m_record->incrementNumLettersCorrectInMinigame(c.minigame);
            // Taken after the increment, so that only saves made by the rule itself are counted.
            const int saves = m_record->saves;
            BadgeRuleBook::unlockFreeplayBadges(c.minigame);
            bool threshold = false;
            for (const auto& [at, badge] : c.thresholds) {
                if (count == at) {
                    expected |= 1u << badge;
                    threshold = true;
                }
            }
            ASSERT_EQ(unlocked(), expected) << "after " << count;
            ASSERT_EQ(m_record->saves - saves, threshold ? 1 : 0)
                << "one save per new badge, none otherwise; count " << count;
        }
    }
    EXPECT_EQ(m_record->getCurrentSlot()->badgesToDisplay, unlocked());
    const std::uint32_t before = unlocked();
    // Minigame 4 has no counts in the table above, and the call must leave the mask as it was.
    BadgeRuleBook::unlockFreeplayBadges(4);
    EXPECT_EQ(unlocked(), before);
}

TEST_F(BadgeTest, BallAndPinCountsAreCheckedWithTheBallMachine)
{
    for (unsigned i = 1; i <= 500; ++i) {
        m_record->incrementNumPinsHit();
        // Balls stop at 50 while pins run on to 500. The correct-letter count is never raised, so
        // badges 6 and 7 stay out of the expected mask.
        if (i <= 50) m_record->incrementNumBallsCaught();
        BadgeRuleBook::unlockFreeplayBadges(1);
    }
    EXPECT_EQ(unlocked(), (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11));
    EXPECT_EQ(announced(), (std::vector<U32>{16, 17, 18, 19}));
}

TEST_F(BadgeTest, TheTenthAndTwentiethBadgesBringTheCollectorBadges)
{
    // Nine badges, none of them a collector badge (28 or 29), so the count stands just below the
    // first cascade.
    const Enum plain[] = {Enum(4), Enum(5), Enum(16), Enum(20), Enum(21), Enum(22), Enum(12), Enum(13), Enum(14)};
    for (Enum b : plain)
        BadgeRuleBook::unlockLetterMeterBadges(b);
    EXPECT_EQ(std::popcount(unlocked()), 9);
    EXPECT_EQ(m_record->saves, 9);

    BadgeRuleBook::unlockLetterMeterBadges(Enum(15)); // the 10th
    EXPECT_TRUE((unlocked() >> 28) & 1u);
    // Nine plus badge 15 makes ten, and that brings badge 28: eleven bits, and two more saves on
    // top of the nine.
    EXPECT_EQ(std::popcount(unlocked()), 11);
    EXPECT_EQ(m_record->saves, 11) << "the collector badge saves too";
    EXPECT_FALSE((unlocked() >> 29) & 1u);

    // Eight more on top of eleven makes 19, one below the second cascade. Badge 28 counts towards
    // the twenty.
    const Enum more[] = {Enum(0), Enum(1), Enum(2), Enum(3), Enum(6), Enum(7), Enum(8), Enum(9)};
    for (Enum b : more)
        BadgeRuleBook::unlockLetterMeterBadges(b); // 19 unlocked
    EXPECT_FALSE((unlocked() >> 29) & 1u);
    BadgeRuleBook::unlockLetterMeterBadges(Enum(10)); // the 20th, counting 28
    EXPECT_TRUE((unlocked() >> 29) & 1u);
    EXPECT_EQ(std::popcount(unlocked()), 21);

    // The platform hears each badge once, as badge + 8.
    std::vector<U32> ids = announced();
    EXPECT_EQ(ids.size(), 21u);
    // The range is badges 0 to 29 shifted by 8; the collector badges 28 and 29 arrive as 36 and
    // 37.
    for (U32 id : ids)
        EXPECT_TRUE(id >= 8 && id <= 37) << id;
    EXPECT_TRUE(std::find(ids.begin(), ids.end(), 36u) != ids.end());
    EXPECT_TRUE(std::find(ids.begin(), ids.end(), 37u) != ids.end());

    // Again: nothing, and no save.
    const int saves = m_record->saves;
    // Badge 15 is already held, and 30 and 99 lie above 29, the highest badge announced here; none
    // of them may save or announce.
    BadgeRuleBook::unlockLetterMeterBadges(Enum(15));
    BadgeRuleBook::unlockLetterMeterBadges(Enum(30));
    BadgeRuleBook::unlockLetterMeterBadges(Enum(99));
    EXPECT_EQ(m_record->saves, saves);
    EXPECT_EQ(announced().size(), 21u);
}

TEST_F(BadgeTest, LetterLearnerBadgesOnlyOnTheStartingAssemblyLineLevel)
{
    save::Slot& slot = *m_record->getCurrentSlot();
    ASSERT_EQ(slot.originalAssemblyLineLevel, 1u);
    // The index is stepped through every value, as a record would advance, and the mask is checked
    // at the end: badges 0 to 3 and nothing else.
    for (unsigned index = 0; index <= 25; ++index) {
        slot.curAssemblyLineLetterIdx = std::uint8_t(index);
        BadgeRuleBook::updateAssemblyLineCompleteBadges();
    }
    EXPECT_EQ(unlocked(), 0xFu);

    // Cleared first, since bits left from the loop above would hide whether the rule unlocked
    // anything at the other level.
    slot.badgesUnlocked = 0;
    slot.assemblyLineLevel = 0; // not the level the record started on
    for (unsigned index : {5u, 10u, 15u, 20u}) {
        slot.curAssemblyLineLetterIdx = std::uint8_t(index);
        BadgeRuleBook::updateAssemblyLineCompleteBadges();
    }
    EXPECT_EQ(unlocked(), 0u);
}

TEST_F(BadgeTest, CountedHubBadgesAndTheMicromodBadgeOnce)
{
    m_record->incrementNumberClickablesComplete();
    BadgeRuleBook::unlockClickableBadge();
    EXPECT_EQ(unlocked(), 1u << 23);
    // Seven more after the first makes eight, the count that brings badge 24.
    for (int i = 0; i < 7; ++i)
        m_record->incrementNumberClickablesComplete();
    BadgeRuleBook::unlockClickableBadge();
    EXPECT_TRUE((unlocked() >> 24) & 1u);

    for (int i = 0; i < 6; ++i)
        m_record->incrementNumberInteractablesComplete();
    BadgeRuleBook::unlockInteractablesBadges();
    EXPECT_TRUE((unlocked() >> 26) & 1u);
    // The rule runs once, with the count already at six. Badge 25 staying locked shows that an
    // earlier badge is not made up for when its count was passed without a call.
    EXPECT_FALSE((unlocked() >> 25) & 1u);

    BadgeRuleBook::unlockMicroModBadges(game::Badges::MICROMOD);
    EXPECT_TRUE((unlocked() >> 27) & 1u);
    // This field is separate from the badge bit, so it stays at 1 when the bit is cleared below,
    // and it alone keeps the badge from being given again.
    EXPECT_EQ(m_record->getCurrentSlot()->microModBadgeGiven, 1u);
    // Once given, the rule does not even look at the badge again.
    m_record->getCurrentSlot()->badgesUnlocked &= ~(1u << 27);
    BadgeRuleBook::unlockMicroModBadges(game::Badges::MICROMOD);
    EXPECT_FALSE((unlocked() >> 27) & 1u);
}

} // namespace

} // namespace badge_rule_book_test
