/*
 * Answers picture queries straight from the loaded bytes. The constructor checks the whole table
 * once, and the getters then follow its counts and string offsets without testing them again. When
 * the check refuses the file, getNumImages gives 0, and the other lookups build on that.
 */
#include "game/progress/ImageInfoTable.h"

#include "game/foundation/ProgressRandom.h"
#include "port/Print.h"

#include <string>

namespace game {

const char* const IMAGE_INFO_TABLE_LOCS[ImageInfoTableID::COUNT] = {"mgdata/PinwhirlImages.imageInfo"};

namespace {

const char* locationOf(std::uint32_t id)
{
    // An unknown id gives a null path, for which CurriculumTableFile loads nothing.
    return id < ImageInfoTableID::COUNT ? IMAGE_INFO_TABLE_LOCS[id] : nullptr;
}

} // namespace

ImageInfoTable::ImageInfoTable(ImageInfoTableID::Enum id) : m_tableID(id), m_file(locationOf(id))
{
    check();
}

ImageInfoTable::~ImageInfoTable() = default;

void ImageInfoTable::check()
{
    if (!m_file.hasData()) return;
    if (!m_file.fits(0, kLetters * kEntrySize)) return m_file.refuse("shorter than its 26 entries");
    for (std::uint32_t k = 0; k < kLetters; ++k) {
        // Entry k starts at k * 44, so C (k = 2) has its count at 88 and its second name offset at
        // 88 + 4 + 4 = 96. The count is tested first, as it bounds the offsets read next.
        const std::uint32_t n = m_file.word(k * kEntrySize);
        if (n > kMaxImages) return m_file.refuse("more than 10 pictures for a letter");
        for (std::uint32_t i = 0; i < n; ++i)
            if (!m_file.holdsString(m_file.word(k * kEntrySize + 4 + 4 * i)))
                return m_file.refuse("a picture name outside the file");
    }
}

std::uint32_t ImageInfoTable::getNumImages(std::uint32_t letter) const
{
    if (!m_file.hasData() || letter >= kLetters) return 0;
    return m_file.word(letter * kEntrySize);
}

const char* ImageInfoTable::getImage(std::uint32_t letter, std::uint32_t index) const
{
    // This covers missing data and bad letters too, since their count is 0.
    if (index >= getNumImages(letter)) return nullptr;
    return m_file.string(m_file.word(letter * kEntrySize + 4 + 4 * index));
}

const char* ImageInfoTable::getRandomImage(std::uint32_t letter) const
{
    const std::uint32_t n = getNumImages(letter);
    // Also avoids a modulo by zero, and no random number is drawn.
    if (n == 0) return nullptr;
    return getImage(letter, progressRand() % n);
}

void ImageInfoTable::printAllData(ImageInfoTableID::Enum id)
{
    const ImageInfoTable table(id);
    for (std::uint32_t k = 0; k < kLetters; ++k) {
        std::string line = "\t";
        for (std::uint32_t i = 0; i < table.getNumImages(k); ++i)
            line += std::string(table.getImage(k, i)) + " ";
        OSi_Printf("%s\n", line.c_str());
    }
}

} // namespace game
