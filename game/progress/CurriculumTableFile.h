#pragma once
// The loaded file behind one curriculum table reader: asked for through the
// resource manager without the placeholder fallback, kept loaded for the
// reader's life, and read only through checked accessors. A file that is
// missing, is not binary data, or that its reader refuses leaves no data;
// the readers then answer as for an empty table.

#include "dslib/data/BinaryResource.h"
#include "dslib/data/ResourceLoader.h"

#include <cstdint>

namespace game {

class CurriculumTableFile {
public:
    // Loads the file at `path`; a null path loads nothing.
    explicit CurriculumTableFile(const char* path);

    bool hasData() const { return m_base != nullptr; }
    std::uint32_t size() const { return m_size; }
    const std::uint8_t* base() const { return m_base; }

    // Whether `count` bytes from `offset` lie inside the file (64-bit sums
    // cannot overflow).
    bool fits(std::uint64_t offset, std::uint64_t count) const { return offset <= m_size && count <= m_size - offset; }
    // The little-endian word at `offset`; the caller has checked it fits.
    std::uint32_t word(std::uint64_t offset) const;
    // Whether a NUL-terminated string starts at `offset` and ends inside the file.
    bool holdsString(std::uint32_t offset) const;
    // The string at a checked offset.
    const char* string(std::uint32_t offset) const { return reinterpret_cast<const char*>(m_base + offset); }

    // Drops the data after a failed check, naming the file and the fault.
    void refuse(const char* fault);

private:
    dslib::ResourceRef<dslib::BinaryResourceData, 1> m_file;
    const char* m_path = "";
    const std::uint8_t* m_base = nullptr;
    std::uint32_t m_size = 0;
};

// The level and sublevel header that letter and word tables share: a level
// count (at most 20) and 20 sublevel counts, then `entrySize` bytes per
// sublevel. Refuses the file when the header or the entries do not fit.
class CurriculumLevels {
public:
    static constexpr std::uint32_t kMaxLevels = 20;
    static constexpr std::uint32_t kHeaderSize = 4 + 4 * kMaxLevels;

    CurriculumLevels(CurriculumTableFile& file, std::uint32_t entrySize);

    std::uint32_t getNumLevels() const { return m_levels; }
    std::uint32_t getNumSubLevels(std::uint32_t level) const
    {
        return level < m_levels && level < kMaxLevels ? m_subLevels[level] : 0;
    }
    std::uint32_t getNumEntries() const { return m_entries; }
    // The offset of (level, sublevel)'s entry, or 0 when there is none.
    std::uint32_t entryOffset(std::uint32_t level, std::uint32_t sublevel) const;
    std::uint32_t entryOffsetAt(std::uint32_t index) const { return kHeaderSize + index * m_entrySize; }
    // Checks every entry: a count (its first word) of at most maxCount, and
    // as many string offsets from `stringsAt` within the entry, each naming a
    // string that ends inside the file. Refuses the file and forgets every
    // level when one does not.
    void checkEntries(CurriculumTableFile& file, std::uint32_t maxCount, std::uint32_t stringsAt, const char* tooMany,
                      const char* outside);
    // The entry's first byte inside the file; null when there is none.
    const std::uint8_t* rawEntry(const CurriculumTableFile& file, std::uint32_t level, std::uint32_t sublevel) const
    {
        const std::uint32_t at = entryOffset(level, sublevel);
        return at ? file.base() + at : nullptr;
    }

private:
    std::uint32_t m_entrySize;
    std::uint32_t m_levels = 0;
    std::uint32_t m_entries = 0;
    std::uint32_t m_subLevels[kMaxLevels] = {};
};

} // namespace game
