/*
 * Turns touch and key frames into scroll positions of one layer, then moves the pinned objects to
 * match. The controller picks the touch callback from the touch state of this frame and the last;
 * the method reads the layer's position, works out a limited step and asks for a new position. The
 * layer itself is the state they share, so the controller learns of a move by comparing its
 * position before and after.
 */
#include "dslib/world/MapController.h"

#include <algorithm>

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Object.h"
#include "dslib/render/BGManager.h"
#include "dslib/world/WorldMath.h"
#include "port/Display.h"

namespace dslib {

namespace {

class BGManagerLayers : public MapLayerAccess {
public:
    basic_uVector<int> getPosition(unsigned layer) const override
    {
        // The manager is looked up at each call; while there is none, positions read as zero and
        // moves are dropped.
        BGManager* m = theDSLib ? theDSLib->bgManager : nullptr;
        return m ? m->getPosition(layer) : basic_uVector<int>();
    }
    void setPosition(unsigned layer, const basic_uVector<int>& position) override
    {
        if (BGManager* m = theDSLib ? theDSLib->bgManager : nullptr) m->setPosition(layer, position);
    }
    void scrollToPosition(unsigned layer, const basic_uVector<int>& position) override
    {
        if (BGManager* m = theDSLib ? theDSLib->bgManager : nullptr) m->scrollToPosition(layer, position);
    }
};

BGManagerLayers s_bgManagerLayers;
MapLayerAccess* s_layers = &s_bgManagerLayers;

basic_uVector<int> uvec(std::int32_t x, std::int32_t y, std::int32_t z)
{
    return basic_uVector<int>::fromRaw(x, y, z);
}

std::uint64_t sq(std::int64_t v)
{
    // Three squares of 32-bit components can add up to more than a signed 64-bit sum holds, hence
    // the unsigned result.
    return static_cast<std::uint64_t>(v * v);
}

// The integer square root of the 64-bit sum of squares, in 20.12.
std::int64_t length3(const basic_uVector<int>& v)
{
    return fixedmath::isqrt64(sq(worldfx::rx(v)) + sq(worldfx::ry(v)) + sq(worldfx::rz(v)));
}

// Components with magnitude below `deadZone` become 0 (x and y only).
void dropSmall(basic_uVector<int>& v, std::int32_t deadZone)
{
    const std::int32_t x = worldfx::abs(worldfx::rx(v)) < deadZone ? 0 : worldfx::rx(v);
    const std::int32_t y = worldfx::abs(worldfx::ry(v)) < deadZone ? 0 : worldfx::ry(v);
    v = uvec(x, y, worldfx::rz(v));
}

// The 20.12 ratio ((numerator << 32) / length) >> 20, on 64 bits.
std::int32_t ratio(std::int64_t numerator, std::int64_t length)
{
    return static_cast<std::int32_t>(((numerator << 32) / length) >> 20);
}

// Cut to exactly `limit` (20.12) when the whole-pixel length exceeds it; the
// scale is applied at full precision so the result has the limit's length.
void capExactly(basic_uVector<int>& v, std::int64_t limit)
{
    const std::int64_t length = length3(v);
    // The zero test guards the division. Whole pixels are compared, so 3.9 pixels under a limit of
    // 3 passes uncut; 40 and 30 pixels under a limit of 5 become 4 and 3.
    if (length == 0 || fx::toPixels64(length) <= fx::toPixels64(limit)) return;
    auto cut = [&](std::int32_t c) { return static_cast<std::int32_t>(std::int64_t(c) * limit / length); };
    v = uvec(cut(worldfx::rx(v)), cut(worldfx::ry(v)), cut(worldfx::rz(v)));
}

} // namespace

MapLayerAccess& MapLayerAccess::current()
{
    return *s_layers;
}

void MapLayerAccess::install(MapLayerAccess* access)
{
    s_layers = access ? access : &s_bgManagerLayers;
}

// ---- Drag ----

DragControlMethod::DragControlMethod(unsigned layer, unsigned maxSpeed, int friction)
    : m_layer(layer), m_maxSpeed(maxSpeed), m_friction(friction)
{}

void DragControlMethod::onTouchTrigger(const basic_sVector<int>& pos)
{
    m_touchDown = pos;
    m_layerAtTouchDown = MapLayerAccess::current().getPosition(m_layer);
}

void DragControlMethod::onTouchUpdate(const basic_sVector<int>& pos)
{
    MapLayerAccess& layers = MapLayerAccess::current();
    // With the layer at 100 on touch-down and the pen moved from 80 to 60, the goal is 120; if the
    // layer has reached 110, the change is 10.
    const basic_uVector<int> current = layers.getPosition(m_layer);
    // The map follows the pen: the view moves against it.
    basic_uVector<int> change = m_layerAtTouchDown + basic_uVector<int>(m_touchDown - pos) - current;
    if (!worldfx::isZero(change)) {
        massageChange(change);
        layers.scrollToPosition(m_layer, current + change);
    }
    // The capped step becomes the glide's starting speed. Once the map has caught up with a pen
    // held still, the change is zero and a release gives no glide.
    m_velocity = change;
}

void DragControlMethod::massageChange(basic_uVector<int>& change) const
{
    dropSmall(change, 0x3000);
    const std::int64_t length = length3(change);
    if (std::int64_t(m_maxSpeed) >= fx::toPixels64(length)) return;
    // The drag's cap is a 20.12 factor applied by rounded products, so a capped
    // step may fall a few units short of the limit; the absolute target makes
    // the next frames catch up. ((limit << 32) / length) >> 20 is the same
    // floor as (limit << 12) / length, which cannot overflow here: the cap only
    // applies while the limit is below the length.
    const std::int32_t factor = fx::div(fx::fromPixels64(m_maxSpeed), length);
    // A limit of 8 pixels on a change of 40 and 30 gives a factor of 655, so raw steps of 26200
    // and 19650 and a length of 32750 against 32768.
    change = uvec(fx::mulRounded(worldfx::rx(change), factor), fx::mulRounded(worldfx::ry(change), factor),
                  fx::mulRounded(worldfx::rz(change), factor));
}

void DragControlMethod::onNoTouch()
{
    // No friction means no glide, rather than one that never ends.
    if (m_friction == 0) return;
    const std::int64_t speed = length3(m_velocity);
    if (speed == 0) return;
    // Each component scaled by kept / speed at full precision, so the speed
    // drops by exactly the friction and reaches 0 on time.
    const std::int64_t kept = speed - std::min<std::int64_t>(std::max(m_friction, 0), speed);
    // A negative friction counts as 0, and one above the speed stops the map without turning it
    // back. A velocity of 3 and 4 pixels with a friction of half a pixel becomes 2.7 and 3.6.
    auto slow = [&](std::int32_t c) { return static_cast<std::int32_t>(std::int64_t(c) * kept / speed); };
    m_velocity = uvec(slow(worldfx::rx(m_velocity)), slow(worldfx::ry(m_velocity)), slow(worldfx::rz(m_velocity)));
    MapLayerAccess& layers = MapLayerAccess::current();
    layers.scrollToPosition(m_layer, layers.getPosition(m_layer) + m_velocity);
}

// ---- Hold to scroll ----

void DragScrollControlMethod::onTouchUpdate(const basic_sVector<int>& pos)
{
    // Pen right moves the view right, the reverse of a drag. An offset of 5 pixels gives a step of
    // 4095, just under the dead zone, so scrolling starts at 6.
    const basic_sVector<int> offset = pos - m_touchDown;
    // About a fifth of the offset per frame (rounded products).
    basic_uVector<int> step = uvec(fx::mulRounded(worldfx::rx(offset), 819), fx::mulRounded(worldfx::ry(offset), 819),
                                   fx::mulRounded(worldfx::rz(offset), 819));
    massageChange(step);
    MapLayerAccess& layers = MapLayerAccess::current();
    const basic_uVector<int> current = layers.getPosition(m_layer);
    // x and y land on whole pixels, and the fraction cut off is not carried to the next frame.
    layers.scrollToPosition(m_layer,
                            uvec(fx::fromPixels(fx::toPixels(worldfx::add(worldfx::rx(current), worldfx::rx(step)))),
                                 fx::fromPixels(fx::toPixels(worldfx::add(worldfx::ry(current), worldfx::ry(step)))),
                                 worldfx::add(worldfx::rz(current), worldfx::rz(step))));
}

void DragScrollControlMethod::massageChange(basic_uVector<int>& change) const
{
    dropSmall(change, 0x1000);
    capExactly(change, 3 * fx::ONE);
}

// ---- Scroll to a point ----

ScrollToControlMethod::ScrollToControlMethod(unsigned layer, const basic_uVector<int>& target, unsigned maxSpeed)
    : m_layer(layer), m_target(target), m_maxSpeed(maxSpeed)
{}

void ScrollToControlMethod::onTouchTrigger(const basic_sVector<int>& pos)
{
    // The layer position that puts the touched point at the screen centre.
    const basic_uVector<int> layer = MapLayerAccess::current().getPosition(m_layer);
    m_target = uvec(worldfx::sub(worldfx::add(worldfx::rx(pos), worldfx::rx(layer)), fx::fromPixels(LCD_WIDTH_HALF)),
                    worldfx::sub(worldfx::add(worldfx::ry(pos), worldfx::ry(layer)), fx::fromPixels(LCD_HEIGHT_HALF)),
                    worldfx::add(worldfx::rz(pos), worldfx::rz(layer)));
}

void ScrollToControlMethod::onTouchUpdate(const basic_sVector<int>& pos)
{
    // The target is worked out again from the layer's new position, so a pen held off centre keeps
    // scrolling; after release the last target stands and onNoTouch carries on towards it.
    onTouchTrigger(pos);
    updateScrolling();
}

void ScrollToControlMethod::onNoTouch()
{
    // Also drives a target given at construction, before any touch has come.
    if (!isScrollToComplete()) updateScrolling();
}

void ScrollToControlMethod::massageChange(basic_uVector<int>& change) const
{
    dropSmall(change, 0x1000);
    capExactly(change, std::int64_t(m_maxSpeed) * fx::ONE);
}

void ScrollToControlMethod::updateScrolling()
{
    MapLayerAccess& layers = MapLayerAccess::current();
    const basic_uVector<int> position = layers.getPosition(m_layer);
    // The step is taken from the remaining distance, so 20 pixels at a speed of 8 are asked for as
    // 8, 8 and 4.
    basic_uVector<int> change = m_target - position;
    massageChange(change);
    layers.scrollToPosition(m_layer, position + change);
}

bool ScrollToControlMethod::isScrollToComplete() const
{
    return MapLayerAccess::current().getPosition(m_layer) == m_target;
}

// ---- Direction keys ----

void DPadControlMethod::keypadUpdate()
{
    if (m_keys == 0) return;
    const std::int64_t speed = std::int64_t(m_speed) * fx::ONE;
    const std::int64_t dx = ((m_keys & KEY_RIGHT) ? speed : 0) - ((m_keys & KEY_LEFT) ? speed : 0);
    const std::int64_t dy = ((m_keys & KEY_DOWN) ? speed : 0) - ((m_keys & KEY_UP) ? speed : 0);
    // Opposite keys cancel out; leaving here also keeps the length below from being zero.
    if (dx == 0 && dy == 0) return;
    const std::int64_t length = fixedmath::isqrt64(sq(dx) + sq(dy));
    // One direction gives 4096, a factor of 1. A diagonal at 4 pixels has a length of 23170 and a
    // factor of 2896, so both axes move 11584, about 2.83 pixels.
    const std::int32_t factor = ratio(speed, length);
    MapLayerAccess& layers = MapLayerAccess::current();
    const basic_uVector<int> p = layers.getPosition(m_layer);
    layers.scrollToPosition(m_layer, p + uvec(fx::mulRounded(worldfx::clamp32(dx), factor),
                                              fx::mulRounded(worldfx::clamp32(dy), factor), 0));
}

// ---- Controller ----

basic_uVector<int> BaseMapController::ms_startPosition =
    basic_uVector<int>::fromRaw(fx::fromPixels(96), fx::fromPixels(264), 0);

BaseMapController::BaseMapController(unsigned layer, BaseTouchControlMethod* touch, BaseKeypadControlMethod* keypad)
    : m_touch(touch), m_keypad(keypad), m_layer(layer)
{
    if (Input* input = theDSLib ? theDSLib->input : nullptr; input && !input->isSubscribed(this))
        input->subscribe(this);
    MapLayerAccess::current().setPosition(m_layer, ms_startPosition);
}

BaseMapController::~BaseMapController()
{
    delete m_touch;
    delete m_keypad;
}

void BaseMapController::registerMapItem(Object* object)
{
    // The object's position at this moment is taken as its map coordinates; this call does not yet
    // shift it to its place on the screen.
    m_items.push_back(MapItem{object, object ? object->getPosition() : basic_sVector<int>()});
}

void BaseMapController::unregisterMapItem(Object* object)
{
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const MapItem& i) { return i.object == object; });
    if (it != m_items.end()) m_items.erase(it);
}

