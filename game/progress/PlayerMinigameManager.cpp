/*
 * Picks each round's target letter or word and its wrong choices, judges the answers and moves the
 * child through free play or the assembly line. The target must be drawn before the distractors,
 * which are chosen against it; endRound then counts the answer, judges a full period, forgets the
 * distractors shown and saves. The target, the last mastered word and the count of machines in a
 * run are static, so they carry over from one manager to the next. Levels and asked letters live
 * in the save record; without one, levels read as 0.
 */
#include "game/progress/PlayerMinigameManager.h"

#include <algorithm>
#include <bit>
#include <cctype>

#include "app/CAppManager.h"
#include "app/CLogFile.h"
#include "game/foundation/BadgeRuleBook.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Player.h"
#include "game/foundation/ProgressRandom.h"
#include "game/foundation/Save.h"
#include "game/progress/MinigameLoggingData.h"

namespace game {

// The target's letter index, shared by all managers. The distractor rules exclude it, mastered
// free play avoids repeating it, and on a mastered assembly line it carries the hub's draw to the
// machines that follow.
std::uint32_t PlayerMinigameManager::m_correctLetter = 0;
// Goes up when a manager is built for a machine outside free play, and is compared with the run's
// length in isAssemblyLineOver. Without the resets a new run would start with the old run's
// machines already counted.
std::uint32_t PlayerMinigameManager::m_numMinigamesPlayedSinceEnteringForAssemblyLine = 0;
// The word position last drawn on the mastered word machine. The next draw avoids this position
// even when it falls in another sublevel.
std::uint32_t PlayerMinigameManager::ms_correctWordIDX = 0;

namespace {

// One bit for each letter of a case. A letter set keeps upper case in word 0 and lower case in
// word 1, so letter index 26 is bit 0 of the second word.
constexpr std::uint32_t kCaseMask = (1u << 26) - 1u;
constexpr std::uint32_t kVowelMask = 1u << 0 | 1u << 4 | 1u << 8 | 1u << 14 | 1u << 20; // A E I O U
constexpr std::uint32_t kTutorialLetter = 19;                                           // T
// Hard c and k make one sound in every word the title asks for.
constexpr std::uint32_t kSoundAlikeMask = 1u << 2 | 1u << 10; // C K
constexpr std::uint32_t kNoLetter = 0xFFFFFFFFu;
constexpr std::uint32_t kLastLetterPosition = kAssemblyLineLettersPerLevel - 1;
constexpr std::uint32_t kDigits = 10;
constexpr std::uint32_t kSymbols = 3;
constexpr char kFallbackWord[] = "pig";

// The record and the player's switches, with the defaults a manager uses
// without them.
Language::Type language()
{
    return the.player ? the.player->m_language : Language::US;
}

bool isUK()
{
    return language() != Language::US;
}

bool autoLevel()
{
    // Levelling stays on without a player object, which matches the player's own default.
    return !the.player || the.player->m_autoLevel;
}

bool letterForced()
{
    return the.player && the.player->m_forceLetter;
}

unsigned levelOf(MinigamesEnum::Enum m)
{
    return the.save ? the.save->getMinigameLevel(m) : 0;
}

unsigned subLevelOf(MinigamesEnum::Enum m)
{
    return the.save ? the.save->getMinigameSubLevel(m) : 0;
}

bool mastered(MinigamesEnum::Enum m)
{
    return the.save && the.save->hasPlayerMasteredMinigame(m);
}

unsigned assemblyLevel()
{
    return the.save ? the.save->getAssemblyLineLevel() : 0;
}

bool assemblyLineMastered()
{
    return the.save && the.save->hasPlayerMasteredAssemblyLine();
}

bool isVowel(char c)
{
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

// A mastered word's gap: any of its letters that makes its sound there, at
// random; a word with none (there is none in the tables) any letter.
unsigned int soundingGap(const std::string& word, unsigned int wordLength)
{
    // Returns early because the modulo below needs a length above zero.
    if (wordLength == 0) return 0;
    // A position past the word's end counts as sounding, so a length greater than the word's own
    // does not shrink the choice.
    const auto sounds = [&](unsigned int pos) { return pos >= word.size() || letterMakesItsSound(word, pos); };
    unsigned int count = 0;
    for (unsigned int pos = 0; pos < wordLength; ++pos)
        count += sounds(pos) ? 1 : 0;
    // Drawn before the count is tested, so both outcomes use up exactly one random number.
    const std::uint32_t r = progressRand();
    if (count == 0) return r % wordLength;
    // Counts down over sounding positions only. In "rain" just r and n qualify, so a draw of 5
    // leaves 1: r is passed over and position 3 is returned.
    unsigned int left = r % count;
    for (unsigned int pos = 0; pos < wordLength; ++pos)
        if (sounds(pos) && left-- == 0) return pos;
    return 0;
}

void clearAsked(MinigamesEnum::Enum m)
{
    if (the.save) the.save->resetAllMinigameFlags(m);
}

void saveNow()
{
    if (the.save) the.save->saveGame(false, dslib::Persistence::SAVE_TYPE_SAVE, false);
}

void append(const CLogData& record)
{
    if (CLogFile* log = CAppManager::Instance()->GetLogFile()) log->Append(record);
}

// Letter sets.
LetterStatusContainer makeSet(std::uint32_t upper, std::uint32_t lower)
{
    // The masks clear the bits above the 26 letters, which the complement in the distractor rules
    // would otherwise leave set.
    LetterStatusContainer set{};
    set[0] = upper & kCaseMask;
    set[26] = lower & kCaseMask;
    return set;
}

LetterStatusContainer wholeCaseOf(std::uint32_t letter)
{
    return isUpperCaseLetter(letter) ? makeSet(kCaseMask, 0) : makeSet(0, kCaseMask);
}

LetterStatusContainer minus(const LetterStatusContainer& a, const LetterStatusContainer& b)
{
    return makeSet(a.word(0) & ~b.word(0), a.word(1) & ~b.word(1));
}

std::uint32_t countLettersSet(const LetterStatusContainer& set)
{
    return std::uint32_t(std::popcount(set.word(0) & kCaseMask) + std::popcount(set.word(1) & kCaseMask));
}

// The k-th letter of the set, walking 0 to 51; no draw for an empty set,
// which gives 0.
std::uint32_t getRandomLetterFromSet(const LetterStatusContainer& set)
{
    const std::uint32_t n = countLettersSet(set);
    const std::uint32_t k = n ? progressRand() % n : 0;
    std::uint32_t seen = 0;
    for (std::uint32_t letter = 0; letter < LETTER_COUNT; ++letter) {
        if (!set.contains(letter)) continue;
        // With A, C and a in the set, a draw of 4 gives k = 1: A is passed over and C, index 2, is
        // returned.
        if (seen++ == k) return letter;
    }
    return 0;
}

// Any letter but `exclude`, each with equal chance; with kNoLetter, 0-50.
std::uint32_t getRandomLetter(std::uint32_t exclude)
{
    // Draws from one value fewer than there are letters and moves those from the excluded letter
    // on up by one. With 10 excluded, 9 stays 9 and 10 becomes 11, so no second draw is needed.
    const std::uint32_t r = progressRand() % (LETTER_COUNT - 1);
    return r >= exclude ? r + 1 : r;
}

// The word positions set in a sublevel's flags, ascending.
std::uint32_t listPositions(dslib::Flags<unsigned int> positions, std::uint32_t (&out)[WordInfoTable::kMaxWords])
{
    std::uint32_t n = 0;
    for (std::uint32_t p = 0; p < WordInfoTable::kMaxWords; ++p)
        if (positions.isSet(1u << p)) out[n++] = p;
    return n;
}

// Any word of the sublevel but `exclude`. A sublevel of one word has no
// other to offer: it gives that word.
std::uint32_t getRandomWordIDX(dslib::Flags<unsigned int> positions, std::uint32_t exclude)
{
    std::uint32_t listed[WordInfoTable::kMaxWords];
    const std::uint32_t n = listPositions(positions, listed);
    if (n < 2) return n ? listed[0] : 0;
    // Leaves out the last listed position, then moves a draw at or past the excluded word up by
    // one: words 0 to 3 without word 1 give 0, 2 or 3. This relies on the sublevel's positions
    // running from 0 without gaps.
    const std::uint32_t p = listed[progressRand() % (n - 1)];
    return p >= exclude ? p + 1 : p;
}

std::uint32_t getRandomWordIDXFromSet(dslib::Flags<unsigned int> positions)
{
    std::uint32_t listed[WordInfoTable::kMaxWords];
    const std::uint32_t n = listPositions(positions, listed);
    return n ? listed[progressRand() % n] : 0;
}

const LevelParameters& freePlayRow(MinigamesEnum::Enum m, unsigned level)
{
    // Levels beyond the table's rows (a curriculum with more than three
    // levels) play by the last row.
    const unsigned minigame = std::min<unsigned>(m, MinigamesEnum::THUMPWICK);
    // Machine 2 at level 5 reads row 2 * 3 + 2 = 8, the last row of the tracing machine.
    return FreePlayData[minigame * kFreePlayLevels + std::min(level, kFreePlayLevels - 1)];
}

} // namespace

PlayerMinigameManager::PlayerMinigameManager(MinigamesEnum::Enum minigame, bool freePlay, bool tutorial)
    : m_freePlay(freePlay), m_tutorial(tutorial), m_minigame(minigame), m_letterTable(minigame),
      m_imageTable(ImageInfoTableID::PINWHIRL), m_wordTable(WordInfoTableID::THUMPWICK)
{
    // The test looks at free play alone, so a tutorial on the assembly line counts as a machine of
    // the run too.
    if (!freePlay) ++m_numMinigamesPlayedSinceEnteringForAssemblyLine;
    // Tested first because a tutorial can belong to free play or to the assembly line, and its own
    // table sets the length in both.
    if (tutorial) {
        m_roundsPerGame = tutorialParameters().roundsPerGame;
    } else if (freePlay) {
        const unsigned level = levelOf(minigame);
        m_roundsPerGame = level < kFreePlayLevels ? freePlayRow(minigame, level).roundsPerGame : 1;
    } else {
        const unsigned level = assemblyLevel();
        m_roundsPerGame = level < kAssemblyLineLevels ? AssemblyLineData[level].roundsPerGame : 0;
    }
}

PlayerMinigameManager::PlayerMinigameManager(unsigned int id)
    : m_contextID(std::int32_t(id)), m_minigame(MinigamesEnum::THUMPWICK), m_letterTable(MinigamesEnum::THUMPWICK),
      m_imageTable(ImageInfoTableID::PINWHIRL), m_wordTable(WordInfoTableID::THUMPWICK)
{}

PlayerMinigameManager::~PlayerMinigameManager() = default;

const LevelParameters& PlayerMinigameManager::freePlayParameters() const
{
    return freePlayRow(m_minigame, levelOf(m_minigame));
}

const LevelParameters& PlayerMinigameManager::tutorialParameters() const
{
    const bool mixed = assemblyLevel() != 0 && m_minigame != MinigamesEnum::THUMPWICK;
    return TutorialData[mixed ? 1 : 0];
}

const LevelParameters& PlayerMinigameManager::assemblyLineParameters() const
{
    // Assembly levels past the table's end use its last row, which keeps the index in range.
    return AssemblyLineData[std::min(assemblyLevel(), kAssemblyLineLevels - 1)];
}

std::uint32_t PlayerMinigameManager::assemblyLineCase(std::uint32_t letter, bool mixedOnly) const
{
    // US English children meet upper case first, UK English children lower
    // case; the mixed level alternates the case from round to round.
    bool upper = !isUK();
    // After an even number of finished rounds the locale's first case is shown, after an odd
    // number the other one. With mixedOnly set this happens whatever assembly level the record
    // holds, as a mastered line needs.
    if ((mixedOnly || assemblyLevel() != 0) && (m_roundsPlayed & 1u)) upper = !upper;
    return convertLetterIndex(letter, upper ? LETTER_UPPER : LETTER_LOWER);
}

// ---------------------------------------------------------------------------
// Letter and word choice

void PlayerMinigameManager::applyLocalityLetterRules(LetterStatusContainer& set) const
{
    // Swaps the two halves of the set, so a letter the table lists as A is asked as a from a UK
    // child.
    if (isUK()) set = makeSet(set.word(1), set.word(0));
}

// Returns true when no letter is left and then leaves the set untouched, so the caller can try
// again with the same letters once the record is cleared.
bool PlayerMinigameManager::applyCorrectLetterRulesHelper(LetterStatusContainer& set) const
{
    const LetterStatusContainer asked =
        the.save ? the.save->GetCopyOfLettersAskedAlready(m_minigame) : LetterStatusContainer{};
    const LetterStatusContainer candidates = minus(set, asked);
    if (countLettersSet(candidates) == 0) return true;
    set = candidates;
    return false;
}

bool PlayerMinigameManager::applyCorrectLetterRules(LetterStatusContainer& set)
{
    if (!applyCorrectLetterRulesHelper(set)) return false;
    // Every letter of the sublevel has been asked: start the round of letters
    // again.
    clearAsked(m_minigame);
    // If this second try finds nothing either, the failure passes to getCorrectLetter, which
    // answers with letter 0.
    return applyCorrectLetterRulesHelper(set);
}

// Tries its sources in a fixed order: the word machine's missing letter, the forced debug letter,
// free play, then the assembly line. The word machine must have called getCorrectWord first,
// because that is what stores the letter returned here.
std::uint32_t PlayerMinigameManager::getCorrectLetter()
{
    // The word machine's target is its word's missing letter.
    if (m_minigame == MinigamesEnum::THUMPWICK && m_contextID == -1) return m_correctLetter;
    // Returns before the asked letters are touched, so a forced letter does not use up one of the
    // sublevel's letters.
    if (letterForced()) return m_correctLetter = the.player->m_forcedLetter;

    if (m_freePlay) {
        if (mastered(m_minigame)) {
            // The previous target is passed as the excluded letter, so a mastered machine does not
            // ask the same letter twice running.
            m_correctLetter = getRandomLetter(m_correctLetter);
        } else if (m_tutorial) {
            m_correctLetter = assemblyLineCase(kTutorialLetter, false);
        } else {
            LetterStatusContainer set{};
            if (m_letterTable.getAllLettersInSubLevel(levelOf(m_minigame), subLevelOf(m_minigame), set)) return 0;
            // Must come before the asked letters are taken away: the record stores letters in the
            // case they were shown, so an unswapped UK set would be compared with the wrong half.
            applyLocalityLetterRules(set);
            if (applyCorrectLetterRules(set)) return 0;
            m_correctLetter = getRandomLetterFromSet(set);
        }
        // With automatic levelling switched off no letter is marked, so the same one can come up
        // again within a sublevel.
        if (autoLevel() && the.save) the.save->setLettersThatHaveBeenAsked(m_minigame, m_correctLetter);
        return m_correctLetter;
    }

    if (assemblyLineMastered()) {
        // Every machine of a run on the mastered line plays the letter the hub
        // drew; only the hub draws it.
        if (m_contextID == 1) {
            // This draw cannot give index 51, the lower-case z, but the case is chosen again on
            // return, so z is still reached through its upper-case index 25.
            m_correctLetter = getRandomLetter(kNoLetter);
            m_numMinigamesPlayedSinceEnteringForAssemblyLine = 0;
        } else if (m_contextID == 0) {
            m_numMinigamesPlayedSinceEnteringForAssemblyLine = 0;
        }
        return assemblyLineCase(m_correctLetter, true);
    }
    const std::uint32_t position = the.save ? the.save->getCurAssemblyLineLetterIdx() : 0;
    // Level 1 with position 2 gives 28, the X of the second alphabet. An index past the table
    // falls back to A.
    const std::uint32_t at = assemblyLevel() * kAssemblyLineLettersPerLevel + position;
    const char letter = at < kAssemblyLineLevels * kAssemblyLineLettersPerLevel ? AssemblyLineLetters[at] : 'A';
    return m_correctLetter = assemblyLineCase(convertAsciiToAlphaNumIdx(letter), false);
}

std::uint32_t PlayerMinigameManager::getDistractorLetter(DistractorEnum::Enum kind)
{
    // In these three situations the requested kind is ignored and the wrong choice is a letter
    // from the target's whole case.
    if (m_minigame == MinigamesEnum::THUMPWICK || letterForced() || (m_freePlay && mastered(m_minigame)))
        return getRandomSameCaseDistractor(true);
    switch (kind) {
    // The assembly line draws from the whole case, free play from what the table lists for the
    // sublevel.
    case DistractorEnum::LETTER: return getRandomSameCaseDistractor(!m_freePlay);
    case DistractorEnum::DIGIT: return getRandomNumberDistractor();
    case DistractorEnum::SYMBOL: return getRandomSymbolDistractor();
    default: return 0;
    }
}

std::uint32_t PlayerMinigameManager::getRandomNumberDistractor()
{
    // Gives the digit itself, 0 to 9. Digits and symbols are not noted in m_usedDistractors, so
    // the same one can come twice in a round.
    return progressRand() % kDigits;
}

std::uint32_t PlayerMinigameManager::getRandomSymbolDistractor()
{
    return progressRand() % kSymbols;
}

// Builds a candidate set, puts it in the child's case, filters it and draws one letter. The result
// 0 also stands for failure: an unreadable table entry, an empty set or nothing left after the
// rules.
std::uint32_t PlayerMinigameManager::getRandomSameCaseDistractor(bool anyLetter)
{
    const unsigned level = levelOf(m_minigame);
    const unsigned subLevel = subLevelOf(m_minigame);
    LetterStatusContainer set{};
    if (anyLetter) {
        // This set is already in the target's case, which is why the locale swap below leaves it
        // out.
        set = wholeCaseOf(m_correctLetter);
    } else if (m_minigame == MinigamesEnum::PINWHIRL) {
        // The ball machine's table names look-alikes per letter, in the US case.
        const std::uint32_t target = isUK() ? convertLetterIndex(m_correctLetter, LETTER_SWAP) : m_correctLetter;
        if (m_letterTable.getAllDistractorsInSubLevel(level, subLevel, set, target)) return 0;
    } else if (m_letterTable.getAllLettersInSubLevel(level, subLevel, set)) {
        return 0;
    }
    // Stops here when there are no candidates, for example a ball machine target without
    // look-alikes; going on would clear the used distractors for nothing.
    if (countLettersSet(set) == 0) return 0;
    if (!anyLetter) applyLocalityLetterRules(set);
    if (applyDistractorRules(set)) return 0;
    const std::uint32_t letter = getRandomLetterFromSet(set);
    // Remembered until endRound, so the wrong letters of a round differ for as long as there are
    // candidates left.
    m_usedDistractors.insert(letter);
    return letter;
}

// Works on a copy and hands it back only if letters remain. On true the caller's set is unchanged,
// so applyDistractorRules can filter it again after clearing the used letters.
bool PlayerMinigameManager::applyDistractorRulesHelper(LetterStatusContainer& set) const
{
    LetterStatusContainer copy = set;
    if (m_minigame == MinigamesEnum::THUMPWICK) {
        // The word machine asks a vowel for a vowel and a consonant for a
        // consonant, and never sets c and k against each other, either way:
        // the sound a wrong pick hears again is the other letter's too.
        copy = minus(copy, makeSet(kVowelMask, kVowelMask));
        // For a vowel target the remaining consonants are turned into their complement. That
        // yields the vowels only because the word machine always passes a whole case; the letters
        // of the other case that the complement lets in are removed further down.
        if (isVowelLetter(m_correctLetter))
            copy = makeSet(~copy.word(0), ~copy.word(1));
        else if (const std::uint32_t bit = 1u << (m_correctLetter % 26); bit & kSoundAlikeMask)
            copy = minus(copy, makeSet(kSoundAlikeMask, kSoundAlikeMask));
    }
    LetterStatusContainer target{};
    if (m_correctLetter < LETTER_COUNT) target.insert(m_correctLetter);
    copy = minus(copy, target);
    // The ball machine keeps both cases, so its look-alikes may include letters of the other case.
    // The other machines drop whatever is not in the target's case.
    if (m_minigame != MinigamesEnum::PINWHIRL) {
        const LetterStatusContainer otherCase =
            isUpperCaseLetter(m_correctLetter) ? makeSet(0, kCaseMask) : makeSet(kCaseMask, 0);
        copy = minus(copy, otherCase);
    }
    copy = minus(copy, m_usedDistractors);
    if (countLettersSet(copy) == 0) return true;
    set = copy;
    return false;
}

bool PlayerMinigameManager::applyDistractorRules(LetterStatusContainer& set)
{
    if (!applyDistractorRulesHelper(set)) return false;
    // Every candidate was shown this round already: offer them again.
    m_usedDistractors.clear();
    // The target and the case and sound rules still apply on this second pass. On the word machine
    // a vowel target has four other vowels, so the fifth request in a round is the one that starts
    // them over.
    return applyDistractorRulesHelper(set);
}

bool PlayerMinigameManager::applyCorrectWordRulesHelper(dslib::Flags<unsigned int>& positions) const
{
    const std::uint32_t asked = the.save ? the.save->getCopyOfWordsAskedAlready() : 0;
    // One bit per word position: with words 0 to 3 in the sublevel and 0 and 2 already asked, the
    // bits for 1 and 3 remain.
    const unsigned int candidates = positions.value() & ~asked;
    if (candidates == 0) return true;
    positions = dslib::Flags<unsigned int>(candidates);
    return false;
}

bool PlayerMinigameManager::applyCorrectWordRules(dslib::Flags<unsigned int>& positions)
{
    if (!applyCorrectWordRulesHelper(positions)) return false;
    clearAsked(MinigamesEnum::THUMPWICK);
    // Positions that were empty from the start stay empty, and getCorrectWord then uses its
    // fallback word.
    return applyCorrectWordRulesHelper(positions);
}

// Judges a letter by its direct neighbours alone. A vowel must stand without a vowel before it and
// be followed by a consonant other than w, y or r; w, y and r fail after a vowel; c and g fail
// before e, i or y. In "cow" only the c passes, and in "cat" all three letters do. A final vowel
// fails, having no consonant after it.
bool letterMakesItsSound(const std::string& word, std::size_t pos)
{
    if (pos >= word.size()) return false;
    const auto at = [&](std::size_t i) {
        // Positions outside the word read as NUL, so the tests below need no special case for the
        // last letter. The unsigned cast is needed because tolower is undefined for negative
        // values.
        return i < word.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(word[i]))) : '\0';
    };
    const char c = at(pos), before = pos ? at(pos - 1) : '\0', after = at(pos + 1);
    if (isVowel(c)) {
        const bool closed = after != '\0' && !isVowel(after) && after != 'w' && after != 'y' && after != 'r';
        return closed && !isVowel(before);
    }
    if ((c == 'w' || c == 'y' || c == 'r') && isVowel(before)) return false;
    if ((c == 'c' || c == 'g') && (after == 'e' || after == 'i' || after == 'y')) return false;
    // Anything that is not a letter, such as a hyphen or a digit, is never offered as a gap.
    return c >= 'a' && c <= 'z';
}

