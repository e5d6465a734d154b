#pragma once
// Placeholder until the background specifications land: only what the
// animation player uses.

namespace dslib {

enum ScreenChoice : unsigned { SCREEN_CHOICE_0 = 0, SCREEN_CHOICE_1 = 1 };

class BGSpec {
public:
    enum Preset : unsigned { PRESET_TILED = 0, PRESET_BITMAP = 1 };

    BGSpec(ScreenChoice choice, Preset preset) : m_screenChoice(choice), m_tiled(preset == PRESET_TILED) {}
    void screenSize(unsigned short w, unsigned short h) { m_width = w, m_height = h; }
    void bpp(unsigned char b) { m_bpp = b; }
    unsigned getWidth() const { return m_width; }
    unsigned getHeight() const { return m_height; }
    unsigned getBpp() const { return m_bpp; }
    bool isTiled() const { return m_tiled; }
    unsigned getScreenChoice() const { return m_screenChoice; }

private:
    unsigned m_screenChoice;
    bool m_tiled;
    unsigned m_width = 0, m_height = 0, m_bpp = 8;
};

} // namespace dslib
