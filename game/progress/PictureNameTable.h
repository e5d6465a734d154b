#pragma once
// The names a child who cannot read gives each picture of the machines, read
// from the ".nameInfo" table (u32 little-endian, no header): a picture count
// (at most 256), then 8 bytes per picture, the offsets from the first byte of
// the table of the picture's name and of its names joined by ',' (the
// picture's own word first), each a NUL-terminated string. The whole file is
// checked when loaded; a damaged one is refused with one debug line and the
// reader answers as without data.

#include "game/progress/CurriculumTableFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

extern const char* const PICTURE_NAME_TABLE_LOC;

class PictureNameTable {
public:
    static constexpr std::uint32_t kMaxPictures = 256;
    static constexpr std::uint32_t kEntrySize = 8;

    PictureNameTable();
    PictureNameTable(const PictureNameTable&) = delete;
    PictureNameTable& operator=(const PictureNameTable&) = delete;

    std::uint32_t getNumPictures() const;
    // The picture at an index; null beyond the count.
    const char* getPicture(std::uint32_t index) const;
    // The names a child gives the picture, its own word first; the word alone
    // when the table does not name the picture.
    std::vector<std::string> namesOf(const std::string& picture) const;

private:
    void check();

    CurriculumTableFile m_file;
};

} // namespace game
