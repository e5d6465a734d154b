/*
 * Holds one player's progress as a block of fixed-width fields, so saving and loading need no
 * conversion step. Slot keeps one MinigameProgress, one LetterTotals and a few flags per machine,
 * indexed by MinigamesEnum, and Save reads and changes them in place. The stored bytes name no
 * fields: after two equal-sized fields were swapped, an old file's CRC would still match while its
 * values landed in the wrong places. The asserts at the end stop such a change from compiling.
 */
#pragma once
// The player's save record as it stands in SAVE.DAT, byte for byte (308 bytes,
// little-endian, at byte 1024 of the file behind the engine's header). Every
// offset below is a file-format fact the compiler checks.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "game/foundation/LetterStatusContainer.h"

namespace MinigamesEnum {
// The values index the per-machine arrays in Slot, and COUNT sizes them. A fifth machine would
// grow minigames from 144 to 180 bytes and push every later field off its asserted offset.
enum Enum : std::uint32_t { VAULTRIX = 0, PINWHIRL = 1, STROKEBY = 2, THUMPWICK = 3, COUNT = 4 };
} // namespace MinigamesEnum

namespace save {

// One machine's free-play progress (36 bytes).
struct MinigameProgress {
    LetterStatusContainer lettersAsked;
    std::uint32_t wordsAsked;
    std::uint32_t reserved;
    std::uint32_t timeInMinigame;
    std::uint32_t lalTimeInMinigame;
    std::uint32_t startingLevel;
    std::uint8_t mastered;
    // The round counters are one byte wide each, so none can hold more than 255.
    std::uint8_t numRoundsPlayed;
    std::uint8_t numRoundsCorrect;
    std::uint8_t numRoundsIncorrect;
    std::uint8_t level;
    std::uint8_t subLevel;
    std::uint8_t padding[2];
};

struct TrackingAchievements {
    LetterStatusContainer first;
    LetterStatusContainer second;
};

struct LetterTotals {
    std::uint32_t correct;
    std::uint32_t incorrect;
};

struct Slot {
    MinigameProgress minigames[MinigamesEnum::COUNT];
    std::uint8_t assemblyLineLevel;
    std::uint8_t originalAssemblyLineLevel;
    std::uint8_t curAssemblyLineLetterIdx;
    // Flags are bytes rather than bool because a file may hold any value here; the getters read
    // every nonzero value as true.
    std::uint8_t masteredAssemblyLine;
    // Reserved and padding members of Slot carry their byte offset in their names and hold the
    // following fields in place; this one keeps letterTotals at 152.
    std::uint32_t reserved148;
    LetterTotals letterTotals[MinigamesEnum::COUNT];
    std::uint32_t badgesUnlocked;
    std::uint32_t badgesToDisplay;
    TrackingAchievements trackingAchievements;
    LetterStatusContainer reserved208;
    LetterStatusContainer reserved216;
    std::uint32_t reserved224[4];
    std::uint32_t micromodsActivated;
    std::uint8_t microModBadgeGiven;
    std::uint8_t padding245[3];
    std::uint32_t meterPoints;
    std::uint32_t meterLevel;
    std::uint32_t dedavePlays;
    std::uint32_t numTimesLeveledUp;
    std::uint8_t meterFull;
    std::uint8_t padding265[3];
    std::uint32_t highestProgressCutscene;
    std::uint8_t introCutsceneComplete;
    // One byte per machine from 273, so THUMPWICK's flag is byte 276 and the next field starts at
    // 277.
    std::uint8_t tutorialComplete[MinigamesEnum::COUNT];
    std::uint8_t movementTutorialComplete;
    std::uint8_t starMeterIncreaseTutorialComplete;
    std::uint8_t foundMachine[MinigamesEnum::COUNT];
    std::uint8_t endCutsceneComplete;
    std::uint8_t alphabetBookTutorialComplete;
    std::uint8_t padding285[3];
    std::uint32_t numBallsCaught;
    std::uint32_t numPinsHit;
    std::uint32_t numberInteractablesComplete;
    std::uint32_t numberClickablesComplete;
    // One byte is just wide enough for Save::GRADE_UNKNOWN, 255.
    std::uint8_t grade;
    std::uint8_t padding305[3];
};

// The record is written as it lies in memory.
static_assert(std::endian::native == std::endian::little, "the save record is stored little-endian");

// Slot's array steps by this size: machine 2's level is at byte 2 * 36 + 32 = 104 of the record.
static_assert(sizeof(MinigameProgress) == 36);
static_assert(offsetof(MinigameProgress, wordsAsked) == 8);
static_assert(offsetof(MinigameProgress, startingLevel) == 24);
static_assert(offsetof(MinigameProgress, mastered) == 28);
static_assert(offsetof(MinigameProgress, level) == 32);
static_assert(offsetof(MinigameProgress, subLevel) == 33);

// The size alone would miss two fields trading places, so offsets are asserted as well.
static_assert(sizeof(Slot) == 308);
static_assert(offsetof(Slot, minigames) == 0);
static_assert(offsetof(Slot, assemblyLineLevel) == 144);
static_assert(offsetof(Slot, masteredAssemblyLine) == 147);
static_assert(offsetof(Slot, letterTotals) == 152);
static_assert(offsetof(Slot, badgesUnlocked) == 184);
static_assert(offsetof(Slot, badgesToDisplay) == 188);
static_assert(offsetof(Slot, trackingAchievements) == 192);
static_assert(offsetof(Slot, reserved224) == 224);
static_assert(offsetof(Slot, micromodsActivated) == 240);
static_assert(offsetof(Slot, microModBadgeGiven) == 244);
static_assert(offsetof(Slot, meterPoints) == 248);
static_assert(offsetof(Slot, meterLevel) == 252);
static_assert(offsetof(Slot, dedavePlays) == 256);
static_assert(offsetof(Slot, numTimesLeveledUp) == 260);
static_assert(offsetof(Slot, meterFull) == 264);
static_assert(offsetof(Slot, highestProgressCutscene) == 268);
static_assert(offsetof(Slot, introCutsceneComplete) == 272);
static_assert(offsetof(Slot, tutorialComplete) == 273);
static_assert(offsetof(Slot, movementTutorialComplete) == 277);
static_assert(offsetof(Slot, starMeterIncreaseTutorialComplete) == 278);
static_assert(offsetof(Slot, foundMachine) == 279);
static_assert(offsetof(Slot, endCutsceneComplete) == 283);
static_assert(offsetof(Slot, alphabetBookTutorialComplete) == 284);
static_assert(offsetof(Slot, numBallsCaught) == 288);
static_assert(offsetof(Slot, numberClickablesComplete) == 300);
static_assert(offsetof(Slot, grade) == 304);

} // namespace save