// Picks a word and its gap, and stores the missing letter as the target, so it must run before
// getCorrectLetter and the distractors of the round. An unmastered machine draws from the child's
// sublevel among words not asked yet; a mastered one first draws a level and a sublevel from the
// whole table. If no word can be found, the fallback word is used with its first letter missing.
std::string PlayerMinigameManager::getCorrectWord(unsigned int& missingPos, unsigned int wordLength)
{
    const unsigned level = levelOf(MinigamesEnum::THUMPWICK);
    const unsigned subLevel = subLevelOf(MinigamesEnum::THUMPWICK);
    const std::uint32_t levels = m_wordTable.getNumLevels();

    std::uint32_t wordLevel = level;
    std::uint32_t wordSubLevel = subLevel;
    dslib::Flags<unsigned int> positions;
    std::uint32_t index = 0;
    bool found = false;
    if (mastered(MinigamesEnum::THUMPWICK)) {
        // Any word of the curriculum but the last one.
        if (levels != 0) {
            wordLevel = progressRand() % levels;
            const std::uint32_t subLevels = m_wordTable.getNumSubLevels(wordLevel);
            if (subLevels != 0) {
                wordSubLevel = progressRand() % subLevels;
                m_wordTable.getAllWordsInSubLevel(wordLevel, wordSubLevel, positions);
                if (positions.value() != 0) {
                    index = ms_correctWordIDX = getRandomWordIDX(positions, ms_correctWordIDX);
                    missingPos = soundingGap(m_wordTable.getWord(wordLevel, wordSubLevel, index), wordLength);
                    found = true;
                }
            }
        }
    } else {
        m_wordTable.getAllWordsInSubLevel(level, subLevel, positions);
        // The result is not needed: an empty sublevel leaves no positions, and the next test
        // catches that.
        applyCorrectWordRules(positions);
        if (positions.value() != 0) {
            index = getRandomWordIDXFromSet(positions);
            // The first letter on the first two levels and the first six
            // sublevels, then the last, then from the twelfth sublevel on the
            // middle one.
            if (level <= 1 || subLevel <= 5)
                missingPos = 0;
            else if (subLevel > 10)
                missingPos = wordLength - 2;
            else
                missingPos = wordLength - 1;
            // With a length of 3 the twelfth sublevel gives position 1. With a length of 1 the
            // unsigned subtraction wraps to a huge number, and this test turns it into 0.
            if (missingPos >= wordLength) missingPos = 0; // a word too short for the rule
            found = true;
        }
    }
    if (!found) {
        missingPos = 0;
        setCorrectWord(kFallbackWord, 0);
        return kFallbackWord;
    }
    const std::string word = m_wordTable.getWord(wordLevel, wordSubLevel, index);
    // Records the position within the sublevel, not the word's level. The fallback word has
    // already returned, so it marks nothing.
    if (the.save) the.save->setWordThatHasBeenAsked(index);
    setCorrectWord(word, missingPos);
    return word;
}

