/*
 * Builds font files and the sources they are made from. A source comes either from a line-based
 * text description with a PNG sheet or from a TrueType font rendered and packed into a new sheet.
 * Both routes only fill a FontSource; buildFont then checks it, sorts the glyphs by character code
 * and writes header, code map, glyph records and sheet. Duplicate codes are caught only in that
 * last step, so the two routes may hand over glyphs in any order and with repeats.
 */
#include "lib/FontWriter.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#ifdef GLYPHMILL_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace writer {

namespace {

// Keeps only the low 8 bits; put16 and put32 rely on this when they pass whole values down.
void put8(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
}
void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put8(out, v);
    put8(out, v >> 8);
}
// Low half first, so 0x11223344 is stored as 44 33 22 11.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v);
    put16(out, v >> 16);
}
// Overwrites four bytes that must already be in the buffer; it does not grow it.
void set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Finds the smallest e for which 8 << e reaches the side: 8 gives 0, 64 gives 3, 1024 gives 7. The
// result is exact only for powers of two, which is why buildFont rounds the sheet sides up first.
unsigned exponentFor(unsigned side)
{
    unsigned e = 0;
    while ((8u << e) < side)
        ++e;
    return e;
}

// Writes one 16-byte record: five metric bytes and a zero, two 16-bit sheet positions, then six
// zero bytes. The character code is not part of it, as the code map carries that.
void putGlyph(std::vector<std::uint8_t>& out, const FontGlyph& g)
{
    // Throws instead of letting put8 cut the value, which would turn a width of 300 into 44.
    auto byte = [](unsigned v, const char* what) {
        if (v > 255) throw std::runtime_error(std::string("glyph ") + what + " above 255");
        return v;
    };
    put8(out, byte(g.xOffset, "x offset"));
    put8(out, byte(g.yOffset, "y offset"));
    put8(out, byte(g.width, "width"));
    put8(out, byte(g.height, "height"));
    put8(out, byte(g.advance, "advance"));
    put8(out, 0);
    put16(out, static_cast<std::uint16_t>(g.sheetX));
    put16(out, static_cast<std::uint16_t>(g.sheetY));
    put16(out, 0);
    put32(out, 0);
}

} // namespace

