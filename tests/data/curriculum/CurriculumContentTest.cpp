// The curriculum the title ships, read from the built demo data the way the
// machines read it: the shapes the question ids imply, the teaching order,
// letters in every sublevel, three-letter words, and a picture for every
// letter whose name begins with the letter's sound.

#include "dslib/core/GlobalTable.h"
#include "dslib/data/FileMan.h"
#include "game/progress/ImageInfoTable.h"
#include "game/progress/LetterInfoTable.h"
#include "game/progress/WordInfoTable.h"
#include "port/Files.h"
#include "support/ResourceServices.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace curriculum_content_test {

using namespace game;

namespace {

const char* const kTeachingOrder = "THXVOSCLUZADFNWPKYJEIBMRQG";

class CurriculumContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DSLIBI_InitFS(GLYPHMILL_INSTALL_DATA_DIR "/");
        fileMan = std::make_unique<dslib::FileMan>();
        m_previous = theDSLib->fileMan;
        theDSLib->fileMan = fileMan.get();
        ASSERT_TRUE(fileMan->registerArchive("/fs.arc", true)) << "the demo data is built";
    }
    void TearDown() override { theDSLib->fileMan = m_previous; }

    static std::vector<std::uint32_t> shapeOf(std::uint32_t levels, const std::function<std::uint32_t(std::uint32_t)>& sub)
    {
        std::vector<std::uint32_t> shape;
        for (std::uint32_t l = 0; l < levels; ++l)
            shape.push_back(sub(l));
        return shape;
    }

    std::unique_ptr<dslib::FileMan> fileMan;
    dslib::FileMan* m_previous = nullptr;
    testsupport::ResourceServices services{true};
};

MinigamesEnum::Enum minigame(std::uint32_t n) { return static_cast<MinigamesEnum::Enum>(n); }

std::string lettersOfLevel(const LetterInfoTable& table, std::uint32_t level)
{
    std::string out;
    for (std::uint32_t s = 0; s < table.getNumSubLevels(level); ++s)
        for (std::uint32_t i = 0; i < table.getNumLetters(level, s); ++i)
            out += LetterInfoTable::convertLetterIDToChar(table.getLetter(level, s, i));
    return out;
}

bool isVowel(char c) { return std::string("aeiou").find(c) != std::string::npos; }

} // namespace

TEST_F(CurriculumContentTest, LetterTablesHaveTheirShapesAndFollowTheTeachingOrder)
{
    struct Case {
        std::uint32_t minigame;
        std::vector<std::uint32_t> shape;
    };
    const Case cases[] = {{0, {4, 4, 5}}, {1, {4, 4, 5}}, {2, {4, 4, 9}}, {3, {4, 4, 5}}};
    std::string lower = kTeachingOrder;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minigame);
        const LetterInfoTable table(minigame(c.minigame));
        EXPECT_EQ(shapeOf(table.getNumLevels(), [&](std::uint32_t l) { return table.getNumSubLevels(l); }), c.shape);
        EXPECT_EQ(lettersOfLevel(table, 0), kTeachingOrder);
        EXPECT_EQ(lettersOfLevel(table, 1), lower);
        for (std::uint32_t l = 0; l < table.getNumLevels(); ++l)
            for (std::uint32_t s = 0; s < table.getNumSubLevels(l); ++s) {
                SCOPED_TRACE(std::to_string(l) + "." + std::to_string(s));
                LetterStatusContainer set;
                EXPECT_FALSE(table.getAllLettersInSubLevel(l, s, set));
                EXPECT_NE(set.word(0) | set.word(1), 0u) << "every sublevel teaches a letter";
            }
    }
}

TEST_F(CurriculumContentTest, BallMachineOffersLookAlikesForEveryLetter)
{
    const LetterInfoTable table(minigame(1));
    ASSERT_GT(table.getNumLevels(), 0u);
    for (std::uint32_t l = 0; l < table.getNumLevels(); ++l)
        for (std::uint32_t s = 0; s < table.getNumSubLevels(l); ++s)
            for (std::uint32_t i = 0; i < table.getNumLetters(l, s); ++i) {
                const std::uint32_t code = table.getLetter(l, s, i);
                const std::uint32_t index = code <= 25 ? code : code - 6;
                SCOPED_TRACE(std::string(1, LetterInfoTable::convertLetterIDToChar(code)));
                LetterStatusContainer set;
                EXPECT_FALSE(table.getAllDistractorsInSubLevel(l, s, set, index));
                EXPECT_FALSE(set.contains(index));
                EXPECT_GE(std::popcount(set.word(0)) + std::popcount(set.word(1)), 3);
            }
}

TEST_F(CurriculumContentTest, WordsAreThreeLettersWithRatAndPig)
{
    const WordInfoTable table(WordInfoTableID::THUMPWICK);
    EXPECT_EQ(shapeOf(table.getNumLevels(), [&](std::uint32_t l) { return table.getNumSubLevels(l); }),
              (std::vector<std::uint32_t>{6, 6, 14}));
    bool rat = false, pig = false;
    for (std::uint32_t l = 0; l < table.getNumLevels(); ++l)
        for (std::uint32_t s = 0; s < table.getNumSubLevels(l); ++s) {
            EXPECT_GE(table.getNumWords(l, s), 2u) << l << "." << s;
            for (std::uint32_t i = 0; i < table.getNumWords(l, s); ++i) {
                const std::string w = table.getWord(l, s, i);
                SCOPED_TRACE(w);
                ASSERT_EQ(w.size(), 3u);
                for (char c : w)
                    EXPECT_TRUE(c >= 'a' && c <= 'z');
                // From the third level's twelfth sublevel on, the child fills in the middle letter.
                if (l == 2 && s > 10) {
                    EXPECT_TRUE(isVowel(w[1]));
                }
                rat = rat || w == "rat";
                pig = pig || w == "pig";
            }
        }
    EXPECT_TRUE(rat);
    EXPECT_TRUE(pig);
}

TEST_F(CurriculumContentTest, EveryLetterHasAPictureBeginningWithItsSound)
{
    const ImageInfoTable table(ImageInfoTableID::PINWHIRL);
    for (std::uint32_t k = 0; k < 26; ++k) {
        const char letter = static_cast<char>('a' + k);
        SCOPED_TRACE(std::string(1, letter));
        EXPECT_GE(table.getNumImages(k), 1u);
        for (std::uint32_t i = 0; i < table.getNumImages(k); ++i) {
            const std::string name = table.getImage(k, i);
            EXPECT_EQ(name[0], letter) << name;
            if (letter == 'c' || letter == 'g') { // hard C and G only
                EXPECT_EQ(std::string("eiy").find(name[1]), std::string::npos) << name;
            }
        }
    }
}

} // namespace curriculum_content_test