void BaseMapController::place(MapItem& item)
{
    const basic_uVector<int> layer = MapLayerAccess::current().getPosition(m_layer);
    // Moved first, because the box read next has to reflect the new place: a map x of 300 with the
    // layer at 96 gives 204 on screen.
    item.object->setPosition(item.position - basic_sVector<int>(layer));
    // The screen as it is now, not as it was when the program started.
    const basic_sBox<int> box = item.object->getAbsBoundingBox();
    auto axis = [](std::int32_t lo, std::int32_t hi, std::int32_t screenLo, std::int32_t screenHi) {
        return fx::toPixels(hi) >= screenLo && screenHi >= fx::toPixels(lo);
    };
    // Edges count as inside, and depth is tested against 0 alone, so a box must reach depth 0 to
    // show.
    const bool onScreen = axis(worldfx::rx(box.min), worldfx::rx(box.max), 0, LCD_WIDTH) &&
                          axis(worldfx::ry(box.min), worldfx::ry(box.max), 0, LCD_HEIGHT) &&
                          axis(worldfx::rz(box.min), worldfx::rz(box.max), 0, 0);
    item.object->setVisible(onScreen);
}

void BaseMapController::changeMapItemPosition(Object* object, const basic_sVector<int>& position)
{
    for (MapItem& item : m_items) {
        if (item.object != object || !object) continue;
        item.position = position;
        place(item);
    }
}

