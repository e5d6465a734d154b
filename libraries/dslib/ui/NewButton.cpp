/*
 * Looks up one piece of art per button state, shows the current state's art on a single child
 * sprite and sends a ButtonEvent as the state changes. Input arrives through checkTouching and
 * touch, which start the moving states; update ends them once their animation has stopped. Both go
 * through setState, which picks the art, falls back where some is missing, starts the animation
 * and calls sendEvent. A second sprite, the highlight, is started by target, turned round by
 * untarget and stepped by update. Buttons share the look-ups of recently used names through
 * setResourceName.
 */
#include "dslib/ui/NewButton.h"
#include "dslib/ui/HighlightFade.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/core/LayoutKeys.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/JsonPasses.h"
#include "dslib/data/JsonValue.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/scene/NewSpriteObject.h"

#include <array>
#include <cstdint>

namespace dslib {

namespace {

// Indexed by the numeric state, so the order must follow ButtonState::Type.
const char* const s_stateNames[ButtonState::COUNT] = {"UP",          "DOWN",          "GO_UP",  "GO_DOWN",
                                                      "DISABLED_UP", "DISABLED_DOWN", "TARGET", "INTRO"};

ResourceManager* resources()
{
    return theDSLib ? theDSLib->resourceManager : nullptr;
}

bool restingState(ButtonState::Type s)
{
    // The moving states and INTRO are left out: update waits for their animation to stop, while
    // setState passes this result to playAnim.
    return s == ButtonState::UP || s == ButtonState::DOWN || s == ButtonState::DISABLED_UP ||
           s == ButtonState::DISABLED_DOWN;
}

// Floor to whole pixels, in 20.12.
std::int64_t wholeFloor(std::int64_t v)
{
    return fx::fromPixels64(fx::toPixels64(v));
}

} // namespace

// In the order of ButtonState::Type: GO_UP is 2, so index 2 holds "_go_up". setResourceName also
// compares this array's address when it looks for remembered art.
const char* const NewButton::ms_defaultSuffixes[ButtonState::COUNT] = {
    "_up", "_down", "_go_up", "_go_down", "_disabled_up", "_disabled_down", "_target", "_intro"};

NewButton::NewButton(std::uint32_t id, const std::string& resourceName, bool loadParams)
    : Component(id), m_event{this, id, ButtonState::UP, ButtonState::UP}, m_resourceName(resourceName),
      m_loadParams(loadParams)
{
    // Without a name there is no art and no sprite; a later setResourceName makes the sprite from
    // the first art it finds.
    if (m_resourceName.empty()) return;
    // With apply false the look-ups just fill m_art. Otherwise UP, looked up first, would create
    // the sprite before the intro art is known.
    for (int s = 0; s < ButtonState::COUNT; ++s)
        mapStateToAnim(ButtonState::Type(s), ms_defaultSuffixes[s], false, s == ButtonState::UP);
    ButtonState::Type initial = ButtonState::UP;
    if (hasArt(ButtonState::INTRO)) {
        m_sprite = makeSprite(m_art[ButtonState::INTRO]);
        m_sprite->playAnim(false, false);
        initial = ButtonState::INTRO;
    }
    if (hasArt(ButtonState::UP)) {
        if (!m_sprite) m_sprite = makeSprite(m_art[ButtonState::UP]);
        // The overlay takes its art here; setResourceName later replaces m_art[TARGET] but leaves
        // this sprite as it is.
        if (hasArt(ButtonState::TARGET)) {
            m_highlight =
                new NewSpriteObject(m_art[ButtonState::TARGET], NewSpriteObject::TYPE_BILLBOARD, m_loadParams);
            m_highlight->setPriority(1);
            m_highlight->setOpacity(0);
            m_highlight->setVisible(false);
            add(m_highlight);
        }
    }
    // During construction this virtual call reaches NewButton::setState, not an override in a
    // derived class. With send false it starts no animation, which is why the intro was started
    // above.
    setState(initial, false);
}

NewButton::~NewButton()
{
    // The button owns both sprites although they are also its children in the object tree. Either
    // may be null, which delete accepts.
    delete m_highlight;
    delete m_sprite;
}

NewSpriteObject* NewButton::makeSprite(const ResourceRef<ResourceData, 0>& art)
{
    auto* sprite = new NewSpriteObject(art, NewSpriteObject::TYPE_BILLBOARD, m_loadParams);
    add(sprite);
    return sprite;
}

bool NewButton::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Component::instanceOf(id);
}