void PlayerMinigameManager::setCorrectWord(const std::string& word, unsigned int pos)
{
    m_correctLetter = pos < word.size() ? convertAsciiToAlphaNumIdx(word[pos]) : 0;
}

std::string PlayerMinigameManager::getPinwhirlButtonResource(unsigned int letter)
{
    // Looked up by the upper-case index, so both cases of a letter share their pictures. A null
    // result becomes an empty name, as a string cannot be built from null.
    const char* image = m_imageTable.getRandomImage(convertLetterIndex(letter, LETTER_UPPER));
    return image ? image : "";
}

// ---------------------------------------------------------------------------
// Rounds and levelling

void PlayerMinigameManager::endRound(bool correct, bool* starFlags, Leveling* leveling)
{
    if (m_tutorial) {
        // Tutorial rounds count no answers; on the assembly line a completed
        // period grants the machine's star.
        ++m_roundsPlayed;
        const std::uint32_t period = tutorialParameters().roundsPerEvaluation;
        // Stars exist for machines 0 to 2 only, so the array needs at least three elements and the
        // word machine must not write to it.
        if (m_roundsPlayed % period == 0 && !m_freePlay && starFlags && m_minigame <= MinigamesEnum::STROKEBY)
            starFlags[m_minigame] = true;
    } else {
        std::uint32_t n = ++m_roundsPlayed;
        markRoundCorrectOrIncorrect(correct);
        std::uint32_t period;
        if (m_freePlay) {
            period = freePlayParameters().roundsPerEvaluation;
            // Free-play answers are judged over visits: a whole visit adds its
            // rounds to the record's running counts.
            if (isMinigameOver() && the.save) {
                // At three rounds a visit and a period of twelve, the record reaches 12 at the end
                // of the fourth visit, and only then is the child judged.
                the.save->increaseNumRoundsPlayedFor(m_minigame, m_roundsPlayed);
                the.save->increaseNumRoundsCorrect(m_minigame, m_freePlayCorrect);
                the.save->increaseNumRoundsIncorrect(m_minigame, m_freePlayIncorrect);
                // From here on n is the record's total instead of this visit's rounds, which lets
                // the period test below span several visits.
                n = the.save->getNumRoundsPlayedFor(m_minigame);
            }
        } else {
            period = assemblyLineParameters().roundsPerEvaluation;
        }
        if (n % period == 0) {
            // A machine whose table did not load has no levels to judge the
            // child against: its answers are still counted and saved, and the
            // period starts again without a judgement.
            if (m_freePlay)
                evalFreePlayScore(leveling);
            else
                evalAssemblyLineSuccess(starFlags);
            // Done after the judgement, which reads these counts, and whether or not the level
            // changed, so no answer is judged twice.
            resetNumRoundsCorrect();
            resetNumRoundsIncorrect();
            if (m_freePlay && the.save) the.save->resetNumRoundsPlayedFor(m_minigame);
        }
    }
    m_usedDistractors.clear();
    saveNow();
}

