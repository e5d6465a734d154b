#pragma once
// Text in a bitmap font: preparation of wide text, control codes, word
// wrapping, alignment, pages and the typewriter reveal. The subclasses put the
// laid-out glyphs on screen.

#include "dslib/core/FixedPoint.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/render/FontFile.h"

#include <cstdarg>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace dslib {

class FontOverlay {
public:
    using CharInfo = FontCharInfo;
    using FontRef = ResourceRef<BinaryResourceData, 1>;

    enum : std::uint8_t {
        FLAG_WRAP = 0x01,
        FLAG_PAGE = 0x02,
        FLAG_VALIGN_MASK = 0x0C,
        FLAG_VALIGN_SHIFT = 2,
        FLAG_HALIGN_MASK = 0x30,
        FLAG_HALIGN_SHIFT = 4,
        FLAG_BOX_STALE = 0x40,
        FLAG_CHANGED = 0x80,
    };
    enum Align : std::uint8_t { ALIGN_START = 0, ALIGN_CENTRE = 1, ALIGN_END = 2 };

    // Scale in 20.12 fixed point (4096 = 1.0).
    struct Scale {
        std::int32_t x = fx::ONE;
        std::int32_t y = fx::ONE;
    };
    // Box in 20.12 fixed point.
    struct Box {
        std::int32_t minX = 0, minY = 0, minZ = 0;
        std::int32_t maxX = 0, maxY = 0, maxZ = 0;
    };

    // The drawing kind follows the font's kind byte; null for an unknown kind
    // and for a font that is missing or fails its checks. The caller owns the result.
    static FontOverlay* construct(const char* name);
    static FontOverlay* construct(FontRef font);

    explicit FontOverlay(FontRef font);
    virtual ~FontOverlay();
    FontOverlay(const FontOverlay&) = delete;
    FontOverlay& operator=(const FontOverlay&) = delete;

    virtual void renderFast(int x, int y, int z);
    virtual void renderSimple(int x, int y, int z);
    virtual void setupResources() = 0;
    virtual void renderCharacter(const CharInfo& glyph, int x, int y, int z, unsigned alpha) = 0;

    // Font
    void setFontResource(FontRef font);
    const FontFile& font() const { return m_font; }
    bool hasFont() const { return m_font.valid(); }

    // Text
    void setText(const wchar_t* text);
    void setText(const char* text);
    void appendText(const wchar_t* text);
    void appendText(const char* text);
    void setTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void setTextVF(const char* format, va_list args);
    void appendTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void appendTextVF(const char* format, va_list args);
    std::wstring prepareText(const wchar_t* text) const;
    std::wstring prepareText(const char* text) const;

    // Layout queries, in whole pixels.
    unsigned getMapping(std::uint32_t code) const { return m_font.mapping(code); }
    int getCharSpaceX(std::uint32_t code) const;
    int getWordWidth(unsigned start, unsigned* count) const;
    int getMaxWord(unsigned start, unsigned limit, unsigned* count) const;
    int getLineWidth(unsigned start, unsigned* count) const;
    int getTextHeight(unsigned start, unsigned* lineCount) const;
    int getTextWidth() const;
    int getAlignedX(int x, unsigned start, unsigned* count) const;
    int getAlignedY(int y, unsigned start) const;
    const Box& getBoundingBox();

    // Pages and reveal
    void setTextOffset(unsigned index);
    void nextPage();
    unsigned checkCharCodeOnPageBoundary(const wchar_t* at, unsigned index) const;

    // Settings
    void setSpacing(int spacing);
    void setHighlightColor(unsigned short colour) { highlightColor = colour & 0x7FFF; }
    unsigned short getHighlightColor() const { return highlightColor; }

    // The generic text walk: setupResources, then renderCharacter per shown
    // glyph, unscaled; (x, y) is the box's top-left corner on screen.
    void render(int x, int y, int z);

    static void setStaticFontData(const void* data) { ms_pStaticFontData = data; }
    static void registerStaticFontData(const std::string&) {}

    static std::map<std::uint32_t, std::wstring> ms_tokenDictionary;
    static bool ms_specialHighlightingOn;
    static const void* ms_pStaticFontData;

    // Settings the owner writes directly (see the marks each write must set).
    std::wstring text;
    int boxWidth;
    int boxHeight;
    int offsetX = 0;
    int offsetY = 0;
    Scale scale;
    std::uint16_t colour = 0x7FFF;
    int opacity = fx::ONE;
    std::uint16_t highlightColor = 0x7C1D;
    std::uint8_t kerning = 0;
    std::int8_t spacing = 0;
    std::uint16_t revealStep = 0;
    std::uint16_t revealCounter = 0;
    std::uint8_t revealComplete = 1;
    std::uint16_t textOffset = 0;
    std::uint16_t pageEnd = 0;
    Box boundingBox;
    std::uint8_t flags = FLAG_BOX_STALE | FLAG_CHANGED;

protected:
    // One glyph the walk shows, in screen pixels.
    struct WalkGlyph {
        const CharInfo* glyph;
        int left, top, right, bottom;
        unsigned alpha;       // 0-4096
        std::uint8_t r, g, b; // current colour, 8 bits each
    };
    using GlyphSink = void (*)(void* context, const WalkGlyph& glyph);
    // Lays the text out from textOffset and reports each glyph to `sink`;
    // `scaled` scales glyph offsets, sizes and advances (billboard path).
    void walk(int originX, int originY, bool scaled, GlyphSink sink, void* context);

    int scaledX(int v) const;
    int scaledY(int v) const;
    int spaceAdvance() const { return scaledX(m_font.header().spaceWidth); }
    int lineAdvance() const { return scaledY(m_font.header().lineHeight) + spacing; }
    int glyphAdvance(std::uint32_t code) const;
    unsigned textLength() const { return static_cast<unsigned>(text.size()); }
    void markBoxChanged() { flags |= FLAG_BOX_STALE | FLAG_CHANGED; }

    FontRef m_fontRef;
    FontFile m_font;

private:
    void openFont();
    std::wstring widen(const char* text) const;

    // The checked reading of the font, shared with every other overlay on the
    // same loaded font data (see openFont).
    std::shared_ptr<const FontFile> m_checkedFont;

    // Everything the text's measured size depends on, as it was when it was
    // last measured, and that size; a new font forgets it. The fields above
    // are set from everywhere, and labels mark their box stale each time they
    // are placed, mostly with nothing changed that would change the size.
    struct Measure {
        bool valid = false;
        std::wstring text;
        std::int32_t scaleX = 0, scaleY = 0;
        int boxWidth = 0, boxHeight = 0, offsetX = 0;
        std::uint8_t kerning = 0;
        std::int8_t spacing = 0;
        std::uint8_t layoutFlags = 0;
        bool highlighting = false;
        int width = 0, height = 0;
    };
    bool measureStillHolds() const;
    // getTextWidth() and getTextHeight(0, nullptr) in one walk over the lines.
    void measureText(int& width, int& height) const;
    Measure m_measure;
};

} // namespace dslib
