/*
 * Holds the player's progress in a single record, slot 0, and changes it through small methods
 * that check their minigame or badge index first. loadGame replaces a record with out-of-range
 * values by the defaults that initSlot derives from the profile's grade. loadGame and saveGame
 * both copy the record to m_lastSaved, and saveAtExit writes only if the record has changed since.
 * checkAndUpdatePlayersGrade works on a loaded record: it compares the stored grade with the
 * profile's, may restart the minigames, and then raises them to the floors that earned milestones
 * guarantee.
 */
#include "game/foundation/Save.h"

#include <bit>
#include <cstring>

#include "app/PlatformTypes.h"
#include "dslib/core/PlatformConstants.h"
#include "dslib/data/PlayerFiles.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "port/Print.h"
#include "title/CPlayerProfile.h"
#include "title/CSystem.h"

namespace save {

namespace {

// These are the last valid values, not counts: a freeplay level of 2 passes isInRange and 3 fails.
constexpr unsigned kLastFreeplayLevel = 2;
constexpr unsigned kLastAssemblyLineLevel = 1;
constexpr unsigned kLastAssemblyLineLetter = 25;
constexpr unsigned kLastMeterLevel = 2;
// Being below 32, it also keeps every 1u << badge a defined shift.
constexpr unsigned kBadgeCount = 30;
constexpr unsigned kDedavePlaysPerMeterLevel = 10;

// The milestone floors: a minigame below (level 2, sublevel) is raised to it.
constexpr unsigned kFloorLevel = 2;

std::uint8_t currentPlayer()
{
    return std::uint8_t(PXM::CSystem().GetCurrentPlayerID());
}

std::uint8_t profileGrade(std::uint8_t player)
{
    return std::uint8_t(PXM::CPlayerProfile(player).GetGrade());
}

std::uint32_t rangeFirstGrade(std::uint8_t player)
{
    tGradeRange range{};
    CPlayerProfile2(player).GetGradeRange(range);
    return std::uint32_t(range.low);
}

// Orders by level first and sublevel second: (1, 9) is below (2, 3), while (2, 3) is not below
// itself.
bool below(const MinigameProgress& progress, unsigned level, unsigned subLevel)
{
    return progress.level < level || (progress.level == level && progress.subLevel < subLevel);
}

} // namespace

Save::Save() : SaveSlotManager(256, 0)
{
    // The struct is zeroed as raw bytes because saveAtExit compares it as raw bytes.
    std::memset(&m_lastSaved, 0, sizeof m_lastSaved);
}

const char* Save::getLoadingSpriteLocation() const
{
    return "ui/loading";
}

bool Save::getDialogButtonOkPosition(dslib::basic_sVector<int>& position) const
{
    // Computed from the screen's half size as it stands when the library is
    // loaded: (78, 96) pixels.
    static const dslib::basic_sVector<int> kOkPosition(game::pixelPoint(128 - 50, 96));
    position = kOkPosition;
    return true;
}

// Every index is turned into 0, the one slot that initSlot fills.
void Save::setCurrentSlot(unsigned)
{
    SaveSlotManager::setCurrentSlot(0);
}

// Tests only the levels and the letter index; sublevels, counters and badge masks have no
// influence on the answer.
bool Save::isInRange(const Slot& slot)
{
    for (const MinigameProgress& progress : slot.minigames)
        if (progress.level > kLastFreeplayLevel) return false;
    return slot.assemblyLineLevel <= kLastAssemblyLineLevel &&
           slot.originalAssemblyLineLevel <= kLastAssemblyLineLevel &&
           slot.curAssemblyLineLetterIdx <= kLastAssemblyLineLetter && slot.meterLevel <= kLastMeterLevel;
}

bool Save::loadGame()
{
    bool loaded = SaveSlotManager::loadGame();
    if (loaded && !isInRange(record())) {
        // A record that passed its check but holds values no table has rows
        // for is as unusable as a damaged one: it starts again from the
        // defaults, repaired in place, a copy of the file kept aside where one
        // can be.
        // In a folder another title holds, the claim's line is all that is
        // said of the save.
        if (!dslib::playerFolderHeld())
            OSi_Printf("Save: the record holds values out of range; it gets its defaults\n");
        showLoadError();
        // The rejected values are wiped before the defaults go in, so none of them survives in the
        // record.
        clearMemArea(getSlotArea(0));
        initializeDefaultsOfClearedSlots();
        // The copy has to be made before the repair save, which writes over the damaged file. If
        // no copy can be made, writing is blocked and the defaults live in memory only.
        if (keepDamagedAside()) {
            saveGame(true, SAVE_TYPE_REPAIR, false);
        } else {
            OSi_Printf("Save: the record cannot be repaired; this run will not save\n");
            m_writesBlocked = true;
        }
    }
    // Taken on every path, also after a failed load or a repair, so that saveAtExit sees only what
    // changed from here on. The return value still tells whether the base class loaded a record,
    // even if that record was then replaced.
    std::memcpy(&m_lastSaved, &record(), sizeof(Slot));
    return loaded;
}

void Save::saveGame(bool a, SaveType type, bool b)
{
    SaveSlotManager::saveGame(a, type, b);
    // Copied after the base class has finished, so a change it makes to the record while saving
    // does not count as unsaved progress.
    std::memcpy(&m_lastSaved, &record(), sizeof(Slot));
}

// Compares bytes, not events: a value that was changed and then set back causes no write.
void Save::saveAtExit()
{
    if (!isSavingAllowed()) return;
    if (std::memcmp(&m_lastSaved, &record(), sizeof(Slot)) == 0) return;
    saveGame(false, SAVE_TYPE_SAVE, false);
}

// The order of the tests matters: the first grade of the player's range gives 0 before the unknown
// grade is considered. An unknown grade gives the middle level 1, and any other grade starts at 2,
// the last level.
unsigned Save::getStartingFreeplayLevel(std::uint8_t grade, std::uint8_t player)
{
    if (player == UNGRADED_PLAYER) return 0;
    if (std::uint32_t(grade) == rangeFirstGrade(player)) return 0;
    if (grade == GRADE_UNKNOWN) return 1;
    return 2;
}

// Has only two levels, so an unknown grade starts at 0 here, together with the first grade of the
// range, instead of in the middle.
unsigned Save::getStartingAssemblyLineLevel(std::uint8_t grade, std::uint8_t player)
{
    if (player == UNGRADED_PLAYER) return 0;
    if (grade == GRADE_UNKNOWN || std::uint32_t(grade) == rangeFirstGrade(player)) return 0;
    return 1;
}

// Indexes other than 0 are ignored. Zeroing first gives every field not set below its default,
// such as sublevels, counters, badges and totals.
void Save::initSlot(unsigned index)
{
    if (index != 0) return;
    Slot& slot = getSlot(0);
    std::memset(&slot, 0, sizeof slot);
    const std::uint8_t player = currentPlayer();
    slot.grade = profileGrade(player);
    const unsigned freeplay = getStartingFreeplayLevel(slot.grade, player);
    const unsigned assembly = getStartingAssemblyLineLevel(slot.grade, player);
    for (MinigameProgress& progress : slot.minigames) {
        // Starting level and level begin equal, which checkAndUpdatePlayersGrade reads as no
        // progress made.
        progress.startingLevel = freeplay;
        progress.level = std::uint8_t(freeplay);
    }
    slot.assemblyLineLevel = std::uint8_t(assembly);
    slot.originalAssemblyLineLevel = std::uint8_t(assembly);
    slot.grade = profileGrade(player);
    // A known grade above zero starts with the meter at its last level, where incrementDedavePlays
    // no longer raises it.
    slot.meterLevel = slot.grade != 0 && slot.grade != GRADE_UNKNOWN ? 2 : 0;
}

// Leaves startingLevel, the mastered mark and the play times alone; a caller that wants a new
// starting level must set it itself.
void Save::restartAt(MinigameProgress& progress, unsigned level, unsigned subLevel)
{
    progress.level = std::uint8_t(level);
    progress.subLevel = std::uint8_t(subLevel);
    progress.numRoundsPlayed = 0;
    progress.numRoundsCorrect = 0;
    progress.numRoundsIncorrect = 0;
    progress.lettersAsked.clear();
    progress.wordsAsked = 0;
}

// Restarts the minigames only when a grade below zero is involved. Moves between grades of zero
// and above leave the levels as they are, and so does a lower grade once progress has been made.
void Save::checkAndUpdatePlayersGrade()
{
    const std::uint8_t player = currentPlayer();
    if (player == UNGRADED_PLAYER) return;
    const std::uint32_t first = rangeFirstGrade(player);
    const std::uint8_t current = profileGrade(player);
    Slot& slot = record();

    // A range that starts below grade zero shifts every grade up by its depth,
    // so that grades below zero compare below grade zero.
    const std::uint8_t shift = first > 127 ? std::uint8_t(256 - (first & 0xFF)) : 0;
    // The sum wraps in 8 bits. For a range that starts at -1 the shift is 1: a stored 255 becomes
    // 0 and grade 0 becomes 1, so they compare in the right order, and shifted values below the
    // shift are the grades below zero.
    const std::uint8_t stored = std::uint8_t(slot.grade + shift);
    const std::uint8_t now = std::uint8_t(current + shift);

    bool reset = false;
    if (now > stored) {
        // A rise from grade zero or above ends the whole check: neither the stored grade nor the
        // milestone floors are touched. With a shift of 0 this holds for every rise.
        if (stored >= shift) return;
        reset = true;
    } else if (now < stored) {
        // One minigame is enough to count as progress, by a level other than its starting one or a
        // sublevel of 2 or more. Sublevel 1 on the starting level does not count.
        bool progressed = false;
        for (const MinigameProgress& progress : slot.minigames)
            progressed = progressed || progress.level != progress.startingLevel || progress.subLevel > 1;
        if (!progressed) {
            if (stored >= shift && now >= shift) return;
            reset = true;
        }
    }
    // The stored grade moves only with a restart. The assembly line and the meter keep their
    // values.
    if (reset) {
        slot.grade = current;
        const unsigned level = getStartingFreeplayLevel(current, player);
        for (MinigameProgress& progress : slot.minigames) {
            restartAt(progress, level, 0);
            // Set after restartAt, which does not touch it, so the restarted minigame again counts
            // as unprogressed.
            progress.startingLevel = level;
        }
    }
    updateLevelWithMilestoneGradeLevel(player);
}

// Raises and never lowers, because restartAt runs only when the progress is below the floor. The
// floors' sublevels are all above 1, so a raised minigame counts as progressed in later grade
// checks.
void Save::updateLevelWithMilestoneGradeLevel(std::uint8_t player)
{
    if (player == UNGRADED_PLAYER) return;
    using game::Player;
    Slot& slot = record();

    MinigameProgress& vaultrix = slot.minigames[MinigamesEnum::VAULTRIX];
    if ((Player::isMilestoneUnlocked(3) || Player::isMilestoneUnlocked(2)) && below(vaultrix, kFloorLevel, 3))
        restartAt(vaultrix, kFloorLevel, 3);

    MinigameProgress& pinwhirl = slot.minigames[MinigamesEnum::PINWHIRL];
    if (Player::isMilestoneUnlocked(4) && below(pinwhirl, kFloorLevel, 3)) restartAt(pinwhirl, kFloorLevel, 3);

    // The highest milestone is tested first, so a player with both 5 and 7 gets sublevel 12. With
    // 6 as the highest, (2, 8) is raised to (2, 10) and (2, 11) stays.
    unsigned target = 0;
    if (Player::isMilestoneUnlocked(7))
        target = 12;
    else if (Player::isMilestoneUnlocked(6))
        target = 10;
    else if (Player::isMilestoneUnlocked(5))
        target = 5;
    else
        return;
    MinigameProgress& thumpwick = slot.minigames[MinigamesEnum::THUMPWICK];
    if (below(thumpwick, kFloorLevel, target)) restartAt(thumpwick, kFloorLevel, target);
}

// The one bounds check for minigame indexes: an index past the end gives null, which the callers
// turn into 0 or into doing nothing.
MinigameProgress* Save::minigame(unsigned m)
{
    return m < MinigamesEnum::COUNT ? &record().minigames[m] : nullptr;
}

const MinigameProgress* Save::minigame(unsigned m) const
{
    return m < MinigamesEnum::COUNT ? &record().minigames[m] : nullptr;
}

unsigned Save::getMinigameLevel(unsigned m) const
{
    const MinigameProgress* p = minigame(m);
    return p ? p->level : 0;
}

unsigned Save::getMinigameSubLevel(unsigned m) const
{
    const MinigameProgress* p = minigame(m);
    return p ? p->subLevel : 0;
}

// Letters and words asked on the old level are forgotten, while the sublevel stays. Nothing is
// capped here, so callers must stop at level 2: isInRange rejects a higher one at the next load.
void Save::incrementMinigameLevel(unsigned m)
{
    if (MinigameProgress* p = minigame(m)) {
        ++p->level;
        resetAllMinigameFlags(m);
    }
}

void Save::decrementMinigameLevel(unsigned m)
{
    MinigameProgress* p = minigame(m);
    // Without the zero test the unsigned level would wrap to a large value.
    if (!p || p->level == 0) return;
    --p->level;
    resetAllMinigameFlags(m);
}

void Save::incrementMinigameSublevel(unsigned m)
{
    if (MinigameProgress* p = minigame(m)) ++p->subLevel;
}

void Save::decrementMinigameSublevel(unsigned m)
{
    MinigameProgress* p = minigame(m);
    if (p && p->subLevel > 0) --p->subLevel;
}

void Save::resetMinigameSublevel(unsigned m)
{
    if (MinigameProgress* p = minigame(m)) p->subLevel = 0;
}

// Moves startingLevel along with the level, so the jump itself is not taken for progress by the
// grade check.
void Save::setMinigameLevel(unsigned m, unsigned level, unsigned subLevel)
{
    MinigameProgress* p = minigame(m);
    if (!p) return;
    p->level = std::uint8_t(level);
    p->startingLevel = level;
    p->subLevel = std::uint8_t(subLevel);
    p->numRoundsCorrect = 0;
    p->numRoundsIncorrect = 0;
    resetAllMinigameFlags(m);
}

void Save::resetAllMinigameFlags(unsigned m)
{
    if (MinigameProgress* p = minigame(m)) {
        p->lettersAsked.clear();
        p->wordsAsked = 0;
    }
}

void Save::resetLettersThatHaveBeenAsked(unsigned m)
{
    resetAllMinigameFlags(m);
}

// Returns a copy, so changes made to it do not reach the record; use setLettersThatHaveBeenAsked
// for that.
LetterStatusContainer Save::GetCopyOfLettersAskedAlready(unsigned m) const
{
    const MinigameProgress* p = minigame(m);
    return p ? p->lettersAsked : LetterStatusContainer{};
}

void Save::setLettersThatHaveBeenAsked(unsigned m, unsigned letter)
{
    if (MinigameProgress* p = minigame(m)) p->lettersAsked.insert(letter);
}

// One bit per word, kept with THUMPWICK alone: word 5 sets 0x20. The limit of 32 keeps the shift
// defined; higher words are ignored.
void Save::setWordThatHasBeenAsked(unsigned word)
{
    if (word < 32) record().minigames[MinigamesEnum::THUMPWICK].wordsAsked |= 1u << word;
}

std::uint32_t Save::getCopyOfWordsAskedAlready() const
{
    return record().minigames[MinigamesEnum::THUMPWICK].wordsAsked;
}

void Save::setPlayerMasteredMinigame(unsigned m)
{
    if (MinigameProgress* p = minigame(m)) p->mastered = 1;
}

bool Save::hasPlayerMasteredMinigame(unsigned m) const
{
    const MinigameProgress* p = minigame(m);
    return p && p->mastered;
}

// Each use makes a reader, an adder that returns the new count, and a reset for one counter field.
// The sum is cut to 8 bits, so 250 plus 10 is stored and returned as 4.
#define SAVE_ROUND_COUNTER(Get, Increase, Reset, field)                                                                \
    unsigned Save::Get(unsigned m) const                                                                               \
    {                                                                                                                  \
        const MinigameProgress* p = minigame(m);                                                                       \
        return p ? p->field : 0;                                                                                       \
    }                                                                                                                  \
    unsigned Save::Increase(unsigned m, unsigned n)                                                                    \
    {                                                                                                                  \
        MinigameProgress* p = minigame(m);                                                                             \
        if (!p) return 0;                                                                                              \
        p->field = std::uint8_t(p->field + n);                                                                         \
        return p->field;                                                                                               \
    }                                                                                                                  \
    void Save::Reset(unsigned m)                                                                                       \
    {                                                                                                                  \
        if (MinigameProgress* p = minigame(m)) p->field = 0;                                                           \
    }

SAVE_ROUND_COUNTER(getNumRoundsPlayedFor, increaseNumRoundsPlayedFor, resetNumRoundsPlayedFor, numRoundsPlayed)
SAVE_ROUND_COUNTER(getNumRoundsCorrect, increaseNumRoundsCorrect, resetNumRoundsCorrect, numRoundsCorrect)
SAVE_ROUND_COUNTER(getNumRoundsIncorrect, increaseNumRoundsIncorrect, resetNumRoundsIncorrect, numRoundsIncorrect)
#undef SAVE_ROUND_COUNTER

void Save::incrementNumLettersCorrectInMinigame(unsigned m)
{
    // The totals lie outside the minigame's progress entry, so restartAt and the round resets
    // leave them standing.
    if (m < MinigamesEnum::COUNT) ++record().letterTotals[m].correct;
}

void Save::incrementNumLettersIncorrectInMinigame(unsigned m)
{
    if (m < MinigamesEnum::COUNT) ++record().letterTotals[m].incorrect;
}

unsigned Save::getTotalNumLettersCorrectForMinigame(unsigned m) const
{
    return m < MinigamesEnum::COUNT ? record().letterTotals[m].correct : 0;
}

unsigned Save::getTotalNumLettersIncorrectInMinigame(unsigned m) const
{
    return m < MinigamesEnum::COUNT ? record().letterTotals[m].incorrect : 0;
}

unsigned Save::getTimeInMinigame(unsigned m) const
{
    const MinigameProgress* p = minigame(m);
    return p ? p->timeInMinigame : 0;
}

// Adds one step per call, so the unit of time is set by how often the caller calls.
void Save::incrementTimeInMinigame(unsigned m)
{
    if (MinigameProgress* p = minigame(m)) ++p->timeInMinigame;
}

unsigned Save::getLALTimeInMinigame(unsigned m) const
{
    const MinigameProgress* p = minigame(m);
    return p ? p->lalTimeInMinigame : 0;
}

void Save::incrementLALTimeInMinigame(unsigned m)
{
    if (MinigameProgress* p = minigame(m)) ++p->lalTimeInMinigame;
}

// The tenth play raises the meter and starts the count again: from meter 0, ten plays give 1 and
// twenty give 2. At the last level the count simply runs on.
void Save::incrementDedavePlays()
{
    Slot& slot = record();
    ++slot.dedavePlays;
    if (slot.dedavePlays == kDedavePlaysPerMeterLevel && slot.meterLevel < kLastMeterLevel) {
        ++slot.meterLevel;
        slot.dedavePlays = 0;
    }
}

// Sets the unlocked bit only; whether the badge is displayed is a separate mask with its own
// setter.
void Save::unlockBadge(unsigned badge)
{
    if (badge < kBadgeCount) record().badgesUnlocked |= 1u << badge;
}

bool Save::badgeIsLocked(unsigned badge) const
{
    return badge >= kBadgeCount || !((record().badgesUnlocked >> badge) & 1u);
}

// The index only decides whether there is an answer: a valid one gives the number of all unlocked
// badges, any other gives 0.
unsigned Save::getNumBadgesUnlocked(unsigned badge) const
{
    return badge < kBadgeCount ? unsigned(std::popcount(record().badgesUnlocked)) : 0;
}

void Save::setBadgeToDisplay(unsigned badge, bool on)
{
    if (badge >= kBadgeCount) return;
    if (on)
        record().badgesToDisplay |= 1u << badge;
    else
        record().badgesToDisplay &= ~(1u << badge);
}

// An index past the last badge answers true.
bool Save::badgeIsToBeDisplayed(unsigned badge) const
{
    return badge >= kBadgeCount || ((record().badgesToDisplay >> badge) & 1u);
}

unsigned Save::getNumBadgesToDisplay() const
{
    return unsigned(std::popcount(record().badgesToDisplay));
}

} // namespace save
