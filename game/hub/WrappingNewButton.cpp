/*
 * Implements a button whose look follows a state, with art found by adding a suffix per state to
 * one resource name. checkTouching decides whether pen or keys hit it, touch turns presses and
 * releases into state changes, and update finishes the moving states when their animation ends.
 * These all go through setState, which swaps the art, restarts the animation, reapplies the
 * palette and tells listeners. A second sprite, present only with target art, fades in and out as
 * the highlight. Boxes come from the main sprite unless one was set explicitly.
 */
#include "game/hub/WrappingNewButton.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/core/LayoutKeys.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/JsonPasses.h"
#include "dslib/data/JsonValue.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/ui/HighlightFade.h"
#include "game/foundation/FactoryWrapSpriteObject.h"

namespace dslib {

namespace {

// Indexed by state value in toString, so the order has to follow ButtonState::Type.
const char* const s_stateNames[ButtonState::COUNT] = {"UP",          "DOWN",          "GO_UP",  "GO_DOWN",
                                                      "DISABLED_UP", "DISABLED_DOWN", "TARGET", "INTRO"};

ResourceManager* resources()
{
    return theDSLib ? theDSLib->resourceManager : nullptr;
}

// The remaining states play once, which is what lets update notice their end and move on.
bool loopsIn(ButtonState::Type s)
{
    return s == ButtonState::UP || s == ButtonState::DOWN || s == ButtonState::DISABLED_UP ||
           s == ButtonState::DISABLED_DOWN;
}

// A 20.12 value rounded down to a whole pixel, still in 20.12; kept in 64
// bits, as a mirrored box's distances from the pivot may not fit in 32.
std::int64_t wholePixelFloor64(std::int64_t v)
{
    // With 4096 units to a pixel, 6144 (1.5 pixels) becomes 4096 and -6144 becomes -8192.
    return fx::fromPixels64(fx::toPixels64(v));
}

} // namespace

WrappingNewButton::WrappingNewButton(unsigned id, const std::string& resourceName, bool loadParams)
    : Component(id), m_event{this, id, ButtonState::UP, ButtonState::UP}, m_resourceName(resourceName),
      m_loadParams(loadParams)
{
    // An unnamed button has no sprite until setResourceName finds art for it.
    if (m_resourceName.empty()) return;
    // Nothing is applied during this loop, as the sprite is chosen below once it is known which
    // states have art.
    for (int s = 0; s < ButtonState::COUNT; ++s)
        mapStateToAnim(ButtonState::Type(s), NewButton::ms_defaultSuffixes[s], false, s == ButtonState::UP);
    ButtonState::Type initial = ButtonState::UP;
    if (hasArt(ButtonState::INTRO)) {
        m_sprite = makeSprite(m_stateArt[ButtonState::INTRO]);
        m_sprite->playAnim(false, false);
        initial = ButtonState::INTRO;
    }
    // With intro art the sprite already exists and is kept; later states only swap its resource.
    // The highlight is created only when there is UP art as well.
    if (hasArt(ButtonState::UP)) {
        if (!m_sprite) m_sprite = makeSprite(m_stateArt[ButtonState::UP]);
        if (hasArt(ButtonState::TARGET)) {
            m_targetSprite = new game::FactoryWrapSpriteObject(m_stateArt[ButtonState::TARGET],
                                                               NewSpriteObject::TYPE_BILLBOARD, m_loadParams);
            m_targetSprite->setPriority(1);
            m_targetSprite->setOpacity(0);
            m_targetSprite->setVisible(false);
            add(m_targetSprite);
        }
    }
    // Silent, since this is the starting state and not a change that listeners should act on.
    setState(initial, false);
}

WrappingNewButton::~WrappingNewButton()
{
    // Delete accepts null, so a button without art or highlight needs no test here.
    delete m_targetSprite;
    delete m_sprite;
}

game::FactoryWrapSpriteObject* WrappingNewButton::makeSprite(const ResourceRef<ResourceData, 0>& art)
{
    auto* sprite = new game::FactoryWrapSpriteObject(art, NewSpriteObject::TYPE_BILLBOARD, m_loadParams);
    add(sprite);
    return sprite;
}

bool WrappingNewButton::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Component::instanceOf(id);
}