std::vector<std::uint8_t> buildFont(const FontSource& source)
{
    if (source.kind != FontSource::KIND_BILLBOARD && source.kind != FontSource::KIND_STREAMING)
        throw std::runtime_error("font kind must be billboard (187) or streaming (95)");
    if (source.spaceWidth > 255 || source.lineHeight > 255)
        throw std::runtime_error("space width and line height must be below 256");
    std::vector<FontGlyph> glyphs = source.glyphs;
    // Sorting gives the code map ascending codes and puts equal codes side by side, so comparing
    // neighbours is enough to find duplicates.
    std::sort(glyphs.begin(), glyphs.end(), [](const FontGlyph& a, const FontGlyph& b) { return a.code < b.code; });
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i].code > 0xFFFF)
            throw std::runtime_error("character code " + std::to_string(glyphs[i].code) + " above 65535");
        if (i > 0 && glyphs[i].code == glyphs[i - 1].code)
            throw std::runtime_error("character code " + std::to_string(glyphs[i].code) + " given twice");
    }
    // Map entries hold 16-bit record numbers that start at 1, because record 0 is the missing
    // glyph. The largest number is therefore the glyph count itself.
    if (glyphs.size() > 65534) throw std::runtime_error("too many glyphs");

    const bool billboard = source.kind == FontSource::KIND_BILLBOARD;
    unsigned sheetW = 0, sheetH = 0, we = 0, he = 0;
    if (billboard) {
        if (source.sheet.width == 0 || source.sheet.height == 0)
            throw std::runtime_error("a billboard font needs a glyph sheet");
        sheetW = nextPowerOfTwo(source.sheet.width, 8);
        sheetH = nextPowerOfTwo(source.sheet.height, 8);
        if (sheetW > 1024 || sheetH > 1024) throw std::runtime_error("glyph sheet larger than 1024 x 1024");
        we = exponentFor(sheetW);
        he = exponentFor(sheetH);
        // The signs are tested first because a negative position would turn into a huge number as
        // unsigned. The bounds are those of the padded sheet, so a rectangle may reach into the
        // padding.
        auto inside = [&](const FontGlyph& g) {
            return g.sheetX >= 0 && g.sheetY >= 0 && unsigned(g.sheetX) + g.width <= sheetW &&
                   unsigned(g.sheetY) + g.height <= sheetH;
        };
        if (!inside(source.missing)) throw std::runtime_error("the missing-glyph rectangle lies outside the sheet");
        for (const FontGlyph& g : glyphs)
            if (!inside(g)) throw std::runtime_error("glyph " + std::to_string(g.code) + " lies outside the sheet");
    }

    std::vector<std::uint8_t> out;
    put32(out, 0); // palette offset (none)
    put32(out, 0); // sheet offset, set below
    put32(out, 0); // sheet size, set below
    put16(out, static_cast<std::uint32_t>(glyphs.size()));
    put8(out, source.kind);
    put8(out, source.spaceWidth);
    put8(out, source.lineHeight);
    put8(out, we);
    put8(out, he);
    put8(out, 255);
    // Each entry pairs a code with its record number. Codes 65 and 48 come out sorted as 48 -> 1
    // and 65 -> 2, so the records below must be written in this same order after the missing
    // glyph.
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        put16(out, glyphs[i].code);
        put16(out, static_cast<std::uint32_t>(i + 1));
    }
    putGlyph(out, source.missing);
    for (const FontGlyph& g : glyphs)
        putGlyph(out, g);
    // With two glyphs this is 20 + 2 * 4 + 3 * 16 = 76.
    const std::size_t sheetOffset = out.size();
    if (billboard) {
        for (unsigned y = 0; y < sheetH; ++y)
            for (unsigned x = 0; x < sheetW; ++x) {
                std::uint16_t t = 0;
                if (x < source.sheet.width && y < source.sheet.height) {
                    const std::uint8_t* p = source.sheet.at(x, y);
                    // Keeps the top four bits of each channel, red highest and alpha lowest: 255,
                    // 128, 0, 255 becomes 0xF80F. Texels outside the source image stay 0, fully
                    // transparent.
                    t = static_cast<std::uint16_t>((p[0] >> 4) << 12 | (p[1] >> 4) << 8 | (p[2] >> 4) << 4 |
                                                   (p[3] >> 4));
                }
                put16(out, t);
            }
    }
    // No palette bytes are written, so the first word gets the same offset as the sheet. A
    // streaming font ends here and its sheet size comes out as 0.
    set32(out, 0, static_cast<std::uint32_t>(sheetOffset));
    set32(out, 4, static_cast<std::uint32_t>(sheetOffset));
    set32(out, 8, static_cast<std::uint32_t>(out.size() - sheetOffset));
    return out;
}

// Splits at commas, skips empty parts and keeps the given order and any repeats.
std::vector<std::uint32_t> parseCodeList(const std::string& list)
{
    std::vector<std::uint32_t> codes;
    std::stringstream ss(list);
    std::string part;
    while (std::getline(ss, part, ',')) {
        if (part.empty()) continue;
        char* end = nullptr;
        // Base 0 accepts decimal, hexadecimal with 0x and octal with a leading 0, so "0x20-0x22"
        // gives 32, 33 and 34.
        const unsigned long first = std::strtoul(part.c_str(), &end, 0);
        unsigned long last = first;
        if (*end == '-') last = std::strtoul(end + 1, &end, 0);
        // As last is not below first, checking last against 65535 bounds both ends and the length
        // of the loop.
        if (*end != '\0' || last < first || last > 0xFFFF)
            throw std::runtime_error("bad character range \"" + part + "\"");
        for (unsigned long c = first; c <= last; ++c)
            codes.push_back(static_cast<std::uint32_t>(c));
    }
    return codes;
}

