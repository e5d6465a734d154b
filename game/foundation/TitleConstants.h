#pragma once
// The title's constant tables: its letter vocabulary and its resource naming.
// Built before the title starts and never changed. Letter indices: 0-25 are
// A-Z, 26-51 are a-z. The tables are plain arrays; nothing here checks an
// index, so every reader keeps its index below the table's size (the letter
// functions in Letters.h do, and fall back where an index is out of range).

#include <cstdint>

// The puff shown when the companion changes shape while micromod 3 is on.
#define KLOMPER_POOF_RESOURCE "vfx/micromod_transform"

namespace game {

namespace GlyphType {
// A row of glyphTypeData: one glyph art set.
enum Enum : std::uint32_t {
    SmallColored = 0,
    MediumColored = 1,
    LargeColored = 2,
    DressedColored = 3,
    CurryBlack = 4,
    CurryBlackLarge = 5,
    CurryHint = 6,
    CurryHintLarge = 7,
    CurryOutline = 8,
    CurrySmall = 9,
    SmallWhite = 10,
    White = 11,
    NumbersMediumWhite = 12,
    Symbols = 13,
    NumbersBlack = 14,
    LargeKlomper = 15,
    Count = 16,
};
} // namespace GlyphType

// Which word of soundStrTable a letter voice file is built with.
enum LtrSoundFormat : std::uint32_t {
    LTR_SOUND_NAME = 0,  // "Ltr": the letter's name
    LTR_SOUND_SOUND = 1, // "Snd": the letter's sound
    LTR_SOUND_LONG = 2,
    LTR_SOUND_SHORT = 3,
    LTR_SOUND_HARD = 4,
    LTR_SOUND_FORMAT_COUNT = 5,
};

// The speaker of a letter voice file (a word of characterStrTable).
enum Characters : std::uint32_t {
    CHARACTER_NARRATOR = 0,
    CHARACTER_BRONT = 1,
    CHARACTER_NUBBO = 2,
    CHARACTER_FENNET = 3,
    CHARACTER_QF = 4,
    CHARACTER_COUNT = 5,
};

constexpr std::uint32_t LETTER_COUNT = 52;

// One glyph art set: the sprite path is folder + names[index] for
// first <= index < count.
struct GlyphTypeData {
    const char* folder;
    std::uint32_t first;
    std::uint32_t count;
    const char* const* names;
};

extern const char* const alphabetTable[LETTER_COUNT];
extern const char* const alphaNumericResourceTable[LETTER_COUNT];
extern const char* const numericResourceTable[10];
extern const char* const symbolResourceTable[3];
extern const GlyphTypeData glyphTypeData[GlyphType::Count];
// Milestone id -> the platform's milestone code; id 0 has the empty code.
extern const char* const milestoneCodes[8];
extern const char* const soundStrTable[LTR_SOUND_FORMAT_COUNT];
extern const char* const characterStrTable[CHARACTER_COUNT];

} // namespace game
