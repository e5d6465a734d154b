/*
 * Loads the picture name table, checks it once in the constructor and answers lookups by index or
 * by picture name. The lookups read offsets without testing them again, so they depend on that
 * check having passed or having refused the file.
 */
#include "game/progress/PictureNameTable.h"

#include <cstring>

namespace game {

const char* const PICTURE_NAME_TABLE_LOC = "mgdata/PictureNames.nameInfo";

PictureNameTable::PictureNameTable() : m_file(PICTURE_NAME_TABLE_LOC)
{
    check();
}

void PictureNameTable::check()
{
    if (!m_file.hasData()) return;
    // Each test makes the next read possible: the count must be readable before it is used, and
    // its limit holds before the entries are measured.
    if (!m_file.fits(0, 4)) return m_file.refuse("shorter than its count");
    const std::uint32_t n = m_file.word(0);
    if (n > kMaxPictures) return m_file.refuse("more than 256 pictures");
    if (!m_file.fits(4, std::uint64_t(n) * kEntrySize)) return m_file.refuse("shorter than its entries");
    // Each entry has two offsets, so three pictures mean six words, at bytes 4 to 24.
    for (std::uint32_t i = 0; i < 2 * n; ++i)
        if (!m_file.holdsString(m_file.word(4 + 4 * std::uint64_t(i)))) return m_file.refuse("a name outside the file");
}

std::uint32_t PictureNameTable::getNumPictures() const
{
    return m_file.hasData() ? m_file.word(0) : 0;
}

const char* PictureNameTable::getPicture(std::uint32_t index) const
{
    if (index >= getNumPictures()) return nullptr;
    return m_file.string(m_file.word(4 + std::uint64_t(index) * kEntrySize));
}

std::vector<std::string> PictureNameTable::namesOf(const std::string& picture) const
{
    for (std::uint32_t i = 0; i < getNumPictures(); ++i) {
        // The first entry with this name wins; later duplicates are not looked at.
        if (picture != getPicture(i)) continue;
        std::vector<std::string> names;
        const char* at = m_file.string(m_file.word(4 + std::uint64_t(i) * kEntrySize + 4));
        while (*at) {
            const char* end = std::strchr(at, ',');
            const std::size_t length = end ? std::size_t(end - at) : std::strlen(at);
            // Empty parts are dropped, so "pig,,piggy" gives two names.
            if (length > 0) names.emplace_back(at, length);
            at += length + (end ? 1 : 0);
        }
        if (!names.empty()) return names;
        break;
    }
    return {picture};
}

} // namespace game
