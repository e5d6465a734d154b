#pragma once
// The letter model every screen shares: 0-25 are the upper-case letters A-Z,
// 26-51 the lower-case a-z (the same letter in the other case is 26 away).
// Conversions between indices, characters and one-letter strings; the sprite
// path of a letter in any glyph set; the file names of letter voice lines and
// letter songs. In the UK letter locale (the player's m_language is not US,
// read at each call) lower-case l and t have "_uk" art in glyph sets 4-9 and
// the letter name of Z reads "Zed".
//
// Out of range: an index above 51 reads as A, a sound format above 4 as the
// letter's name (format 0) and a speaker above 4 as the narrator, so no call
// reads outside a table.

#include <cstdint>
#include <string>

#include "game/foundation/TitleConstants.h"

namespace game {

enum LetterIndexFormat : std::uint32_t {
    LETTER_UPPER = 0,
    LETTER_LOWER = 1,
    LETTER_AS_IS = 2,
    LETTER_SWAP = 3,
};

std::uint32_t convertLetterIndex(std::uint32_t index, std::uint32_t format);
// 'A'-'Z' give 0-25, 'a'-'z' give 26-51, anything else 0 (A).
std::uint32_t convertAsciiToAlphaNumIdx(char c);
bool isUpperCaseLetter(std::uint32_t index);
bool isLowerCaseLetter(std::uint32_t index);
// A, E, I, O, U in either case; Y is not a vowel.
bool isVowelLetter(std::uint32_t index);
// The alphabet table's entry for the converted index.
std::string getLetterIndexAsString(std::uint32_t index, std::uint32_t format);
// The letter in the case the format asks for; "A" for a non-letter index and
// for format 3 or any unknown format.
std::string convertAlphaNumIdxToAsciiLetter(std::uint32_t index, std::uint32_t format);
// folder + name of the glyph set; objects/letters/cvcurry_black/upper_a when
// the type is not 0-15 or the index is outside the set.
std::string getFullGlyphResourcePath(std::uint32_t index, std::uint32_t type);
// "Global_" + speaker + "_Ltr_" / "_Snd_" + capital letter + suffix.
std::string getLetterSoundFileWithoutExtension(std::uint32_t index, std::uint32_t format, std::uint32_t speaker);
std::string getLetterSoundFile(std::uint32_t index, std::uint32_t format, std::uint32_t speaker);
// "Music_ZORVA_" + capital letter (Zed in the UK) + ".ogg".
std::string getLetterZORVA(std::uint32_t index);

// Whether the player's letter locale is UK English; false without a player.
bool isUkLetterLocale();

} // namespace game
