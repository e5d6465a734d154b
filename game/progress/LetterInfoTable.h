#pragma once
// The letters each level and sublevel of a machine teaches, read from its
// ".letterInfo" table (u32 little-endian): a level count (at most 20) and 20
// sublevel counts, then one 420-byte entry per sublevel, level 0's first. An
// entry holds a letter count (at most 52), 52 letter codes (the character
// minus 65: 'A'-'Z' 0-25, 'a'-'z' 32-57) and 52 offsets, from the first byte
// of the table, of NUL-terminated distractor strings. The whole file is
// checked when loaded; a damaged one is refused with one debug line and the
// reader answers as without data: counts 0, letters 0, set queries failing.
// Levels, sublevels and slots beyond their counts answer the same way.

#include "game/foundation/LetterStatusContainer.h"
#include "game/foundation/Slot.h"
#include "game/progress/CurriculumTableFile.h"

#include <cstdint>

namespace game {

// The table file of each machine, by minigame; the word machine (3) reads the
// catching machine's.
extern const char* const LETTER_INFO_TABLE_LOCS[4];

class LetterInfoTable {
public:
    static constexpr std::uint32_t kMaxLetters = 52;
    static constexpr std::uint32_t kEntrySize = 4 + 8 * kMaxLetters;

    explicit LetterInfoTable(MinigamesEnum::Enum minigame);
    virtual ~LetterInfoTable();
    LetterInfoTable(const LetterInfoTable&) = delete;
    LetterInfoTable& operator=(const LetterInfoTable&) = delete;

    std::uint32_t getTableID() const { return m_tableID; }
    std::uint32_t getNumLevels() const { return m_levels.getNumLevels(); }
    std::uint32_t getNumSubLevels(std::uint32_t level) const { return m_levels.getNumSubLevels(level); }
    // The entry's first byte inside the loaded table; null when there is none.
    const std::uint8_t* getRawEntry(std::uint32_t level, std::uint32_t sublevel) const
    {
        return m_levels.rawEntry(m_file, level, sublevel);
    }
    std::uint32_t getNumLetters(std::uint32_t level, std::uint32_t sublevel) const;
    // The letter code (not the index) of a slot.
    std::uint32_t getLetter(std::uint32_t level, std::uint32_t sublevel, std::uint32_t slot) const;
    // Empties `out` and adds every letter of the sublevel. True on failure:
    // no such entry, or a code whose letter index is above 51 (`out` then
    // keeps the letters before it).
    bool getAllLettersInSubLevel(std::uint32_t level, std::uint32_t sublevel, LetterStatusContainer& out) const;
    // Empties `out` and adds the distractors of the first slot holding
    // `letterIndex`; no such slot succeeds with `out` empty. True on failure
    // (no such entry).
    bool getAllDistractorsInSubLevel(std::uint32_t level, std::uint32_t sublevel, LetterStatusContainer& out,
                                     std::uint32_t letterIndex) const;
    // A random slot's code (rand() modulo the count); 0 for an empty entry.
    std::uint32_t getRandomLetter(std::uint32_t level, std::uint32_t sublevel) const;

    static char convertLetterIDToChar(std::uint32_t code) { return static_cast<char>(code + 65); }
    // Debug aid: prints each sublevel's codes and letters.
    static void printAllData(MinigamesEnum::Enum minigame);

private:
    // The letter index of a code: the code up to 25, else the code minus 6.
    static std::uint32_t letterIndexOf(std::uint32_t code) { return code <= 25 ? code : code - 6; }
    std::uint32_t m_tableID;
    CurriculumTableFile m_file;
    CurriculumLevels m_levels;
};

} // namespace game
