/*
 * Places an embedded text object relative to a parent by turning two alignment values into a
 * position and an alignment in the text's overlay. The constructors meet in construct, which sets
 * the text and lets init place it and make it a child. reposition does the placing and runs again
 * when the parent or the formatted text changes. The alignment setters only store their value, so
 * their callers must call reposition. Size, scale and rotation are read from and written to the
 * text object or its overlay, not kept in the label.
 */
#include "dslib/ui/Label.h"

#include "dslib/core/StringUtils.h"

#include <cstdarg>

namespace dslib {

namespace {

void setOverlayHorAlign(FontOverlay* overlay, unsigned align)
{
    if (!overlay) return;
    // The old alignment bits are cleared before the new ones go in, otherwise the two values would
    // mix; the other flag bits survive.
    overlay->flags =
        static_cast<std::uint8_t>((overlay->flags & ~FontOverlay::FLAG_HALIGN_MASK) |
                                  ((align << FontOverlay::FLAG_HALIGN_SHIFT) & FontOverlay::FLAG_HALIGN_MASK) |
                                  FontOverlay::FLAG_BOX_STALE | FontOverlay::FLAG_CHANGED);
}

} // namespace

Label::Label(const char* fontName, const std::wstring& text, HorAlign hor, VerAlign ver,
             const SpriteAnimset* background)
    : Panel(0, background, 0), m_text(fontName), m_horAlign(hor), m_verAlign(ver)
{
    construct(text);
}

Label::Label(const char* fontName, const std::string& text, HorAlign hor, VerAlign ver, const SpriteAnimset* background)
    : Label(fontName, stringToWstring(text), hor, ver, background)
{}

Label::Label(const FontOverlay::FontRef& font, const std::wstring& text, HorAlign hor, VerAlign ver,
             const SpriteAnimset* background)
    : Panel(0, background, 0), m_text(font), m_horAlign(hor), m_verAlign(ver)
{
    construct(text);
}

Label::Label(const FontOverlay::FontRef& font, const std::string& text, HorAlign hor, VerAlign ver,
             const SpriteAnimset* background)
    : Label(font, stringToWstring(text), hor, ver, background)
{}

void Label::construct(const std::wstring& text)
{
    // The overlay is null when the font did not resolve; the label is still built and becomes a
    // child like any other.
    if (FontOverlay* overlay = getOverlay()) {
        overlay->setText(text.c_str());
        overlay->setTextOffset(0);
    }
    init();
}

Label::~Label()
{
    // The embedded text object leaves the child list before it is destroyed.
    if (m_text.getParent() == this) Object::remove(&m_text);
}

void Label::init()
{
    // Derived classes or callers that set touch flags must do so after this call, which clears
    // them again.
    m_flags &= ~TOUCH_FLAGS;
    reposition();
    Object::add(&m_text);
}

bool Label::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Panel::instanceOf(id);
}

void Label::setParent(Object* parent)
{
    // The parent has to be stored first, because reposition asks getParent for it.
    Panel::setParent(parent);
    reposition();
}

