#pragma once
// A line of text on the 2-D screen, drawn only when draw is called (texts are
// not held by the draw manager). Position: 16.16 screen pixels, y from the
// bottom edge, naming the start of the text's baseline; a line feed starts a
// new line one line height lower.
//
// The stand-in cannot rasterise the TrueType font it is given, so it draws the
// bitmap rendering of that font at the text's size which the data build puts
// beside it: for "<folder>/<name>.ttf" at size 12, "<folder>/<name>-12.fnt"
// (a billboard font made by the project's font tool). A text without a usable
// rendering draws nothing; the fault is printed once per rendering file, which
// is not tried again. Glyphs are the rendering's coverage in the text's
// colour; characters the font lacks draw its missing-glyph mark.

#include <memory>
#include <string>

#include <glibmm/ustring.h>

#include "app/PlatformTypes.h"

class BitmapFont;

class CText {
public:
    CText();
    ~CText();
    CText(const CText&) = delete;
    CText& operator=(const CText&) = delete;

    void setText(const Glib::ustring& text) { m_text = text; }
    void setFont(const Glib::ustring& fontPath) { m_font = fontPath; }
    void setSize(int size) { m_size = size; }
    void setColor(const tColor& colour) { m_colour = colour; }
    void setPosition(const tVect3& position) { m_position = position; }

    const Glib::ustring& getText() const { return m_text; }
    const Glib::ustring& getFont() const { return m_font; }
    int getSize() const { return m_size; }
    const tColor& getColor() const { return m_colour; }
    const tVect3& getPosition() const { return m_position; }
    // How many times draw was called.
    unsigned getDrawCount() const { return m_draws; }

    // Draws in colour, or in the text's own colour when colour is null.
    void draw(const tColor* colour = nullptr);

    // The bitmap rendering drawn for a font file at a size ("" for no font).
    static std::string renderingPath(const std::string& fontPath, int size);

private:
    // Loads the rendering for the current font and size when they changed;
    // false when there is none.
    bool prepareFont();

    Glib::ustring m_text;
    Glib::ustring m_font;
    int m_size = 12;
    tColor m_colour{0, 0, 0, 255};
    tVect3 m_position{0, 0, 0};
    unsigned m_draws = 0;

    std::string m_loadedPath;
    std::unique_ptr<BitmapFont> m_glyphs;
    unsigned m_texture = 0;
    bool m_textureStale = false;
};
