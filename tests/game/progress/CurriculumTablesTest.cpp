// The curriculum table readers on tables the curriculum tool writes: counts,
// letters, distractors, words and pictures; the refusal of damaged tables;
// and the answers of a reader without data.

#include "game/progress/ImageInfoTable.h"
#include "game/progress/LetterInfoTable.h"
#include "game/progress/PictureNameTable.h"
#include "game/progress/WordInfoTable.h"
#include "lib/CurriculumSource.h"
#include "lib/RelocWriter.h"
#include "support/ResourceServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace curriculum_tables_test {

using namespace game;
using writer::Bytes;

namespace {

// Turns a raw number into the enum, so tests can name a minigame by number and also pass values
// that stand for no machine, such as 4 or 0xFFFFFFFF.
MinigamesEnum::Enum minigame(std::uint32_t n)
{
    return static_cast<MinigamesEnum::Enum>(n);
}

// Parses the source text and lays it out as a plain table without a relocation header. Tests patch
// the returned bytes by offset, so they depend on the exact layout the writer gives.
Bytes build(const std::string& source)
{
    return writer::buildCurriculum(writer::parseCurriculumSource(source, "test.txt"));
}

// Entry 0 of level 0 holds A b Z b (the second b with other distractors);
// level 1 starts with a lower-case a.
const char* const kLetters = "table letters\n"
                             "level 1\n"
                             "sublevel A b:xyZ Z b:q\n"
                             "sublevel T\n"
                             "level 2\n"
                             "sublevel a:bd C\n";
// One level with two sublevels of five and two words. "wig" is the very last word, so a cut at the
// end of the table falls on its terminator.
const char* const kWords = "table words\n"
                           "level 1\n"
                           "sublevel rat cat hat bat mat\n"
                           "sublevel pig wig\n";
// The first token on each line is the letter and the rest are its pictures. Letters without a
// line, such as B, have a count of zero, while Z fills the last entry of the table.
const char* const kImages = "table images\n"
                            "A apple ant\n"
                            "Z zebra\n";

// Folds both words of the set into one number, so a single EXPECT_EQ compares whole sets. Without
// the multiplier, equal bits in the two words would cancel in the XOR. It is odd, so a set with
// bits in word 1 alone cannot fold to 0, the value of the empty set.
std::uint32_t lettersOf(const LetterStatusContainer& set)
{
    return set.word(0) ^ (set.word(1) * 0x9E3779B9u);
}

// Builds the expected set from letter indices, where 0 to 25 are A to Z and 26 to 51 are a to z.
// These are not the codes stored in the table.
LetterStatusContainer setOf(std::initializer_list<std::uint32_t> letters)
{
    LetterStatusContainer set{};
    for (std::uint32_t l : letters)
        set.insert(l);
    return set;
}

} // namespace

// GoogleTest makes a new fixture for each test, so served files do not carry over between tests. A
// test that loops over several tables has to call reset() itself.
class CurriculumTablesTest : public ::testing::Test {
protected:
    testsupport::ResourceServices services;
};

