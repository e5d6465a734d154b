#pragma once
// A piece of bitmap-font text in the scene tree. The object owns one font
// overlay, which holds the text, lays it out and draws it; the object gives
// it a place in the tree, draws it at its absolute position (whole pixels)
// and hands colour, opacity and scale to it. Owners that set wide text,
// alignment or the layout box use the overlay directly (getOverlay).
//
// A font name that resolves to no font, or to a kind no overlay draws,
// leaves the object without an overlay: it stays usable, draws nothing,
// reports an empty box, and text calls do nothing (one debug line).

#include "dslib/core/Object.h"
#include "dslib/render/FontOverlay.h"

#include <cstdarg>
#include <string>

namespace dslib {

class FontObject : public Object {
public:
    static constexpr unsigned CLASS_ID = 3;

    // The overlay kind follows the font file.
    explicit FontObject(const char* fontName);
    explicit FontObject(const FontOverlay::FontRef& font);
    // Always the console-sprite overlay kind.
    FontObject(const char* fontName, bool mainEngine);
    FontObject(const FontOverlay::FontRef& font, bool mainEngine);
    ~FontObject() override;

    bool instanceOf(unsigned id) const override;
    void render() override;
    // The overlay's text box (empty without an overlay).
    basic_sBox<int> getBoundingBox() const override;
    // The overlay's box is already laid out at the text's scale; the absolute
    // (and so the touch) box only moves it to the object's place.
    basic_sBox<int> getAbsBoundingBox() const override;
    basic_sVector<int> getScale() const override;
    basic_sVector<int> getRotation() const override;
    void setScale(const basic_sVector<int>& scale) override;
    void setRotation(const basic_sVector<int>& rotation) override;
    void setColor(unsigned short color) override;
    void setOpacity(int opacity) override;
    std::string toString() const override;

    void setTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void appendTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void setTextVF(const char* format, va_list args);
    void appendTextVF(const char* format, va_list args);

    // keepOverlay true: only the font changes, text and settings stay; false:
    // a fresh overlay for the font replaces the old one.
    void setFont(const char* fontName, bool keepOverlay);

    // Null when the font did not resolve.
    FontOverlay* getOverlay() const { return m_overlay; }

protected:
    // Draws the overlay at the absolute position moved by whole pixels.
    void renderAt(int dx, int dy);

    basic_sVector<int> m_rotation;
    FontOverlay* m_overlay = nullptr;

private:
    void adopt(FontOverlay* overlay, const char* fontName);
};

// Draws its text a second time, one pixel right and down, in a shadow colour.
class ShadowFontObject : public FontObject {
public:
    explicit ShadowFontObject(const char* fontName);
    ~ShadowFontObject() override;
    void render() override;

    void setShadowColor(unsigned short color) { m_shadowColor = color; }
    unsigned short getShadowColor() const { return m_shadowColor; }

private:
    std::uint16_t m_shadowColor = 0;
};

} // namespace dslib