// Looks up and stores the art of one state, replacing what was stored even when nothing is found.
// With apply set, the art is also shown at once, but only if it belongs to the current state or
// there is no sprite yet.
void WrappingNewButton::mapStateToAnim(ButtonState::Type state, const std::string& suffix, bool apply, bool required)
{
    ResourceManager* manager = resources();
    const std::string name = m_resourceName + suffix;
    ResourceRef<ResourceData, 0> art;
    if (manager)
        art = required ? manager->get(name) : manager->getNonSafe(name);
    else
        DSLIB_DATA_LOG("WrappingNewButton: no resource manager for \"%s\"\n", name.c_str());
    m_stateArt[state] = art;
    if (!apply || !art || (m_sprite && m_state != state)) return;
    if (m_sprite)
        m_sprite->setResource(art, m_loadParams);
    else
        m_sprite = makeSprite(art);
    // A sprite made just above does not know the button's opacity yet, so it is handed over here.
    m_sprite->setOpacity(getOpacity());
    applyPalette();
}

// Puts the named palette on the main sprite. It is called again after art changes, in both
// mapStateToAnim and setState, and does nothing without a palette name, a sprite or a resource
// manager.
void WrappingNewButton::applyPalette()
{
    ResourceManager* manager = resources();
    if (m_paletteName.empty() || !m_sprite || !manager) return;
    ResourceRef<ResourceData, 0> palette = manager->getNonSafe(m_paletteName + ".ntfp");
    ResourceLoader* loader = palette.getLoader();
    if (!loader) return;
    // The palette data is held loaded only while it is handed to the sprite; each load here needs
    // its matching unload.
    loader->load();
    if (m_sprite->getSprite()) m_sprite->getSprite()->setPalette(palette, 0, 0);
    loader->unload();
}

void WrappingNewButton::setResourceName(const std::string& name)
{
    setResourceName(name, NewButton::ms_defaultSuffixes);
}

void WrappingNewButton::setResourceName(const std::string& name, const char* const suffixes[ButtonState::COUNT])
{
    m_resourceName = name;
    for (int s = 0; s < ButtonState::COUNT; ++s)
        mapStateToAnim(ButtonState::Type(s), suffixes[s] ? suffixes[s] : "", true, s == ButtonState::UP);
}

void WrappingNewButton::setPaletteName(const std::string& name)
{
    m_paletteName = name;
    // Mapping the names again is what brings the palette to the sprite, through the state that is
    // showing. It uses the default suffixes.
    setResourceName(m_resourceName);
}

void WrappingNewButton::showArt(ButtonState::Type state)
{
    if (m_sprite && hasArt(state)) m_sprite->setResource(m_stateArt[state], m_loadParams);
}

void WrappingNewButton::setState(ButtonState::Type state, bool send)
{
    const ButtonState::Type previous = m_state;
    m_state = state;
    const bool known = state >= 0 && state < ButtonState::COUNT;
    if (m_sprite && known && hasArt(state)) {
        m_sprite->setResource(m_stateArt[state], m_loadParams);
    } else {
        switch (state) {
        case ButtonState::UP: return;
        case ButtonState::DOWN:
        case ButtonState::DISABLED_UP: showArt(ButtonState::UP); break;
        case ButtonState::DISABLED_DOWN:
            if (hasArt(ButtonState::DISABLED_UP))
                showArt(ButtonState::DISABLED_UP);
            else if (hasArt(ButtonState::DOWN))
                showArt(ButtonState::DOWN);
            else
                showArt(ButtonState::UP);
            break;
        case ButtonState::GO_UP:
        case ButtonState::GO_DOWN:
            // No art for the move: it passes on at once, telling listeners
            // about the move first.
            sendEvent(send, previous);
            // Example without GO_DOWN art: a press from UP first reports GO_DOWN with previous UP,
            // then this nested call reports DOWN with previous GO_DOWN.
            setState(state == ButtonState::GO_UP ? ButtonState::UP : ButtonState::DOWN, send);
            // Both events are out by now, so the send at the end of this outer call must stay
            // quiet.
            send = false;
            break;
        default: break;
        }
    }
    // Reads m_state and not the argument, because the nested call above may have moved on from
    // GO_DOWN to DOWN, which loops.
    if (m_sprite) m_sprite->playAnim(loopsIn(m_state), false);
    applyPalette();
    sendEvent(send, previous);
    // Makes update wait until the new state has been drawn at least once before it may end it.
    if (state != previous) m_renderedSinceChange = false;
}