void BaseMapController::updateMapItemPositions()
{
    for (auto it = m_items.begin(); it != m_items.end();) {
        Object* o = it->object;
        // Items whose object is leaving the scene or has no parent are dropped here. The flag is
        // read through the stored pointer, so an object must be off the list before it is freed.
        if (!o || o->hasFlag(Object::FLAG_REMOVE_PENDING) || !o->getParent()) {
            it = m_items.erase(it);
            continue;
        }
        place(*it);
        ++it;
    }
}

void BaseMapController::receive(const Event<InputEvent>& event)
{
    if (!m_touch) return;
    if (!m_childHasTouch && isChildEvent(event)) m_childHasTouch = true;
    // A frame claimed by the derived controller skips the map's touch and key handling, glide
    // included.
    if (isChildEvent(event)) {
        childReceive(event);
        return;
    }
    MapLayerAccess& layers = MapLayerAccess::current();
    const basic_uVector<int> before = layers.getPosition(m_layer);
    const InputEvent& e = event.getData();
    if (e.touching && !e.touchingLastFrame) {
        m_ignoreHeldTouch = false;
        m_childHasTouch = false;
        m_touch->onTouchTrigger(e.getTouchPos());
    } else if (e.touching && e.touchingLastFrame) {
        // Set from construction until the first new touch or release: a pen already down when the
        // map opens does not drag it and is treated as absent.
        if (m_ignoreHeldTouch) {
            m_touch->onNoTouch();
        } else if (m_childHasTouch) {
            // The pen has slid off a claimed object. Anchoring afresh here keeps the map from
            // jumping by the distance it travelled meanwhile.
            m_touch->onTouchTrigger(e.getTouchPos());
            m_childHasTouch = false;
        } else {
            m_touch->onTouchUpdate(e.getTouchPos());
        }
    } else if (e.touchingLastFrame) {
        m_ignoreHeldTouch = false;
        m_touch->onTouchUntrigger(e.getLastTouchPos());
    } else {
        m_touch->onNoTouch();
    }
    if (m_keypad) {
        if (e.keys & ~e.lastKeys)
            m_keypad->onKeypadTrigger(e.keys);
        else if (e.lastKeys & ~e.keys)
            m_keypad->onKeypadUntrigger(e.keys);
        m_keypad->keypadUpdate();
    }
    // Compared after both methods ran, so touch and key movement share one pass over the items,
    // and a map that stands still costs none.
    if (!(layers.getPosition(m_layer) == before)) updateMapItemPositions();
    childReceive(event);
}

} // namespace dslib
