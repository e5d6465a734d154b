// The toys' reward rule: points by touch count and meter level, the doubled
// completing touch that counts a completed toy and asks for the toy badges,
// and the class id every toy answers.
#include "ToyFixture.h"

#include "game/foundation/BadgeRuleBook.h"
#include "game/hub/BalloonBox.h"
#include "game/hub/CleanUp.h"
#include "game/hub/Peekaboo.h"

namespace reward_test {

namespace {

using toytest::px;
using toytest::StarLog;

// A bare toy with no play of its own: the tests call broadcastStarEvent directly, so only the
// reward code of the base class runs.
class Toy : public game::Interactable {
public:
    void update() override {}
};

class RewardTest : public toytest::ToyTest {};

TEST_F(RewardTest, PointsSplitOverTheTouchesAndTheCompletingTouchPaysDouble)
{
    // The completing figure is exactly twice the plain one in every row, as in 7 and 14. The row
    // for five touches at level 0, 12 and 24, is what the vowel drop pays for its five vowels.
    struct Case {
        std::uint32_t touches;
        unsigned level;
        std::uint32_t plain, completing;
    } cases[] = {
        {1, 0, 37, 74}, {1, 1, 20, 40}, {1, 2, 15, 30}, {3, 0, 18, 36}, {3, 1, 10, 20}, {3, 2, 7, 14},
        {4, 0, 15, 30}, {4, 1, 8, 16},  {4, 2, 6, 12},  {5, 0, 12, 24}, {5, 1, 6, 12},  {5, 2, 5, 10},
    };
    Toy toy;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.touches << " touches, level " << c.level);
        slot().meterLevel = c.level;
        // The rows share one save whose count keeps growing, so each row compares with its own
        // starting value.
        const unsigned before = m_save->getNumberInteractablesComplete();
        // A new log for each row keeps the comparison below to this row's two events.
        StarLog stars;
        toy.broadcastStarEvent(px(10, 20), c.touches, false);
        EXPECT_EQ(m_save->getNumberInteractablesComplete(), before);
        toy.broadcastStarEvent(px(10, 20), c.touches, true);
        EXPECT_EQ(points(stars), (std::vector<std::uint32_t>{c.plain, c.completing}))
            << "the completing touch sends only the doubled event";
        EXPECT_EQ(stars.events[1].position, px(10, 20));
        EXPECT_EQ(m_save->getNumberInteractablesComplete(), before + 1);
    }
}

TEST_F(RewardTest, ACompletingTouchWithoutAnyListenerStillCountsAndUnlocksTheBadge)
{
    Toy toy;
    // No StarLog exists here, so the count and the badge must come from the call itself, not from
    // a listener.
    toy.broadcastStarEvent(px(0, 0), 3, true);
    EXPECT_EQ(m_save->getNumberInteractablesComplete(), 1u);
    EXPECT_FALSE(m_save->badgeIsLocked(game::Badges::INTERACTABLE_FIRST));
    // The same object completes twice and the count goes from 1 to 2: the base class does not
    // remember a completion, so a toy that must pay once has to stop itself.
    toy.broadcastStarEvent(px(0, 0), 3, true);
    EXPECT_EQ(m_save->getNumberInteractablesComplete(), 2u) << "every completing touch counts";
}

TEST_F(RewardTest, EveryToyAnswersTheInteractableIdOnly)
{
    const char* cart = "cart_idle";
    const char* peek[2] = {"A", "peekA"};
    dslib::SpawnObject cartRecord{174, 950, 200, &cart};
    dslib::SpawnObject peekRecord{242, 100, 100, peek};
    dslib::SpawnObject boxRecord{170, 620, 140, nullptr};
    game::CleanUp cleanUp(&cartRecord);
    game::PeekabooInteractable peekaboo(&peekRecord, 'A');
    game::BalloonBoxInteractable box(&boxRecord, "objects/interactables/balloonBox/");
    for (const game::Interactable* toy :
         {static_cast<const game::Interactable*>(&cleanUp), static_cast<const game::Interactable*>(&peekaboo),
          static_cast<const game::Interactable*>(&box)}) {
        EXPECT_TRUE(toy->instanceOf(1040));
        // The neighbours 1039 and 1041 would catch a comparison that accepts a range of ids.
        for (unsigned id : {0u, 1u, 2u, 1039u, 1041u})
            EXPECT_FALSE(toy->instanceOf(id)) << id;
    }
    const game::Interactable& letter = peekaboo.getPeekaboo();
    EXPECT_TRUE(letter.instanceOf(1040)) << "the peekaboo letter is a toy and a sprite at once";
}

} // namespace

} // namespace reward_test
