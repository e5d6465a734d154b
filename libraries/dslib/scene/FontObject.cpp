/*
 * Ties one font overlay to a place in the scene tree. The constructors, and setFont() unless it
 * can switch the font in place, hand the overlay to adopt(), which owns it from then on. The
 * pointer stays null when no font was found, so methods test it before use. Setters write through
 * to the overlay and flag what must be worked out again, and render() draws it at the object's
 * absolute position.
 */
#include "dslib/scene/FontObject.h"

#include "dslib/core/StringUtils.h"
#include "dslib/data/DataLog.h"
#include "dslib/render/Camera3D.h"
#include "dslib/render/FontByName.h"
#include "dslib/render/OamFontOverlay.h"

#include <set>
#include <string>

namespace dslib {

FontObject::FontObject(const char* fontName)
{
    adopt(FontOverlay::construct(fontName), fontName);
}

FontObject::FontObject(const FontOverlay::FontRef& font)
{
    adopt(FontOverlay::construct(font), "(handle)");
}

FontObject::FontObject(const char* fontName, bool mainEngine) : FontObject(fontByName(fontName), mainEngine)
{}

FontObject::FontObject(const FontOverlay::FontRef& font, bool mainEngine)
{
    adopt(font.get() ? new OamFontOverlay(font, mainEngine) : nullptr, "(console font)");
}

FontObject::~FontObject()
{
    // Effects are ended while the overlay exists and virtual calls still reach this class; in
    // ~Object they would resolve to the base versions.
    clearEffects(nullptr);
    delete m_overlay;
}

// Takes ownership and destroys the overlay held before, so pointers obtained from getOverlay() are
// dead afterwards and the current overlay must not be passed in.
void FontObject::adopt(FontOverlay* overlay, const char* fontName)
{
    delete m_overlay;
    m_overlay = overlay;
    if (m_overlay) return;
    // Said once per name: a screen of texts in a missing font (a credits
    // roll makes one per line) would otherwise repeat it for every text.
    static std::set<std::string> s_told;
    // A null name is replaced because std::string cannot be built from a null pointer.
    const std::string name = fontName ? fontName : "(null)";
    if (s_told.size() >= 256) s_told.clear();
    if (s_told.insert(name).second) DSLIB_DATA_LOG("FontObject: no font \"%s\"; its texts stay empty\n", name.c_str());
}

bool FontObject::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Object::instanceOf(id);
}

void FontObject::renderAt(int dx, int dy)
{
    if (!m_overlay) return;
    const basic_sVector<int>& p = getAbsPosition();
    // renderFast is the overlay kinds' own drawing (the base walks the glyphs).
    m_overlay->renderFast(p.x.toInt() + dx, p.y.toInt() + dy, Camera3D::ms_renderDepth);
}

void FontObject::render()
{
    renderAt(0, 0);
}

basic_sBox<int> FontObject::getBoundingBox() const
{
    if (!m_overlay) return basic_sBox<int>();
    const FontOverlay::Box& b = m_overlay->getBoundingBox();
    return basic_sBox<int>(basic_sVector<int>::fromRaw(b.minX, b.minY, b.minZ),
                           basic_sVector<int>::fromRaw(b.maxX, b.maxY, b.maxZ));
}

basic_sBox<int> FontObject::getAbsBoundingBox() const
{
    const basic_sBox<int> box = getBoundingBox();
    const basic_sVector<int>& at = getAbsPosition();
    return basic_sBox<int>(box.min + at, box.max + at);
}

basic_sVector<int> FontObject::getScale() const
{
    if (!m_overlay) return VECTOR_ONES;
    return basic_sVector<int>::fromRaw(m_overlay->scale.x, m_overlay->scale.y, 0);
}

void FontObject::setScale(const basic_sVector<int>& scale)
{
    if (!m_overlay) return;
    m_overlay->scale.x = scale.x.raw();
    m_overlay->scale.y = scale.y.raw();
    // The text box depends on the scale, so it has to be marked stale along with the change.
    m_overlay->flags |= FontOverlay::FLAG_BOX_STALE | FontOverlay::FLAG_CHANGED;
}

basic_sVector<int> FontObject::getRotation() const
{
    return m_rotation;
}

void FontObject::setRotation(const basic_sVector<int>& rotation)
{
    // Only remembered for getRotation(); renderAt() passes no rotation to the overlay.
    m_rotation = rotation;
}

void FontObject::setColor(unsigned short color)
{
    Object::setColor(color);
    // The overlay takes the low 15 bits, so 0xFFFF arrives as 0x7FFF, while Object gets the full
    // value.
    if (m_overlay) m_overlay->colour = color & 0x7FFF;
}

void FontObject::setOpacity(int opacity)
{
    Object::setOpacity(opacity);
    if (!m_overlay) return;
    m_overlay->opacity = static_cast<std::int16_t>(opacity);
    m_overlay->flags |= FontOverlay::FLAG_CHANGED;
}

std::string FontObject::toString() const
{
    return Object::toString() + "::<FontObject:" + " [text='" +
           (m_overlay ? wstringToString(m_overlay->text) : std::string()) + "']>";
}

void FontObject::setTextF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    setTextVF(format, args);
    va_end(args);
}

void FontObject::appendTextF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    appendTextVF(format, args);
    va_end(args);
}

void FontObject::setTextVF(const char* format, va_list args)
{
    if (m_overlay) m_overlay->setTextVF(format, args);
}

void FontObject::appendTextVF(const char* format, va_list args)
{
    if (m_overlay) m_overlay->appendTextVF(format, args);
}

void FontObject::setFont(const char* fontName, bool keepOverlay)
{
    if (keepOverlay && m_overlay) {
        // The handle keeps the font loaded while the overlay switches to it.
        const FontOverlay::FontRef font = fontByName(fontName);
        if (font.get()) {
            m_overlay->setFontResource(font);
            return;
        }
    }
    // Reached also when keepOverlay was asked for but the name gave no font; the old overlay and
    // its text are then replaced all the same.
    adopt(FontOverlay::construct(fontName), fontName);
}

ShadowFontObject::ShadowFontObject(const char* fontName) : FontObject(fontByName(fontName))
{}

ShadowFontObject::~ShadowFontObject() = default;

void ShadowFontObject::render()
{
    renderAt(0, 0);
    const unsigned short own = getColor();
    // Both swaps go through setColor(), because the overlay draws with its own copy of the colour;
    // without the second one the next frame's text would start in the shadow colour.
    setColor(m_shadowColor);
    renderAt(1, 1);
    setColor(own);
}

} // namespace dslib