void WrappingNewButton::sendEvent(bool send, ButtonState::Type previous)
{
    if (!send) return;
    // The state is taken from the member, so it has to be set before this call.
    m_event.state = m_state;
    m_event.previous = previous;
    // The sender walks its list safely: a listener may unsubscribe itself.
    Sender<ButtonEvent>::send(m_event);
}

void WrappingNewButton::update()
{
    // A moving state ends when its animation has stopped and it was drawn; without a sprite there
    // is nothing to wait for.
    if (!m_sprite || (!m_sprite->isAnimPlaying() && m_renderedSinceChange)) {
        // In this mode a finished press goes straight to UP, since touch leaves an early release
        // for this place to complete.
        if (m_releaseWaitsForPress) {
            if (m_state == ButtonState::GO_UP || m_state == ButtonState::GO_DOWN) setState(ButtonState::UP, true);
        } else {
            if (m_state == ButtonState::GO_DOWN) setState(ButtonState::DOWN, true);
            // A listener of that DOWN may already have asked for GO_UP.
            if (m_state == ButtonState::GO_UP) setState(ButtonState::UP, true);
        }
    }
    // target and untarget only set the direction of the fade; the opacity itself changes here.
    stepHighlightFade(m_targetSprite, m_targetFadeDelta, m_targetMaxOpacity);
    // The end of the intro is not reported to listeners.
    if (m_state == ButtonState::INTRO && m_sprite && !m_sprite->isAnimPlaying()) setState(ButtonState::UP, false);
}

void WrappingNewButton::render()
{
    m_renderedSinceChange = true;
}

void WrappingNewButton::target()
{
    Component::target();
    if (!m_targetSprite) return;
    if (!isVisible()) {
        m_targetSprite->setVisible(false);
        return;
    }
    // The fade in starts from zero opacity, and update adds the positive step.
    m_targetFadeDelta = m_targetFadeStep;
    m_targetSprite->setOpacity(0);
    m_targetSprite->setVisible(true);
    m_targetSprite->playAnim(false, false);
}

void WrappingNewButton::untarget()
{
    Component::untarget();
    if (!m_targetSprite) return;
    if (!isVisible()) {
        m_targetSprite->setVisible(false);
        return;
    }
    // The sprite stays visible so that it can fade out from its present opacity. Negation widens
    // the value to int, hence the cast back.
    m_targetFadeDelta = static_cast<std::int16_t>(-m_targetFadeStep);
    m_targetSprite->setVisible(true);
}

// Switches between UP and DISABLED_UP without telling listeners. A press that was under way is
// dropped, because enabling returns to UP from whatever other state the button was in.
void WrappingNewButton::setEnabled(bool enabled)
{
    Object::setEnabled(enabled);
    if (enabled && m_state != ButtonState::UP)
        setState(ButtonState::UP, false);
    else if (!enabled && m_state != ButtonState::DISABLED_UP)
        setState(ButtonState::DISABLED_UP, false);
    if (m_sprite) m_sprite->setColor(enabled ? 0x7FFF : m_disabledColor);
}

