/*
 * Holds the title's lookup tables, from letters and glyph art to the words of voice file names,
 * all fixed at compile time. Readers pick an entry by its position, so the order of a table is
 * part of its meaning and must match the enum or index it is read with. Glyph rows point at the
 * name tables, and a compile-time check holds each row's range to the length of the table it uses.
 * The header's extern declarations give these constexpr arrays external linkage; without that
 * include they would be private to this source.
 */
#include "game/foundation/TitleConstants.h"

#include <iterator>

namespace game {

constexpr const char* alphabetTable[LETTER_COUNT] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j",
    "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
};

// Runs parallel to alphabetTable, so one index gives both a letter and its art name: 27 is "b"
// there and "lower_b" here.
constexpr const char* alphaNumericResourceTable[LETTER_COUNT] = {
    "upper_a", "upper_b", "upper_c", "upper_d", "upper_e", "upper_f", "upper_g", "upper_h", "upper_i",
    "upper_j", "upper_k", "upper_l", "upper_m", "upper_n", "upper_o", "upper_p", "upper_q", "upper_r",
    "upper_s", "upper_t", "upper_u", "upper_v", "upper_w", "upper_x", "upper_y", "upper_z", "lower_a",
    "lower_b", "lower_c", "lower_d", "lower_e", "lower_f", "lower_g", "lower_h", "lower_i", "lower_j",
    "lower_k", "lower_l", "lower_m", "lower_n", "lower_o", "lower_p", "lower_q", "lower_r", "lower_s",
    "lower_t", "lower_u", "lower_v", "lower_w", "lower_x", "lower_y", "lower_z",
};

constexpr const char* numericResourceTable[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

constexpr const char* symbolResourceTable[3] = {"symbol_0", "symbol_1", "symbol_2"};

// Rows stand in GlyphType order. A count of 26 leaves a set with capitals only, 52 adds the small
// letters: MediumColored with index 27 gives "objects/letters/mediumColoredLetters/lower_b".
constexpr GlyphTypeData glyphTypeData[GlyphType::Count] = {
    {"objects/letters/smallColoredLetters/", 0, 26, alphaNumericResourceTable},
    {"objects/letters/mediumColoredLetters/", 0, 52, alphaNumericResourceTable},
    {"objects/letters/largeColoredLetters/", 0, 26, alphaNumericResourceTable},
    {"objects/letters/dressedColoredLetters/", 0, 26, alphaNumericResourceTable},
    {"objects/letters/cvcurry_black/", 0, 52, alphaNumericResourceTable},
    {"objects/letters/cvcurry_black_large/", 0, 52, alphaNumericResourceTable},
    {"objects/letters/cvcurry_hint/", 0, 52, alphaNumericResourceTable},
    {"objects/letters/cvcurry_hint_large/", 0, 52, alphaNumericResourceTable},
    {"objects/letters/cvcurry_outline/", 0, 52, alphaNumericResourceTable},
    {"objects/letters/cvcurry_small/", 0, 52, alphaNumericResourceTable},
    {"objects/letters/smallWhiteLetters/", 0, 26, alphaNumericResourceTable},
    {"objects/letters/white/", 0, 52, alphaNumericResourceTable},
    {"objects/letters/numbers/mediumWhite/", 0, 10, numericResourceTable},
    {"objects/letters/cvcurry_black/", 0, 3, symbolResourceTable},
    {"objects/letters/cvcurry_black/", 0, 10, numericResourceTable},
    {"objects/letters/largeKlomperLetters/", 0, 26, alphaNumericResourceTable},
};

namespace {

// The size of the name table a glyph row points at.
constexpr std::uint32_t namesSize(const char* const* names)
{
    // A row keeps only a pointer, so the table is recognised by its address. A new name table
    // needs its own line here, or its rows are measured against length 0 and the build stops.
    if (names == alphaNumericResourceTable) return std::size(alphaNumericResourceTable);
    if (names == numericResourceTable) return std::size(numericResourceTable);
    if (names == symbolResourceTable) return std::size(symbolResourceTable);
    return 0;
}

constexpr bool glyphRowsStayInTheirTables()
{
    for (const GlyphTypeData& row : glyphTypeData) {
        if (row.first > row.count || row.count > namesSize(row.names)) return false;
    }
    return true;
}

static_assert(glyphRowsStayInTheirTables(), "a glyph set reaches past its name table");

} // namespace

constexpr const char* milestoneCodes[8] = {
    "", "1", "M_REBP007KG", "M_REBP008KG", "M_REGK004PK", "M_REGK002PK", "M_REGK003PK", "R_ODAV30000",
};

// In LtrSoundFormat order; an enumerator added without its word would leave a null pointer at the
// end.
constexpr const char* soundStrTable[LTR_SOUND_FORMAT_COUNT] = {"Ltr", "Snd", "Long", "Short", "Hard"};

constexpr const char* characterStrTable[CHARACTER_COUNT] = {"Nar", "Bront", "Nubbo", "Fennet", "QF"};

} // namespace game
