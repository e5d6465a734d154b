#pragma once
// The pictures the ball machine can show for each letter, read from its
// ".imageInfo" table (u32 little-endian, no header): 26 entries of 44 bytes,
// A to Z, each a picture count (at most 10) and 10 offsets, from the first
// byte of the table, of NUL-terminated picture names. The whole file is
// checked when loaded; a damaged one is refused with one debug line and the
// reader answers as without data: counts 0, names null. Letters above 25 and
// indices beyond a count answer the same way.

#include "game/progress/CurriculumTableFile.h"

#include <cstdint>

namespace game {

namespace ImageInfoTableID {
enum Enum : std::uint32_t { PINWHIRL = 0, COUNT = 1 };
} // namespace ImageInfoTableID

extern const char* const IMAGE_INFO_TABLE_LOCS[ImageInfoTableID::COUNT];

class ImageInfoTable {
public:
    static constexpr std::uint32_t kLetters = 26;
    static constexpr std::uint32_t kMaxImages = 10;
    static constexpr std::uint32_t kEntrySize = 4 + 4 * kMaxImages;

    explicit ImageInfoTable(ImageInfoTableID::Enum id);
    virtual ~ImageInfoTable();
    ImageInfoTable(const ImageInfoTable&) = delete;
    ImageInfoTable& operator=(const ImageInfoTable&) = delete;

    std::uint32_t getTableID() const { return m_tableID; }
    std::uint32_t getNumImages(std::uint32_t letter) const;
    // The name inside the loaded table; null when there is none.
    const char* getImage(std::uint32_t letter, std::uint32_t index) const;
    // rand() modulo the letter's count; null when it has no pictures.
    const char* getRandomImage(std::uint32_t letter) const;

    // Debug aid: prints each letter's picture names.
    static void printAllData(ImageInfoTableID::Enum id);

private:
    void check();

    std::uint32_t m_tableID;
    CurriculumTableFile m_file;
};

} // namespace game
