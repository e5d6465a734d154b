/*
 * Serialises the curriculum tables into flat byte blocks, with fixed-size records first and their
 * strings behind them. Each builder appends records to one buffer while a StringArea gathers the
 * strings on the side and hands back their offsets, and the area is appended last. This works only
 * if the start given to the StringArea equals the number of bytes written before it is appended,
 * so a change to a record's layout must also change its entry size constant. A count over its
 * limit or a string with a NUL byte throws, and no partial table is returned.
 */
#include "lib/CurriculumWriter.h"

#include <map>
#include <stdexcept>

namespace writer {

namespace {

// Strings placed after the fixed part of a table, each stored once.
class StringArea {
public:
    // The empty string goes in first, so it sits at the start offset itself and unused slots share
    // that one offset.
    explicit StringArea(std::size_t start) : m_start(start) { offsetOf(""); }
    std::uint32_t offsetOf(const std::string& s)
    {
        // Readers find the end of a string by its NUL, so one inside would cut the string short.
        if (s.find('\0') != std::string::npos) throw std::runtime_error("a table string holds a NUL byte");
        auto found = m_offsets.find(s);
        if (found != m_offsets.end()) return found->second;
        // Taken before the string is appended, so it names the first byte of the string.
        const std::uint32_t at = static_cast<std::uint32_t>(m_start + m_bytes.size());
        putString(m_bytes, s);
        putU8(m_bytes, 0);
        m_offsets.emplace(s, at);
        return at;
    }
    const Bytes& bytes() const { return m_bytes; }

private:
    std::size_t m_start;
    Bytes m_bytes;
    std::map<std::string, std::uint32_t> m_offsets;
};

// The limit itself is allowed: 52 letters pass, 53 throw.
void checkCount(std::size_t count, std::size_t limit, const char* what)
{
    if (count > limit)
        throw std::runtime_error(std::to_string(count) + " " + what + " (at most " + std::to_string(limit) + ")");
}

// The 84-byte header of level and sublevel counts; returns the sublevel total.
template <typename Item>
std::size_t putLevelHeader(Bytes& out, const LevelList<Item>& levels)
{
    checkCount(levels.size(), kCurriculumMaxLevels, "levels");
    putU32(out, static_cast<std::uint32_t>(levels.size()));
    std::size_t total = 0;
    // Writes all 20 counts, with zeros past the last level, so the header keeps its size however
    // few levels there are.
    for (std::size_t l = 0; l < kCurriculumMaxLevels; ++l) {
        const std::size_t n = l < levels.size() ? levels[l].size() : 0;
        putU32(out, static_cast<std::uint32_t>(n));
        total += n;
    }
    return total;
}

} // namespace

Bytes buildLetterInfo(const LetterTable& table)
{
    Bytes out;
    const std::size_t total = putLevelHeader(out, table);
    // With two sublevels the strings start at 84 + 2 * 420 = 924.
    StringArea strings(kCurriculumHeaderSize + total * kLetterEntrySize);
    for (const auto& level : table)
        for (const auto& sublevel : level) {
            checkCount(sublevel.size(), kMaxLettersPerSublevel, "letters in a sublevel");
            putU32(out, static_cast<std::uint32_t>(sublevel.size()));
            // 'A' becomes 0 and 'a' becomes 32. An unused slot also holds 0, so only the count
            // tells it from an 'A'.
            for (std::size_t i = 0; i < kMaxLettersPerSublevel; ++i)
                putU32(out, i < sublevel.size() ? static_cast<std::uint32_t>(sublevel[i].letter - 65) : 0);
            // A second loop, because the format puts the whole block of codes before the block of
            // offsets.
            for (std::size_t i = 0; i < kMaxLettersPerSublevel; ++i)
                putU32(out, strings.offsetOf(i < sublevel.size() ? sublevel[i].distractors : std::string()));
        }
    putBytes(out, strings.bytes());
    return out;
}

Bytes buildWordInfo(const WordTable& table)
{
    Bytes out;
    const std::size_t total = putLevelHeader(out, table);
    StringArea strings(kCurriculumHeaderSize + total * kWordEntrySize);
    for (const auto& level : table)
        for (const auto& sublevel : level) {
            checkCount(sublevel.size(), kMaxWordsPerSublevel, "words in a sublevel");
            putU32(out, static_cast<std::uint32_t>(sublevel.size()));
            for (std::size_t i = 0; i < kMaxWordsPerSublevel; ++i)
                putU32(out, strings.offsetOf(i < sublevel.size() ? sublevel[i] : std::string()));
        }
    putBytes(out, strings.bytes());
    return out;
}

Bytes buildImageInfo(const ImageTable& table)
{
    Bytes out;
    StringArea strings(kImageLetters * kImageEntrySize);
    for (const auto& pictures : table) {
        checkCount(pictures.size(), kMaxImagesPerLetter, "pictures for a letter");
        putU32(out, static_cast<std::uint32_t>(pictures.size()));
        for (std::size_t i = 0; i < kMaxImagesPerLetter; ++i)
            putU32(out, strings.offsetOf(i < pictures.size() ? pictures[i] : std::string()));
    }
    putBytes(out, strings.bytes());
    return out;
}

Bytes buildNameInfo(const NameTable& table)
{
    checkCount(table.size(), kMaxNamedPictures, "named pictures");
    Bytes out;
    putU32(out, static_cast<std::uint32_t>(table.size()));
    // Three pictures put the first string byte at 4 + 3 * 8 = 28.
    StringArea strings(4 + table.size() * kNameEntrySize);
    for (const PictureNames& row : table) {
        std::string joined;
        for (const std::string& name : row.names) {
            // The comma separates the joined names, so a name holding one would read back as two.
            if (name.find(',') != std::string::npos) throw std::runtime_error("a name holds a ','");
            joined += (joined.empty() ? "" : ",") + name;
        }
        putU32(out, strings.offsetOf(row.picture));
        putU32(out, strings.offsetOf(joined));
    }
    putBytes(out, strings.bytes());
    return out;
}

} // namespace writer
