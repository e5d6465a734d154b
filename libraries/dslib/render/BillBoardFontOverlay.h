#pragma once
// Billboard text: each shown glyph becomes a textured quad from the font's
// RGBA4444 glyph sheet, queued in the frame's command buffer.

#include "dslib/render/FontOverlay.h"

#include <memory>

namespace dslib {

struct CommandVertex;

class BillBoardFontOverlay : public FontOverlay {
public:
    // Glyphs per queued command: the command buffer's shared quad indices
    // cover 64 quads, so longer texts take one command per 64 glyphs.
    static constexpr unsigned GLYPHS_PER_COMMAND = 64;

    explicit BillBoardFontOverlay(const char* name);
    explicit BillBoardFontOverlay(FontRef font);
    ~BillBoardFontOverlay() override;

    void renderFast(int x, int y, int z) override;
    void renderSimple(int x, int y, int z) override;
    void setupResources() override {}
    void renderCharacter(const CharInfo&, int, int, int, unsigned) override {}

    // The texture key of this overlay's glyph sheet (0 without a font).
    std::uint32_t sheetKey() const;
    // Capacity of the vertex staging array in bytes (grows, never shrinks).
    unsigned vertexCapacity() const { return m_vertexCapacity; }

private:
    std::unique_ptr<CommandVertex[]> m_vertices;
    unsigned m_vertexCapacity = 0; // bytes
};

} // namespace dslib
