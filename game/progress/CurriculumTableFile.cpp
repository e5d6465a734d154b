/*
 * Loads a binary table and checks its level structure before a reader relies on it.
 * CurriculumTableFile holds the resource and a pointer into its payload; CurriculumLevels reads
 * the header through it and turns level and sublevel into byte offsets. Either a check passes or
 * refuse drops the data, after which hasData is false and the level counts are 0.
 */
#include "game/progress/CurriculumTableFile.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/ResourceManager.h"

#include <cstring>
#include <string>

namespace game {

CurriculumTableFile::CurriculumTableFile(const char* path)
{
    if (!path || !theDSLib || !theDSLib->resourceManager) return;
    // Only the pointer is kept, and refuse prints it later, so the caller's string must outlive
    // this object.
    m_path = path;
    // The machines treat a missing table as empty; the line names what is
    // missing.
    const dslib::ResourceRef<dslib::ResourceData, 0> found = theDSLib->resourceManager->getNonSafe(path);
    if (!found) {
        DSLIB_DATA_LOG("curriculum table %s is missing; its machine plays without it\n", m_path);
        return;
    }
    m_file = found;
    const dslib::ResourceData* data = found.getLoader()->getData();
    if (!data || data->getType() != dslib::ResourceData::kBinary) {
        refuse("not a binary data file");
        return;
    }
    m_base = m_file->getPayload();
    m_size = m_file->getPayloadSize();
    if (!m_base) refuse("no data");
}

std::uint32_t CurriculumTableFile::word(std::uint64_t offset) const
{
    std::uint8_t b[4];
    std::memcpy(b, m_base + offset, 4);
    // Built byte by byte, so neither host byte order nor alignment matters: bytes 2C 01 00 00 give
    // 300.
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

bool CurriculumTableFile::holdsString(std::uint32_t offset) const
{
    // The first test also keeps m_size - offset from wrapping below zero.
    return offset < m_size && std::memchr(m_base + offset, 0, m_size - offset) != nullptr;
}

void CurriculumTableFile::refuse(const char* fault)
{
    DSLIB_DATA_LOG("curriculum table %s refused: %s\n", m_path, fault);
    // m_base points into the payload that m_file keeps loaded, so both go together.
    m_base = nullptr;
    m_size = 0;
    m_file.reset();
}

CurriculumLevels::CurriculumLevels(CurriculumTableFile& file, std::uint32_t entrySize) : m_entrySize(entrySize)
{
    if (!file.hasData()) return;
    if (!file.fits(0, kHeaderSize)) {
        file.refuse("shorter than its header");
        return;
    }
    const std::uint32_t levels = file.word(0);
    if (levels > kMaxLevels) {
        file.refuse("more than 20 levels");
        return;
    }
    // Summed in 64 bits, so 20 huge counts cannot wrap round to a small total that would pass the
    // size check.
    std::uint64_t entries = 0;
    for (std::uint32_t l = 0; l < levels; ++l)
        entries += file.word(4 + 4 * l);
    if (!file.fits(kHeaderSize, entries * entrySize)) {
        file.refuse("entries beyond the end of the file");
        return;
    }
    // Stored only once everything fits; a refused file keeps 0 levels, and lookups find nothing.
    m_levels = levels;
    m_entries = static_cast<std::uint32_t>(entries);
    for (std::uint32_t l = 0; l < levels; ++l)
        m_subLevels[l] = file.word(4 + 4 * l);
}

std::uint32_t CurriculumLevels::entryOffset(std::uint32_t level, std::uint32_t sublevel) const
{
    if (level >= m_levels || sublevel >= m_subLevels[level]) return 0;
    // Entries lie level after level, so earlier levels' counts are added. With counts 3 and 2,
    // level 1, sublevel 1 is index 4; at 100 bytes an entry that is offset 84 + 400 = 484. No
    // entry can start at 0, which is why 0 can mean none.
    std::uint32_t index = sublevel;
    for (std::uint32_t l = 0; l < level; ++l)
        index += m_subLevels[l];
    return entryOffsetAt(index);
}

void CurriculumLevels::checkEntries(CurriculumTableFile& file, std::uint32_t maxCount, std::uint32_t stringsAt,
                                    const char* tooMany, const char* outside)
{
    for (std::uint32_t e = 0; e < m_entries; ++e) {
        const std::uint32_t at = entryOffsetAt(e);
        const std::uint32_t n = file.word(at);
        // An excessive count sets the fault at once and skips the loop below, which would
        // otherwise read past the entry's offsets.
        const char* fault = n > maxCount ? tooMany : nullptr;
        for (std::uint32_t i = 0; !fault && i < n; ++i)
            if (!file.holdsString(file.word(at + stringsAt + 4 * i))) fault = outside;
        if (fault) {
            file.refuse(fault);
            // Leaving here is essential: after refuse there is no data left for word to read.
            m_levels = m_entries = 0;
            return;
        }
    }
}

} // namespace game
