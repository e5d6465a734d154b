// The curriculum the title ships, read from the built demo data the way the
// machines read it: the shapes the question ids imply, the teaching order,
// letters in every sublevel, three-letter words, a picture for every letter
// whose word begins with the letter's sound (as the speech synthesiser says
// the word), pictures a child names as their words, and no drawing under
// two names.

#include "dslib/core/GlobalTable.h"
#include "dslib/data/FileMan.h"
#include "game/minigames/pinwhirl/QuizCards.h"
#include "game/progress/ImageInfoTable.h"
#include "game/progress/LetterInfoTable.h"
#include "game/progress/PictureNameTable.h"
#include "game/progress/PlayerMinigameManager.h"
#include "game/progress/WordInfoTable.h"
#include "port/Files.h"
#include "support/ResourceServices.h"
#include "support/TempDir.h"

#include <espeak-ng/espeak_ng.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sstream>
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

    static std::vector<std::uint32_t> shapeOf(std::uint32_t levels,
                                              const std::function<std::uint32_t(std::uint32_t)>& sub)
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

MinigamesEnum::Enum minigame(std::uint32_t n)
{
    return static_cast<MinigamesEnum::Enum>(n);
}

std::string lettersOfLevel(const LetterInfoTable& table, std::uint32_t level)
{
    std::string out;
    for (std::uint32_t s = 0; s < table.getNumSubLevels(level); ++s)
        for (std::uint32_t i = 0; i < table.getNumLetters(level, s); ++i)
            out += LetterInfoTable::convertLetterIDToChar(table.getLetter(level, s, i));
    return out;
}

bool isVowel(char c)
{
    return std::string("aeiou").find(c) != std::string::npos;
}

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