// Feeds two kinds of counts: the ones a period is judged by, and the totals per machine kept in
// the save record, which are not reset here.
void PlayerMinigameManager::markRoundCorrectOrIncorrect(bool correct)
{
    if (correct) {
        incrementNumRoundsCorrect();
        if (the.save) the.save->incrementNumLettersCorrectInMinigame(m_minigame);
        BadgeRuleBook::unlockFreeplayBadges(m_minigame);
        return;
    }
    incrementNumRoundsIncorrect();
    if (!the.save) return;
    the.save->incrementNumLettersIncorrectInMinigame(m_minigame);
    // Tests for equality, so the achievement is logged on the fifteenth wrong answer and not again
    // on later ones.
    if (m_minigame <= MinigamesEnum::THUMPWICK &&
        the.save->getTotalNumLettersIncorrectInMinigame(m_minigame) == kIncorrectAchievementCount)
        Player::logTrackingAchievement(IncorrectFifteenTimesAchievement[m_minigame]);
}

std::uint32_t PlayerMinigameManager::incrementNumRoundsCorrect()
{
    return m_freePlay ? ++m_freePlayCorrect : ++m_assemblyCorrect;
}

std::uint32_t PlayerMinigameManager::incrementNumRoundsIncorrect()
{
    return m_freePlay ? ++m_freePlayIncorrect : ++m_assemblyIncorrect;
}