// Tests the pen first, then the focus keys, then the press keys. The pen position is converted for
// the wrapping world through the button's camera before it is compared with the touch box.
bool WrappingNewButton::checkTouching(const InputEvent& event, bool touchable) const
{
    if (!touchable) return false;
    if (event.touching) {
        const basic_uVector<int> point = game::FactoryWrapSpriteObject::getWrappingTouchPos(
            getCameraIndex(),
            basic_uVector<int>::fromRaw(fx::fromPixels(int(event.x)), fx::fromPixels(int(event.y)), 0));
        const basic_sBox<int> box = getTouchBox();
        auto inside = [](std::int32_t v, std::int32_t lo, std::int32_t hi) {
            // Whole pixels are compared and both edges count: a box from 10 to 20 includes points
            // at 10 and at 20.
            return fx::toPixels(lo) <= fx::toPixels(v) && fx::toPixels(v) <= fx::toPixels(hi);
        };
        if (inside(point.x.raw(), box.min.x.raw(), box.max.x.raw()) &&
            inside(point.y.raw(), box.min.y.raw(), box.max.y.raw()) &&
            inside(point.z.raw(), box.min.z.raw(), box.max.z.raw()))
            return true;
    }
    // A focus key starts a touch only when newly pressed and when this button is the last one
    // targeted. If it is merely held, the answer is whether a touch is already running. With keys
    // 3 and lastKeys 1, only bit 2 is new.
    if (m_focusKeys & event.keys)
        return (isTarget() && ms_pLastTarget == this && (m_focusKeys & event.keys & ~event.lastKeys))
                   ? true
                   : hasFlag(FLAG_TOUCHING);
    // Press keys follow the same rule of new or already touching, but need no target.
    if (m_pressKeys & event.keys) return (m_pressKeys & event.keys & ~event.lastKeys) ? true : hasFlag(FLAG_TOUCHING);
    return false;
}

bool WrappingNewButton::touch(const InputEvent&)
{
    // A disabled button still reports the touch as handled, but its state does not change.
    if (!isEnabled()) return true;
    if (isFirstTouch()) {
        if (m_focusKeys && !isTarget()) target();
        // A release still animating is completed first, so listeners see UP before the next
        // GO_DOWN.
        if (m_state == ButtonState::GO_UP) setState(ButtonState::UP, true);
        setState(ButtonState::GO_DOWN, true);
    } else if (isFirstRelease()) {
        if (m_state == ButtonState::GO_DOWN) {
            // The press animation may run to its end; update then takes the button to UP, and no
            // GO_UP is sent for this release.
            if (m_releaseWaitsForPress && m_sprite && m_sprite->isAnimPlaying()) return true;
            setState(ButtonState::DOWN, true);
        }
        // The state is read afresh, since a quick release has just gone from GO_DOWN to DOWN
        // above, and a listener may have changed it.
        if (m_state == ButtonState::DOWN) setState(ButtonState::GO_UP, true);
    }
    return true;
}

// Returns the explicit box if there is one, otherwise the sprite's box, mirrored about the
// drawable's pivot on each flipped axis.
basic_sBox<int> WrappingNewButton::getBoundingBox() const
{
    if (m_hasExplicitBox || !m_sprite) return m_boundingBox;
    basic_sBox<int> box = m_sprite->getBoundingBox();
    const BillboardNewSprite* drawable = m_sprite->getSprite();
    if (!drawable) return box;
    auto mirror = [](X<int, 12u>& lo, X<int, 12u>& hi, std::int64_t pivot) {
        // Both old edges are copied first because lo is overwritten before hi is computed. With
        // the pivot at 16 pixels, a box from 10 to 30 becomes 2 to 22.
        const std::int64_t oldLo = lo.raw(), oldHi = hi.raw();
        lo = X<int, 12u>::fromRaw(static_cast<int>(pivot - wholePixelFloor64(oldHi - pivot)));
        hi = X<int, 12u>::fromRaw(static_cast<int>(pivot - wholePixelFloor64(oldLo - pivot)));
    };
    if (drawable->m_flags & BillboardNewSprite::FLIP_H) mirror(box.min.x, box.max.x, drawable->m_pivot.x.raw());
    if (drawable->m_flags & BillboardNewSprite::FLIP_V) mirror(box.min.y, box.max.y, drawable->m_pivot.y.raw());
    return box;
}

basic_sBox<int> WrappingNewButton::getBoundingBox()
{
    // The cast selects the const overload; without it this method would call itself without end.
    // The result is also stored in the base class's box.
    m_boundingBox = static_cast<const WrappingNewButton*>(this)->getBoundingBox();
    return m_boundingBox;
}