void NewButton::mapStateToAnim(ButtonState::Type state, const char* suffix, bool apply, bool required)
{
    // Without a manager the look-up yields empty art, and setStateArt still stores it, so the
    // state loses any art it had.
    ResourceManager* manager = resources();
    // Eight names a button, each only for the look-up: built in one buffer
    // kept from call to call (the manager never calls back into a button).
    static std::string name;
    name.assign(m_resourceName).append(suffix);
    ResourceRef<ResourceData, 0> art;
    if (manager)
        art = required ? manager->get(name) : manager->getNonSafe(name);
    else
        DSLIB_DATA_LOG("NewButton: no resource manager for \"%s\"\n", name.c_str());
    setStateArt(state, art, apply);
}

void NewButton::setStateArt(ButtonState::Type state, const ResourceRef<ResourceData, 0>& art, bool apply)
{
    m_art[state] = art;
    // The art is stored in any case; the sprite changes only for the current state, or is created
    // if there is none. Example: a button in state DOWN without a sprite gets one from the UP art,
    // looked up first, and the DOWN art then replaces it.
    if (!apply || !art || (m_sprite && m_state != state)) return;
    if (m_sprite)
        m_sprite->setResource(art, m_loadParams);
    else
        m_sprite = makeSprite(art);
    // A sprite made just now does not know the opacity set on the button earlier, so it is handed
    // over here.
    m_sprite->setOpacity(getOpacity());
    applyPalette();
}

void NewButton::applyPalette()
{
    ResourceManager* manager = resources();
    if (m_paletteName.empty() || !m_sprite || !manager) return;
    ResourceRef<ResourceData, 0> palette = manager->getNonSafe(m_paletteName + ".ntfp");
    ResourceLoader* loader = palette.getLoader();
    if (!loader) return;
    // The palette's loader is held just for the setPalette call; load and unload must stay paired
    // around it.
    loader->load();
    if (m_sprite->getSprite()) m_sprite->getSprite()->setPalette(palette, 0, 0);
    loader->unload();
}

void NewButton::setResourceName(const std::string& name)
{
    setResourceName(name, ms_defaultSuffixes);
}

void NewButton::setResourceName(const std::string& name, const char* const suffixes[ButtonState::COUNT])
{
    // name may be m_resourceName itself, as when setPaletteName calls; assigning a std::string to
    // itself leaves it unchanged.
    m_resourceName = name;
    // The buttons of a menu share a few pieces of art (one for its buttons,
    // one for its check boxes, ...), and the next menu mostly the same ones.
    // The loaders the last few names' eight look-ups gave are taken again
    // while the resource manager would give the same ones.
    struct KnownArt {
        const ResourceManager* manager = nullptr;
        std::uint64_t stamp = 0;
        const char* const* suffixes = nullptr;
        std::string name;
        std::array<ResourceLoader*, ButtonState::COUNT> loaders{};
    };
    static std::array<KnownArt, 4> known;
    static std::size_t nextKnown = 0;
    ResourceManager* manager = resources();
    // A stamp of 0 turns remembering off and also covers a null manager, so the manager is
    // dereferenced further down only when it exists.
    const std::uint64_t stamp = manager ? manager->getAnswersStamp() : 0;
    if (stamp)
        for (const KnownArt& art : known)
            if (art.stamp == stamp && art.manager == manager && art.suffixes == suffixes && art.name == name) {
                // Takes the same path as mapStateToAnim after its look-up, UP first, so a
                // remembered name and a fresh one leave the sprite in the same condition.
                for (int s = 0; s < ButtonState::COUNT; ++s)
                    setStateArt(ButtonState::Type(s), ResourceRef<ResourceData, 0>(art.loaders[s]), true);
                return;
            }
    for (int s = 0; s < ButtonState::COUNT; ++s)
        mapStateToAnim(ButtonState::Type(s), suffixes[s], true, s == ButtonState::UP);
    // Kept only when every look-up was answered from the manager's memory.
    if (!stamp || manager->getAnswersStamp() != stamp) return;
    // The four slots are overwritten in turn, 0, 1, 2, 3 and then 0 again, so a fifth name pushes
    // out the oldest.
    KnownArt& kept = known[nextKnown];
    nextKnown = (nextKnown + 1) % known.size();
    kept.manager = manager;
    kept.stamp = stamp;
    kept.suffixes = suffixes;
    kept.name = name;
    for (int s = 0; s < ButtonState::COUNT; ++s)
        kept.loaders[s] = m_art[s].getLoader();
}