TEST_F(CurriculumContentTest, WordsAreThreeLettersWithPigButNotTheTutorialsRat)
{
    const WordInfoTable table(WordInfoTableID::THUMPWICK);
    EXPECT_EQ(shapeOf(table.getNumLevels(), [&](std::uint32_t l) { return table.getNumSubLevels(l); }),
              (std::vector<std::uint32_t>{6, 6, 14}));
    bool rat = false, pig = false;
    for (std::uint32_t l = 0; l < table.getNumLevels(); ++l)
        for (std::uint32_t s = 0; s < table.getNumSubLevels(l); ++s) {
            EXPECT_GE(table.getNumWords(l, s), 3u) << l << "." << s << ": a child meets no word again and again";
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
    // The tutorial's rat, a "mouse" to many children, is its word alone: in
    // the tables a child who has mastered the machine would meet its first
    // letter with nothing pointing at it. (Its picture and its line come with
    // the tutorial's word.)
    EXPECT_FALSE(rat);
    EXPECT_TRUE(pig);
}

// The sound each letter teaches, in the speech synthesiser's phoneme names:
// the short vowels, hard C and G, and X's "ks".
std::string taughtSound(char letter)
{
    static const char* const sounds[26] = {"a", "b", "k", "d",  "E", "f", "g", "h", "I", "dZ", "k",  "l", "m",
                                           "n", "0", "p", "kw", "r", "s", "t", "V", "v", "w",  "ks", "j", "z"};
    return sounds[std::tolower(static_cast<unsigned char>(letter)) - 'a'];
}

// The phonemes of a word as the title's US English voices say it, without
// stress marks: "box" is "b0ks", "eye" "aI". The synthesiser starts once per
// process (it does not start again after it has stopped): use get().
class Phonemes {
public:
    static const Phonemes& get()
    {
        static const Phonemes phonemes;
        return phonemes;
    }
    Phonemes(const Phonemes&) = delete;
    Phonemes& operator=(const Phonemes&) = delete;
    bool ready() const { return m_ready; }
    std::string of(const std::string& word) const
    {
        const void* text = word.c_str();
        std::string out;
        while (text) {
            const char* part = espeak_TextToPhonemes(&text, espeakCHARS_UTF8, 0);
            if (!part) break;
            for (const char* c = part; *c; ++c)
                if (std::string(" ',_\n").find(*c) == std::string::npos) out += *c;
        }
        return out;
    }

private:
    // Started without an output, which would open a sound device: only
    // phonemes are asked for.
    Phonemes()
    {
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        if (espeak_ng_Initialize(&context) != ENS_OK) {
            espeak_ng_ClearErrorContext(&context);
            return;
        }
        m_ready = espeak_ng_SetVoiceByName("en-us") == ENS_OK;
    }
    ~Phonemes() { espeak_Terminate(); }

    bool m_ready = false;
};

// Whether the phonemes begin with the sound, the sound standing whole: "ks"
// ends "b0ks"; "a" begins "ant" but not "aIs" (ice), where a vowel follows;
// "t" begins "tri:" but not "tSEr" (chair).
bool beginsWith(const std::string& phonemes, const std::string& sound)
{
    if (phonemes.compare(0, sound.size(), sound) != 0) return false;
    if (phonemes.size() == sound.size()) return true;
    const char next = phonemes[sound.size()];
    const bool vowel = std::string("aeiouAEIOUV0@3").find(sound.back()) != std::string::npos;
    if (vowel) return std::string("aeiouAEIOUV0@3:#").find(next) == std::string::npos;
    return !((sound == "t" && next == 'S') || (sound == "d" && next == 'Z'));
}
bool endsWith(const std::string& phonemes, const std::string& sound)
{
    return phonemes.size() >= sound.size() &&
           phonemes.compare(phonemes.size() - sound.size(), sound.size(), sound) == 0;
}

TEST(PhonicsRule, SoundsStandWholeAtTheStartAndTheEnd)
{
    const Phonemes& phonemes = Phonemes::get();
    ASSERT_TRUE(phonemes.ready());
    struct Case {
        const char* word;
        char letter;
        bool begins;
    };
    // The words the rule exists to keep out, and words it keeps.
    const Case cases[] = {{"eye", 'e', false},  {"ear", 'e', false},   {"ice", 'i', false},  {"owl", 'o', false},
                          {"gem", 'g', false},  {"xray", 'x', false},  {"city", 'c', false}, {"chair", 'c', false},
                          {"knee", 'k', false}, {"three", 't', false}, {"egg", 'e', true},   {"ant", 'a', true},
                          {"cat", 'c', true},   {"goat", 'g', true},   {"tree", 't', true},  {"queen", 'q', true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(beginsWith(phonemes.of(c.word), taughtSound(c.letter)), c.begins) << phonemes.of(c.word);
    }
    EXPECT_EQ(phonemes.of("box"), "b0ks");
    EXPECT_TRUE(endsWith(phonemes.of("fox"), taughtSound('x')));
}

// The letter the child supplies on the word machine makes the sound its
// letter teaches: the first letter (levels 1 and 2, and the third level's
// first six sublevels), the last (its sublevels 7 to 11, X among them as in
// "box") or the middle short vowel (from sublevel 12 on, where the word is
// its three sounds).
TEST_F(CurriculumContentTest, EveryWordsAskedLetterMakesItsTaughtSound)
{
    const Phonemes& phonemes = Phonemes::get();
    ASSERT_TRUE(phonemes.ready());
    const WordInfoTable table(WordInfoTableID::THUMPWICK);
    ASSERT_GT(table.getNumLevels(), 0u);
    bool xAtTheEnd = false;
    for (std::uint32_t l = 0; l < table.getNumLevels(); ++l)
        for (std::uint32_t s = 0; s < table.getNumSubLevels(l); ++s) {
            // A sublevel never asks two letters for one sound (c and k): the
            // child would hear the same sound answered now by one letter, now
            // by the other.
            std::map<std::string, char> askedFor;
            for (std::uint32_t i = 0; i < table.getNumWords(l, s); ++i) {
                const std::string w = table.getWord(l, s, i);
                const std::string said = phonemes.of(w);
                SCOPED_TRACE(std::to_string(l) + "." + std::to_string(s) + " " + w + " said " + said);
                ASSERT_EQ(w.size(), 3u);
                const std::size_t gap = l < 2 || s <= 5 ? 0 : s <= 10 ? 2 : 1;
                if (gap == 0) {
                    EXPECT_TRUE(beginsWith(said, taughtSound(w[0])));
                } else if (gap == 2) {
                    EXPECT_TRUE(endsWith(said, taughtSound(w[2])));
                    xAtTheEnd = xAtTheEnd || w[2] == 'x';
                } else {
                    EXPECT_EQ(said, taughtSound(w[0]) + taughtSound(w[1]) + taughtSound(w[2]));
                }
                const auto [at, added] = askedFor.emplace(taughtSound(w[gap]), w[gap]);
                EXPECT_EQ(at->second, w[gap]) << "the sublevel asks " << at->second << " for the same sound";
            }
        }
    EXPECT_TRUE(xAtTheEnd) << "X is taught at the end of a word";
    for (const char* w : {"rat", "pig"}) // the tutorial's word and the fallback
        EXPECT_TRUE(beginsWith(phonemes.of(w), taughtSound(w[0]))) << w;
}

// A child who has mastered the word machine is asked any letter of a word
// that makes its taught sound there, as the title judges it: each such
// letter is heard where it stands, and every word keeps one to ask.
TEST_F(CurriculumContentTest, EveryLetterAMasteredChildIsAskedMakesItsTaughtSound)
{
    const Phonemes& phonemes = Phonemes::get();
    ASSERT_TRUE(phonemes.ready());
    const WordInfoTable table(WordInfoTableID::THUMPWICK);
    std::set<std::string> words = {"pig"}; // the fallback
    for (std::uint32_t l = 0; l < table.getNumLevels(); ++l)
        for (std::uint32_t s = 0; s < table.getNumSubLevels(l); ++s)
            for (std::uint32_t i = 0; i < table.getNumWords(l, s); ++i)
                words.insert(table.getWord(l, s, i));
    for (const std::string& w : words) {
        const std::string said = phonemes.of(w);
        SCOPED_TRACE(w + " said " + said);
        ASSERT_EQ(w.size(), 3u);
        bool any = false;
        for (std::size_t gap = 0; gap < 3; ++gap) {
            if (!game::letterMakesItsSound(w, gap)) continue;
            any = true;
            if (gap == 0)
                EXPECT_TRUE(beginsWith(said, taughtSound(w[0])));
            else if (gap == 2)
                EXPECT_TRUE(endsWith(said, taughtSound(w[2])));
            else
                EXPECT_TRUE(beginsWith(said, taughtSound(w[0]) + taughtSound(w[1])));
        }
        EXPECT_TRUE(any) << "no letter of the word can be asked";
    }
}

// The names a child of four who cannot read gives each picture, the
// picture's own word first, as the built name table gives them (the title
// reads the same table to deal its wrong cards).
std::map<std::string, std::vector<std::string>> likelyNames()
{
    const PictureNameTable table;
    std::map<std::string, std::vector<std::string>> names;
    for (std::uint32_t i = 0; i < table.getNumPictures(); ++i)
        names[table.getPicture(i)] = table.namesOf(table.getPicture(i));
    return names;
}

// Every picture the machines show, with the ball machine's by their letters.
struct Shown {
    std::set<std::string> all;
    std::set<std::string> words;            // the word machine's pictures
    std::map<std::string, char> ballLetter; // a ball-machine picture -> its letter
};

Shown shownPictures()
{
    Shown shown;
    shown.words = {"rat", "pig"}; // the tutorial's word and the fallback
    const WordInfoTable words(WordInfoTableID::THUMPWICK);
    for (std::uint32_t l = 0; l < words.getNumLevels(); ++l)
        for (std::uint32_t s = 0; s < words.getNumSubLevels(l); ++s)
            for (std::uint32_t i = 0; i < words.getNumWords(l, s); ++i)
                shown.words.insert(words.getWord(l, s, i));
    shown.all = shown.words;
    const ImageInfoTable images(ImageInfoTableID::PINWHIRL);
    for (std::uint32_t k = 0; k < 26; ++k)
        for (std::uint32_t i = 0; i < images.getNumImages(k); ++i) {
            const std::string name = images.getImage(k, i);
            shown.all.insert(name);
            const auto [at, added] = shown.ballLetter.emplace(name, char('a' + k));
            EXPECT_TRUE(added) << name << " stands under both " << at->second << " and " << char('a' + k);
        }
    return shown;
}

// Every picture is named, its own word first, and the table names no picture
// that no machine shows. The names are what children say: two pictures may
// share one (the mouse is a "rat" to some, the rat a "mouse"); the checks
// below hold the machines to them.
TEST_F(CurriculumContentTest, EveryPictureIsNamedItsOwnWordFirst)
{
    const Shown shown = shownPictures();
    ASSERT_GT(shown.all.size(), 50u) << "the built tables are read";
    const auto names = likelyNames();
    ASSERT_GT(names.size(), 50u) << "the built name table is read";
    for (const std::string& picture : shown.all) {
        SCOPED_TRACE(picture);
        const auto row = names.find(picture);
        ASSERT_NE(row, names.end()) << "no names were given for this picture";
        ASSERT_FALSE(row->second.empty());
        EXPECT_EQ(row->second.front(), picture) << "a picture says its own word first";
        const std::set<std::string> distinct(row->second.begin(), row->second.end());
        EXPECT_EQ(distinct.size(), row->second.size()) << "a name given twice";
    }
    for (const auto& [picture, given] : names)
        EXPECT_TRUE(shown.all.count(picture)) << picture << " is named but no machine shows it";
    // Names children give these drawings, which a list trimmed to fit the
    // rules below would leave out.
    const std::pair<const char*, std::vector<const char*>> said[] = {
        {"rat", {"mouse"}},
        {"queen", {"princess", "king", "girl", "lady"}},
        {"yoyo", {"ball"}},
        {"igloo", {"snow house"}},
        {"cat", {"kitty"}},
        {"bee", {"bug", "bumblebee"}},
        {"pot", {"pan"}},
        {"vacuum", {"hoover"}},
        {"jam", {"jelly", "jam jar", "strawberry jam"}},
        {"mailbox", {"postbox", "letterbox"}},
        {"fox", {"dog", "squirrel"}},
        {"mushroom", {"toadstool"}},
        {"zebra", {"horse"}},
        {"watermelon", {"melon"}},
        {"ambulance", {"car", "van"}},
        {"jellyfish", {"octopus"}},
        {"juice", {"drink", "milk"}},
        {"dinosaur", {"brontosaurus"}},
        {"violin", {"guitar"}},
        {"volcano", {"mountain", "fire", "lava"}},
        {"moon", {"banana"}},
        {"kangaroo", {"deer", "dog"}},
        {"leaf", {"maple leaf"}},
        {"net", {"butterfly net", "fishing net"}},
        {"zip", {"zipper"}},
        {"whale", {"fish"}},
        {"yarn", {"wool"}},
        {"ant", {"bug"}},
        {"otter", {"beaver"}},
        {"ring", {"diamond"}},
    };
    for (const auto& [picture, given] : said) {
        const auto row = names.find(picture);
        ASSERT_NE(row, names.end()) << picture;
        for (const char* name : given)
            EXPECT_NE(std::find(row->second.begin(), row->second.end(), name), row->second.end())
                << "a child calls the " << picture << " \"" << name << "\"";
    }
}

// A child who can pass a letter's quiz by knowing its one picture learns the
// picture, not the sound, and its neighbours' quizzes deal that picture every
// time. Counted from the built table: every letter has at least two
// pictures, most at least three, and X, which ends its words, three; only
// the letters below stand on one, each for its reason. A picture some
// children call by another letter's word is no reason to leave a letter on
// one: the quiz refuses it where that word's sound is asked (below).
TEST_F(CurriculumContentTest, EveryLetterHasTwoPicturesButAFewNamedOnes)
{
    const std::map<char, const char*> alone = {
        {'i', "no other thing a child of four names from its picture begins with a short i: an insect is a "
              "\"bug\", an iguana a \"lizard\", an inchworm a \"worm\""},
        {'q', "no other thing a child names begins with \"kw\": a quilt is a \"blanket\", a quail a \"bird\""},
        {'u', "underwear is \"pants\" to a child, and a unicorn or a ukulele begins with a y sound"},
    };
    ASSERT_LE(alone.size(), 3u) << "at most three letters stand on one picture";
    const ImageInfoTable images(ImageInfoTableID::PINWHIRL);
    std::size_t threeOrMore = 0;
    for (std::uint32_t k = 0; k < 26; ++k) {
        const char letter = char('a' + k);
        std::string list;
        for (std::uint32_t i = 0; i < images.getNumImages(k); ++i)
            list += std::string(" ") + images.getImage(k, i);
        if (const auto one = alone.find(letter); one != alone.end())
            EXPECT_EQ(images.getNumImages(k), 1u)
                << letter << " has" << list << ", though it stands on one picture because " << one->second;
        else
            EXPECT_GE(images.getNumImages(k), 2u) << letter << " stands on one picture:" << list;
        threeOrMore += images.getNumImages(k) >= 3 ? 1 : 0;
    }
    EXPECT_GT(threeOrMore, 13u) << "most letters have three pictures";
    EXPECT_GE(images.getNumImages('x' - 'a'), 3u) << "X is taught with at least three pictures";
}

// Hard c and k make one sound: the word machine never offers one as a wrong
// letter where the other is asked, either way. Over every word of the built
// table, with each of its letters asked (as mastered play may ask it), the
// wrong letters the progression manager offers, drawn until every one has
// come, never set c and k against each other, and still leave the child
// every other consonant to tell apart.
TEST_F(CurriculumContentTest, TheWordMachineNeverSetsCAndKAgainstEachOther)
{
    const WordInfoTable table(WordInfoTableID::THUMPWICK);
    ASSERT_GT(table.getNumLevels(), 0u);
    PlayerMinigameManager manager(MinigamesEnum::THUMPWICK, true, false);
    std::set<char> asked;
    for (std::uint32_t l = 0; l < table.getNumLevels(); ++l)
        for (std::uint32_t s = 0; s < table.getNumSubLevels(l); ++s)
            for (std::uint32_t i = 0; i < table.getNumWords(l, s); ++i) {
                const std::string w = table.getWord(l, s, i);
                for (unsigned gap = 0; gap < w.size(); ++gap) {
                    const char target = w[gap];
                    if (target != 'c' && target != 'k') continue;
                    SCOPED_TRACE(w + ", letter " + std::to_string(gap + 1) + " asked");
                    asked.insert(target);
                    manager.setCorrectWord(w, gap);
                    std::set<char> offered;
                    for (int draw = 0; draw < 2 * 26; ++draw) {
                        const std::uint32_t letter =
                            manager.getDistractorLetter(PlayerMinigameManager::DistractorEnum::LETTER);
                        ASSERT_GE(letter, 26u) << "a lower-case letter, as the word's";
                        offered.insert(char('a' + letter - 26));
                    }
                    EXPECT_FALSE(offered.count(target == 'c' ? 'k' : 'c')) << "the other letter of the sound";
                    EXPECT_FALSE(offered.count(target));
                    EXPECT_EQ(offered.size(), 26u - 5u - 2u) << "every other consonant";
                }
            }
    EXPECT_EQ(asked, (std::set<char>{'c', 'k'})) << "the table asks for both";
}

// Whether a name fits the letters a word machine round shows around its gap
// with another letter in the gap: a second right answer. "doggy" fits "do_"
// with the g of "dog"; "mouse" fits nothing of "_at".
bool fitsWithAnotherLetter(const std::string& name, const std::string& word, std::size_t gap)
{
    if (name.size() < word.size() || name.find(' ') != std::string::npos) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (i != gap && name[i] != word[i]) return false;
    return name[gap] != word[gap];
}

// On the word machine the child spells what the picture says to it. Where
// the first letter is asked, nothing of the word stands before the gap: every
// name of the picture begins with the word's letter, or with that letter's
// taught sound both as the ball machine's card rule hears a spelling ("kitty"
// for C: hard C and K are one sound) and as the name is said. Where the last
// or middle letter is asked, the word's first letter stands before the gap
// and the child hears each shown letter's sound at a touch: no name may fit
// the shown letters with another letter in the gap. A child who has mastered
// the machine meets every word with any of its letters asked, so every word
// of the tables is held to both rules at each of its letters, whichever its
// sublevel asks; so is the fallback "pig". The tutorial's "rat", whose letter
// the tutorial points at, is held to the second.
TEST_F(CurriculumContentTest, TheWordMachineAsksOnlyLettersEveryNameOfItsPictureAgreesOn)
{
    const Phonemes& phonemes = Phonemes::get();
    ASSERT_TRUE(phonemes.ready());
    const auto names = likelyNames();
    ASSERT_GT(names.size(), 50u) << "the built name table is read";
    const auto namesOf = [&](const std::string& word) {
        const auto row = names.find(word);
        return row == names.end() ? std::vector<std::string>{word} : row->second;
    };
    // pointed: the tutorial shows which letter goes in the gap.
    const auto check = [&](const std::string& word, std::size_t gap, const std::string& where, bool pointed = false) {
        SCOPED_TRACE(where + " " + word + ", letter " + std::to_string(gap + 1) + " asked");
        for (const std::string& name : namesOf(word)) {
            if (gap == 0 && !pointed) {
                const bool letterSound =
                    QuizCards::nameCarriesLetter(name, word[0]) && beginsWith(phonemes.of(name), taughtSound(word[0]));
                EXPECT_TRUE(name[0] == word[0] || letterSound)
                    << "\"" << name << "\" (said " << phonemes.of(name) << ") begins with another letter than the word";
            }
            EXPECT_FALSE(fitsWithAnotherLetter(name, word, gap))
                << "\"" << name << "\" fits the shown letters with another letter in the gap";
        }
    };
    const WordInfoTable table(WordInfoTableID::THUMPWICK);
    ASSERT_GT(table.getNumLevels(), 0u);
    std::set<std::string> taught;
    for (std::uint32_t l = 0; l < table.getNumLevels(); ++l)
        for (std::uint32_t s = 0; s < table.getNumSubLevels(l); ++s)
            for (std::uint32_t i = 0; i < table.getNumWords(l, s); ++i) {
                const std::string w = table.getWord(l, s, i);
                taught.insert(w);
                for (std::size_t gap = 0; gap < w.size(); ++gap)
                    check(w, gap, std::to_string(l + 1) + "." + std::to_string(s + 1));
            }
    for (std::size_t gap = 0; gap < 3; ++gap)
        check("pig", gap, "the fallback");
    check("rat", 0, "the tutorial", true);
    EXPECT_GE(taught.size(), 24u) << "the machine teaches many words";

    // The rules keep out what they exist to keep out.
    EXPECT_TRUE(fitsWithAnotherLetter("hat", "cat", 0));
    EXPECT_TRUE(fitsWithAnotherLetter("dig", "dog", 1));
    EXPECT_TRUE(fitsWithAnotherLetter("doll", "dog", 2));
    EXPECT_FALSE(fitsWithAnotherLetter("doggy", "dog", 2));
    EXPECT_FALSE(fitsWithAnotherLetter("dog", "fox", 2));
    EXPECT_FALSE(fitsWithAnotherLetter("mouse", "rat", 0));
}

// A wrong card is never a second right answer. For every letter a quiz asks,
// in either case, and every letter the curriculum's format lets the quiz
// offer as a wrong one (any letter of either case but the asked one: the
// distractor strings may hold any, and the assembly line draws from the whole
// alphabet), every picture of that letter that the title would deal as a
// wrong card is none of the asked letter's pictures, and none of its likely
// names carries the asked letter's sound where the letter's pictures carry
// it: at the start (as spelled or as said), or for X at the end, where a
// child hears an s or a z as X's "ks" ("bus" beside "box").
TEST_F(CurriculumContentTest, NoWrongCardCarriesTheAskedLettersSound)
{
    const Phonemes& phonemes = Phonemes::get();
    ASSERT_TRUE(phonemes.ready());
    const ImageInfoTable images(ImageInfoTableID::PINWHIRL);
    const game::QuizCards cards(images);
    const auto names = likelyNames();
    ASSERT_GT(names.size(), 50u) << "the built name table is read";
    std::map<std::string, std::string> said;
    for (const auto& [picture, given] : names)
        for (const std::string& name : given)
            said[name] = phonemes.of(name);
    std::size_t offeredCards = 0, fitting = 0;
    for (unsigned asked = 0; asked < 52; ++asked) {
        const char letter = char('a' + asked % 26);
        std::set<std::string> own;
        for (std::uint32_t i = 0; i < images.getNumImages(asked % 26); ++i)
            own.insert(images.getImage(asked % 26, i));
        ASSERT_FALSE(own.empty()) << letter;
        bool someFit = false;
        for (unsigned offered = 0; offered < 52; ++offered) {
            if (offered == asked) continue;
            for (std::uint32_t i = 0; i < images.getNumImages(offered % 26); ++i) {
                const std::string picture = images.getImage(offered % 26, i);
                ++offeredCards;
                if (!cards.fitsAsWrongCard(picture, asked)) continue;
                someFit = true;
                ++fitting;
                const std::string where = picture + " for " + char('a' + offered % 26) + " in a quiz for " + letter;
                EXPECT_FALSE(own.count(picture)) << where << ": a picture of the asked letter";
                const auto row = names.find(picture);
                const std::vector<std::string> given =
                    row == names.end() ? std::vector<std::string>{picture} : row->second;
                for (const std::string& name : given) {
                    const std::string sound = said.count(name) ? said[name] : phonemes.of(name);
                    const bool carries = letter == 'x' ? endsWith(sound, "s") || endsWith(sound, "z") ||
                                                             name.find('x') != std::string::npos
                                                       : name[0] == letter || beginsWith(sound, taughtSound(letter));
                    EXPECT_FALSE(carries) << where << ", which a child calls \"" << name << "\" (said " << sound << ")";
                }
            }
        }
        EXPECT_TRUE(someFit) << "a quiz for " << letter << " has wrong cards to deal";
    }
    // A rule that refused almost every card would pass the checks above.
    ASSERT_GT(offeredCards, 52u * 50u);
    EXPECT_GT(double(fitting) / double(offeredCards), 0.9) << fitting << " of " << offeredCards << " cards fit";
    // The cards the rule exists to keep out.
    struct Case {
        const char* picture;
        unsigned asked;
    };
    const Case kept[] = {{"box", 'x' - 'a' + 26},     {"sock", 'X' - 'A'},
                         {"juice", 'x' - 'a' + 26},   {"bus", 'X' - 'A'},
                         {"house", 'x' - 'a' + 26},   {"grapes", 'X' - 'A'},
                         {"octopus", 'X' - 'A'},      {"ambulance", 'X' - 'A'},
                         {"queen", 'p' - 'a' + 26},   {"queen", 'P' - 'A'},
                         {"queen", 'K' - 'A'},        {"queen", 'G' - 'A'},
                         {"queen", 'L' - 'A'},        {"igloo", 'S' - 'A'},
                         {"yoyo", 'B' - 'A'},         {"vacuum", 'H' - 'A'},
                         {"cat", 'K' - 'A'},          {"key", 'C' - 'A'},
                         {"fox", 'F' - 'A'},          {"mailbox", 'P' - 'A'},
                         {"box", 'B' - 'A'},          {"zebra", 'H' - 'A'},
                         {"zebra", 'x' - 'a' + 26},   {"watermelon", 'M' - 'A'},
                         {"ambulance", 'C' - 'A'},    {"ambulance", 'v' - 'a' + 26},
                         {"ambulance", 'T' - 'A'},    {"jellyfish", 'O' - 'A'},
                         {"jellyfish", 'S' - 'A'},    {"juice", 'D' - 'A'},
                         {"juice", 'm' - 'a' + 26},   {"dinosaur", 'B' - 'A'},
                         {"violin", 'G' - 'A'},       {"volcano", 'M' - 'A'},
                         {"whale", 'F' - 'A'},        {"whale", 'd' - 'a' + 26},
                         {"yarn", 'W' - 'A'},         {"yarn", 'S' - 'A'},
                         {"yarn", 'B' - 'A'},         {"ant", 'B' - 'A'},
                         {"otter", 'B' - 'A'},        {"otter", 'S' - 'A'},
                         {"fox", 'D' - 'A'},          {"fox", 'C' - 'A'},
                         {"fox", 'S' - 'A'},          {"jam", 'S' - 'A'},
                         {"mushroom", 'T' - 'A'},     {"moon", 'B' - 'A'},
                         {"kangaroo", 'D' - 'A'},     {"kangaroo", 'd' - 'a' + 26},
                         {"volcano", 'F' - 'A'},      {"volcano", 'L' - 'A'},
                         {"volcano", 'l' - 'a' + 26}, {"leaf", 'M' - 'A'},
                         {"net", 'B' - 'A'},          {"net", 'F' - 'A'},
                         {"net", 'f' - 'a' + 26}};
    for (const Case& c : kept)
        EXPECT_FALSE(cards.fitsAsWrongCard(c.picture, c.asked)) << c.picture << " for " << c.asked;
}

// Deals quizzes as the ball machine deals them: by the title's own dealing
// and card rule over the built tables, the wrong letters drawn as the
// progression manager draws them (the unused ones of the quiz's set, at
// random; tests/game/progress checks that draw), the pictures as the machine
// asks for them (any of the letter's, at random).
class QuizDealer {
public:
    explicit QuizDealer(const ImageInfoTable& images) : m_images(images), m_cards(images) {}
    void deal(unsigned target, const std::vector<unsigned>& wrong, int rightCard, QuizCards::Cards& dealt)
    {
        std::set<unsigned> used;
        m_cards.deal(
            target, rightCard,
            [&](bool right) {
                if (right) return pictureOf(target);
                std::vector<unsigned> left;
                for (unsigned l : wrong)
                    if (l != target && !used.count(l)) left.push_back(l);
                if (left.empty()) {
                    used.clear();
                    for (unsigned l : wrong)
                        if (l != target) left.push_back(l);
                }
                const unsigned l = left[pick(left.size())];
                used.insert(l);
                return pictureOf(l);
            },
            dealt);
    }
    const QuizCards& cards() const { return m_cards; }

private:
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }
    std::string pictureOf(unsigned letter)
    {
        const std::uint32_t k = letter % 26;
        return std::string(m_images.getImage(k, std::uint32_t(pick(m_images.getNumImages(k)))));
    }

    const ImageInfoTable& m_images;
    QuizCards m_cards;
    std::mt19937 m_random{101};
};

// Every quiz of free play: its letter (a letter index, either case) and the
// wrong letters the ball machine's table gives it, by level and sublevel.
struct FreePlayQuiz {
    std::string where;
    unsigned target;
    std::vector<unsigned> wrong;
};

std::vector<FreePlayQuiz> freePlayQuizzes(const LetterInfoTable& letters)
{
    std::vector<FreePlayQuiz> quizzes;
    for (std::uint32_t l = 0; l < letters.getNumLevels(); ++l)
        for (std::uint32_t s = 0; s < letters.getNumSubLevels(l); ++s)
            for (std::uint32_t i = 0; i < letters.getNumLetters(l, s); ++i) {
                const std::uint32_t code = letters.getLetter(l, s, i);
                FreePlayQuiz quiz;
                quiz.target = code <= 25 ? code : code - 6;
                quiz.where = "level " + std::to_string(l + 1) + ", sublevel " + std::to_string(s + 1) + ", " +
                             LetterInfoTable::convertLetterIDToChar(code);
                LetterStatusContainer set;
                EXPECT_FALSE(letters.getAllDistractorsInSubLevel(l, s, set, quiz.target)) << quiz.where;
                for (unsigned k = 0; k < 52; ++k)
                    if (set.contains(k) && k != quiz.target) quiz.wrong.push_back(k);
                EXPECT_FALSE(quiz.wrong.empty()) << quiz.where;
                quizzes.push_back(quiz);
            }
    return quizzes;
}

// Most quizzes deal their wrong cards from their own wrong letters: in free
// play the look-alikes the ball machine's table gives each letter, on the
// assembly line any letter of the asked one's case. The fallback, which
// leaves them for the first picture of the table that fits, is rare.
TEST_F(CurriculumContentTest, QuizzesDealFromTheirOwnWrongLettersAndRarelyFallBack)
{
    const LetterInfoTable letters(minigame(1));
    const ImageInfoTable images(ImageInfoTableID::PINWHIRL);
    ASSERT_GT(letters.getNumLevels(), 0u);
    QuizDealer dealer(images);
    constexpr int kQuizzes = 200;
    std::uint64_t worst = 0;
    std::string worstQuiz;
    // Deals kQuizzes quizzes for the target; answers the fallbacks.
    const auto deal = [&](unsigned target, const std::vector<unsigned>& wrong, const std::string& where) {
        const std::uint64_t before = dealer.cards().fallbacks();
        for (int q = 0; q < kQuizzes; ++q) {
            QuizCards::Cards dealt;
            dealer.deal(target, wrong, q % QuizCards::kCards, dealt);
        }
        const std::uint64_t fell = dealer.cards().fallbacks() - before;
        if (fell > worst) {
            worst = fell;
            worstQuiz = where;
        }
    };
    for (const FreePlayQuiz& quiz : freePlayQuizzes(letters))
        deal(quiz.target, quiz.wrong, quiz.where);
    for (unsigned target = 0; target < 52; ++target) {
        std::vector<unsigned> wrong;
        for (unsigned k = target / 26 * 26; k < target / 26 * 26 + 26; ++k)
            wrong.push_back(k);
        deal(target, wrong, std::string("assembly line ") + char(target < 26 ? 'A' + target : 'a' + target - 26));
    }
    const QuizCards& cards = dealer.cards();
    ASSERT_GT(cards.wrongCardsDealt(), 100u * 2u * kQuizzes) << "every quiz letter was dealt";
    const double share = double(cards.fallbacks()) / double(cards.wrongCardsDealt());
    EXPECT_LT(share, 0.005) << cards.fallbacks() << " of " << cards.wrongCardsDealt() << " wrong cards fell back";
    EXPECT_LT(double(worst) / (2.0 * kQuizzes), 0.05)
        << "the quizzes of " << worstQuiz << " fell back " << worst << " times in " << 2 * kQuizzes << " wrong cards";
}

// A quiz whose wrong cards are always the same pictures can be passed by
// knowing those pictures rather than by hearing the sound: every entry of
// free play (a letter at one level and sublevel), on its own, deals at least
// three sets of wrong cards (a set being the wrong cards of one quiz, in any
// order).
TEST_F(CurriculumContentTest, FreePlayQuizzesDealVariedWrongCards)
{
    const LetterInfoTable letters(minigame(1));
    const ImageInfoTable images(ImageInfoTableID::PINWHIRL);
    ASSERT_GT(letters.getNumLevels(), 0u);
    QuizDealer dealer(images);
    std::set<unsigned> asked;
    const std::vector<FreePlayQuiz> quizzes = freePlayQuizzes(letters);
    for (const FreePlayQuiz& quiz : quizzes) {
        asked.insert(quiz.target);
        std::set<std::set<std::string>> wrongSets;
        for (int q = 0; q < 300 && wrongSets.size() < 3; ++q) {
            QuizCards::Cards dealt;
            const int right = q % QuizCards::kCards;
            dealer.deal(quiz.target, quiz.wrong, right, dealt);
            std::set<std::string> wrongCards;
            for (int c = 0; c < QuizCards::kCards; ++c)
                if (c != right) wrongCards.insert(dealt[c]);
            wrongSets.insert(wrongCards);
        }
        std::string seen;
        for (const auto& set : wrongSets) {
            seen += " {";
            for (const std::string& picture : set)
                seen += (seen.back() == '{' ? "" : ", ") + picture;
            seen += "}";
        }
        EXPECT_GE(wrongSets.size(), 3u) << "free play's quizzes of " << quiz.where << " deal only" << seen;
    }
    EXPECT_GT(quizzes.size(), 100u) << "every free-play entry is dealt";
    EXPECT_EQ(asked.size(), 52u) << "free play asks every letter in both cases";
}

// One drawing under two names: a child who meets the same picture as "zip"
// in one machine and as "zipper" in another is taught that one thing has two
// words. Read from the data build's list of what each card was drawn from
// ("name emoji CODES" or "name svg FILE"), two names are one drawing when
// - they name the same drawing file, or the same emoji apart from its
//   presentation selector and skin tone;
// - or their two SVG drawings are one picture recoloured, turned or moved: a
//   drawing's shapes are its path, rect, circle, ellipse, line, polyline and
//   polygon elements by their geometry alone (no colour, style, opacity or
//   transform; comments dropped), and two drawings that share half the shapes
//   of the smaller or more are one drawing.
// Answers one line per name found so, naming the drawing it repeats.
using Shapes = std::map<std::string, int>;

Shapes shapesOf(const std::filesystem::path& svg)
{
    std::ifstream in(svg);
    std::stringstream read;
    read << in.rdbuf();
    const std::string text = std::regex_replace(read.str(), std::regex("<!--[\\s\\S]*?-->"), "");
    static const std::set<std::string> geometry = {"d",  "points", "x", "y",  "width", "height", "rx", "ry",
                                                   "cx", "cy",     "r", "x1", "y1",    "x2",     "y2"};
    static const std::regex element("<(path|rect|circle|ellipse|line|polyline|polygon)\\b([^>]*)>");
    static const std::regex attribute("([A-Za-z_:][-\\w:.]*)\\s*=\\s*\"([^\"]*)\"");
    Shapes shapes;
    for (std::sregex_iterator e(text.begin(), text.end(), element), end; e != end; ++e) {
        std::map<std::string, std::string> kept;
        const std::string attributes = (*e)[2];
        for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute); a != end; ++a)
            if (geometry.count((*a)[1])) kept[(*a)[1]] = std::regex_replace((*a)[2].str(), std::regex("\\s+"), " ");
        std::string shape = (*e)[1];
        for (const auto& [name, value] : kept)
            shape += " " + name + "=" + value;
        ++shapes[shape];
    }
    return shapes;
}

