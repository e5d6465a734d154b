#pragma once
// The thirty badge rules. Parts of the title that count something update the
// save record's counters and then call the matching rule; a rule whose
// threshold is met (each threshold is an exact count) unlocks its badge: the
// badge is marked unlocked and to be announced, entered in the platform's
// player profile as badge + 8, the collector badges are checked (28 at ten
// unlocked badges, 29 at twenty), and the record is saved. A badge already
// unlocked, or any number above 29, changes nothing. Without a save record
// every rule does nothing.

#include <cstdint>

namespace game {

namespace Badges {
enum Enum : std::uint32_t {
    LETTER_LEARNER_5 = 0,
    LETTER_LEARNER_10 = 1,
    LETTER_LEARNER_15 = 2,
    LETTER_LEARNER_20 = 3,
    LOWER_CASE_EXPERT = 4,
    UPPER_CASE_EXPERT = 5,
    PINWHIRL_1 = 6,
    PINWHIRL_15 = 7,
    PINS_50 = 8,
    PINS_500 = 9,
    BALLS_10 = 10,
    BALLS_50 = 11,
    VAULTRIX_1 = 12,
    VAULTRIX_15 = 13,
    STROKEBY_1 = 14,
    STROKEBY_15 = 15,
    TAP_LETTERS = 16,
    THUMPWICK_1 = 17,
    THUMPWICK_15 = 18,
    THUMPWICK_50 = 19,
    FREE_PLAY_LETTER_TRANSFORMATION = 20,
    LETTER_METER_FIRST = 21,
    LETTER_METER_TENTH = 22,
    CLICKABLE_FIRST = 23,
    CLICKABLES_ALL = 24,
    INTERACTABLE_FIRST = 25,
    INTERACTABLES_ALL = 26,
    MICROMOD = 27,
    COLLECTOR_10 = 28,
    COLLECTOR_20 = 29,
    NONE = 30,
};
} // namespace Badges

class BadgeRuleBook {
public:
    virtual ~BadgeRuleBook() = default;

    // The machine's correct-answer rules (minigame 1 also checks the ball and
    // pin counts first); nothing for a minigame above 3.
    static void unlockFreeplayBadges(std::uint32_t minigame);
    // Letter-learner badges 0-3 at assembly-line positions 5, 10, 15 and 20,
    // on the assembly-line level the record started on.
    static void updateAssemblyLineCompleteBadges();
    static void unlockUpperCaseExpertBadge();
    static void unlockLowerCaseExpertBadge();
    static void unlockFreePlayLetterTransformationBadge();
    static void unlockTapLettersBadge();
    static void unlockLetterMeterBadges(Badges::Enum badge);
    // Only the first call per record does anything.
    static void unlockMicroModBadges(Badges::Enum badge);
    // Badge 24 at eight completed clickables, else badge 23.
    static void unlockClickableBadge();
    // Badge 26 at six completed hub toys, else badge 25.
    static void unlockInteractablesBadges();

    // The id the platform's profile keeps for a badge.
    static std::uint32_t convertBadgeEnumToAchievementID(std::uint32_t badge) { return badge + 8; }

private:
    BadgeRuleBook() = default;
};

} // namespace game
