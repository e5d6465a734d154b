#pragma once

// Builds a resource archive: an 11-byte head, the index length, the index (a
// CRC hash table or a tree of name fragments), then one record block per
// resource. Sprite blocks carry a parameter record, a sprite header record, a
// duration table and one stored or zlib-compressed frame record per frame.

#include "lib/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace writer {

enum class RdtIndexForm { HashTable, NameTree };

// Texture format codes of sprite frames.
enum RdtFormat : std::uint16_t {
    kRgba5551 = 1,
    kRgba4444 = 2,
    kRgba8888 = 3,
    kIndex2 = 4,
    kIndex2b = 5,
    kIndex4 = 6,
    kIndex4b = 7,
};

unsigned rdtBitsPerPixel(unsigned format);     // 16, 32, 2 or 4; 0 for an unknown code
std::uint32_t rdtTextureSide(std::uint32_t n); // smallest power of two >= n, at least 8

struct RdtFrame {
    std::uint16_t width = 0, height = 0; // at most 16383
    std::uint8_t trimX = 0, trimY = 0;   // at most 3
    std::int16_t originX = 0, originY = 0;
    std::uint16_t duration = 16; // sixteenths of a 60 Hz frame
    // Formats 1-3: height rows of width pixels, no padding.
    // Formats 4-7: the whole texture image (power-of-two sides) at 2 or 4 bits per pixel.
    Bytes pixels;
    bool compress = true;
};

struct RdtParam {
    std::string name;
    std::uint16_t type = 2;
    std::int16_t primary = 0, secondary = 0;
    Bytes value; // types 1 and 6: the text bytes; otherwise the value's fixed bytes
};

// Parameter values in their stored form.
RdtParam rdtParamText(const std::string& name, const std::string& text, std::int16_t primary = 0,
                      std::int16_t secondary = 0);
RdtParam rdtParamInt(const std::string& name, std::int32_t value, std::int16_t primary = 0, std::int16_t secondary = 0);
RdtParam rdtParamByte(const std::string& name, std::uint8_t value, std::int16_t primary = 0,
                      std::int16_t secondary = 0);
RdtParam rdtParamPoint(const std::string& name, std::int32_t x, std::int32_t y, std::int16_t primary = 0,
                       std::int16_t secondary = 0);
RdtParam rdtParamBox(const std::string& name, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                     std::int16_t primary = 0, std::int16_t secondary = 0);

struct RdtSprite {
    std::string name; // stored lower case without a leading '/'
    std::uint16_t format = kRgba8888;
    std::vector<RdtFrame> frames;
    std::vector<RdtParam> params;
    // Number of parameter-record offsets in the block head. The loaders use
    // the parameter record only when this is exactly 1.
    std::uint16_t paramRecords = 1;
    bool compressTables = false; // sprite header and duration table as zlib members
    // A palette-indexed block (formats 4 to 7): record 2 is the palette, a
    // member of paletteFirstByte and the palette bytes, and each frame record
    // is a member of {u16 width, u16 height, s16 origin x, s16 origin y} and
    // its pixels: rows of indices, one byte each, or for formats 6 and 7 two
    // per byte (low nibble first) in rows of (width + 1) / 2 bytes.
    bool paletteIndexed = false;
    std::uint8_t paletteFirstByte = 0;
    Bytes palette;
};

// Indices (one byte per pixel) as the rows of a palette-indexed frame of the
// format. Throws when an index does not fit.
Bytes rdtIndexRows(const std::uint8_t* indices, std::uint32_t width, std::uint32_t height, unsigned format);

// Pixel conversion from 8-bit RGBA (4 bytes per pixel, rows of width pixels)
// into the packed rows of formats 1 to 3.
Bytes rdtConvertRgba(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, unsigned format);

// Palette indices (one byte per pixel) into the texture image of formats 4 to
// 7: power-of-two sides, low bits first. Throws when an index does not fit.
Bytes rdtPackIndices(const std::uint8_t* indices, std::uint32_t width, std::uint32_t height, unsigned format);

// The stored form of one frame: header word, sub-header and pixels.
Bytes rdtEncodeFrame(const RdtFrame& frame, unsigned format);

class RdtWriter {
public:
    // Throws std::runtime_error for a duplicate or unusable name or bad frames.
    void addSprite(RdtSprite sprite);
    // A block of another type (not served by the loaders), for tests of the index.
    void addBlock(const std::string& name, std::uint32_t type, Bytes content);

    Bytes build(RdtIndexForm form) const;

    // File offset of a named block in the last build (0 when absent).
    std::uint32_t blockOffset(const std::string& name) const;

private:
    struct Block {
        std::string name;
        bool isSprite;
        RdtSprite sprite;
        std::uint32_t type;
        Bytes content;
    };
    std::vector<Block> m_blocks;
    mutable std::vector<std::pair<std::string, std::uint32_t>> m_offsets;
};

// Lower case, without one leading '/'.
std::string rdtName(const std::string& name);

} // namespace writer
