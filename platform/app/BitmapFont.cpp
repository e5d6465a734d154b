/*
 * Turns the bytes of a billboard font into a glyph table, a map from character codes to record
 * numbers and a sheet of coverage bytes. load reads the whole file into memory and hands it to
 * open, which parses into locals and moves them into the members only after the last check has
 * passed. glyph then relies on what open proved: every record number in the map indexes the table.
 */
#include "app/BitmapFont.h"

#include <cstdio>
#include <fstream>
#include <map>

namespace {

const std::size_t HEADER_SIZE = 20;
const std::size_t RECORD_SIZE = 16;
const std::uint8_t KIND_BILLBOARD = 0xBB;
const unsigned MAX_SHEET_EXP = 7;

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters.
std::uint32_t readU16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}
std::uint32_t readU32(const std::uint8_t* p)
{
    return readU16(p) | readU16(p + 2) << 16;
}

// Everything is compared in 64 bits, so no sum can wrap.
bool fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    return offset <= size && length <= size - offset;
}

} // namespace

void BitmapFont::reset()
{
    m_glyphs.clear();
    m_codes.clear();
    m_alpha.clear();
    m_sheetWidth = m_sheetHeight = m_lineHeight = m_spaceWidth = m_ascent = 0;
}

bool BitmapFont::open(const std::uint8_t* p, std::size_t size, const std::string& what)
{
    reset();
    auto refuse = [&](const char* fault) {
        std::fprintf(stderr, "text: font %s %s\n", what.c_str(), fault);
        return false;
    };
    if (!p || size < HEADER_SIZE) return refuse("is too short for a font header");
    const std::uint32_t sheetOffset = readU32(p + 4);
    const std::uint32_t sheetSize = readU32(p + 8);
    const std::uint32_t codeCount = readU16(p + 12);
    if (p[14] != KIND_BILLBOARD) return refuse("holds no glyph bitmaps (not a billboard font)");
    // Must come before the shifts below: an exponent byte can be as large as 255, and shifting by
    // the width of the type or more is undefined.
    if (p[17] > MAX_SHEET_EXP || p[18] > MAX_SHEET_EXP) return refuse("has a glyph sheet larger than 1024 texels");
    const std::uint64_t sheetW = 8u << p[17];
    const std::uint64_t sheetH = 8u << p[18];

    const std::uint64_t mapEnd = HEADER_SIZE + 4ull * codeCount;
    if (mapEnd > size) return refuse("has a code map running past the end");
    std::unordered_map<std::uint32_t, std::uint32_t> codes;
    // The file stores no record count, so it is derived from the highest record the map names: a
    // map naming 2 and 7 needs 8 records.
    std::uint32_t records = 1; // record 0, the missing glyph, always exists
    for (std::uint32_t i = 0; i < codeCount; ++i) {
        const std::uint8_t* e = p + HEADER_SIZE + 4 * i;
        const std::uint32_t record = readU16(e + 2);
        // A code listed twice keeps its last record.
        codes[readU16(e)] = record;
        if (record + 1 > records) records = record + 1;
    }
    if (!fits(mapEnd, RECORD_SIZE * records, size)) return refuse("has glyph records running past the end");
    if (!fits(sheetOffset, sheetSize, size) || sheetSize < sheetW * sheetH * 2)
        return refuse("has a glyph sheet lying outside the file");

    std::vector<Glyph> glyphs(records);
    for (std::uint32_t i = 0; i < records; ++i) {
        const std::uint8_t* r = p + mapEnd + RECORD_SIZE * i;
        Glyph& g = glyphs[i];
        g.xOffset = r[0];
        g.yOffset = r[1];
        g.width = r[2];
        g.height = r[3];
        g.advance = r[4];
        g.sheetX = static_cast<std::int16_t>(readU16(r + 6));
        g.sheetY = static_cast<std::int16_t>(readU16(r + 8));
        // Sheet positions from 0x8000 up have turned negative and are refused first, so the
        // unsigned sums never see one. In a 64-texel sheet, x 60 with width 4 just fits.
        if (g.sheetX < 0 || g.sheetY < 0 || std::uint64_t(g.sheetX) + g.width > sheetW ||
            std::uint64_t(g.sheetY) + g.height > sheetH)
            return refuse("has a glyph outside its sheet");
    }

    std::vector<std::uint8_t> alpha(sheetW * sheetH);
    // The low nibble of each texel's first byte is its alpha; times 17 spreads 0..15 evenly over
    // 0..255, so 8 becomes 136 and 15 becomes 255.
    const std::uint8_t* texels = p + sheetOffset;
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = static_cast<std::uint8_t>((texels[2 * i] & 0x0F) * 17);

    // The file keeps no baseline; letters and digits without descenders sit
    // on it, so their most common bottom row is the baseline.
    std::map<int, int> bottoms;
    for (std::uint32_t c = '0'; c <= 'z'; ++c) {
        const auto found = codes.find(c);
        if (found != codes.end() && glyphs[found->second].height > 0)
            ++bottoms[glyphs[found->second].yOffset + glyphs[found->second].height];
    }
    // Stands only when no code in the range has a visible glyph: a line height of 20 gives 16.
    int ascent = p[16] * 4 / 5;
    int votes = 0;
    for (const auto& [bottom, count] : bottoms)
        if (count > votes) {
            // Bottoms come in ascending order and only a higher count replaces the leader, so a
            // tie goes to the smaller bottom.
            votes = count;
            ascent = bottom;
        }

    m_glyphs = std::move(glyphs);
    m_codes = std::move(codes);
    m_alpha = std::move(alpha);
    m_sheetWidth = static_cast<int>(sheetW);
    m_sheetHeight = static_cast<int>(sheetH);
    m_spaceWidth = p[15];
    m_lineHeight = p[16];
    m_ascent = ascent;
    return true;
}

bool BitmapFont::load(const std::string& path)
{
    // Emptied here too, because the failures below return before open is reached.
    reset();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        std::fprintf(stderr, "text: cannot open the font %s\n", path.c_str());
        return false;
    }
    // The stream was opened at its end, so the position is the file's length; it is bounded before
    // anything is allocated.
    const std::streamoff length = in.tellg();
    if (length < 0 || std::uint64_t(length) > MAX_FILE_SIZE) {
        std::fprintf(stderr, "text: font %s is too large\n", path.c_str());
        return false;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), length)) {
        std::fprintf(stderr, "text: cannot read the font %s\n", path.c_str());
        return false;
    }
    return open(bytes.data(), bytes.size(), path);
}

const BitmapFont::Glyph& BitmapFont::glyph(std::uint32_t code) const
{
    // Static, so the reference stays valid after the return.
    static const Glyph none;
    if (m_glyphs.empty()) return none;
    const auto found = m_codes.find(code);
    return found == m_codes.end() ? m_glyphs[0] : m_glyphs[found->second];
}
