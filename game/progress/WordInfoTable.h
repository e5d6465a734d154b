#pragma once
// The words of the word machine, read from its ".wordInfo" table (u32
// little-endian): the letter tables' header (a level count, at most 20, and
// 20 sublevel counts), then one 92-byte entry per sublevel: a word count (at
// most 22) and 22 offsets, from the first byte of the table, of NUL-terminated
// words. A word's place in its sublevel is its word index. The whole file is
// checked when loaded; a damaged one is refused with one debug line and the
// reader answers as without data: counts 0, empty words, sets untouched.
// Levels, sublevels and indices beyond their counts answer the same way.

#include "dslib/core/Flags.h"
#include "game/progress/CurriculumTableFile.h"

#include <cstdint>
#include <string>

namespace game {

namespace WordInfoTableID {
enum Enum : std::uint32_t { THUMPWICK = 0, COUNT = 1 };
} // namespace WordInfoTableID

extern const char* const WORD_INFO_TABLE_LOCS[WordInfoTableID::COUNT];

class WordInfoTable {
public:
    static constexpr std::uint32_t kMaxWords = 22;
    static constexpr std::uint32_t kEntrySize = 4 + 4 * kMaxWords;

    explicit WordInfoTable(WordInfoTableID::Enum id);
    virtual ~WordInfoTable();
    WordInfoTable(const WordInfoTable&) = delete;
    WordInfoTable& operator=(const WordInfoTable&) = delete;

    std::uint32_t getTableID() const { return m_tableID; }
    std::uint32_t getNumLevels() const { return m_levels.getNumLevels(); }
    std::uint32_t getNumSubLevels(std::uint32_t level) const { return m_levels.getNumSubLevels(level); }
    // The entry's first byte inside the loaded table; null when there is none.
    const std::uint8_t* getRawEntry(std::uint32_t level, std::uint32_t sublevel) const
    {
        return m_levels.rawEntry(m_file, level, sublevel);
    }
    std::uint32_t getNumWords(std::uint32_t level, std::uint32_t sublevel) const;
    std::string getWord(std::uint32_t level, std::uint32_t sublevel, std::uint32_t index) const;
    // Sets `out` to bits 0 to n - 1 of the sublevel's n words; leaves it
    // untouched when there is no such entry.
    void getAllWordsInSubLevel(std::uint32_t level, std::uint32_t sublevel, dslib::Flags<unsigned int>& out) const;
    // rand() modulo the word count; the empty string for an empty entry.
    std::string getRandomWordInSubLevel(std::uint32_t level, std::uint32_t sublevel) const;
    // A random level, then a random sublevel of it, then a random word.
    std::string getRandomWord() const;

    static char convertLetterIDToChar(std::uint32_t code) { return static_cast<char>(code + 65); }
    // Debug aid: prints every word of every sublevel.
    static void printAllData(WordInfoTableID::Enum id);

private:
    std::uint32_t m_tableID;
    CurriculumTableFile m_file;
    CurriculumLevels m_levels;
};

} // namespace game