basic_sBox<int> WrappingNewButton::getAbsBoundingBox() const
{
    if (m_hasExplicitBox || !m_sprite) return Object::getAbsBoundingBox();
    const basic_sBox<int> box = getBoundingBox();
    const basic_sVector<int> pivot = m_sprite->getSprite() ? m_sprite->getSprite()->m_pivot : basic_sVector<int>();
    const basic_sVector<int> scale = getScale();
    const basic_sVector<int>& at = getAbsPosition();
    auto axis = [](int v, int p, int s, int a) {
        // Scales the distance from the pivot and adds the position: corner 30, pivot 16, scale 2
        // and position 100 give 128.
        return static_cast<int>(a + fx::mulRounded64(s, std::int64_t(v) - p));
    };
    auto corner = [&](const basic_sVector<int>& c) {
        return basic_sVector<int>::fromRaw(axis(c.x.raw(), pivot.x.raw(), scale.x.raw(), at.x.raw()),
                                           axis(c.y.raw(), pivot.y.raw(), scale.y.raw(), at.y.raw()),
                                           axis(c.z.raw(), pivot.z.raw(), scale.z.raw(), at.z.raw()));
    };
    return basic_sBox<int>(corner(box.min), corner(box.max));
}

void WrappingNewButton::setBoundingBox(const basic_sBox<int>& box)
{
    // With this flag set, the box getters stop deriving their result from the sprite.
    m_hasExplicitBox = true;
    Object::setBoundingBox(box);
}

basic_sVector<int> WrappingNewButton::getScale() const
{
    return scaleOf(m_sprite);
}

void WrappingNewButton::setScale(const basic_sVector<int>& scale)
{
    scaleChild(m_sprite, scale);
}

void WrappingNewButton::setColor(unsigned short color)
{
    colourWithChild(m_sprite, color);
}

void WrappingNewButton::setOpacity(int opacity)
{
    opacityWithChild(m_sprite, opacity);
}

void WrappingNewButton::setId(std::uint32_t id)
{
    // The event keeps its own copy of the id, which listeners compare with the button's, so the
    // two must change together.
    m_event.id = id;
    Component::setId(id);
}

std::string WrappingNewButton::toString() const
{
    // The range test guards the table index; a state outside it is printed as UNKNOWN.
    const char* name = (m_state >= 0 && m_state < ButtonState::COUNT) ? s_stateNames[m_state] : "UNKNOWN";
    return Component::toString() + "::<Button:" + " [state=" + name + "]>";
}

// Reads the layout data once per pass and returns 0 only when the base class refuses it. The order
// matters: the resource creates the sprite that the effect needs, and enabled comes last because
// the resource step puts the state back to UP.
int WrappingNewButton::assignFromJsonData(const Json::JsonValue* value)
{
    if (!Component::assignFromJsonData(value)) return 0;
    Json::JsonValue unused;
    const bool twoPasses = getNumPassesForJsonData(value, unused) == 2;
    forEachJsonPass(*this, value, [&](const Json::JsonValue& v) {
        if (const Json::JsonValue& resource = v.getByHash(dslib::layoutkey::resource); !resource.isEmptyValue()) {
            const Json::JsonValue& load = v.getByHash(dslib::layoutkey::loadParams);
            // With two passes, a true value from earlier is kept when this pass does not mention
            // the setting. It is settled before the resource name, whose mapping uses it.
            if (!(twoPasses && m_loadParams && load.isEmptyValue())) m_loadParams = load.asBool();
            setResourceName(resource.asString());
            setState(ButtonState::UP, false);
        }
        if (const Json::JsonValue& vfx = v.getByHash(dslib::layoutkey::vfx); !vfx.isEmptyValue()) {
            const int preset = vfx.asInt();
            // Only presets 1 to 3 are passed on, and only if a sprite and an effect function
            // exist.
            if (m_sprite && preset >= 1 && preset <= 3 && NewSpriteObject::ms_pApplyVfxFunc)
                NewSpriteObject::ms_pApplyVfxFunc(m_sprite, preset);
        }
        if (const Json::JsonValue& enabled = v.getByHash(dslib::layoutkey::enabled); !enabled.isEmptyValue())
            setEnabled(enabled.asBool());
    });
    return 1;
}

} // namespace dslib
