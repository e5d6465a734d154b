/*
 * Runs a button as a small state machine over one sprite. setState is the centre: it stores the
 * state, sends the event, then plays the state's animation or falls back to another. Touches start
 * GO_DOWN and GO_UP, and update turns them into DOWN and UP when the sprite has paused. The keypad
 * focus works apart from this: target and untarget set the sign of the highlight's fade step,
 * which update applies.
 */
#include "dslib/ui/Button.h"
#include "dslib/ui/HighlightFade.h"

#include "dslib/core/Input.h"
#include "dslib/render/Sprite.h"
#include "dslib/render/SpriteObject.h"

namespace dslib {

Button::Button(std::uint32_t id, const SpriteAnimset* animset, bool) : Component(id)
{
    if (animset) {
        m_main = new SpriteObject(*animset, 0);
        Sprite* s = m_main->getSprite();
        if (s && s->hasAnimation(ButtonState::TARGET)) m_highlight = new SpriteObject(*animset, ButtonState::TARGET);
    }
    if (m_main) Object::add(m_main);
    if (m_highlight) {
        m_highlight->setPriority(1);
        m_highlight->setOpacity(0);
        m_highlight->setVisible(false);
        Object::add(m_highlight);
    }
    m_event.button = nullptr; // the newer button's record type: this button is no NewButton
    m_event.id = id;
    setState(ButtonState::UP, false);
}

Button::~Button()
{
    // Each part is taken out of the child list before it is deleted, so the list is not left with
    // a dangling pointer.
    for (SpriteObject* part : {m_highlight, m_main}) {
        if (!part) continue;
        Object::remove(part);
        delete part;
    }
}

Sprite* Button::sprite() const
{
    return m_main ? m_main->getSprite() : nullptr;
}

bool Button::has(unsigned state) const
{
    Sprite* s = sprite();
    return s && state < 7 && s->hasAnimation(m_animations[state]);
}

void Button::play(unsigned animation)
{
    Sprite* s = sprite();
    if (!s) return;
    s->setAnimation(animation);
    s->setFrame(0);
    s->play(false);
}

bool Button::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Component::instanceOf(id);
}

// The event goes out before the art is looked at, and a fallback may call setState again. Without
// art, setState(GO_DOWN, true) from UP sends UP to GO_DOWN and then GO_DOWN to DOWN, so listeners
// still see both steps.
void Button::setState(ButtonState::Type state, bool send)
{
    const auto previous = static_cast<ButtonState::Type>(m_state);
    m_state = state;
    if (send) {
        m_event.id = getId();
        m_event.state = state;
        m_event.previous = previous;
        Sender<ButtonEvent>::send(m_event);
    }
    if (has(state)) {
        play(m_animations[state]);
        return;
    }
    switch (state) {
    case ButtonState::GO_UP: setState(ButtonState::UP, send); return;
    case ButtonState::GO_DOWN: setState(ButtonState::DOWN, send); return;
    case ButtonState::DOWN:
    case ButtonState::DISABLED_UP:
        if (sprite()) play(m_animations[ButtonState::UP]);
        return;
    case ButtonState::DISABLED_DOWN:
        for (unsigned fallback : {ButtonState::DISABLED_UP, ButtonState::DOWN, ButtonState::UP})
            if (has(fallback)) {
                play(m_animations[fallback]);
                return;
            }
        return;
    default: return;
    }
}

void Button::mapStateToAnimAndUpdate(unsigned state, unsigned animation)
{
    if (state >= 7) return;
    m_animations[state] = static_cast<std::uint16_t>(animation);
    // A new mapping restarts the art at once if the button is in that state; otherwise it waits
    // for the next setState.
    if (state == m_state && has(state)) play(animation);
}

void Button::update()
{
    Sprite* s = sprite();
    // A paused sprite is taken as the end of the transition that play started; a missing sprite
    // counts as finished too.
    if (!s || s->isPaused()) {
        if (m_state == ButtonState::GO_UP)
            setState(ButtonState::UP, true);
        else if (m_state == ButtonState::GO_DOWN)
            setState(ButtonState::DOWN, true);
    }
    stepHighlightFade(m_highlight, m_highlightStep, m_highlightMax);
}