void NewButton::setPaletteName(const std::string& name)
{
    // The name has to be stored first: setResourceName reaches applyPalette through setStateArt,
    // and that reads m_paletteName.
    m_paletteName = name;
    setResourceName(m_resourceName);
}

void NewButton::showArt(ButtonState::Type state)
{
    if (m_sprite && hasArt(state)) m_sprite->setResource(m_art[state], m_loadParams);
}

void NewButton::setState(ButtonState::Type state, bool send)
{
    const ButtonState::Type previous = m_state;
    m_state = state;
    // The range test comes before hasArt because state indexes m_art.
    if (m_sprite && state >= 0 && state < ButtonState::COUNT && hasArt(state)) {
        m_sprite->setResource(m_art[state], m_loadParams);
    } else {
        switch (state) {
        case ButtonState::UP: return;
        case ButtonState::DOWN:
        case ButtonState::DISABLED_UP: showArt(ButtonState::UP); break;
        // Falls back to the nearest look: disabled but up, then down, then plain up.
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
            // A moving state without art is still announced, then passed through at once. From UP
            // without "_go_down" art, listeners get GO_DOWN (previous UP), then DOWN (previous
            // GO_DOWN) from the inner call. send is cleared afterwards so that the code below does
            // not announce DOWN again.
            sendEvent(send, previous);
            setState(state == ButtonState::GO_UP ? ButtonState::UP : ButtonState::DOWN, send);
            send = false;
            break;
        default: break;
        }
    }
    // m_state is read rather than state, since the inner call above may have moved on. A silent
    // change swaps the art but does not start its animation.
    if (m_sprite && send) m_sprite->playAnim(restingState(m_state), false);
    applyPalette();
    sendEvent(send, previous);
    // Makes update wait until render has run once in the new state.
    if (previous != state) m_drawn = false;
}

void NewButton::sendEvent(bool send, ButtonState::Type previous)
{
    if (!send) return;
    // button and id stay as they were set; only the two states are filled in for each event.
    m_event.state = m_state;
    m_event.previous = previous;
    // The sender walks its list safely: a listener may unsubscribe itself.
    Sender<ButtonEvent>::send(m_event);
}

void NewButton::update()
{
    // A moving state ends when the sprite is idle and render has run since the state changed; a
    // button without a sprite need not wait. Without the m_drawn test a state could pass before
    // any frame showed it.
    if (!m_sprite || (!m_sprite->isAnimPlaying() && m_drawn)) {
        if (m_autoReturn) {
            if (m_state == ButtonState::GO_UP || m_state == ButtonState::GO_DOWN) setState(ButtonState::UP, true);
        } else if (m_state == ButtonState::GO_UP)
            setState(ButtonState::UP, true);
        else if (m_state == ButtonState::GO_DOWN)
            setState(ButtonState::DOWN, true);
    }
    stepHighlightFade(m_highlight, m_fadeStep, m_highlightPeak);
    // The intro ends silently: listeners are not told that the button reached UP.
    if (m_state == ButtonState::INTRO && m_sprite && !m_sprite->isAnimPlaying()) setState(ButtonState::UP, false);
}

void NewButton::render()
{
    m_drawn = true;
}

void NewButton::target()
{
    Component::target();
    if (!m_highlight) return;
    if (!isVisible()) {
        m_highlight->setVisible(false);
        return;
    }
    // Each gain of focus starts the fade again from opacity 0; update applies m_fadeStep from then
    // on.
    m_fadeStep = m_fadeIncrement;
    m_highlight->setOpacity(0);
    m_highlight->setVisible(true);
    m_highlight->playAnim(false, false);
}

