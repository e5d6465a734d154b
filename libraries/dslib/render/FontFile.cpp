/*
 * Checks the bytes of a font once in open() and then answers lookups straight from them. The data
 * is not copied, so the caller must keep it alive and unchanged while the font is in use. A
 * character goes through mapping() to a record index, which glyph() or advance() turns into
 * measurements. The lookups rely on the bounds and the ordering that open() has established, and
 * give zeros while no font is open.
 */
#include "dslib/render/FontFile.h"

#include "dslib/core/LittleEndian.h"
#include "port/Print.h"

#include <algorithm>
#include <cstring>

namespace dslib {

namespace {

// Subtracting after the first test avoids a sum that could wrap around. With size 100, offset 90
// takes a length of 10 but not 11; offset 100 takes only length 0.
bool fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    return offset <= size && length <= size - offset;
}

} // namespace

void FontFile::reset()
{
    m_data = nullptr;
    m_size = 0;
    m_header = FontHeader{};
    m_glyphCount = 0;
    m_asciiGlyph.fill(0);
}

bool FontFile::open(const void* data, std::size_t size, const char* what)
{
    // Clearing first means that a failed open also drops the font that was open before.
    reset();
    const char* name = what ? what : "font";
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (!p || size < HEADER_SIZE) {
        OSi_Printf("FontFile: %s is too short for a font header (%zu bytes)\n", name, size);
        return false;
    }
    FontHeader h{};
    h.paletteOffset = le32(p);
    h.sheetOffset = le32(p + 4);
    h.sheetSize = le32(p + 8);
    h.codeCount = le16(p + 12);
    h.kind = p[KIND_OFFSET];
    h.spaceWidth = p[15];
    h.lineHeight = p[16];
    h.sheetWidthExp = p[17];
    h.sheetHeightExp = p[18];
    h.unused = p[19];

    // The end of the code map is also where the 16-byte glyph records begin.
    const std::uint64_t mapEnd = HEADER_SIZE + 4ull * h.codeCount;
    if (mapEnd > size) {
        OSi_Printf("FontFile: %s: code map of %u entries runs past the end (%zu bytes)\n", name, h.codeCount, size);
        return false;
    }
    // The number of records is not stored, so it is derived from the highest one the map refers
    // to: records 0, 3 and 7 mean 8 records, or 128 bytes. An empty map still needs one.
    unsigned highest = 0;
    unsigned previous = 0;
    std::array<std::uint16_t, 128> ascii{};
    for (unsigned i = 0; i < h.codeCount; ++i) {
        const unsigned code = le16(p + HEADER_SIZE + 4 * i);
        // Strict order is what the binary search in mapping() depends on, so duplicates are
        // refused too. The first entry is exempt because code 0 would otherwise fail against the
        // initial value.
        if (i > 0 && code <= previous) {
            OSi_Printf("FontFile: %s: code map is not in ascending order at entry %u\n", name, i);
            return false;
        }
        previous = code;
        const std::uint16_t record = le16(p + HEADER_SIZE + 4 * i + 2);
        highest = std::max<unsigned>(highest, record);
        if (code < ascii.size()) ascii[code] = record;
    }
    // Record 0 stands for every missing code, so a font always has it.
    const unsigned glyphCount = highest + 1;
    if (!fits(mapEnd, 16ull * glyphCount, size)) {
        OSi_Printf("FontFile: %s: %u glyph records run past the end (%zu bytes)\n", name, glyphCount, size);
        return false;
    }
    if (!fits(h.sheetOffset, h.sheetSize, size)) {
        OSi_Printf("FontFile: %s: glyph sheet (offset %u, %u bytes) lies outside the file (%zu bytes)\n", name,
                   h.sheetOffset, h.sheetSize, size);
        return false;
    }
    if (h.kind == FONT_KIND_BILLBOARD) {
        // The exponents are limited before they are used as shift counts below.
        if (h.sheetWidthExp > MAX_SHEET_EXP || h.sheetHeightExp > MAX_SHEET_EXP) {
            OSi_Printf("FontFile: %s: sheet exponents %u x %u are too large\n", name, h.sheetWidthExp,
                       h.sheetHeightExp);
            return false;
        }
        // A side is 8 shifted by its exponent: 4 and 3 give 128 x 64, which is 8192 texels and
        // needs 16384 bytes.
        const std::uint64_t texels = std::uint64_t(8u << h.sheetWidthExp) * (8u << h.sheetHeightExp);
        if (h.sheetSize < texels * 2) {
            OSi_Printf("FontFile: %s: sheet of %u bytes is smaller than its %llu texels\n", name, h.sheetSize,
                       static_cast<unsigned long long>(texels));
            return false;
        }
    }
    if (h.kind == FONT_KIND_OAM_16 || h.kind == FONT_KIND_OAM_256) {
        const unsigned paletteBytes = h.kind == FONT_KIND_OAM_256 ? 512 : 32;
        if (!fits(h.paletteOffset, paletteBytes, size)) {
            OSi_Printf("FontFile: %s: palette (offset %u) lies outside the file\n", name, h.paletteOffset);
            return false;
        }
    }

    if (h.kind == FONT_KIND_OAM_16 || h.kind == FONT_KIND_OAM_256) {
        for (unsigned i = 0; i < glyphCount; ++i) {
            const std::uint8_t* r = p + mapEnd + 16ull * i;
            // Each record carries its own tile offset, counted from the start of the file, and a
            // length, so every record is checked separately.
            if (!fits(le32(r + 12), le16(r + 10), size)) {
                OSi_Printf("FontFile: %s: tiles of glyph %u lie outside the file\n", name, i);
                return false;
            }
        }
    }

    // The members are set only after all checks have passed, so a refused file leaves the font
    // empty.
    m_data = p;
    m_size = size;
    m_header = h;
    m_glyphCount = glyphCount;
    m_asciiGlyph = ascii;
    return true;
}