bool Button::checkTouching(const InputEvent& event, bool allowed) const
{
    // When touches are not allowed the base is not called, so its key navigation and its update of
    // ms_pLastTarget are skipped as well.
    return allowed && Component::checkTouching(event, true);
}

bool Button::touch(const InputEvent&)
{
    if (!hasFlag(FLAG_ENABLED)) return true;
    const std::uint32_t f = getFlags();
    constexpr std::uint32_t PRESS_MASK = FLAG_TOUCHING | FLAG_WAS_TOUCHING | FLAG_DRAG_CANDIDATE | FLAG_DRAGGING;
    if ((f & PRESS_MASK) == FLAG_TOUCHING) {
        // A release still playing is closed first, so listeners get UP before the new GO_DOWN.
        if (m_state == ButtonState::GO_UP) setState(ButtonState::UP, true);
        setState(ButtonState::GO_DOWN, true);
    } else if ((f & (FLAG_TOUCHING | FLAG_WAS_TOUCHING)) == FLAG_WAS_TOUCHING) {
        // These two tests run in sequence: a quick tap released during GO_DOWN sends DOWN, then
        // GO_UP, while a button already in DOWN goes straight to GO_UP.
        if (m_state == ButtonState::GO_DOWN) setState(ButtonState::DOWN, true);
        if (m_state == ButtonState::DOWN) setState(ButtonState::GO_UP, true);
    }
    return true;
}

void Button::target()
{
    // The base call must come first: if this button already holds the focus, it runs untarget
    // here, which would otherwise turn the fade step negative after it was set.
    Component::target();
    if (!m_highlight) return;
    if (!isVisible()) {
        m_highlight->setVisible(false);
        return;
    }
    m_highlightStep = m_highlightSpeed;
    m_highlight->setOpacity(0);
    m_highlight->setVisible(true);
    if (Sprite* s = m_highlight->getSprite()) {
        s->setFrame(0);
        s->play(false);
    }
}

void Button::untarget()
{
    Component::untarget();
    if (!m_highlight) return;
    if (isVisible())
        m_highlightStep = static_cast<std::int16_t>(-m_highlightSpeed);
    else
        m_highlight->setVisible(false);
}

void Button::setEnabled(bool enabled)
{
    Object::setEnabled(enabled);
    if (enabled) {
        if (m_state == ButtonState::UP) return;
        setState(ButtonState::UP, true);
        if (m_main) m_main->setColor(0x7fff);
        return;
    }
    if (m_state == ButtonState::DISABLED_UP) return;
    setState(ButtonState::DISABLED_UP, true);
    // The tint stands in for missing disabled art; enabling sets 0x7fff again.
    if (m_main && !has(ButtonState::DISABLED_UP)) m_main->setColor(0x4210);
}

basic_sBox<int> Button::getBoundingBox() const
{
    if (m_explicitBox || !m_main) return Object::getBoundingBox();
    return m_main->getBoundingBox();
}

void Button::setBoundingBox(const basic_sBox<int>& box)
{
    m_explicitBox = true;
    Object::setBoundingBox(box);
}

basic_sVector<int> Button::getScale() const
{
    return m_main ? m_main->getScale() : basic_sVector<int>::fromRaw(fx::ONE, fx::ONE, fx::ONE);
}

void Button::setScale(const basic_sVector<int>& scale)
{
    if (m_main) m_main->setScale(scale);
}

void Button::setColor(unsigned short color)
{
    Object::setColor(color);
    if (m_main) m_main->setColor(color);
}

void Button::setOpacity(int opacity)
{
    Object::setOpacity(opacity);
    if (m_main) m_main->setOpacity(opacity);
}

std::string Button::toString() const
{
    static const char* const names[] = {"UP",          "DOWN",          "GO_UP",  "GO_DOWN",
                                        "DISABLED_UP", "DISABLED_DOWN", "TARGET", "INTRO"};
    return Component::toString() + "::<Button:" + " [state=" + (m_state < 8 ? names[m_state] : "Unknown") + "]>";
}

} // namespace dslib