void NewButton::untarget()
{
    Component::untarget();
    if (!m_highlight) return;
    if (!isVisible())
        m_highlight->setVisible(false);
    else
        m_fadeStep = static_cast<std::int16_t>(-m_fadeIncrement);
}

void NewButton::setEnabled(bool enabled)
{
    const bool was = isEnabled();
    Object::setEnabled(enabled);
    // A repeated call with the same value leaves the state alone, so it does not cut short a
    // running press.
    if (was != enabled) {
        if (enabled && m_state != ButtonState::UP)
            setState(ButtonState::UP, false);
        else if (!enabled && m_state != ButtonState::DISABLED_UP)
            setState(ButtonState::DISABLED_UP, false);
    }
    // The tint stands in for missing disabled art; with "_disabled_up" art the sprite keeps the
    // full colour even while disabled.
    if (m_sprite) m_sprite->setColor(enabled || hasArt(ButtonState::DISABLED_UP) ? 0x7FFF : m_disabledColor);
}

bool NewButton::checkTouching(const InputEvent& event, bool allowed) const
{
    if (!allowed) return false;
    if (Component::checkTouching(event, true)) return true;
    // A fresh key press, down now but not in lastKeys, counts for the focused button; a key merely
    // held counts only if the button was already being touched. So a key held while focus moves
    // here does not press it. While a focus key is down the hot keys are not consulted.
    if (m_focusKeys & event.keys)
        return (isTarget() && ms_pLastTarget == this && (m_focusKeys & event.keys & ~event.lastKeys))
                   ? true
                   : hasFlag(FLAG_TOUCHING);
    if (!(m_hotKeys & event.keys)) return false;
    return (m_hotKeys & event.keys & ~event.lastKeys) ? true : hasFlag(FLAG_TOUCHING);
}

bool NewButton::touch(const InputEvent&)
{
    // A disabled button still reports the touch as handled.
    if (!isEnabled()) return true;
    if (isFirstTouch()) {
        if (!isTarget() && m_focusKeys) target();
        // A press during the go-up animation first completes the old cycle, so listeners hear UP
        // before the next GO_DOWN.
        if (m_state == ButtonState::GO_UP) setState(ButtonState::UP, true);
        setState(ButtonState::GO_DOWN, true);
    } else if (isFirstRelease()) {
        if (m_state == ButtonState::GO_DOWN) {
            // With auto return a running go-down animation is left to finish, and update then
            // takes the button to UP.
            if (m_autoReturn && m_sprite && m_sprite->isAnimPlaying()) return true;
            // A tap released before the animation ends still gives the full sequence: GO_DOWN,
            // DOWN and GO_UP here, with UP following from update.
            setState(ButtonState::DOWN, true);
        }
        if (m_state == ButtonState::DOWN) setState(ButtonState::GO_UP, true);
    }
    return true;
}

basic_sBox<int> NewButton::getBoundingBox() const
{
    if (m_explicitBox || !m_sprite) return m_boundingBox;
    basic_sBox<int> box = m_sprite->getBoundingBox();
    const BillboardNewSprite* drawable = m_sprite->getSprite();
    if (!drawable) return box;
    // Reflects both edges about the pivot and swaps their roles, so lo stays below hi. In pixels,
    // edges 0 and 10 with pivot 4 become 4 - (10 - 4) = -2 and 4 - (0 - 4) = 8.
    auto mirror = [](X<int, 12u>& lo, X<int, 12u>& hi, std::int64_t pivot) {
        const std::int64_t oldLo = lo.raw(), oldHi = hi.raw();
        lo = X<int, 12u>::fromRaw(static_cast<int>(pivot - wholeFloor(oldHi - pivot)));
        hi = X<int, 12u>::fromRaw(static_cast<int>(pivot - wholeFloor(oldLo - pivot)));
    };
    if (drawable->m_flags & BillboardNewSprite::FLIP_H) mirror(box.min.x, box.max.x, drawable->m_pivot.x.raw());
    if (drawable->m_flags & BillboardNewSprite::FLIP_V) mirror(box.min.y, box.max.y, drawable->m_pivot.y.raw());
    return box;
}

