/*
 * Combines a sprite button with a text label whose colour follows the button's state. Both buttons
 * own their label as a member, add it as a child while being built and take it out again in the
 * destructor. State changes run through the base button first, then the colour table is applied
 * for the state that results. MenuButton also queues a repeating pulse from its update, and
 * TextButton fits its box to the text or the text to its box.
 */
#include "dslib/ui/LabelledButtons.h"

#include "dslib/render/FontByName.h"
#include "dslib/scene/effects/ScaleRotateEffects.h"

namespace dslib {

namespace {

basic_sBox<int> textBox(const FontOverlay* overlay)
{
    // Pixel sizes are multiplied by fx::ONE to become raw fixed-point values. Without an overlay
    // the box is a default one.
    if (!overlay) return {};
    return basic_sBox<int>(basic_sVector<int>::fromRaw(0, 0, 0),
                           basic_sVector<int>::fromRaw(overlay->getTextWidth() * fx::ONE,
                                                       overlay->getTextHeight(0, nullptr) * fx::ONE, 0));
}

void setLayoutBox(FontOverlay* overlay, int width, int height)
{
    // Takes whole pixels, unlike the fixed-point boxes around it. The flags must be set by hand
    // because the fields are written directly.
    if (!overlay) return;
    overlay->boxWidth = width;
    overlay->boxHeight = height;
    overlay->flags |= FontOverlay::FLAG_BOX_STALE | FontOverlay::FLAG_CHANGED;
}

} // namespace

void ButtonTextColours::setDefaults(std::uint16_t colour)
{
    // Only these four states and the two disabled ones are written; a colour stored earlier for
    // another state survives.
    for (auto state : {ButtonState::UP, ButtonState::DOWN, ButtonState::GO_UP, ButtonState::GO_DOWN})
        m_colours[state] = colour;
    m_colours[ButtonState::DISABLED_UP] = m_colours[ButtonState::DISABLED_DOWN] = DISABLED_GREY;
}

void ButtonTextColours::set(ButtonState::Type state, std::uint16_t colour, ButtonState::Type current, Object& label)
{
    m_colours[state] = colour;
    if (state == current) label.setColor(colour);
}

// ---------------------------------------------------------------------------

MenuButton::MenuButton(const std::wstring& text, std::uint32_t id, const std::string& resourceName, bool loadParams,
                       std::uint16_t textColour, const std::string& fontName)
    : NewButton(id, resourceName, loadParams),
      m_label(fontByName(fontName.c_str()), text, NewLabel::LEFT_OR_TOP, NewLabel::LEFT_OR_TOP, "", fx::ONE, false)
{
    // Camera 0 whatever the screen arrangement, not the parent's.
    m_label.setCameraIndex(0);
    m_label.setSwappedCameraIndex(0);
    Object::add(&m_label);
    // The label was built at LEFT_OR_TOP and is centred only now that Object::add has made it a
    // child of this button.
    m_label.setAlignment(NewLabel::PARENT_CENTER, NewLabel::LEFT_OR_TOP);
    m_label.setAlignment(NewLabel::PARENT_CENTER, NewLabel::PARENT_CENTER);
    // Going through setStateColor also colours the label at once when the button is already in
    // that state.
    for (auto state : {ButtonState::UP, ButtonState::DOWN, ButtonState::GO_UP, ButtonState::GO_DOWN})
        setStateColor(state, textColour);
    setStateColor(ButtonState::DISABLED_UP, ButtonTextColours::DISABLED_GREY);
    setStateColor(ButtonState::DISABLED_DOWN, ButtonTextColours::DISABLED_GREY);
}

MenuButton::~MenuButton()
{
    // Members are destroyed before the base class, so the label must leave the child list while
    // that list still exists. The check covers a label that was already taken out.
    if (m_label.getParent() == this) Object::remove(&m_label);
}

bool MenuButton::instanceOf(unsigned id) const
{
    // NewButton's id is tested here and the search goes on at Component, so ids added to
    // NewButton::instanceOf are not picked up by themselves.
    return id == CLASS_ID || id == NewButton::CLASS_ID || Component::instanceOf(id);
}

void MenuButton::update()
{
    // Another effect on the button postpones the next beat until it is gone.
    if (!m_pulse || !getRunningEffects().empty() || !getQueuedEffects().empty()) return;
    const basic_uVector<int> one = basic_uVector<int>::fromRaw(fx::ONE, fx::ONE, fx::ONE);
    const basic_uVector<int> big = basic_uVector<int>::fromRaw(PULSE_SCALE, PULSE_SCALE, PULSE_SCALE);
    // Both effects are queued in one frame and share a time line: 300 to 308 grows from 1 to
    // 4915/4096, about 1.2, and 308 to 316 shrinks back. The second must start where the first
    // ends, in time and in scale, or the pulse would jump. Once both are gone, the next update
    // queues a new beat with its own rest.
    pushEffect(new ScaleEffect(PULSE_REST, PULSE_REST + PULSE_STEP, one, big));
    pushEffect(new ScaleEffect(PULSE_REST + PULSE_STEP, PULSE_REST + 2 * PULSE_STEP, big, one));
}

void MenuButton::setState(ButtonState::Type state, bool send)
{
    // The base goes first and getState is asked afterwards, so the colour matches the state the
    // button really ended in, not just the one requested.
    NewButton::setState(state, send);
    m_colours.apply(getState(), m_label);
}

void MenuButton::setStateColor(ButtonState::Type state, std::uint16_t colour)
{
    m_colours.set(state, colour, getState(), m_label);
}

// ---------------------------------------------------------------------------

TextButton::TextButton(std::uint32_t id, const char* fontName, const std::wstring& text, Label::HorAlign hor,
                       Label::VerAlign ver, std::uint16_t textColour)
    : NewButton(id, "", true), m_label(fontName, text, hor, ver, nullptr)
{
    buildBare(textColour);
}

TextButton::TextButton(std::uint32_t id, const FontRef& font, const std::wstring& text, Label::HorAlign hor,
                       Label::VerAlign ver, std::uint16_t textColour)
    : NewButton(id, "", true), m_label(font, text, hor, ver, nullptr)
{
    buildBare(textColour);
}

TextButton::TextButton(std::uint32_t id, const std::string& resourceName, const char* fontName, bool autoSize,
                       bool loadParams, const std::wstring& text, Label::HorAlign hor, Label::VerAlign ver,
                       std::uint16_t textColour)
    : NewButton(id, resourceName, loadParams), m_label(fontName, text, Label::LEFT, Label::TOP, nullptr),
      m_autoSize(autoSize)
{
    // The label was built with LEFT and TOP; the wanted alignments are set in buildWithArt.
    buildWithArt(text, hor, ver, textColour);
}

TextButton::TextButton(std::uint32_t id, const std::string& resourceName, const FontRef& font, bool autoSize,
                       bool loadParams, const std::wstring& text, Label::HorAlign hor, Label::VerAlign ver,
                       std::uint16_t textColour)
    : NewButton(id, resourceName, loadParams), m_label(font, text, Label::LEFT, Label::TOP, nullptr),
      m_autoSize(autoSize)
{
    buildWithArt(text, hor, ver, textColour);
}

TextButton::~TextButton()
{
    if (m_label.getParent() == this) Object::remove(&m_label);
}

void TextButton::buildBare(std::uint16_t textColour)
{
    // The box is measured from the text once. m_autoSize stays false for bare buttons, so setText
    // later leaves this box alone.
    NewButton::setBoundingBox(textBox(m_label.getOverlay()));
    Object::add(&m_label);
    m_label.setPosition(basic_sVector<int>::fromRaw(0, 0, 0));
    m_colours.setDefaults(textColour);
    m_colours.apply(getState(), m_label);
}

// Sets the text and alignments, adds the label, then settles who decides the size. With autoSize
// the button takes the label's box and the layout box becomes the text's own size; otherwise the
// button's box stays and the layout box is fitted to it. Colours come last, when the label is in
// place.
void TextButton::buildWithArt(const std::wstring& text, Label::HorAlign hor, Label::VerAlign ver,
                              std::uint16_t textColour)
{
    FontOverlay* overlay = m_label.getOverlay();
    if (overlay) {
        overlay->setText(text.c_str());
        overlay->setTextOffset(0);
    }
    // The setters only store an alignment, so each is followed by a reposition. The label has no
    // parent yet, so parent-relative values take effect after Object::add.
    m_label.reposition();
    m_label.setHorAlign(hor);
    m_label.reposition();
    m_label.setVerAlign(ver);
    m_label.reposition();
    m_label.setPriority(2);
    Object::add(&m_label);
    if (m_autoSize) {
        NewButton::setBoundingBox(m_label.getBoundingBox());
        const basic_sBox<int> t = textBox(overlay);
        setLayoutBox(overlay, fx::toPixels(t.max.x.raw()), fx::toPixels(t.max.y.raw()));
    } else {
        // For a button box from (10, 4) to (90, 24) the layout box becomes 80 by 20 pixels.
        const basic_sBox<int> b = getBoundingBox();
        m_label.setPosition(b.min);
        setLayoutBox(overlay, fx::toPixels(b.max.x.raw() - b.min.x.raw()), fx::toPixels(b.max.y.raw() - b.min.y.raw()));
    }
    // The layout width has just changed and enters the horizontal placement, so the label is
    // placed once more. This also replaces the position set in the branch above.
    m_label.reposition();
    m_colours.setDefaults(textColour);
    m_colours.apply(getState(), m_label);
}

void TextButton::setState(ButtonState::Type state, bool send)
{
    NewButton::setState(state, send);
    m_colours.apply(getState(), m_label);
}

void TextButton::setStateColor(ButtonState::Type state, std::uint16_t colour)
{
    m_colours.set(state, colour, getState(), m_label);
}

void TextButton::setText(const std::wstring& text)
{
    // Without an overlay there is no text to change, but the steps below still run.
    if (FontOverlay* overlay = m_label.getOverlay()) {
        overlay->setText(text.c_str());
        overlay->setTextOffset(0);
    }
    m_label.reposition();
    // The label's box is read only after the new text is in, so the button gets the new size.
    if (m_autoSize) setBoundingBox(m_label.getBoundingBox());
}

} // namespace dslib