std::uint32_t PlayerMinigameManager::getNumRoundsCorrect() const
{
    // On the assembly line the manager's own count is judged. In free play the record is read,
    // which endRound fills only when a visit is over, so m_freePlayCorrect alone does not show
    // here.
    if (!m_freePlay) return m_assemblyCorrect;
    return the.save ? the.save->getNumRoundsCorrect(m_minigame) : 0;
}

std::uint32_t PlayerMinigameManager::getNumRoundsIncorrect() const
{
    if (!m_freePlay) return m_assemblyIncorrect;
    return the.save ? the.save->getNumRoundsIncorrect(m_minigame) : 0;
}

void PlayerMinigameManager::resetNumRoundsCorrect()
{
    // Clears the same store that getNumRoundsCorrect reads. The visit's own m_freePlayCorrect
    // stays as it is.
    if (!m_freePlay)
        m_assemblyCorrect = 0;
    else if (the.save)
        the.save->resetNumRoundsCorrect(m_minigame);
}

void PlayerMinigameManager::resetNumRoundsIncorrect()
{
    if (!m_freePlay)
        m_assemblyIncorrect = 0;
    else if (the.save)
        the.save->resetNumRoundsIncorrect(m_minigame);
}

std::uint32_t PlayerMinigameManager::freePlayTableLevels() const
{
    return m_minigame == MinigamesEnum::THUMPWICK ? m_wordTable.getNumLevels() : m_letterTable.getNumLevels();
}