// The code points of an emoji without the presentation selectors and the
// skin-tone modifiers, which draw the same thing.
std::string emojiThing(const std::string& codes)
{
    std::istringstream in(codes);
    std::string thing;
    for (std::string hex; std::getline(in, hex, '+');) {
        const unsigned long c = std::stoul(hex, nullptr, 16);
        if (c == 0xFE0E || c == 0xFE0F || (c >= 0x1F3FB && c <= 0x1F3FF)) continue;
        thing += (thing.empty() ? "" : "+") + hex;
    }
    return thing;
}

std::vector<std::string> drawingsUnderTwoNames(const std::string& sourceList)
{
    struct Drawing {
        std::string name, source, file;
        Shapes shapes;
        int count = 0;
    };
    std::vector<std::string> found;
    std::map<std::string, std::string> first; // a drawing file or emoji -> the first name given it
    std::vector<Drawing> svgs;
    std::ifstream in(sourceList);
    EXPECT_TRUE(in) << sourceList;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name, kind, source;
        if (!(words >> name >> kind >> source) || name[0] == '#') continue;
        std::string key;
        if (kind == "emoji") {
            key = "emoji " + emojiThing(source);
        } else if (kind == "svg") {
            const std::string file = std::filesystem::weakly_canonical(source).string();
            key = "svg " + file;
            Drawing drawing{name, source, file, shapesOf(source)};
            for (const auto& [shape, n] : drawing.shapes)
                drawing.count += n;
            EXPECT_GT(drawing.count, 0) << name << ": no shapes read from " << source;
            for (const Drawing& other : svgs) {
                int shared = 0;
                for (const auto& [shape, n] : drawing.shapes)
                    if (const auto at = other.shapes.find(shape); at != other.shapes.end())
                        shared += std::min(n, at->second);
                if (other.file != file && shared > 0 && 2 * shared >= std::min(drawing.count, other.count))
                    found.push_back(name + ": " + std::to_string(shared) + " of its " + std::to_string(drawing.count) +
                                    " shapes are " + other.name + "'s (" + other.source + ")");
            }
            svgs.push_back(drawing);
        } else {
            continue;
        }
        if (const auto [at, added] = first.emplace(key, name + " (" + kind + " " + source + ")"); !added)
            found.push_back(name + ": the drawing of " + at->second);
    }
    return found;
}

