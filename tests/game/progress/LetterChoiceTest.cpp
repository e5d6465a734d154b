// Letter and word choice: the teaching order of the assembly line, the case
// rules of US and UK English, the distractor rules of each machine, the word
// machine's words and missing letters, pictures, and what empty or missing
// tables give.
#include <gtest/gtest.h>

#include "ManagerFixture.h"

namespace letter_choice_test {

namespace {

using namespace progresstest;
using game::PlayerMinigameManager;
using MinigamesEnum::PINWHIRL;
using MinigamesEnum::STROKEBY;
using MinigamesEnum::THUMPWICK;
using MinigamesEnum::VAULTRIX;

// Adds nothing to ManagerTest, which gives each test a new save record, a US English player, no
// curriculum tables and a random source that returns 0 once its queue is empty. The target letter
// is a static member of the manager, so it outlives one manager and is seen by the next; SetUp
// puts it back to 0, the index of 'A', so that tests do not depend on their order.
class LetterChoiceTest : public ManagerTest {};

// The position indexes the teaching order directly: position 0 gives T and position 25 gives G. A
// new manager for each position keeps every check in round 0, where US English shows upper case on
// both assembly levels; the levels differ from round 1 on.
TEST_F(LetterChoiceTest, AssemblyLineTeachesTheLettersInTheTeachingOrder)
{
    const std::string order = "THXVOSCLUZADFNWPKYJEIBMRQG";
    for (unsigned level : {0u, 1u}) {
        for (unsigned position = 0; position < 26; ++position) {
            SCOPED_TRACE(testing::Message() << "assembly level " << level << ", position " << position);
            setAssemblyLine(level, position);
            PlayerMinigameManager manager(VAULTRIX, false, false);
            EXPECT_EQ(manager.getCorrectLetter(), L(order[position])) << "upper case in a first round, US English";
            // The choice is also left in the static target, which the distractor rules read later.
            EXPECT_EQ(Manager::m_correctLetter, L(order[position]));
        }
    }
}

// Catching machine (and word machine): capitals, small letters, both.
const std::vector<std::vector<std::string>> kCatching = {
    {"T H X", "V O S"},
    {"t h x", "v o s"},
    {"T t"},
};

std::string namesOf(const std::vector<std::uint32_t>& letters)
{
    std::string out;
    for (std::uint32_t l : letters)
        out += letterName(l);
    return out;
}

// No letter table is served, so the tutorial's T cannot come from the curriculum; ordinary free
// play without a table gives index 0. Level 0 keeps one case, upper for US and lower for UK
// English. Level 1 starts in that same case and swaps it in the next round, hence "Tt" and "tT".
TEST_F(LetterChoiceTest, CaseFollowsTheLocaleTheAssemblyLevelAndTheRound)
{
    enum Mode { TUTORIAL, ASSEMBLY };
    struct Case {
        const char* name;
        Mode mode;
        unsigned assemblyLevel;
        bool uk;
        const char* perRound; // the target of rounds 0, 1, ...
    };
    const Case cases[] = {
        {"free-play tutorial, US, level 0", TUTORIAL, 0, false, "TT"},
        {"free-play tutorial, UK, level 0", TUTORIAL, 0, true, "tt"},
        {"free-play tutorial, US, mixed level", TUTORIAL, 1, false, "Tt"},
        {"assembly level 0, US", ASSEMBLY, 0, false, "TT"},
        {"assembly level 0, UK", ASSEMBLY, 0, true, "tt"},
        {"assembly level 1, US", ASSEMBLY, 1, false, "Tt"},
        {"assembly level 1, UK", ASSEMBLY, 1, true, "tT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUK(c.uk);
        setAssemblyLine(c.assemblyLevel, 0);
        PlayerMinigameManager manager(STROKEBY, c.mode == TUTORIAL, c.mode == TUTORIAL);
        std::string got;
        // The length of perRound sets the number of rounds. The letter is read before the round
        // count goes up, so the first character belongs to round 0.
        for (std::size_t round = 0; c.perRound[round]; ++round) {
            got += letterName(manager.getCorrectLetter());
            manager.incrementNumRoundsPlayedFor();
        }
        EXPECT_EQ(got, c.perRound);
    }
}

// Level 0, sublevel 0 holds "T H X", but the letters left are taken by index and not in table
// order: H (7), T (19), X (23). With draws of 0 that gives H, T, X, and then H again once all
// three were asked. UK English turns the same capitals into small letters.
TEST_F(LetterChoiceTest, FreePlayDrawsEachCurriculumLetterOnceBeforeRepeatingInTheLocalesCase)
{
    serveLetters(VAULTRIX, kCatching);
    for (bool uk : {false, true}) {
        SCOPED_TRACE(uk ? "UK English" : "US English");
        setUK(uk);
        // The marks live in the save record and not in the manager, so they are cleared to give
        // both locales the same start.
        slot().minigames[VAULTRIX].lettersAsked.clear();
        PlayerMinigameManager manager(VAULTRIX, true, false);
        std::string got;
        for (int round = 0; round < 4; ++round)
            got += letterName(manager.getCorrectLetter());
        // Each draw takes the first letter left; the fourth starts the
        // sublevel over.
        EXPECT_EQ(got, uk ? "htxh" : "HTXH");
        // The marks hold one word per case: H is bit 7 of word 0, and h (33, or 26 + 7) is bit 7
        // of word 1. A single bit shows that T and X were dropped when the sublevel started over.
        EXPECT_EQ(slot().minigames[VAULTRIX].lettersAsked.word(uk ? 1 : 0), 1u << 7) << "only the last draw";
    }
}

// Without marks nothing is left out of the next draw, so a draw of 0 gives H both times, where
// automatic levelling would go on to T.
TEST_F(LetterChoiceTest, WithoutAutomaticLevellingNoLetterIsMarkedAsked)
{
    serveLetters(VAULTRIX, kCatching);
    m_player->m_autoLevel = false;
    PlayerMinigameManager manager(VAULTRIX, true, false);
    EXPECT_EQ(namesOf({manager.getCorrectLetter(), manager.getCorrectLetter()}), "HH");
    EXPECT_EQ(slot().minigames[VAULTRIX].lettersAsked.word(0), 0u);
}

// The word machine's letter has to fit the word it shows, so it keeps the target already stored,
// while the other machines return the forced letter.
TEST_F(LetterChoiceTest, ForcedLetterOverridesEveryMachineButTheWordMachine)
{
    serveLetters(VAULTRIX, kCatching);
    m_player->m_forceLetter = true;
    m_player->m_forcedLetter = L('q');
    for (unsigned minigame = 0; minigame < 4; ++minigame) {
        for (bool freePlay : {true, false}) {
            SCOPED_TRACE(testing::Message() << "minigame " << minigame << (freePlay ? " free play" : " assembly"));
            // Set again on each pass, so the word machine's "r" cannot be a leftover of an earlier
            // pass.
            Manager::m_correctLetter = L('r');
            PlayerMinigameManager manager(MinigamesEnum::Enum(minigame), freePlay, false);
            EXPECT_EQ(letterName(manager.getCorrectLetter()), minigame == THUMPWICK ? "r" : "q");
        }
    }
}

// There are 52 letter indices and one is excluded, so draws run from 0 to 50, and a draw at or
// above the last target moves up by one. As the target starts at 0 and each result becomes the
// next one, the loop walks the boundary: 0 after 0 gives 1, and 50 after 50 gives 51, the last
// index.
TEST_F(LetterChoiceTest, MasteredFreePlayNeverRepeatsTheLastTarget)
{
    slot().minigames[PINWHIRL].mastered = 1;
    PlayerMinigameManager manager(PINWHIRL, true, false);
    for (std::uint32_t draw = 0; draw < 51; ++draw) {
        const std::uint32_t previous = Manager::m_correctLetter;
        random.values = {draw};
        const std::uint32_t letter = manager.getCorrectLetter();
        SCOPED_TRACE(testing::Message() << "draw " << draw << " after " << previous);
        EXPECT_NE(letter, previous);
        EXPECT_EQ(letter, draw >= previous ? draw + 1 : draw);
    }
}

// The hub draws one letter and leaves it in the static target; the machines built after it only
// read it. The case shown depends on the round and the locale, and the stored letter stays 'y'
// throughout. The hub takes the draw as it is: free play's rule would turn 50 after target 0 into
// 51.
TEST_F(LetterChoiceTest, MasteredAssemblyLinePlaysTheHubsLetterInAlternatingCase)
{
    slot().masteredAssemblyLine = 1;
    // Not zero, so that the hub's reset of the count can be seen below.
    Manager::m_numMinigamesPlayedSinceEnteringForAssemblyLine = 2;
    random.values = {50};
    PlayerMinigameManager hub(1u);
    EXPECT_EQ(letterName(hub.getCorrectLetter()), "Y") << "drawn 'y' (50), shown in round 0's case";
    EXPECT_EQ(Manager::m_correctLetter, L('y'));
    EXPECT_EQ(Manager::m_numMinigamesPlayedSinceEnteringForAssemblyLine, 0u);

    for (bool uk : {false, true}) {
        SCOPED_TRACE(uk ? "UK English" : "US English");
        setUK(uk);
        PlayerMinigameManager machine(VAULTRIX, false, false);
        // Counted after the machine is built, so the check covers the letter queries alone.
        const int draws = random.draws;
        const std::string first = letterName(machine.getCorrectLetter());
        machine.incrementNumRoundsPlayedFor();
        EXPECT_EQ(first + letterName(machine.getCorrectLetter()), uk ? "yY" : "Yy");
        EXPECT_EQ(random.draws, draws) << "machines do not draw";
        EXPECT_EQ(Manager::m_correctLetter, L('y'));
    }
}

// Each case draws until its candidates run out, then once more. Scripted draws of 0 take the
// lowest index still unused, so the candidate strings are in index order, capitals before small
// letters. For the ball machine, "IFl" comes out as F (5), I (8), l (37); swapped for UK English
// it is L (11), f (31), i (34), which changes the order as well as the case.
TEST_F(LetterChoiceTest, DistractorRulesOfEachMachine)
{
    serveLetters(VAULTRIX, kCatching);
    serveLetters(PINWHIRL, {{"T:IFl H:ANK"}});
    enum Setup { NONE, FORCED, MASTERED };
    struct Case {
        const char* name;
        MinigamesEnum::Enum minigame;
        bool freePlay;
        bool uk;
        char target;
        Setup setup;
        const char* candidates; // in the order scripted draws of 0 give them
    };
    const Case cases[] = {
        {"catching, free play: the sublevel's letters", VAULTRIX, true, false, 'T', NONE, "HX"},
        {"catching, free play, UK English: in the other case", VAULTRIX, true, true, 't', NONE, "hx"},
        {"ball, free play: the target's look-alikes, either case", PINWHIRL, true, false, 'T', NONE, "FIl"},
        {"ball, free play, UK English: looked up in the US case, then swapped", PINWHIRL, true, true, 't', NONE, "Lfi"},
        {"tracing, assembly line: the whole case", STROKEBY, false, false, 'T', NONE, "ABCDEFGHIJKLMNOPQRSUVWXYZ"},
        {"catching, assembly line, lower case", VAULTRIX, false, true, 't', NONE, "abcdefghijklmnopqrsuvwxyz"},
        {"catching, free play, forced letter: the whole case", VAULTRIX, true, false, 'T', FORCED,
         "ABCDEFGHIJKLMNOPQRSUVWXYZ"},
        {"ball, free play, mastered: the whole case", PINWHIRL, true, false, 'h', MASTERED,
         "abcdefgijklmnopqrstuvwxyz"},
        {"word machine, consonant: the other consonants", THUMPWICK, true, false, 'b', NONE, "cdfghjklmnpqrstvwxyz"},
        {"word machine, vowel: the other vowels", THUMPWICK, true, false, 'a', NONE, "eiou"},
        {"word machine, upper-case vowel", THUMPWICK, false, false, 'O', NONE, "AEIU"},
        {"word machine, c: never k", THUMPWICK, true, false, 'c', NONE, "bdfghjlmnpqrstvwxyz"},
        {"word machine, k: never c", THUMPWICK, true, false, 'k', NONE, "bdfghjlmnpqrstvwxyz"},
        {"word machine, upper-case K: never C", THUMPWICK, true, false, 'K', NONE, "BDFGHJLMNPQRSTVWXYZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUK(c.uk);
        // The forced letter is filled in for every case, but it counts only while this flag is
        // set.
        m_player->m_forceLetter = c.setup == FORCED;
        m_player->m_forcedLetter = L(c.target);
        slot().minigames[c.minigame].mastered = c.setup == MASTERED;
        PlayerMinigameManager manager(c.minigame, c.freePlay, false);
        // Written directly, without getCorrectLetter, so that a case can use a target its table or
        // locale would not give.
        Manager::m_correctLetter = L(c.target);
        std::vector<std::uint32_t> drawn;
        for (std::size_t i = 0; c.candidates[i]; ++i)
            drawn.push_back(manager.getDistractorLetter(Manager::DistractorEnum::LETTER));
        EXPECT_EQ(namesOf(drawn), c.candidates);
        // Every candidate was shown: they are offered again.
        EXPECT_EQ(letterName(manager.getDistractorLetter(Manager::DistractorEnum::LETTER)),
                  std::string(1, c.candidates[0]));
        // The used set was emptied when the candidates ran out and now holds just the one drawn
        // again. Combining both words and taking the index modulo 26 lets one check serve both
        // cases.
        EXPECT_EQ(manager.getUsedDistractors().word(0) | manager.getUsedDistractors().word(1),
                  1u << (L(c.candidates[0]) % 26));
        slot().minigames[c.minigame].mastered = 0;
    }
}

// Draws are reduced to the range of the kind asked for: 13 gives digit 3 and 5 gives symbol 2. A
// kind outside the enum gives 0. The word machine ignores the kind, so with target b a digit
// request gives c, the first other consonant.
TEST_F(LetterChoiceTest, DigitAndSymbolChoicesAndTheirLimits)
{
    PlayerMinigameManager manager(PINWHIRL, false, false);
    random.values = {13, 5};
    EXPECT_EQ(manager.getDistractorLetter(Manager::DistractorEnum::DIGIT), 3u);
    EXPECT_EQ(manager.getDistractorLetter(Manager::DistractorEnum::SYMBOL), 2u);
    EXPECT_EQ(manager.getDistractorLetter(Manager::DistractorEnum::Enum(7)), 0u);
    PlayerMinigameManager words(THUMPWICK, true, false);
    Manager::m_correctLetter = L('b');
    EXPECT_EQ(letterName(words.getDistractorLetter(Manager::DistractorEnum::DIGIT)), "c")
        << "the word machine always takes a letter";
}

// The used set belongs to one round. A and B are used up before endRound; the next draw gives A
// again and not C.
TEST_F(LetterChoiceTest, EndOfRoundOffersTheSameDistractorsAgain)
{
    PlayerMinigameManager manager(STROKEBY, false, false);
    Manager::m_correctLetter = L('T');
    EXPECT_EQ(letterName(manager.getDistractorLetter(Manager::DistractorEnum::LETTER)), "A");
    EXPECT_EQ(letterName(manager.getDistractorLetter(Manager::DistractorEnum::LETTER)), "B");
    manager.endRound(true, nullptr, nullptr);
    EXPECT_EQ(letterName(manager.getDistractorLetter(Manager::DistractorEnum::LETTER)), "A");
}

// Level 2 has fourteen sublevels of "bin" and "hop".
writer::WordTable wordLevels()
{
    // Levels 0 and 1 have one sublevel each. Level 2 is filled in below, because the choice of the
    // missing letter changes within its sublevels.
    writer::WordTable table = {{{"rat", "cat"}}, {{"pig", "wig"}}, {}};
    for (int s = 0; s < 14; ++s)
        table[2].push_back({"bin", "hop"});
    return table;
}

// Sublevels 0 to 5 of level 2 miss the first letter, 6 to 10 the last and 11 to 13 the middle one.
// The cases sit on both sides of each change. The target follows the gap: "bin" gives b, then n,
// then i.
TEST_F(LetterChoiceTest, WordMachineMissesTheFirstThenTheLastThenTheMiddleLetter)
{
    serveWords(wordLevels());
    struct Case {
        unsigned level, subLevel;
        const char* word;
        unsigned missing;
    };
    const Case cases[] = {
        {0, 0, "rat", 0}, {1, 0, "pig", 0},  {2, 0, "bin", 0},  {2, 5, "bin", 0},
        {2, 6, "bin", 2}, {2, 10, "bin", 2}, {2, 11, "bin", 1}, {2, 13, "bin", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", sublevel " << c.subLevel);
        setLevel(THUMPWICK, c.level, c.subLevel);
        // Cleared for each case, so that a draw of 0 finds the first word unasked again and marks
        // bit 0.
        slot().minigames[THUMPWICK].wordsAsked = 0;
        PlayerMinigameManager manager(THUMPWICK, true, false);
        // Outside any word, so a position that was not written would show.
        unsigned missing = 99;
        EXPECT_EQ(manager.getCorrectWord(missing, 3), c.word);
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(letterName(manager.getCorrectLetter()), std::string(1, c.word[c.missing]));
        EXPECT_EQ(slot().minigames[THUMPWICK].wordsAsked, 1u);
    }
}

// Asked words are marked in the save record, so "cat" follows "rat" although both draws are 0.
// Level 2 has sublevels 0 to 13; at 14 there is nothing to choose from, and "pig" is given with
// its first letter missing and no mark set, since it is not an entry of the sublevel.
TEST_F(LetterChoiceTest, WordsAreAskedInTurnAndPigStandsInForAnEmptySublevel)
{
    serveWords(wordLevels());
    PlayerMinigameManager manager(THUMPWICK, true, false);
    unsigned missing = 0;
    std::string got;
    for (int round = 0; round < 3; ++round)
        got += manager.getCorrectWord(missing, 3) + " ";
    EXPECT_EQ(got, "rat cat rat ") << "the asked words start over once all were asked";

    setLevel(THUMPWICK, 2, 14); // beyond the level's sublevels
    slot().minigames[THUMPWICK].wordsAsked = 0;
    missing = 7;
    EXPECT_EQ(manager.getCorrectWord(missing, 3), "pig");
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(letterName(manager.getCorrectLetter()), "p");
    EXPECT_EQ(slot().minigames[THUMPWICK].wordsAsked, 0u) << "nothing marked";
}

// One word takes four draws, in the order level, sublevel, word, position. The last word is
// excluded by its index: after index 0 a draw of 0 moves up to 1, "hop", and after index 1 a draw
// of 0 stays 0, "rat". Changing the number or order of draws breaks these scripts.
TEST_F(LetterChoiceTest, MasteredWordPlayDrawsAnyWordButTheLast)
{
    serveWords(wordLevels());
    slot().minigames[THUMPWICK].mastered = 1;
    PlayerMinigameManager manager(THUMPWICK, true, false);
    unsigned missing = 0;
    random.values = {2, 13, 0, 2}; // level 2, sublevel 13, the first other word, position 2
    EXPECT_EQ(manager.getCorrectWord(missing, 3), "hop");
    EXPECT_EQ(missing, 2u);
    EXPECT_EQ(Manager::ms_correctWordIDX, 1u);
    EXPECT_EQ(letterName(manager.getCorrectLetter()), "p");
    random.values = {0, 0, 0, 1};
    EXPECT_EQ(manager.getCorrectWord(missing, 3), "rat");
    EXPECT_EQ(missing, 1u);
    EXPECT_EQ(Manager::ms_correctWordIDX, 0u);
}

// A mastered child may be asked any letter that makes its own sound in the
// word, and no other: Fennet names the sound of the letter she asks for.
TEST(LetterSounds, OnlyLettersThatMakeTheirSoundThereCanBeAsked)
{
    struct Case {
        const char* word;
        const char* sounding; // y where the letter makes its sound
    };
    // The cases cover vowels and consonants that merge into another sound ("tie", "key", "cow",
    // "saw"), a vowel changed by r ("car"), a soft g ("gem"), a doubled consonant that still
    // counts ("egg") and a capital first letter ("Cup").
    const Case cases[] = {{"cat", "yyy"}, {"egg", "yyy"}, {"box", "yyy"}, {"tie", "ynn"}, {"pie", "ynn"},
                          {"bee", "ynn"}, {"key", "ynn"}, {"cow", "ynn"}, {"saw", "ynn"}, {"owl", "nny"},
                          {"car", "ynn"}, {"gem", "nyy"}, {"Cup", "yyy"}};
    for (const Case& c : cases)
        for (std::size_t pos = 0; pos < 3; ++pos)
            EXPECT_EQ(game::letterMakesItsSound(c.word, pos), c.sounding[pos] == 'y')
                << c.word << " letter " << pos + 1;
    EXPECT_FALSE(game::letterMakesItsSound("cat", 3)) << "past the end";
}

// Both cases share one row of pictures: 'A' (0) and 'a' (26) read row 0, and the draws 0 and 1
// pick its two entries. An index past 51, such as 60, gives an empty name like a letter without
// pictures.
TEST_F(LetterChoiceTest, PicturesOfALetterInEitherCase)
{
    writer::ImageTable images;
    images[0] = {"apple", "ant"};
    serveImages(images);
    PlayerMinigameManager manager(PINWHIRL, true, false);
    random.values = {0, 1};
    EXPECT_EQ(manager.getPinwhirlButtonResource(L('A')), "apple");
    EXPECT_EQ(manager.getPinwhirlButtonResource(L('a')), "ant");
    EXPECT_EQ(manager.getPinwhirlButtonResource(L('B')), "") << "a letter without pictures";
    EXPECT_EQ(manager.getPinwhirlButtonResource(60), "");
}

TEST_F(LetterChoiceTest, MissingOrShortTablesGiveFallbacksWithoutDividingByZero)
{
    // Nothing is served: every table is without data.
    Manager::m_correctLetter = L('Q');
    {
        PlayerMinigameManager manager(VAULTRIX, true, false);
        // 0 is also the index of 'A', so the result alone does not tell a missing letter; the
        // unchanged Q shows that nothing was stored.
        EXPECT_EQ(manager.getCorrectLetter(), 0u);
        EXPECT_EQ(Manager::m_correctLetter, L('Q')) << "the target stays";
        EXPECT_EQ(manager.getDistractorLetter(Manager::DistractorEnum::LETTER), 0u);
        EXPECT_EQ(manager.getPinwhirlButtonResource(L('A')), "");
    }
    for (bool mastered : {false, true}) {
        SCOPED_TRACE(mastered ? "mastered" : "learning");
        slot().minigames[THUMPWICK].mastered = mastered;
        PlayerMinigameManager words(THUMPWICK, true, false);
        unsigned missing = 5;
        EXPECT_EQ(words.getCorrectWord(missing, 3), "pig");
        EXPECT_EQ(missing, 0u);
    }

    // A level beyond the table, a sublevel whose only letter is the target,
    // a sublevel of one word.
    serveLetters(VAULTRIX, kCatching);
    serveWords({{{"cat"}}});
    // This sublevel is "T t". Distractors keep to the target's case, so nothing is left beside T.
    setLevel(VAULTRIX, 2, 0);
    PlayerMinigameManager catching(VAULTRIX, true, false);
    Manager::m_correctLetter = L('T');
    EXPECT_EQ(catching.getDistractorLetter(Manager::DistractorEnum::LETTER), 0u) << "no other upper-case letter";
    // The table has three levels. The manager built above sees the new level, because it reads the
    // save record at each query and not just when it is built.
    setLevel(VAULTRIX, 5, 0);
    EXPECT_EQ(catching.getCorrectLetter(), 0u);

    // With a single word there is no other one to draw, so the rule against repeating the last
    // word must give way and "cat" is returned again.
    slot().minigames[THUMPWICK].mastered = 1;
    PlayerMinigameManager words(THUMPWICK, true, false);
    unsigned missing = 5;
    EXPECT_EQ(words.getCorrectWord(missing, 0), "cat");
    EXPECT_EQ(missing, 0u) << "no position in a word of no length";
    slot().minigames[THUMPWICK].mastered = 0;
    setLevel(THUMPWICK, 2, 12);
    EXPECT_EQ(words.getCorrectWord(missing, 3), "pig") << "beyond the table";
    services.reset();
    serveWords({{{"cat"}}, {{"cat"}}, std::vector<std::vector<std::string>>(13, {"cat"})});
    // The level is still 2 and the sublevel 12, where the middle letter is missing. Half of the
    // length gives 3 / 2 = 1 for the usual words and 1 / 2 = 0 here.
    PlayerMinigameManager shortWords(THUMPWICK, true, false);
    EXPECT_EQ(shortWords.getCorrectWord(missing, 1), "cat");
    EXPECT_EQ(missing, 0u) << "the middle of a one-letter word is its first letter";
}

} // namespace

} // namespace letter_choice_test