// Compares the record's counts with the row for the child's current level and moves at most one
// step. On the catching machine's first level, five right out of six move up, three right and
// three wrong move down, and four right with two wrong change nothing.
void PlayerMinigameManager::evalFreePlayScore(Leveling* leveling)
{
    if (!the.save || freePlayTableLevels() == 0) return;
    save::Save& record = *the.save;
    const unsigned level = record.getMinigameLevel(m_minigame);
    const unsigned subLevel = record.getMinigameSubLevel(m_minigame);
    const bool words = m_minigame == MinigamesEnum::THUMPWICK;
    const std::uint32_t levels = freePlayTableLevels();
    const std::uint32_t subLevels = words ? m_wordTable.getNumSubLevels(level) : m_letterTable.getNumSubLevels(level);
    // A mastered machine stays mastered, and with levelling off the record keeps its place. The
    // caller resets the period's counts in both cases.
    if (record.hasPlayerMasteredMinigame(m_minigame) || !autoLevel()) return;

    const LevelParameters& parameters = freePlayRow(m_minigame, level);
    Leveling result;
    // Tested before the wrong answers, so a period that meets both limits moves the child up.
    if (getNumRoundsCorrect() >= parameters.correctToLevelUp) {
        if (subLevel + 1 < subLevels) {
            record.incrementMinigameSublevel(m_minigame);
            result = SUBLEVEL_UP;
        } else if (level + 1 < levels) {
            // A new level starts from its first sublevel; keeping the old number could point past
            // the new level's last sublevel.
            record.resetMinigameSublevel(m_minigame);
            record.incrementMinigameLevel(m_minigame);
            result = LEVEL_UP;
        } else {
            // Past the last sublevel of the last level: the machine is
            // mastered and plays any letter from now on.
            record.setPlayerMasteredMinigame(m_minigame);
            record.incrementMinigameSublevel(m_minigame);
            result = SUBLEVEL_UP;
        }
        // Written after the record has changed, because the text is read from the record at this
        // moment and must show the new level.
        append(LogData::Pelorin::CLevelUp(Player::getPlayerMinigameLevelAsString(m_minigame)));
    } else {
        if (getNumRoundsIncorrect() < parameters.incorrectToLevelDown) return;
        if (subLevel > 0) {
            record.decrementMinigameSublevel(m_minigame);
            result = SUBLEVEL_DOWN;
        } else if (level > 0) {
            record.decrementMinigameLevel(m_minigame);
            result = LEVEL_DOWN;
        } else {
            // There is nothing below the very first sublevel, so no change is logged or reported,
            // and the asked letters stay marked.
            return;
        }
        append(LogData::Pelorin::CLevelDown(Player::getPlayerMinigameLevelAsString(m_minigame)));
    }
    if (leveling) *leveling = result;
    // The marks describe letters or word positions of the sublevel just left. Kept, they would
    // hold back the same letters or positions in the new one.
    record.resetAllMinigameFlags(m_minigame);
}

