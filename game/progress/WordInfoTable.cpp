/*
 * Looks up words by level, sublevel and index in a table loaded once at construction. Each lookup
 * first asks m_levels for the entry's byte offset, then reads the count or a string offset through
 * m_file. The random pickers build on these lookups and test each count before using it as a
 * divisor.
 */
#include "game/progress/WordInfoTable.h"

#include "game/foundation/ProgressRandom.h"
#include "port/Print.h"

namespace game {

const char* const WORD_INFO_TABLE_LOCS[WordInfoTableID::COUNT] = {"mgdata/Thumpwick.wordInfo"};

namespace {

const char* wordTableLocation(std::uint32_t id)
{
    return id < WordInfoTableID::COUNT ? WORD_INFO_TABLE_LOCS[id] : nullptr;
}

} // namespace

// m_levels is built from m_file, so m_file must stay declared before it.
WordInfoTable::WordInfoTable(WordInfoTableID::Enum id)
    : m_tableID(id), m_file(wordTableLocation(id)), m_levels(m_file, kEntrySize)
{
    m_levels.checkEntries(m_file, kMaxWords, 4, "more than 22 words in a sublevel", "a word outside the file");
}

WordInfoTable::~WordInfoTable() = default;

std::uint32_t WordInfoTable::getNumWords(std::uint32_t level, std::uint32_t sublevel) const
{
    // Offset 0 can mean "no entry" because the header occupies the start of the file.
    const std::uint32_t at = m_levels.entryOffset(level, sublevel);
    return at ? m_file.word(at) : 0;
}

std::string WordInfoTable::getWord(std::uint32_t level, std::uint32_t sublevel, std::uint32_t index) const
{
    const std::uint32_t at = m_levels.entryOffset(level, sublevel);
    if (!at || index >= m_file.word(at)) return std::string();
    // The count takes the entry's first 4 bytes, so index 2 reads its string offset at at + 12.
    return m_file.string(m_file.word(at + 4 + 4 * index));
}

void WordInfoTable::getAllWordsInSubLevel(std::uint32_t level, std::uint32_t sublevel,
                                          dslib::Flags<unsigned int>& out) const
{
    const std::uint32_t at = m_levels.entryOffset(level, sublevel);
    if (!at) return;
    // Three words give (1 << 3) - 1 = 7, bits 0 to 2; the limit of 22 words keeps the shift within
    // 32 bits.
    out = dslib::Flags<unsigned int>((1u << m_file.word(at)) - 1u);
}

std::string WordInfoTable::getRandomWordInSubLevel(std::uint32_t level, std::uint32_t sublevel) const
{
    const std::uint32_t n = getNumWords(level, sublevel);
    if (n == 0) return std::string();
    return getWord(level, sublevel, progressRand() % n);
}

std::string WordInfoTable::getRandomWord() const
{
    const std::uint32_t levels = getNumLevels();
    if (levels == 0) return std::string();
    // Levels are drawn evenly, not words, so a word in a small sublevel comes up more often.
    const std::uint32_t level = progressRand() % levels;
    const std::uint32_t sublevels = getNumSubLevels(level);
    if (sublevels == 0) return std::string();
    return getRandomWordInSubLevel(level, progressRand() % sublevels);
}

void WordInfoTable::printAllData(WordInfoTableID::Enum id)
{
    const WordInfoTable table(id);
    for (std::uint32_t l = 0; l < table.getNumLevels(); ++l)
        for (std::uint32_t s = 0; s < table.getNumSubLevels(l); ++s) {
            std::string line = "\t";
            for (std::uint32_t i = 0; i < table.getNumWords(l, s); ++i)
                line += table.getWord(l, s, i) + " ";
            OSi_Printf("%s\n", line.c_str());
        }
}

} // namespace game
