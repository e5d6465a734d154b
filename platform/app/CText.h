#pragma once
// A line of text on the 2-D screen, drawn only when draw is called (texts are
// not held by the draw manager). The stand-in has no font rasteriser: each
// character other than a blank draws as a solid cell size/2 wide and
// size*3/4 high, one cell every size*6/10 pixels, so layout, colour and
// place show on screen; the font file is recorded but not read. Position: 16.16 screen pixels, y from the bottom
// edge, naming the text's baseline start.

#include <glibmm/ustring.h>

#include "app/PlatformTypes.h"

class CText {
public:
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

private:
    Glib::ustring m_text;
    Glib::ustring m_font;
    int m_size = 12;
    tColor m_colour{0, 0, 0, 255};
    tVect3 m_position{0, 0, 0};
    unsigned m_draws = 0;
};