void PlayerMinigameManager::evalAssemblyLineSuccess(bool* starFlags)
{
    // On the mixed level both of its two rounds must be right. A failed period leaves a star that
    // was already set as it was.
    if (m_assemblyCorrect >= assemblyLineParameters().correctToLevelUp && starFlags &&
        m_minigame <= MinigamesEnum::STROKEBY)
        starFlags[m_minigame] = true;
}

// A run ends after two machines on the first assembly level and after three on the mixed one. Free
// play has no run, so it always counts as over.
bool PlayerMinigameManager::isAssemblyLineOver() const
{
    if (m_freePlay) return true;
    return m_numMinigamesPlayedSinceEnteringForAssemblyLine >=
           NumGamesInAssemblyLine[std::min(assemblyLevel(), kAssemblyLineLevels - 1)];
}

// The first assembly level asks for the stars of the catching and ball machines; the mixed level
// asks for the tracing machine's as well.
bool PlayerMinigameManager::shouldGoToDedave(const bool* starFlags) const
{
    if (m_freePlay || !starFlags) return false;
    if (assemblyLevel() == 0) return starFlags[0] && starFlags[1];
    return starFlags[0] && starFlags[1] && starFlags[2];
}

void PlayerMinigameManager::endAssemblyLine(bool*)
{
    if (!m_freePlay) m_numMinigamesPlayedSinceEnteringForAssemblyLine = 0;
}