// Letters appear in two numberings. The table stores the character minus 65, so 'b' is 98 - 65 =
// 33, while the sets use the letter index, where b is 26 + 1 = 27. The six characters between 'Z'
// and 'a' make the lower-case values differ by 6.
TEST_F(CurriculumTablesTest, LetterTableAnswersCountsCodesAndSets)
{
    const Bytes plain = build(kLetters);
    // The same table must give the same answers with and without the relocation header, so all
    // expectations run once for each form.
    for (bool relocatable : {false, true}) {
        SCOPED_TRACE(relocatable ? "with the relocation header" : "plain");
        // Each pass begins from a clean state, so its answers depend on the bytes served in that
        // pass.
        services.reset();
        services.serve(LETTER_INFO_TABLE_LOCS[1], relocatable ? writer::buildRelocatable(plain, {}) : plain);
        const LetterInfoTable table(minigame(1));
        EXPECT_EQ(table.getTableID(), 1u);
        EXPECT_EQ(table.getNumLevels(), 2u);
        EXPECT_EQ(table.getNumSubLevels(0), 2u);
        EXPECT_EQ(table.getNumSubLevels(1), 1u);
        EXPECT_EQ(table.getNumLetters(0, 0), 4u);
        EXPECT_EQ(table.getLetter(0, 0, 1), 33u) << "'b' - 65";
        EXPECT_EQ(table.getLetter(0, 0, 2), 25u);
        EXPECT_EQ(LetterInfoTable::convertLetterIDToChar(table.getLetter(0, 0, 1)), 'b');

        LetterStatusContainer set{};
        // The returned flag reports failure, so false means the set was filled. The four slots A b
        // Z b give three members, because the repeated b lands on index 27 twice.
        EXPECT_FALSE(table.getAllLettersInSubLevel(0, 0, set));
        EXPECT_EQ(lettersOf(set), lettersOf(setOf({0, 25, 27})));
        // The set still holds the previous answer here, so the exact comparison also shows that
        // the call empties it before filling.
        EXPECT_FALSE(table.getAllLettersInSubLevel(1, 0, set));
        EXPECT_EQ(lettersOf(set), lettersOf(setOf({26, 2}))) << "code 32 is letter index 26";

        // Only the first slot holding b counts; a letter no slot holds gives none.
        EXPECT_FALSE(table.getAllDistractorsInSubLevel(0, 0, set, 27));
        // The first b lists x, y and Z, which are indices 26 + 23 = 49, 26 + 24 = 50 and 25. Had
        // the second b counted as well, its q would add index 42.
        EXPECT_EQ(lettersOf(set), lettersOf(setOf({49, 50, 25})));
        // Index 19 is T, which is absent from this sublevel. That is a successful answer with an
        // empty set, not a failure.
        EXPECT_FALSE(table.getAllDistractorsInSubLevel(0, 0, set, 19));
        EXPECT_EQ(lettersOf(set), 0u);

        // Level 1's first entry follows level 0's last one.
        ASSERT_NE(table.getRawEntry(0, 0), nullptr);
        // A letter entry is 420 bytes: a 4-byte count, 52 letter codes up to byte 212, then 52
        // distractor offsets of 4 bytes each.
        EXPECT_EQ(table.getRawEntry(0, 1) - table.getRawEntry(0, 0), 420);
        EXPECT_EQ(table.getRawEntry(1, 0) - table.getRawEntry(0, 1), 420);
        // This sublevel holds just T, so the random pick has one possible result, 'T' - 65 = 19.
        EXPECT_EQ(table.getRandomLetter(0, 1), 19u);
    }
}

// Minigame 3 has to return the same address as minigame 0, not merely equal letters, yet it keeps
// reporting its own table ID of 3.
TEST_F(CurriculumTablesTest, WordMachineReadsTheCatchingMachinesLetters)
{
    services.serve(LETTER_INFO_TABLE_LOCS[0], build(kLetters));
    const LetterInfoTable catching(minigame(0));
    const LetterInfoTable word(minigame(3));
    EXPECT_EQ(word.getTableID(), 3u);
    ASSERT_NE(catching.getRawEntry(0, 0), nullptr);
    EXPECT_EQ(word.getRawEntry(0, 0), catching.getRawEntry(0, 0)) << "one loaded copy";
    EXPECT_EQ(LetterInfoTable(minigame(1)).getNumLevels(), 0u) << "the ball machine has its own file";
}

// A bad letter code does not stop the table from loading. It shows up when the set is asked for:
// the call reports failure, but A and b from the slots before it remain in the set.
TEST_F(CurriculumTablesTest, LetterCodeBeyondTheAlphabetFailsTheSetKeepingEarlierLetters)
{
    Bytes bytes = build(kLetters);
    // The slot lies 84 header bytes, a 4-byte count and two 4-byte codes in, at byte 96, and held
    // Z. The last valid code is 'z' - 65 = 57, so 60 is past the alphabet.
    writer::setU32(bytes, 84 + 4 + 4 * 2, 60); // slot 2 of the first entry
    services.serve(LETTER_INFO_TABLE_LOCS[2], bytes);
    const LetterInfoTable table(minigame(2));
    LetterStatusContainer set{};
    EXPECT_TRUE(table.getAllLettersInSubLevel(0, 0, set));
    EXPECT_EQ(lettersOf(set), lettersOf(setOf({0, 27})));
}

