/*
 * Turns the save record's counters into badges. A public rule picks a badge directly or compares a
 * counter with a short table of thresholds, and both ways end in the file's own unlockBadge, which
 * updates the record and the player profile and saves. That function also checks the collector
 * badges, which come back through it, so one rule can unlock several badges.
 */
#include "game/foundation/BadgeRuleBook.h"

#include "game/foundation/Globals.h"
#include "game/foundation/Save.h"
#include "title/CPlayerProfile.h"
#include "title/CSystem.h"

namespace game {

namespace {

// Declared early because unlocking is recursive: unlockBadge reaches unlockAtExactCount through
// the collector check.
void unlockBadge(std::uint32_t badge);

// Unlocks the badge of the first threshold that the count equals exactly.
struct Threshold {
    std::uint32_t count;
    Badges::Enum badge;
};

// Only equality counts: with a threshold of 15, a count of 16 unlocks nothing, so a rule has to be
// called after each step of its counter.
template <std::size_t N>
void unlockAtExactCount(std::uint32_t count, const Threshold (&thresholds)[N])
{
    for (const Threshold& t : thresholds) {
        if (count == t.count) {
            unlockBadge(t.badge);
            return;
        }
    }
}

void unlockBadgeCollector(std::uint32_t badge)
{
    unlockAtExactCount(the.save->getNumBadgesUnlocked(badge), {{10, Badges::COLLECTOR_10}, {20, Badges::COLLECTOR_20}});
}

void unlockBadge(std::uint32_t badge)
{
    save::Save* record = the.save;
    // The null and range tests come before the record is asked about the badge; NONE, 30, is the
    // first number refused.
    if (!record || badge >= Badges::NONE || !record->badgeIsLocked(badge)) return;
    // Marking the badge before the collector check is what ends the recursion: a nested call for
    // the same badge then stops at the locked test above.
    record->unlockBadge(badge);
    record->setBadgeToDisplay(badge, true);
    PXM::CPlayerProfile(PXM::CSystem().GetCurrentPlayerID())
        .AddBadge(BadgeRuleBook::convertBadgeEnumToAchievementID(badge));
    unlockBadgeCollector(badge);
    record->saveGame(false, dslib::Persistence::SAVE_TYPE_SAVE, false);
}

// Needs a save record; the public rules that lead here test for one first.
std::uint32_t correctTotal(MinigamesEnum::Enum minigame)
{
    return the.save->getTotalNumLettersCorrectForMinigame(minigame);
}

void unlockBallBadges()
{
    unlockAtExactCount(the.save->getNumBallsCaught(), {{10, Badges::BALLS_10}, {50, Badges::BALLS_50}});
}

void unlockPinBadges()
{
    unlockAtExactCount(the.save->getNumPinsHit(), {{50, Badges::PINS_50}, {500, Badges::PINS_500}});
}

void unlockVaultrixBadges()
{
    unlockAtExactCount(correctTotal(MinigamesEnum::VAULTRIX), {{1, Badges::VAULTRIX_1}, {15, Badges::VAULTRIX_15}});
}

// One call can unlock a badge from each table: 10 balls, 50 pins and a first correct answer give
// BALLS_10, PINS_50 and PINWHIRL_1.
void unlockPinwhirlBadges()
{
    const std::uint32_t total = correctTotal(MinigamesEnum::PINWHIRL);
    unlockBallBadges();
    unlockPinBadges();
    unlockAtExactCount(total, {{1, Badges::PINWHIRL_1}, {15, Badges::PINWHIRL_15}});
}

void unlockStrokebyBadges()
{
    unlockAtExactCount(correctTotal(MinigamesEnum::STROKEBY), {{1, Badges::STROKEBY_1}, {15, Badges::STROKEBY_15}});
}

void unlockThumpwickBadges()
{
    unlockAtExactCount(correctTotal(MinigamesEnum::THUMPWICK),
                       {{1, Badges::THUMPWICK_1}, {15, Badges::THUMPWICK_15}, {50, Badges::THUMPWICK_50}});
}

void unlockLetterLearnerBadges()
{
    const save::Save& record = *the.save;
    const std::uint32_t index = record.getCurAssemblyLineLetterIdx();
    // Position 10 gives LETTER_LEARNER_10 only while the current level equals the original one; on
    // another level the same position gives nothing.
    if (index > 20 || record.getAssemblyLineLevel() != record.getOriginalAssemblyLineLevel()) return;
    unlockAtExactCount(index, {{5, Badges::LETTER_LEARNER_5},
                               {10, Badges::LETTER_LEARNER_10},
                               {15, Badges::LETTER_LEARNER_15},
                               {20, Badges::LETTER_LEARNER_20}});
}

} // namespace

void BadgeRuleBook::unlockFreeplayBadges(std::uint32_t minigame)
{
    if (!the.save) return;
    switch (minigame) {
    case MinigamesEnum::VAULTRIX: unlockVaultrixBadges(); break;
    case MinigamesEnum::PINWHIRL: unlockPinwhirlBadges(); break;
    case MinigamesEnum::STROKEBY: unlockStrokebyBadges(); break;
    case MinigamesEnum::THUMPWICK: unlockThumpwickBadges(); break;
    default: break;
    }
}

void BadgeRuleBook::updateAssemblyLineCompleteBadges()
{
    if (the.save) unlockLetterLearnerBadges();
}

void BadgeRuleBook::unlockUpperCaseExpertBadge()
{
    // No test for a record is needed here, since unlockBadge makes it.
    unlockBadge(Badges::UPPER_CASE_EXPERT);
}

void BadgeRuleBook::unlockLowerCaseExpertBadge()
{
    unlockBadge(Badges::LOWER_CASE_EXPERT);
}

void BadgeRuleBook::unlockFreePlayLetterTransformationBadge()
{
    unlockBadge(Badges::FREE_PLAY_LETTER_TRANSFORMATION);
}

void BadgeRuleBook::unlockTapLettersBadge()
{
    unlockBadge(Badges::TAP_LETTERS);
}

void BadgeRuleBook::unlockLetterMeterBadges(Badges::Enum badge)
{
    unlockBadge(badge);
}

void BadgeRuleBook::unlockMicroModBadges(Badges::Enum badge)
{
    if (!the.save) return;
    save::Slot& slot = *the.save->getCurrentSlot();
    if (slot.microModBadgeGiven) return;
    unlockBadge(badge);
    // Set whichever badge was asked for, even if unlockBadge changed nothing, so a later call with
    // a different badge is ignored too.
    slot.microModBadgeGiven = 1;
}

void BadgeRuleBook::unlockClickableBadge()
{
    if (!the.save) return;
    // Each count other than 8 asks for CLICKABLE_FIRST; at 3, for example, the request has no
    // effect if that badge is already unlocked.
    unlockBadge(the.save->getNumberClickablesComplete() == 8 ? Badges::CLICKABLES_ALL : Badges::CLICKABLE_FIRST);
}

void BadgeRuleBook::unlockInteractablesBadges()
{
    if (!the.save) return;
    unlockBadge(the.save->getNumberInteractablesComplete() == 6 ? Badges::INTERACTABLES_ALL
                                                                : Badges::INTERACTABLE_FIRST);
}

} // namespace game