namespace {

std::uint32_t parseCode(const std::string& word)
{
    // A quoted character such as 'A' gives its byte value, 65. The unsigned cast keeps bytes above
    // 127 from turning negative.
    if (word.size() == 3 && word[0] == '\'' && word[2] == '\'') return static_cast<unsigned char>(word[1]);
    char* end = nullptr;
    const unsigned long v = std::strtoul(word.c_str(), &end, 0);
    // The empty word needs its own test, since strtoul would give 0 for it and leave nothing
    // unread.
    if (word.empty() || *end != '\0' || v > 0xFFFF) throw std::runtime_error("bad character code \"" + word + "\"");
    return static_cast<std::uint32_t>(v);
}

// Reads on from where the caller stopped, after the key or the character code, and takes the rest
// of the line.
void readMetrics(std::istringstream& in, FontGlyph& g)
{
    // Signed on purpose: read as unsigned, a "-1" would wrap to a large number instead of showing
    // up as negative.
    long v[7];
    for (long& x : v)
        if (!(in >> x))
            throw std::runtime_error("expected sheet x, sheet y, width, height, x offset, y offset, advance");
    for (int i = 2; i < 7; ++i)
        if (v[i] < 0 || v[i] > 255) throw std::runtime_error("glyph sizes, offsets and advance must be 0 to 255");
    if (v[0] < 0 || v[1] < 0 || v[0] > 32767 || v[1] > 32767) throw std::runtime_error("sheet position out of range");
    g.sheetX = int(v[0]);
    g.sheetY = int(v[1]);
    g.width = unsigned(v[2]);
    g.height = unsigned(v[3]);
    g.xOffset = unsigned(v[4]);
    g.yOffset = unsigned(v[5]);
    g.advance = unsigned(v[6]);
    std::string extra;
    if (in >> extra) throw std::runtime_error("unexpected \"" + extra + "\"");
}

unsigned readSmall(std::istringstream& in, const char* what)
{
    long v;
    std::string extra;
    // The last test succeeds only if another word follows the number, so "12 3" is refused.
    if (!(in >> v) || v < 0 || v > 255 || (in >> extra))
        throw std::runtime_error(std::string(what) + " must be one number from 0 to 255");
    return unsigned(v);
}

} // namespace

