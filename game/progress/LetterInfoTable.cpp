/*
 * Looks up the letters of a sublevel, and the distractors of each letter, in a checked table file.
 * An entry holds a count, then the letter codes, then the string offsets of the distractors, with
 * the same slot number linking a code to its string. CurriculumLevels finds the entry and the
 * methods here read inside it. Stored codes are not indices: letterIndexOf converts them before
 * they go into a LetterStatusContainer.
 */
#include "game/progress/LetterInfoTable.h"

#include "game/foundation/ProgressRandom.h"
#include "port/Print.h"

#include <string>

namespace game {

// Indexed by the minigame number; entries 0 and 3 read the same file.
const char* const LETTER_INFO_TABLE_LOCS[4] = {
    "mgdata/VaultrixDatasets.letterInfo",
    "mgdata/PinwhirlDatasets.letterInfo",
    "mgdata/LetterMakerDatasets.letterInfo",
    "mgdata/VaultrixDatasets.letterInfo",
};

namespace {

const char* letterLocationOf(std::uint32_t minigame)
{
    return minigame < 4 ? LETTER_INFO_TABLE_LOCS[minigame] : nullptr;
}

// 'A'-'Z' give 0-25, 'a'-'z' 26-51, anything else 0: the rule of
// game::convertAsciiToAlphaNumIdx, kept here so that the table readers (and
// their fuzz targets) do not link the letter functions' player and host bridge.
std::uint32_t letterIndexOfChar(char c)
{
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
    // Lower case follows the 26 capitals, so 'c' gives 2 + 26 = 28.
    if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a' + 26);
    return 0;
}

constexpr std::uint32_t kCodesAt = 4;
constexpr std::uint32_t kDistractorsAt = 4 + 4 * LetterInfoTable::kMaxLetters;

} // namespace

// m_levels reads the header through m_file while being built, so m_file must stay declared before
// it in the class.
LetterInfoTable::LetterInfoTable(MinigamesEnum::Enum minigame)
    : m_tableID(minigame), m_file(letterLocationOf(minigame)), m_levels(m_file, kEntrySize)
{
    // Only counts and distractor strings are checked here; letter codes are not, so
    // getAllLettersInSubLevel tests them as it reads.
    m_levels.checkEntries(m_file, kMaxLetters, kDistractorsAt, "more than 52 letters in a sublevel",
                          "a distractor string outside the file");
}

LetterInfoTable::~LetterInfoTable() = default;

std::uint32_t LetterInfoTable::getNumLetters(std::uint32_t level, std::uint32_t sublevel) const
{
    const std::uint32_t at = m_levels.entryOffset(level, sublevel);
    return at ? m_file.word(at) : 0;
}

std::uint32_t LetterInfoTable::getLetter(std::uint32_t level, std::uint32_t sublevel, std::uint32_t slot) const
{
    const std::uint32_t at = m_levels.entryOffset(level, sublevel);
    // The count test keeps the read among the codes in use; a bad slot gives 0, the same answer as
    // a missing entry.
    if (!at || slot >= m_file.word(at)) return 0;
    return m_file.word(at + kCodesAt + 4 * slot);
}

bool LetterInfoTable::getAllLettersInSubLevel(std::uint32_t level, std::uint32_t sublevel,
                                              LetterStatusContainer& out) const
{
    out.clear();
    const std::uint32_t at = m_levels.entryOffset(level, sublevel);
    // The result is true on failure and false on success, here and in getAllDistractorsInSubLevel.
    if (!at) return true;
    const std::uint32_t n = m_file.word(at);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t index = letterIndexOf(m_file.word(at + kCodesAt + 4 * i));
        // An index above 51 is no letter. The letters inserted before it stay in the container, so
        // a caller that gets true should not use the set as complete.
        if (index > 51) return true;
        out.insert(index);
    }
    return false;
}

bool LetterInfoTable::getAllDistractorsInSubLevel(std::uint32_t level, std::uint32_t sublevel,
                                                  LetterStatusContainer& out, std::uint32_t letterIndex) const
{
    out.clear();
    const std::uint32_t at = m_levels.entryOffset(level, sublevel);
    if (!at) return true;
    const std::uint32_t n = m_file.word(at);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Finds the slot whose code matches letterIndex; the string offset in the same slot then
        // names its distractors. Only the first match is used.
        if (letterIndexOf(m_file.word(at + kCodesAt + 4 * i)) != letterIndex) continue;
        // Each character is one distractor. One that is not a letter becomes index 0, the same as
        // 'A'.
        for (const char* c = m_file.string(m_file.word(at + kDistractorsAt + 4 * i)); *c; ++c)
            out.insert(letterIndexOfChar(*c));
        break;
    }
    // Reached without a match too, so an unknown letter gives success with an empty set.
    return false;
}

std::uint32_t LetterInfoTable::getRandomLetter(std::uint32_t level, std::uint32_t sublevel) const
{
    const std::uint32_t n = getNumLetters(level, sublevel);
    // Keeps the modulo below from dividing by zero.
    if (n == 0) return 0;
    return getLetter(level, sublevel, progressRand() % n);
}

void LetterInfoTable::printAllData(MinigamesEnum::Enum minigame)
{
    const LetterInfoTable table(minigame);
    for (std::uint32_t l = 0; l < table.getNumLevels(); ++l)
        for (std::uint32_t s = 0; s < table.getNumSubLevels(l); ++s) {
            // Each sublevel prints as two lines in the same slot order, the numeric codes above
            // their characters.
            std::string codes = "\t";
            std::string letters = "\t";
            for (std::uint32_t i = 0; i < table.getNumLetters(l, s); ++i) {
                const std::uint32_t code = table.getLetter(l, s, i);
                codes += std::to_string(code) + " ";
                letters += std::string(1, convertLetterIDToChar(code)) + " ";
            }
            OSi_Printf("%s\n%s\n", codes.c_str(), letters.c_str());
        }
}

} // namespace game