// Moves the child one letter on. After the last letter, position 25, the first level gives way to
// the mixed level, which starts again at the first letter, and the mixed level gives way to the
// mastered state. Once the line is mastered, further calls change nothing.
void PlayerMinigameManager::incrementAssemblyLineLevel()
{
    if (!the.save) return;
    save::Save& record = *the.save;
    if (record.hasPlayerMasteredAssemblyLine()) return;
    // The case taught first: upper case for US English children, lower case
    // for UK English ones.
    const auto unlockFirstCase = [] {
        if (isUK())
            BadgeRuleBook::unlockLowerCaseExpertBadge();
        else
            BadgeRuleBook::unlockUpperCaseExpertBadge();
    };
    const auto unlockSecondCase = [] {
        if (isUK())
            BadgeRuleBook::unlockUpperCaseExpertBadge();
        else
            BadgeRuleBook::unlockLowerCaseExpertBadge();
    };
    if (record.getCurAssemblyLineLetterIdx() < kLastLetterPosition) {
        record.incrementAssemblyLineLetterIdx();
        BadgeRuleBook::updateAssemblyLineCompleteBadges();
    } else if (record.getAssemblyLineLevel() == 0) {
        record.incrementAssemblyLineLevel();
        record.resetAssemblyLineLetterIdx();
        // Comes after the level was raised, since the text is read from the record.
        append(LogData::Pelorin::CLevelUp(Player::getPlayerAssemblyLevelAsString()));
        unlockFirstCase();
    } else {
        record.setPlayerMasteredAssemblyLine();
        // A child who started on the mixed level never earned the first case's
        // badge on the way.
        if (record.getOriginalAssemblyLineLevel() != 0) unlockFirstCase();
        unlockSecondCase();
    }
    saveNow();
}

// ---------------------------------------------------------------------------
// Usage records

namespace {

// The question id of a machine's level and sublevel in free play; 0 when the
// table has no row for it.
std::uint32_t freePlayQuestionID(MinigamesEnum::Enum m)
{
    // The tables have four entries, so a larger machine number must not reach the index below.
    if (m > MinigamesEnum::THUMPWICK) return 0;
    const MinigameLoggingTable& table = isUK() ? AllMinigameUKLoggingData[m] : AllMinigameLoggingData[m];
    const unsigned level = levelOf(m);
    const unsigned subLevel = subLevelOf(m);
    // Level 1, sublevel 2 of the ball machine gives 21 in the default table and 79 in the UK one.
    for (std::uint32_t i = 0; i < table.count; ++i)
        if (table.rows[i].level == level && table.rows[i].subLevel == subLevel) return table.rows[i].questionID;
    return 0;
}

} // namespace

std::uint32_t PlayerMinigameManager::getQuestionID() const
{
    if (!m_freePlay) return kAssemblyLineQuestionID[assemblyLevel() == 0 ? 0 : 1];
    return freePlayQuestionID(m_minigame);
}

// Writes an answer record in free play only; assembly-line answers are not logged here. The text
// argument is not used, and the overload taking a number does the same work.
void PlayerMinigameManager::logRoundData(bool correct, std::string)
{
    if (!m_freePlay) return;
    const std::uint32_t id = freePlayQuestionID(m_minigame);
    if (id == 0) return; // no question of the curriculum at this point
    if (correct)
        append(LogData::Pelorin::CCorrectAnswer(id, "", ""));
    else
        append(LogData::Pelorin::CWrongAnswer(id, "", ""));
}

void PlayerMinigameManager::logRoundData(bool correct, unsigned int)
{
    logRoundData(correct, std::string());
}

void PlayerMinigameManager::logHintRequest()
{
    // Unlike answers, hints are logged on the assembly line too, under its own question ids.
    append(LogData::Pelorin::CHintRequest(getQuestionID(), ""));
}

void PlayerMinigameManager::logThirtyMinuteTimeAchievement()
{
    if (!the.save || m_minigame > MinigamesEnum::THUMPWICK) return;
    const std::uint32_t ticks = the.save->getTimeInMinigame(m_minigame);
    if (ticks == kPlayTimeAchievementTicks) Player::logTrackingAchievement(ThirtyMinuteTimeAchievement[m_minigame]);
    // The counter stops one past the mark so that the achievement falls once.
    if (ticks <= kPlayTimeAchievementTicks) the.save->incrementTimeInMinigame(m_minigame);
}

void PlayerMinigameManager::logThirtyMinuteLALAchievement()
{
    if (!the.save) return;
    // The three machines share one mark, so it is their sum that is compared. Once the sum has
    // gone past it, none of the counters is raised here any more, which keeps the achievement from
    // falling twice.
    const std::uint32_t ticks = the.save->getLALTimeInMinigame(MinigamesEnum::VAULTRIX) +
                                the.save->getLALTimeInMinigame(MinigamesEnum::PINWHIRL) +
                                the.save->getLALTimeInMinigame(MinigamesEnum::STROKEBY);
    if (ticks > kPlayTimeAchievementTicks) return;
    if (ticks == kPlayTimeAchievementTicks) Player::logTrackingAchievement(kThirtyMinuteLALAchievement);
    the.save->incrementLALTimeInMinigame(m_minigame);
}

} // namespace game