// Works in whole pixels. The width used is the overlay's layout box, while the height is that of
// the measured text, so a caller that changes boxWidth or the text must call this again. The
// result replaces a position given to the text object by hand.
void Label::reposition()
{
    FontOverlay* overlay = getOverlay();
    const Object* parent = getParent();
    const basic_sBox<int> P = parent ? parent->getBoundingBox() : basic_sBox<int>();
    const int W = overlay ? overlay->boxWidth : 0;
    const basic_sBox<int> T = m_text.getBoundingBox();
    const int textHeight = fx::toPixels(T.max.y.raw()) - fx::toPixels(T.min.y.raw());
    const int parentHeight = fx::toPixels(P.max.y.raw()) - fx::toPixels(P.min.y.raw());

    int x = 0;
    switch (m_horAlign) {
    case LEFT:
    // These place nothing: x stays 0 and the overlay aligns the text within its own layout box.
    case INNER_PARENT_LEFT: setOverlayHorAlign(overlay, FontOverlay::ALIGN_START); break;
    case RIGHT: setOverlayHorAlign(overlay, FontOverlay::ALIGN_END); break;
    case CENTER: setOverlayHorAlign(overlay, FontOverlay::ALIGN_CENTRE); break;
    case BESIDE_PARENT_LEFT:
        if (!parent) break;
        setOverlayHorAlign(overlay, FontOverlay::ALIGN_END);
        // With a parent from x 10 to 110 and W 40, this gives -32, a gap of 2 pixels before the
        // parent; the right-hand case gives 112.
        x = fx::toPixels(P.min.x.raw()) - W - 2;
        break;
    case BESIDE_PARENT_RIGHT:
        if (!parent) break;
        setOverlayHorAlign(overlay, FontOverlay::ALIGN_START);
        x = fx::toPixels(P.max.x.raw()) + 2;
        break;
    case INNER_PARENT_RIGHT:
        if (!parent) break;
        setOverlayHorAlign(overlay, FontOverlay::ALIGN_END);
        x = fx::toPixels(P.max.x.raw()) - W;
        break;
    case PARENT_CENTER:
        if (!parent) break;
        setOverlayHorAlign(overlay, FontOverlay::ALIGN_CENTRE);
        // The same parent and width give 10 + (100 - 40) / 2 = 40. A text box wider than the
        // parent yields a negative half and sticks out on both sides: W 140 gives -10.
        x = fx::toPixels(P.min.x.raw()) + ((fx::toPixels(P.max.x.raw()) - fx::toPixels(P.min.x.raw()) - W) >> 1);
        break;
    }

    // The overlay's vertical alignment is the owner's business.
    int y = 0;
    if (parent) {
        // For a parent from y 0 to 50 and a text 10 high: above is -10, below is 50, bottom is 40
        // and middle is 20.
        switch (m_verAlign) {
        case ABOVE_PARENT: y = -textHeight; break;
        case BELOW_PARENT: y = parentHeight; break;
        case INNER_PARENT_BOTTOM: y = parentHeight - textHeight; break;
        case PARENT_MIDDLE: y = fx::toPixels(P.min.y.raw()) + ((parentHeight - textHeight) >> 1); break;
        default: break;
        }
    }
    m_text.setPosition(basic_sVector<int>(x, y, 0));
}

void Label::setTextF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_text.setTextVF(format, args);
    va_end(args);
    // The new text may have another height, which the vertical alignments depend on.
    reposition();
}

void Label::setRenderType(unsigned type)
{
    Panel::setRenderType(type);
    m_text.setRenderType(type);
}

basic_sBox<int> Label::getBoundingBox() const
{
    return m_text.getBoundingBox();
}

basic_sBox<int> Label::getAbsBoundingBox() const
{
    const basic_sBox<int> box = getBoundingBox();
    const basic_sVector<int>& at = getAbsPosition();
    return basic_sBox<int>(box.min + at, box.max + at);
}

void Label::setBoundingBox(const basic_sBox<int>& box)
{
    // The qualified call goes to Object's version directly, past an override in FontObject.
    m_text.Object::setBoundingBox(box);
}

basic_sVector<int> Label::getScale() const
{
    // The scale lives in the overlay, so without one the label reports 1 in x and y.
    const FontOverlay* overlay = getOverlay();
    return overlay ? basic_sVector<int>::fromRaw(overlay->scale.x, overlay->scale.y, 0)
                   : basic_sVector<int>::fromRaw(fx::ONE, fx::ONE, 0);
}

void Label::setScale(const basic_sVector<int>& scale)
{
    FontOverlay* overlay = getOverlay();
    if (!overlay) return;
    overlay->scale.x = scale.x.raw();
    overlay->scale.y = scale.y.raw();
    // The text box is laid out at this scale, so it is marked stale. The text is not moved here;
    // alignments that use its height need a reposition afterwards.
    overlay->flags |= FontOverlay::FLAG_BOX_STALE | FontOverlay::FLAG_CHANGED;
}

basic_sVector<int> Label::getRotation() const
{
    return m_text.getRotation();
}

void Label::setRotation(const basic_sVector<int>& rotation)
{
    m_text.setRotation(rotation);
}

void Label::setColor(unsigned short color)
{
    // The value is kept on the label as well as on the text object; setOpacity does the same.
    Object::setColor(color);
    m_text.setColor(color);
}

void Label::setOpacity(int opacity)
{
    Object::setOpacity(opacity);
    m_text.setOpacity(opacity);
}

std::string Label::toString() const
{
    return Panel::toString() + "::<Label:";
}

} // namespace dslib