basic_sBox<int> NewButton::getBoundingBox()
{
    // The cast selects the const overload; a plain call would recurse into this method. The result
    // is kept in m_boundingBox.
    m_boundingBox = static_cast<const NewButton*>(this)->getBoundingBox();
    return m_boundingBox;
}

basic_sBox<int> NewButton::getAbsBoundingBox() const
{
    if (m_explicitBox || !m_sprite) return Object::getAbsBoundingBox();
    const basic_sBox<int> box = getBoundingBox();
    const basic_sVector<int> pivot = m_sprite->getSprite() ? m_sprite->getSprite()->m_pivot : basic_sVector<int>();
    const basic_sVector<int> scale = getScale();
    const basic_sVector<int>& at = getAbsPosition();
    // Scales the distance from the pivot and adds the absolute position. With pivot 4, scale 2 and
    // position 100, an edge at 10 lands at 100 + 2 * (10 - 4) = 112.
    auto corner = [&](const basic_sVector<int>& c) {
        auto axis = [](int v, int p, int s, int a) {
            return static_cast<int>(a + fx::mulRounded64(s, std::int64_t(v) - p));
        };
        return basic_sVector<int>::fromRaw(axis(c.x.raw(), pivot.x.raw(), scale.x.raw(), at.x.raw()),
                                           axis(c.y.raw(), pivot.y.raw(), scale.y.raw(), at.y.raw()),
                                           axis(c.z.raw(), pivot.z.raw(), scale.z.raw(), at.z.raw()));
    };
    return basic_sBox<int>(corner(box.min), corner(box.max));
}

void NewButton::setBoundingBox(const basic_sBox<int>& box)
{
    // From here on the given box wins and the sprite's size is no longer consulted.
    m_explicitBox = true;
    Object::setBoundingBox(box);
}

basic_sVector<int> NewButton::getScale() const
{
    return scaleOf(m_sprite);
}
void NewButton::setScale(const basic_sVector<int>& scale)
{
    scaleChild(m_sprite, scale);
}
void NewButton::setColor(unsigned short color)
{
    colourWithChild(m_sprite, color);
}
void NewButton::setOpacity(int opacity)
{
    opacityWithChild(m_sprite, opacity);
}

void NewButton::setId(std::uint32_t id)
{
    // The event carries its own copy of the id, so both must change together.
    m_event.id = id;
    Component::setId(id);
}

std::string NewButton::toString() const
{
    const char* name = (m_state >= 0 && m_state < ButtonState::COUNT) ? s_stateNames[m_state] : "Unknown";
    return Component::toString() + "::<Button:" + " [state=" + name + "]>";
}

int NewButton::assignFromJsonData(const Json::JsonValue* value)
{
    if (!Component::assignFromJsonData(value)) return 0;
    const bool twoPasses = getInheritablePass(value) != nullptr;
    forEachJsonPass(*this, value, [&](const Json::JsonValue& v) {
        if (const Json::JsonValue& resource = v.getByHash(layoutkey::resource); !resource.isEmptyValue()) {
            const Json::JsonValue& load = v.getByHash(layoutkey::loadParams);
            // With two passes, a pass that names a resource but no loadParams must not undo a true
            // set earlier. The flag is settled before setResourceName because the sprite is loaded
            // with it.
            if (!(twoPasses && m_loadParams && load.isEmptyValue())) m_loadParams = load.asBool();
            setResourceName(resource.asString());
            setState(ButtonState::UP, false);
        }
        if (const Json::JsonValue& vfx = v.getByHash(layoutkey::vfx); !vfx.isEmptyValue()) {
            const int preset = vfx.asInt();
            if (m_sprite && preset >= 1 && preset <= 3 && NewSpriteObject::ms_pApplyVfxFunc)
                NewSpriteObject::ms_pApplyVfxFunc(m_sprite, preset);
        }
        // Read after the resource, whose setState(UP) would otherwise overwrite the disabled
        // state.
        if (const Json::JsonValue& enabled = v.getByHash(layoutkey::enabled); !enabled.isEmptyValue())
            setEnabled(enabled.asBool());
    });
    return 1;
}

} // namespace dslib