FontSource parseFontDescription(const std::string& text, const std::string& file, const std::string& baseDir)
{
    FontSource source;
    std::istringstream lines(text);
    std::string line;
    unsigned number = 0;
    bool haveMissing = false;
    std::string sheetPath;
    while (std::getline(lines, line)) {
        ++number;
        // One try per line, so an error from any helper, including the PNG loader, is rethrown
        // with file and line number in front.
        try {
            const std::size_t hash = line.find('#');
            if (hash != std::string::npos) line.erase(hash);
            std::istringstream in(line);
            std::string key;
            // Lines that are blank or held only a comment end here; they have already been
            // counted, so later line numbers stay right.
            if (!(in >> key)) continue;
            if (key == "kind") {
                std::string kind;
                in >> kind;
                if (kind == "billboard")
                    source.kind = FontSource::KIND_BILLBOARD;
                else if (kind == "streaming")
                    source.kind = FontSource::KIND_STREAMING;
                else
                    throw std::runtime_error("kind must be billboard or streaming");
            } else if (key == "space") {
                source.spaceWidth = readSmall(in, "space");
            } else if (key == "line") {
                source.lineHeight = readSmall(in, "line");
            } else if (key == "sheet") {
                if (!(in >> sheetPath)) throw std::runtime_error("sheet needs a PNG file name");
                // Only a relative path is joined to the description's directory; an empty baseDir
                // leaves it as written.
                if (sheetPath[0] != '/' && !baseDir.empty()) sheetPath = baseDir + "/" + sheetPath;
                source.sheet = loadPng(sheetPath);
            } else if (key == "missing") {
                readMetrics(in, source.missing);
                haveMissing = true;
            } else if (key == "glyph") {
                std::string code;
                if (!(in >> code)) throw std::runtime_error("glyph needs a character code");
                FontGlyph g;
                g.code = parseCode(code);
                readMetrics(in, g);
                source.glyphs.push_back(g);
            } else {
                throw std::runtime_error("unknown key \"" + key + "\"");
            }
        } catch (const std::exception& e) {
            throw std::runtime_error(file + ":" + std::to_string(number) + ": " + e.what());
        }
    }
    if (!haveMissing && !source.glyphs.empty()) {
        // Without its own missing glyph the font shows a question mark, or the
        // first glyph, for codes it lacks.
        auto q =
            std::find_if(source.glyphs.begin(), source.glyphs.end(), [](const FontGlyph& g) { return g.code == '?'; });
        // Copies the whole glyph, so record 0 shares its sheet rectangle with the chosen glyph.
        source.missing = q != source.glyphs.end() ? *q : source.glyphs.front();
    }
    // Checked after the last line because "kind" and "sheet" may come in either order. Billboard
    // is the default, so a description without a "kind" line needs a sheet too.
    if (source.kind == FontSource::KIND_BILLBOARD && sheetPath.empty())
        throw std::runtime_error(file + ": a billboard font needs a \"sheet\" line");
    return source;
}