// The title's pictures: no drawing under two names. And the same check
// over a planted list, with the zip drawn again as a recoloured, turned
// "zipper", a drawing file and emoji given twice, and a drawing of its own
// beside them, which passes.
TEST(PictureSources, NoDrawingIsShownUnderTwoNames)
{
    const std::vector<std::string> found = drawingsUnderTwoNames(GLYPHMILL_PICTURE_SOURCES);
    for (const std::string& fault : found)
        ADD_FAILURE() << fault;
    std::ifstream list(GLYPHMILL_PICTURE_SOURCES);
    int names = 0;
    for (std::string line; std::getline(list, line);)
        names += !line.empty() && line[0] != '#' && line.rfind("card ", 0) != 0;
    EXPECT_GT(names, 70) << "the list of every picture is read";

    const testsupport::TempDir planted("glyphmill-pictures");
    std::ifstream zip(std::string(GLYPHMILL_SOURCE_DIR) + "/data/art/pictures/zip.svg");
    std::stringstream text;
    text << zip.rdbuf();
    std::string zipper = text.str();
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"#d9443a", "#3a7fd8"},
                                   {"#b3302a", "#2a66b8"},
                                   {"rotate(30)", "rotate(-35)"},
                                   {"A zip in", "A zipper in"}}) {
        const std::size_t at = zipper.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        zipper.replace(at, from.size(), to);
    }
    const std::string zipSvg = planted.write("zip.svg", text.str()).string();
    const std::string zipperSvg = planted.write("zipper.svg", zipper).string();
    const std::string own = planted
                                .write("kite.svg", "<svg><!-- <path d=\"M0 0 L1 1\"/> -->\n"
                                                   "<path d=\"M10 10 L50 90 L90 10 Z\" fill=\"#e33\"/>\n"
                                                   "<line x1=\"50\" y1=\"90\" x2=\"60\" y2=\"128\"/></svg>\n")
                                .string();
    // Beside the zip and its recoloured, turned copy: a drawing of its own
    // (whose commented-out path is no shape), the zip's file by another
    // path, emoji with and without their presentation selector and skin
    // tone; the card's line and a comment are no pictures.
    const std::string lines[] = {"card " + zipSvg,
                                 "zip svg " + zipSvg,
                                 "zipper svg " + zipperSvg,
                                 "kite svg " + own,
                                 "fan svg " + planted.str() + "/./zip.svg",
                                 "sun emoji 2600+FE0F",
                                 "sunshine emoji 2600",
                                 "nose emoji 1F443+1F3FC",
                                 "hand emoji 1F443",
                                 "# zap svg " + zipSvg};
    std::string plantedList;
    for (const std::string& line : lines)
        plantedList += line + "\n";
    planted.write("sources.txt", plantedList);
    EXPECT_EQ(drawingsUnderTwoNames(planted / "sources.txt"),
              (std::vector<std::string>{
                  "zipper: 24 of its 24 shapes are zip's (" + zipSvg + ")",
                  "fan: 24 of its 24 shapes are zipper's (" + zipperSvg + ")",
                  "fan: the drawing of zip (svg " + zipSvg + ")",
                  "sunshine: the drawing of sun (emoji 2600+FE0F)",
                  "hand: the drawing of nose (emoji 1F443+1F3FC)",
              }));
}

TEST_F(CurriculumContentTest, EveryLetterHasAPictureBeginningWithItsSound)
{
    const Phonemes& phonemes = Phonemes::get();
    ASSERT_TRUE(phonemes.ready());
    const ImageInfoTable table(ImageInfoTableID::PINWHIRL);
    for (std::uint32_t k = 0; k < 26; ++k) {
        const char letter = static_cast<char>('a' + k);
        SCOPED_TRACE(std::string(1, letter));
        EXPECT_GE(table.getNumImages(k), 1u);
        for (std::uint32_t i = 0; i < table.getNumImages(k); ++i) {
            const std::string name = table.getImage(k, i);
            const std::string said = phonemes.of(name);
            SCOPED_TRACE(name + " said " + said);
            if (letter == 'x') { // no word a child knows begins with "ks": X ends its words
                EXPECT_TRUE(endsWith(said, taughtSound(letter)));
                EXPECT_NE(name.find('x'), std::string::npos) << "the sound is spelled with the letter";
            } else {
                EXPECT_EQ(name[0], letter);
                EXPECT_TRUE(beginsWith(said, taughtSound(letter)));
            }
        }
    }
}

} // namespace curriculum_content_test