TEST_F(CurriculumTablesTest, WordAndPictureTablesAnswerTheirEntries)
{
    services.serve(WORD_INFO_TABLE_LOCS[0], build(kWords));
    services.serve(IMAGE_INFO_TABLE_LOCS[0], build(kImages));
    const WordInfoTable words(WordInfoTableID::THUMPWICK);
    EXPECT_EQ(words.getNumLevels(), 1u);
    EXPECT_EQ(words.getNumWords(0, 0), 5u);
    EXPECT_EQ(words.getWord(0, 1, 1), "wig");
    // The high bits are set beforehand to show that the call replaces the whole value. Five words
    // give (1 << 5) - 1 = 0x1F, with nothing left of the old bits.
    dslib::Flags<unsigned int> flags(0xFFFF0000u);
    words.getAllWordsInSubLevel(0, 0, flags);
    EXPECT_EQ(flags.value(), 0x1Fu) << "five words, bits 0 to 4 only";
    // A word entry is a 4-byte count and room for 22 offsets of 4 bytes, which makes 92.
    EXPECT_EQ(words.getRawEntry(0, 1) - words.getRawEntry(0, 0), 92);
    const std::set<std::string> first = {"rat", "cat", "hat", "bat", "mat"};
    const std::set<std::string> all = {"rat", "cat", "hat", "bat", "mat", "pig", "wig"};
    // The draws are random, so the loop checks membership and not which word comes. The first call
    // must stay inside its sublevel, while the second may take a word from either one.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(first.count(words.getRandomWordInSubLevel(0, 0)));
        EXPECT_TRUE(all.count(words.getRandomWord()));
    }

    const ImageInfoTable images(ImageInfoTableID::PINWHIRL);
    EXPECT_EQ(images.getNumImages(0), 2u);
    EXPECT_STREQ(images.getImage(0, 1), "ant");
    EXPECT_EQ(images.getNumImages(1), 0u);
    // Z has a single picture, so the random choice is fixed. B has none, and the answer is then a
    // null pointer rather than an empty string.
    EXPECT_STREQ(images.getRandomImage(25), "zebra");
    EXPECT_EQ(images.getRandomImage(1), nullptr);
}

TEST_F(CurriculumTablesTest, QueriesBeyondTheCountsAnswerAsEmpty)
{
    services.serve(LETTER_INFO_TABLE_LOCS[0], build(kLetters));
    services.serve(WORD_INFO_TABLE_LOCS[0], build(kWords));
    services.serve(IMAGE_INFO_TABLE_LOCS[0], build(kImages));
    const LetterInfoTable letters(minigame(0));
    const WordInfoTable words(WordInfoTableID::THUMPWICK);
    const ImageInfoTable images(ImageInfoTableID::PINWHIRL);
    // The set starts with a member so that the failing call further down can be seen to empty it.
    LetterStatusContainer set = setOf({5});
    EXPECT_EQ(letters.getNumSubLevels(2), 0u);
    EXPECT_EQ(letters.getNumSubLevels(1000000), 0u);
    EXPECT_EQ(letters.getNumLetters(0, 2), 0u);
    // The 0 returned for a missing slot is also the code of 'A'. A caller has to check
    // getNumLetters to tell the two apart.
    EXPECT_EQ(letters.getLetter(0, 1, 1), 0u) << "slot beyond the count";
    EXPECT_EQ(letters.getRawEntry(2, 0), nullptr);
    EXPECT_EQ(letters.getRandomLetter(0, 9), 0u);
    EXPECT_TRUE(letters.getAllLettersInSubLevel(0, 9, set));
    EXPECT_EQ(lettersOf(set), 0u);
    EXPECT_EQ(words.getWord(0, 1, 2), "");
    EXPECT_EQ(words.getRandomWordInSubLevel(3, 0), "");
    // Unlike the letter set, the flags keep their old value when the sublevel does not exist, so a
    // caller cannot read them as an empty answer.
    dslib::Flags<unsigned int> flags(0xABCu);
    words.getAllWordsInSubLevel(0, 2, flags);
    EXPECT_EQ(flags.value(), 0xABCu);
    EXPECT_EQ(images.getNumImages(26), 0u);
    EXPECT_EQ(images.getImage(0, 2), nullptr);
    EXPECT_EQ(images.getRandomImage(400), nullptr);
}

