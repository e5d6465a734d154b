#pragma once
// A picture on the 2-D screen, drawn by CDrawManager. loadTexture reads only
// the PNG's header; the pixels are decoded, and the GL texture made, at the
// first draw, so a picture that is never shown costs no decoding. Positions
// are 16.16 screen pixels on the 320 by 240 screen with y counted from the
// bottom edge; the position names the picture's bottom-left corner, moved by
// the origin offset. A picture that failed to load, or whose pixels turn out
// damaged at the first draw, draws nothing.

#include <memory>

#include <glibmm/ustring.h>

#include "app/PlatformTypes.h"

class CTexturePNG;

class CBillboard {
public:
    CBillboard();
    ~CBillboard();
    CBillboard(const CBillboard&) = delete;
    CBillboard& operator=(const CBillboard&) = delete;

    // sheet names a cut-out of a texture sheet; only null (the whole file) is
    // supported. Answers false when the file is not a PNG of a drawable size
    // (the picture then draws nothing).
    bool loadTexture(const Glib::ustring& path, const void* sheet);
    // The offset, in picture pixels, of the point the position names from the
    // picture's bottom-left corner.
    void setOrigin(const tVect2& origin) { m_origin = origin; }
    void setPosition(const tVect3& position) { m_position = position; }
    void setPosition(const tVect2& position)
    {
        m_position.x = position.x;
        m_position.y = position.y;
    }
    void show() { m_visible = true; }
    void hide() { m_visible = false; }

    bool isVisible() const { return m_visible; }
    // False after a failed load, and once a draw found the pixels damaged.
    bool isLoaded() const;
    const tVect3& getPosition() const { return m_position; }
    const Glib::ustring& getPath() const { return m_path; }
    int getWidth() const;
    int getHeight() const;

    // Draws with the current GL context in the manager's screen projection.
    void draw();

private:
    Glib::ustring m_path;
    std::unique_ptr<CTexturePNG> m_picture; // decoded at the first draw
    bool m_loaded = false;
    int m_width = 0;
    int m_height = 0;
    unsigned m_texture = 0;
    bool m_textureStale = false;
    tVect2 m_origin{0, 0};
    tVect3 m_position{0, 0, 0};
    bool m_visible = true;
};
