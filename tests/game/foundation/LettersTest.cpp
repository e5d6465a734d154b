// The letter model: index conversions, glyph paths in every set with the UK
// variants and the fallback, and the letter voice and song names.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/foundation/Globals.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Player.h"

namespace letters_test {

namespace {

using namespace game;

// Puts a player with the given letter locale in the service table for the
// life of the object.
class LocaleScope {
public:
    explicit LocaleScope(Language::Type language) : m_player(std::make_unique<Player>())
    {
        m_player->m_language = language;
        the.player = m_player.get();
    }
    // Runs before m_player is freed, so the table is not left with a dangling pointer. It stores
    // null, not the player that was there before, so two scopes must not overlap.
    ~LocaleScope() { the.player = nullptr; }

private:
    std::unique_ptr<Player> m_player;
};

// Indices 0 to 25 are A to Z and 26 to 51 are a to z. Format 0 folds to upper case (30 gives 4), 1
// folds to lower case (4 gives 30), 2 keeps the index and 3 swaps the case, so 25 becomes 51 and
// 26 becomes 0.
TEST(Letters, IndexConversions)
{
    struct Case {
        unsigned index, format, expected;
    };
    const Case cases[] = {
        {30, 0, 4}, {4, 1, 30},  {4, 3, 30},  {30, 3, 4}, {30, 2, 30},
        {4, 0, 4},  {30, 1, 30}, {25, 3, 51}, {26, 3, 0}, {7, 9, 7}, // unknown formats leave the index as is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + "," + std::to_string(c.format));
        EXPECT_EQ(convertLetterIndex(c.index, c.format), c.expected);
    }
    EXPECT_EQ(convertAsciiToAlphaNumIdx('A'), 0u);
    EXPECT_EQ(convertAsciiToAlphaNumIdx('Z'), 25u);
    EXPECT_EQ(convertAsciiToAlphaNumIdx('a'), 26u);
    EXPECT_EQ(convertAsciiToAlphaNumIdx('z'), 51u);
    // These are the ASCII neighbours of the two letter ranges, a digit and the terminator. They
    // give 0, the same as 'A', so a caller cannot tell a bad character from that letter by the
    // result.
    for (char c : {'?', '@', '[', '`', '{', '0', '\0'})
        EXPECT_EQ(convertAsciiToAlphaNumIdx(c), 0u) << int(c);
}

TEST(Letters, CaseAndVowelTests)
{
    EXPECT_TRUE(isUpperCaseLetter(25));
    EXPECT_FALSE(isUpperCaseLetter(26));
    EXPECT_TRUE(isLowerCaseLetter(26));
    EXPECT_TRUE(isLowerCaseLetter(51));
    EXPECT_FALSE(isLowerCaseLetter(52));
    std::string vowels;
    // Indices 52 to 59 lie outside the alphabet and must not count as vowels. The expected numbers
    // are A, E, I, O, U and the same five 26 higher.
    for (unsigned i = 0; i < 60; ++i)
        if (isVowelLetter(i)) vowels += std::to_string(i) + " ";
    EXPECT_EQ(vowels, "0 4 8 14 20 26 30 34 40 46 ");
}

TEST(Letters, OneLetterStrings)
{
    EXPECT_EQ(getLetterIndexAsString(27, 2), "b");
    EXPECT_EQ(getLetterIndexAsString(27, 0), "B");
    EXPECT_EQ(getLetterIndexAsString(1, 1), "b");
    EXPECT_EQ(convertAlphaNumIdxToAsciiLetter(27, 2), "b");
    EXPECT_EQ(convertAlphaNumIdxToAsciiLetter(27, 0), "B");
    EXPECT_EQ(convertAlphaNumIdxToAsciiLetter(1, 1), "b");
    EXPECT_EQ(convertAlphaNumIdxToAsciiLetter(27, 3), "A");
    EXPECT_EQ(convertAlphaNumIdxToAsciiLetter(60, 1), "A");
    // Outside the model the tables are never read past their end.
    for (unsigned index : {52u, 200u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(getLetterIndexAsString(index, 0), "A");
        // A bad index is replaced by A before the format applies, so the case swap of format 3
        // turns it into "a". The other function answers "A" outright for a bad index and for
        // format 3, as (60, 1) and (27, 3) above show.
        EXPECT_EQ(getLetterIndexAsString(index, 3), "a");
        EXPECT_EQ(convertAlphaNumIdxToAsciiLetter(index, 2), "A");
    }
}

TEST(Letters, GlyphPathOfEverySet)
{
    const std::string root = "objects/letters/";
    const std::string fallback = root + "cvcurry_black/upper_a";
    struct Case {
        unsigned type;
        const char* folder;
        unsigned count;
        const char* first;
        const char* last;
    };
    const Case sets[] = {
        {0, "smallColoredLetters/", 26, "upper_a", "upper_z"},
        {1, "mediumColoredLetters/", 52, "upper_a", "lower_z"},
        {2, "largeColoredLetters/", 26, "upper_a", "upper_z"},
        {3, "dressedColoredLetters/", 26, "upper_a", "upper_z"},
        {4, "cvcurry_black/", 52, "upper_a", "lower_z"},
        {5, "cvcurry_black_large/", 52, "upper_a", "lower_z"},
        {6, "cvcurry_hint/", 52, "upper_a", "lower_z"},
        {7, "cvcurry_hint_large/", 52, "upper_a", "lower_z"},
        {8, "cvcurry_outline/", 52, "upper_a", "lower_z"},
        {9, "cvcurry_small/", 52, "upper_a", "lower_z"},
        {10, "smallWhiteLetters/", 26, "upper_a", "upper_z"},
        {11, "white/", 52, "upper_a", "lower_z"},
        {12, "numbers/mediumWhite/", 10, "0", "9"},
        {13, "cvcurry_black/", 3, "symbol_0", "symbol_2"},
        {14, "cvcurry_black/", 10, "0", "9"},
        {15, "largeKlomperLetters/", 26, "upper_a", "upper_z"},
    };
    // The count is also the first bad index of a set: set 0 ends at 25, so 26 gives the fallback,
    // the upper A of cvcurry_black. The largest unsigned value stands for an index that wrapped
    // below 0.
    for (const Case& s : sets) {
        SCOPED_TRACE("set " + std::to_string(s.type));
        EXPECT_EQ(getFullGlyphResourcePath(0, s.type), root + s.folder + s.first);
        EXPECT_EQ(getFullGlyphResourcePath(s.count - 1, s.type), root + s.folder + s.last);
        EXPECT_EQ(getFullGlyphResourcePath(s.count, s.type), fallback);
        EXPECT_EQ(getFullGlyphResourcePath(0xFFFFFFFFu, s.type), fallback);
    }
    EXPECT_EQ(getFullGlyphResourcePath(3, 1), root + "mediumColoredLetters/upper_d");
    EXPECT_EQ(getFullGlyphResourcePath(3, 12), root + "numbers/mediumWhite/3");
    EXPECT_EQ(getFullGlyphResourcePath(2, 13), root + "cvcurry_black/symbol_2");
    // Set 0 has upper case alone, and a lower-case index is not folded to fit it: 30 gives the
    // fallback, not upper_e.
    EXPECT_EQ(getFullGlyphResourcePath(30, 0), fallback);
    EXPECT_EQ(getFullGlyphResourcePath(0, 16), fallback);
    EXPECT_EQ(getFullGlyphResourcePath(0, 0xFFFFFFFFu), fallback);
}

// Index 37 is lower l (26 + 11) and 45 is lower t (26 + 19). Sets 4 to 9 have a UK form of both;
// set 11 also holds lower case but keeps the common glyph.
TEST(Letters, UkGlyphsOnlyForLowerLAndTOfTheLetterStyleSets)
{
    for (Language::Type language : {Language::US, Language::UK}) {
        LocaleScope scope(language);
        const bool uk = language == Language::UK;
        for (unsigned type = 0; type < 16; ++type) {
            for (unsigned index = 0; index < 52; ++index) {
                const std::string path = getFullGlyphResourcePath(index, type);
                // The size test comes first because compare throws when its start position lies
                // past the end, and size() - 3 wraps to a huge value for a shorter string.
                const bool suffixed = path.size() > 3 && path.compare(path.size() - 3, 3, "_uk") == 0;
                const bool expected = uk && type >= 4 && type <= 9 && (index == 37 || index == 45);
                EXPECT_EQ(suffixed, expected) << "type " << type << " index " << index << " " << path;
            }
        }
    }
    LocaleScope uk(Language::UK);
    EXPECT_EQ(getFullGlyphResourcePath(37, 4), "objects/letters/cvcurry_black/lower_l_uk");
    EXPECT_EQ(getFullGlyphResourcePath(45, 9), "objects/letters/cvcurry_small/lower_t_uk");
    EXPECT_EQ(getFullGlyphResourcePath(37, 11), "objects/letters/white/lower_l");
    EXPECT_EQ(getFullGlyphResourcePath(11, 4), "objects/letters/cvcurry_black/upper_l");
}

// This test puts no player in the service table. Format 0 names the letter. Format 1 picks a usual
// sound: short for the vowels tried, hard for C and G, no suffix for B and Y. Formats 2, 3 and 4
// ask for long, short and hard outright, so B gets _Short with 3. Case does not matter: 28 gives
// C.
TEST(Letters, VoiceNamesInTheUsLocale)
{
    struct Case {
        unsigned index, format, speaker;
        const char* file;
    };
    const Case cases[] = {
        {0, 1, 0, "Global_Nar_Snd_A_Short.ogg"},
        {2, 1, 0, "Global_Nar_Snd_C_Hard.ogg"},
        {6, 1, 3, "Global_Fennet_Snd_G_Hard.ogg"},
        {1, 1, 1, "Global_Bront_Snd_B.ogg"},
        {24, 1, 4, "Global_QF_Snd_Y.ogg"},
        {4, 2, 3, "Global_Fennet_Snd_E_Long.ogg"},
        {1, 3, 2, "Global_Nubbo_Snd_B_Short.ogg"},
        {2, 4, 4, "Global_QF_Snd_C_Hard.ogg"},
        {28, 0, 2, "Global_Nubbo_Ltr_C.ogg"},
        {0, 0, 4, "Global_QF_Ltr_A.ogg"},
        {25, 0, 4, "Global_QF_Ltr_Z.ogg"},
        {46, 1, 1, "Global_Bront_Snd_U_Short.ogg"},
        // Out of range: A, the letter's name, the narrator.
        {99, 0, 0, "Global_Nar_Ltr_A.ogg"},
        {1, 7, 0, "Global_Nar_Ltr_B.ogg"},
        {1, 0, 9, "Global_Nar_Ltr_B.ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(getLetterSoundFile(c.index, c.format, c.speaker), c.file);
        // The expected name without its last four characters, ".ogg".
        const std::string bare(c.file, std::string(c.file).size() - 4);
        EXPECT_EQ(getLetterSoundFileWithoutExtension(c.index, c.format, c.speaker), bare);
    }
    // Song names ignore case: 51 folds to Z and 26 to A.
    EXPECT_EQ(getLetterZORVA(25), "Music_ZORVA_Z.ogg");
    EXPECT_EQ(getLetterZORVA(51), "Music_ZORVA_Z.ogg");
    EXPECT_EQ(getLetterZORVA(26), "Music_ZORVA_A.ogg");
}

// Zed belongs to format 0 and to the songs, for index 25 and 51 alike. The sounds of formats 1 and
// 2 keep Z, and Y at 24 shows that the letter next to it is untouched.
TEST(Letters, ZedInTheUkLocaleForLetterNamesAndSongsOnly)
{
    LocaleScope uk(Language::UK);
    EXPECT_EQ(getLetterSoundFile(25, 0, 4), "Global_QF_Ltr_Zed.ogg");
    EXPECT_EQ(getLetterSoundFile(51, 0, 0), "Global_Nar_Ltr_Zed.ogg");
    EXPECT_EQ(getLetterSoundFile(25, 1, 0), "Global_Nar_Snd_Z.ogg");
    EXPECT_EQ(getLetterSoundFile(25, 2, 0), "Global_Nar_Snd_Z_Long.ogg");
    EXPECT_EQ(getLetterSoundFile(24, 0, 0), "Global_Nar_Ltr_Y.ogg");
    EXPECT_EQ(getLetterZORVA(25), "Music_ZORVA_Zed.ogg");
    EXPECT_EQ(getLetterZORVA(51), "Music_ZORVA_Zed.ogg");
}

} // namespace

} // namespace letters_test
