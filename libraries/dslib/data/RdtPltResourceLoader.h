#pragma once
// Palette-indexed sprites of the resource archive. The block has the shape of
// an ordinary sprite block, but its records are [0] sprite header, [1]
// duration table, [2] palette, [3 + i] frame i. A frame record is a member
// holding {u16 width, u16 height, s16 origin x, s16 origin y} and then the
// rows of palette indices: one byte per index, or for formats 6 and 7 two
// indices per byte (low nibble first), rows of (width + 1) / 2 bytes. The
// palette record is a member holding one byte that is kept and then 2 << d
// colour bytes for a colour depth of d bits.
//
// The archive factory never makes these loaders; code that knows a block is
// palette-indexed makes them itself. Damaged records give a sprite without
// the damaged frames (or a palette without colours) and one debug line.

#include "dslib/data/PltResourceData.h"
#include "dslib/data/RdtResourceFactory.h"
#include "dslib/data/SpriteResourceData.h"

#include <cstdint>

namespace dslib {

// The palette record of a palette-indexed sprite; its colours are held in the
// factory's block cache under the record's offset.
class RdtPltResourceLoader : public RdtResourceLoader {
public:
    // depth: bits per colour index of the sprite (2, 3, 4, 5 or 8).
    RdtPltResourceLoader(RdtResourceFactory* factory, const File* file, std::uint32_t offset, std::uint8_t depth);
    ~RdtPltResourceLoader() override;
    ResourceData* loadData() const override;

    std::uint8_t getDepth() const { return m_depth; }
    // Format code 1 to 5 for depths 2, 3, 4, 5 and 8; 0 for any other depth.
    static std::uint16_t formatOfDepth(std::uint8_t depth);

private:
    std::uint8_t m_depth;
};

class RdtPltSpriteResourceLoader : public RdtResourceLoader {
public:
    RdtPltSpriteResourceLoader(RdtResourceFactory* factory, const File* file, std::uint32_t offset);
    ~RdtPltSpriteResourceLoader() override;
    // Frames are ready index images at the texture width (a power of two, at
    // least 8) and the frame's own height, zero beyond the picture; their
    // geometry is known at once.
    ResourceData* loadData() const override;

    // Bits per index of a sprite format: 4 for formats 6 and 7, else 8.
    static unsigned indexBits(std::uint32_t format) { return format == 6 || format == 7 ? 4 : 8; }
};

} // namespace dslib