// Works in three passes: render each code and keep its coverage, find a sheet size that holds the
// packed glyphs, then paint them into it. The sheet cannot be made earlier because its size
// depends on all the rendered glyphs.
FontSource rasteriseTrueType(const std::string& fontPath, unsigned pixelHeight, const std::vector<std::uint32_t>& codes)
{
#ifdef GLYPHMILL_HAVE_FREETYPE
    if (pixelHeight == 0 || pixelHeight > 128) throw std::runtime_error("pixel height must be 1 to 128");
    FT_Library library;
    if (FT_Init_FreeType(&library)) throw std::runtime_error("cannot start FreeType");
    FT_Face face;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face)) {
        FT_Done_FreeType(library);
        throw std::runtime_error(fontPath + ": cannot read the font");
    }
    // From here on a throw or return frees the face and then the library it belongs to. The
    // failure above comes before this guard exists and has to free the library by hand.
    struct Cleanup {
        FT_Library l;
        FT_Face f;
        ~Cleanup()
        {
            FT_Done_Face(f);
            FT_Done_FreeType(l);
        }
    } cleanup{library, face};
    if (FT_Set_Pixel_Sizes(face, 0, pixelHeight))
        throw std::runtime_error(fontPath + ": cannot use pixel height " + std::to_string(pixelHeight));

    // FreeType gives these in 1/64 pixel, so the shift leaves whole pixels. The descender is
    // normally negative: 15 and -4 make a line height of 19.
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int descender = int(face->size->metrics.descender >> 6);
    FontSource source;
    source.kind = FontSource::KIND_BILLBOARD;
    source.lineHeight = unsigned(std::clamp(ascender - descender, 1, 255));

    // Holds its own copy of the pixels, because the face has one glyph slot and the next load
    // overwrites it.
    struct Raster {
        FontGlyph glyph;
        std::vector<std::uint8_t> coverage;
    };
    std::vector<Raster> rasters;
    for (std::uint32_t code : codes) {
        // Space and no-break space get no glyph record; both only set the space width from
        // character 32. If the font has no such character, the default width stays.
        if (code == 32 || code == 160) {
            if (FT_Get_Char_Index(face, 32) && !FT_Load_Char(face, 32, FT_LOAD_DEFAULT))
                source.spaceWidth = unsigned(std::clamp<long>(face->glyph->advance.x >> 6, 1, 255));
            continue;
        }
        // Index 0 means the font lacks the character. Such codes, and ones that fail to render,
        // are left out without an error.
        if (!FT_Get_Char_Index(face, code) || FT_Load_Char(face, code, FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot slot = face->glyph;
        Raster r;
        r.glyph.code = code;
        r.glyph.width = slot->bitmap.width;
        r.glyph.height = slot->bitmap.rows;
        r.glyph.xOffset = unsigned(std::clamp(slot->bitmap_left, 0, 255));
        // bitmap_top counts upwards from the baseline, while the offset counts down from the top
        // of the line: ascender 15 and top 11 give 4. A glyph rising above the ascender is clamped
        // to 0.
        r.glyph.yOffset = unsigned(std::clamp(ascender - slot->bitmap_top, 0, 255));
        r.glyph.advance = unsigned(std::clamp<long>(slot->advance.x >> 6, 0, 255));
        // A record stores both sizes in one byte each, so a larger glyph is left out.
        if (r.glyph.width > 255 || r.glyph.height > 255) continue;
        for (unsigned y = 0; y < r.glyph.height; ++y)
            for (unsigned x = 0; x < r.glyph.width; ++x)
                r.coverage.push_back(slot->bitmap.buffer[y * slot->bitmap.pitch + x]);
        rasters.push_back(std::move(r));
    }
    // Also guarantees that front() below has a glyph to return.
    if (rasters.empty()) throw std::runtime_error(fontPath + ": none of the asked characters is in the font");

    // Shelf packing, one texel of air around each glyph.
    unsigned sheetW = 64;
    // Each round packs from scratch and overwrites the positions of the round before. The width
    // doubles until the height is no larger than it; at 1024 the height may be anything up to
    // 1024.
    for (;;) {
        unsigned x = 0, y = 0, shelf = 0;
        for (Raster& r : rasters) {
            // On a 64-wide sheet, glyphs 20 wide take 21 each: three end at 63, and the fourth
            // would reach 84, so it opens a new shelf below the tallest glyph of this one.
            if (x + r.glyph.width + 1 > sheetW) {
                x = 0;
                y += shelf + 1;
                shelf = 0;
            }
            r.glyph.sheetX = int(x);
            r.glyph.sheetY = int(y);
            x += r.glyph.width + 1;
            shelf = std::max(shelf, r.glyph.height);
        }
        const unsigned height = y + shelf + 1;
        if (height <= sheetW || sheetW >= 1024) {
            if (height > 1024) throw std::runtime_error("the glyphs do not fit a 1024 x 1024 sheet");
            source.sheet = RgbaImage(sheetW, nextPowerOfTwo(height, 8));
            break;
        }
        sheetW *= 2;
    }
    for (const Raster& r : rasters) {
        for (unsigned y = 0; y < r.glyph.height; ++y)
            for (unsigned x = 0; x < r.glyph.width; ++x) {
                std::uint8_t* p = source.sheet.at(r.glyph.sheetX + x, r.glyph.sheetY + y);
                p[0] = p[1] = p[2] = 255;
                // Coverage was stored without gaps between rows, so the stride here is the glyph
                // width and not FreeType's pitch.
                p[3] = r.coverage[y * r.glyph.width + x];
            }
        // Added only now, when the sheet position is final.
        source.glyphs.push_back(r.glyph);
    }
    // The same choice of missing glyph as for a description without a "missing" line.
    auto q = std::find_if(source.glyphs.begin(), source.glyphs.end(), [](const FontGlyph& g) { return g.code == '?'; });
    source.missing = q != source.glyphs.end() ? *q : source.glyphs.front();
    return source;
#else
    (void)fontPath;
    (void)pixelHeight;
    (void)codes;
    throw std::runtime_error("this build has no FreeType: TrueType fonts cannot be rasterised");
#endif
}

} // namespace writer