// No file is served in this test. Minigames 0 to 3 are real machines without their tables, while 4
// and 0xFFFFFFFF match no machine; all must answer alike.
TEST_F(CurriculumTablesTest, ReadersWithoutTheirFilesAnswerAsEmpty)
{
    for (std::uint32_t m : {0u, 1u, 2u, 3u, 4u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(m);
        const LetterInfoTable letters(minigame(m));
        LetterStatusContainer set = setOf({3});
        EXPECT_EQ(letters.getNumLevels(), 0u);
        EXPECT_EQ(letters.getNumLetters(0, 0), 0u);
        EXPECT_EQ(letters.getLetter(0, 0, 0), 0u);
        EXPECT_TRUE(letters.getAllLettersInSubLevel(0, 0, set));
        // The call before has just emptied the set, so a letter goes back in. Otherwise the final
        // check would pass even if the distractor query left the set alone.
        set.insert(3);
        EXPECT_TRUE(letters.getAllDistractorsInSubLevel(0, 0, set, 0));
        EXPECT_EQ(lettersOf(set), 0u) << "emptied even on failure";
    }
    const WordInfoTable words(static_cast<WordInfoTableID::Enum>(0));
    dslib::Flags<unsigned int> flags(0x7u);
    words.getAllWordsInSubLevel(0, 0, flags);
    EXPECT_EQ(flags.value(), 0x7u) << "left untouched";
    EXPECT_EQ(words.getWord(0, 0, 0), "");
    EXPECT_EQ(words.getRandomWord(), "");
    const ImageInfoTable images(static_cast<ImageInfoTableID::Enum>(1));
    EXPECT_EQ(images.getNumImages(0), 0u);
    EXPECT_EQ(images.getImage(0, 0), nullptr);
}

TEST_F(CurriculumTablesTest, DamagedTablesAreRefusedWhole)
{
    enum Kind { Letters, Words, Images };
    // The damage function edits a freshly built table in place. The text in what is more than a
    // label: a case counts as intact when it contains "unchanged".
    struct Case {
        const char* what;
        Kind kind;
        std::function<void(Bytes&)> damage;
    };
    // Size of the header in letter and word tables: the level count, then 20 sublevel counts of 4
    // bytes each, 4 + 80 = 84. This is why 21 levels are refused and why offsets 4 and 8 hold the
    // counts of the first two levels.
    const std::uint32_t entry = 84;
    // Each kind starts with an undamaged control, so a refusal in the later cases comes from the
    // damage and not from the setup. Many cases sit one step past a limit: 83 bytes for an 84-byte
    // header, 53 letters for 52 slots, or a single missing final byte.
    const Case cases[] = {
        {"letters: unchanged", Letters, [](Bytes&) {}},
        {"letters: shorter than the header", Letters, [](Bytes& b) { b.resize(83); }},
        {"letters: 21 levels", Letters, [](Bytes& b) { writer::setU32(b, 0, 21); }},
        {"letters: entries past the end", Letters, [](Bytes& b) { writer::setU32(b, 8, 40); }},
        {"letters: sublevel counts that wrap 32 bits", Letters,
         [](Bytes& b) {
             // The two counts add up to 0xFFFFFFFF + 2, which is 1 in 32 bits. A reader summing
             // them that way would see one entry, which fits in the file, and accept the table.
             writer::setU32(b, 4, 0xFFFFFFFFu);
             writer::setU32(b, 8, 2);
         }},
        {"letters: last entry cut short", Letters, [](Bytes& b) { b.resize(entry + 3 * 420 - 1); }},
        {"letters: 53 letters", Letters, [](Bytes& b) { writer::setU32(b, entry, 53); }},
        {"letters: distractor offset past the end", Letters,
         [](Bytes& b) { writer::setU32(b, entry + 212 + 4, static_cast<std::uint32_t>(b.size())); }},
        {"letters: last string without its end", Letters, [](Bytes& b) { b.pop_back(); }},
        {"words: unchanged", Words, [](Bytes&) {}},
        {"words: 23 words", Words, [](Bytes& b) { writer::setU32(b, entry, 23); }},
        {"words: word offset past the end", Words, [](Bytes& b) { writer::setU32(b, entry + 8, 0x7FFFFFFF); }},
        {"words: last word without its end", Words, [](Bytes& b) { b.pop_back(); }},
        {"words: header only", Words, [](Bytes& b) { b.resize(84); }},
        {"images: unchanged", Images, [](Bytes&) {}},
        {"images: shorter than 26 entries", Images, [](Bytes& b) { b.resize(26 * 44 - 1); }},
        {"images: 11 pictures", Images, [](Bytes& b) { writer::setU32(b, 25 * 44, 11); }},
        {"images: name offset past the end", Images,
         [](Bytes& b) { writer::setU32(b, 4, static_cast<std::uint32_t>(b.size()) + 1); }},
        {"images: last name without its end", Images, [](Bytes& b) { b.pop_back(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool intact = std::string(c.what).find("unchanged") != std::string::npos;
        services.reset();
        Bytes bytes = build(c.kind == Letters ? kLetters : c.kind == Words ? kWords : kImages);
        c.damage(bytes);
        switch (c.kind) {
        case Letters: {
            services.serve(LETTER_INFO_TABLE_LOCS[1], bytes);
            const LetterInfoTable table(minigame(1));
            EXPECT_EQ(table.getNumLevels(), intact ? 2u : 0u);
            EXPECT_EQ(table.getNumLetters(0, 0), intact ? 4u : 0u);
            LetterStatusContainer set{};
            // The query returns true on failure, hence the negation. Index 27 is b, which has
            // distractors in the intact table.
            EXPECT_EQ(table.getAllDistractorsInSubLevel(0, 0, set, 27), !intact);
            break;
        }
        case Words: {
            services.serve(WORD_INFO_TABLE_LOCS[0], bytes);
            const WordInfoTable table(WordInfoTableID::THUMPWICK);
            EXPECT_EQ(table.getNumLevels(), intact ? 1u : 0u);
            EXPECT_EQ(table.getWord(0, 1, 1), intact ? "wig" : "");
            break;
        }
        // Image tables have no header: 26 entries of 44 bytes, each a 4-byte count and 10 name
        // offsets. Byte 25 * 44 is therefore Z's count, and 11 pictures are one too many.
        case Images: {
            services.serve(IMAGE_INFO_TABLE_LOCS[0], bytes);
            const ImageInfoTable table(ImageInfoTableID::PINWHIRL);
            EXPECT_EQ(table.getNumImages(0), intact ? 2u : 0u);
            // The last letter is asked for as well, because damage at the end of the table must
            // also make the lookup fail.
            EXPECT_EQ(table.getImage(25, 0) != nullptr, intact);
            break;
        }
        }
    }
}

// The names a child gives each picture: the picture's own word first, a name
// of more words whole, the word alone for a picture the table does not name;
// a damaged table is refused whole and every picture is then its word alone.
TEST_F(CurriculumTablesTest, NameTableGivesEachPicturesNamesAndRefusesDamage)
{
    // The first word on a line is the picture and the others are its names. The quotes keep "juice
    // box" together as one name of two words.
    const Bytes intact = build("table names\n"
                               "queen queen princess\n"
                               "juice juice \"juice box\"\n");
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // The table begins with a 4-byte count, so three bytes cannot hold it. A count of 200 is under
    // the 256 limit and is refused because the file has no room for that many entries. An offset
    // equal to the file size is the first one outside it.
    const Case cases[] = {
        {"unchanged", [](Bytes&) {}},
        {"shorter than its count", [](Bytes& b) { b.resize(3); }},
        {"257 pictures", [](Bytes& b) { writer::setU32(b, 0, 257); }},
        {"entries past the end", [](Bytes& b) { writer::setU32(b, 0, 200); }},
        {"names offset past the end", [](Bytes& b) { writer::setU32(b, 8, static_cast<std::uint32_t>(b.size())); }},
        {"last string without its end", [](Bytes& b) { b.pop_back(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool whole = std::string(c.what) == "unchanged";
        Bytes bytes = intact;
        c.damage(bytes);
        services.reset();
        services.serve(PICTURE_NAME_TABLE_LOC, bytes);
        const PictureNameTable table;
        EXPECT_EQ(table.getNumPictures(), whole ? 2u : 0u);
        // Two pictures have indices 0 and 1, so index 2 is null for the intact table too.
        EXPECT_EQ(table.getPicture(2), nullptr);
        EXPECT_EQ(table.namesOf("queen"),
                  whole ? std::vector<std::string>({"queen", "princess"}) : std::vector<std::string>{"queen"});
        if (whole) {
            EXPECT_EQ(table.namesOf("juice"), (std::vector<std::string>{"juice", "juice box"}));
        }
        EXPECT_EQ(table.namesOf("moon"), std::vector<std::string>{"moon"});
    }
}

} // namespace curriculum_tables_test