FontCodeEntry FontFile::codeEntry(unsigned i) const
{
    if (!m_data || i >= m_header.codeCount) return FontCodeEntry{0, 0};
    const std::uint8_t* e = m_data + HEADER_SIZE + 4 * i;
    return FontCodeEntry{le16(e), le16(e + 2)};
}

unsigned FontFile::mapping(std::uint32_t code) const
{
    if (!m_data) return 0;
    // Only the low 16 bits count, since the map stores 16-bit codes. Codes below 128 come from the
    // table filled in open() and need no search.
    const unsigned key = code & 0xFFFF;
    if (key < m_asciiGlyph.size()) return m_asciiGlyph[key];
    unsigned lo = 0;
    unsigned hi = m_header.codeCount;
    // Finds the first entry not below the key. In codes 200, 300, 400, key 350 ends at entry 2,
    // whose code 400 differs, so the result is record 0; key 500 ends past the last entry.
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (codeEntry(mid).code < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < m_header.codeCount) {
        const FontCodeEntry e = codeEntry(lo);
        if (e.code == key) return e.glyph;
    }
    return 0;
}

// Reads the one byte without building the whole record, for callers that only measure text. As in
// glyph(), an index out of range falls back to record 0.
std::uint8_t FontFile::advance(unsigned index) const
{
    if (!m_data) return 0;
    return m_data[HEADER_SIZE + 4ull * m_header.codeCount + 16ull * (index < m_glyphCount ? index : 0) + 4];
}

FontCharInfo FontFile::glyph(unsigned index) const
{
    FontCharInfo g{};
    if (!m_data) return g;
    // open() checked that every record lies inside the file.
    const std::uint8_t* r =
        m_data + HEADER_SIZE + 4ull * m_header.codeCount + 16ull * (index < m_glyphCount ? index : 0);
    g.xOffset = r[0];
    g.yOffset = r[1];
    g.width = r[2];
    g.height = r[3];
    g.advance = r[4];
    g.unused = r[5];
    // Sheet positions are signed: stored 0xFFFF reads as -1.
    g.sheetX = static_cast<std::int16_t>(le16(r + 6));
    g.sheetY = static_cast<std::int16_t>(le16(r + 8));
    g.tileSize = le16(r + 10);
    g.tileOffset = le32(r + 12);
    return g;
}

} // namespace dslib
