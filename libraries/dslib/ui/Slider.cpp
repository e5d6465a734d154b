/*
 * Turns a value within a range into a bubble's place along a bar, and a pen position back into a
 * value. Drags on the bar or bubble, and steps from the arrow buttons, all end in setValue, which
 * limits the value, tells the listeners of a change and marks the bubble as out of place. The next
 * update measures the track afresh and then moves the bubble. Both conversions read the track that
 * update stored, so they depend on the latest update for their scale. The free-standing sliders
 * size themselves and attach their parts with init in their own constructors.
 */
#include "dslib/ui/Slider.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/core/SafeNuke.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/ui/ScrollPanel.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace dslib {

namespace {

using Fixed = X<int, 12u>;

Fixed wholeOf(Fixed v)
{
    return Fixed(v.toInt());
}

// The conversions work in 64 bits; a result too large for 32 is held at the limit instead of
// wrapping to the other sign.
std::int32_t clampToInt32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// ---------------------------------------------------------------- parts

Slider::PartSprite::PartSprite(const std::string& resourceName, bool loadParams)
    : NewSpriteObject(ResourceRef<ResourceData, 0>(), TYPE_BILLBOARD, false), m_resourceName(resourceName),
      m_loadParams(loadParams)
{
    m_flags |= FLAG_TOUCHABLE | FLAG_DRAGGABLE;
}

Slider::PartSprite::~PartSprite() = default;

// The art's name is the resource name plus the suffix, so "bar" with "_up" looks for "bar_up".
// When the manager or the art is missing, the part keeps what it was showing.
void Slider::PartSprite::showArt(const char* suffix)
{
    ResourceManager* manager = theDSLib ? theDSLib->resourceManager : nullptr;
    if (!manager) return;
    const ResourceRef<ResourceData, 0> art = manager->getNonSafe(m_resourceName + suffix);
    if (!art) return;
    setResource(art, m_loadParams);
    playAnim(true, false);
}

void Slider::PartSprite::setResourceName(const std::string& name)
{
    m_resourceName = name;
    showArt("_up");
}

// Null means the current frame has no stored box, and update then falls back on the frame's own
// box. The pointer leads into the sprite's list, so it should not be kept.
const basic_sBox<int>* Slider::PartSprite::storedVulnerableBox() const
{
    if (m_frame >= m_vulnerableBoxes.size() || m_vulnerableBoxes[m_frame].empty()) return nullptr;
    return &m_vulnerableBoxes[m_frame].front();
}

void Slider::PartSprite::drag(const InputEvent& event)
{
    // The first call only shows the pressed art and marks the drag; the value starts to follow the
    // pen with the next call.
    if (!hasFlag(FLAG_DRAGGING)) {
        showArt("_down");
        m_flags |= FLAG_DRAGGING;
        return;
    }
    // This fails only in the frame where the pen leaves the screen: not touching now, but touching
    // in the frame before.
    if (event.touching || !event.touchingLastFrame) {
        // The cast below rests on this check, since a part may have no parent or one that is not a
        // slider.
        if (m_parent && m_parent->instanceOf(Slider::CLASS_ID)) {
            Slider* slider = static_cast<Slider*>(m_parent);
            slider->setValue(slider->getValueForPos(basic_sVector<int>(event.x, event.y, 0)));
        }
        return;
    }
    // The pen has just been lifted: end the drag as the engine's own drag does.
    showArt("_up");
    m_flags &= ~(FLAG_TOUCHING | FLAG_DRAG_CANDIDATE);
    m_flags |= FLAG_WAS_TOUCHING;
}

Slider::BarButton::BarButton(const std::string& resourceName, bool loadParams) : PartSprite(resourceName, loadParams)
{
    setDragThreshold(0);
    setHoldThreshold(0);
    // A bar without art still offers a 16 by 16 place to touch.
    auto widen = [](Fixed& lo, Fixed& hi) {
        // The missing size is split between both sides, so the box grows around its middle: 6
        // pixels gain 5 on each side, and an empty box at 0 becomes -8 to 8. A box of 16 or more
        // is left alone.
        const int d = (16 * fx::ONE - (hi.raw() - lo.raw())) >> 1;
        if (d > 0) {
            lo = Fixed::fromRaw(lo.raw() - d);
            hi = Fixed::fromRaw(hi.raw() + d);
        }
    };
    widen(m_boundingBox.min.x, m_boundingBox.max.x);
    widen(m_boundingBox.min.y, m_boundingBox.max.y);
    showArt("_up");
}

Slider::BarButton::~BarButton() = default;

Slider::BubbleButton::BubbleButton(const std::string& resourceName, bool loadParams)
    : PartSprite(resourceName, loadParams)
{
    setDragThreshold(1);
    setHoldThreshold(0);
    showArt("_up");
}

Slider::BubbleButton::~BubbleButton() = default;

// ---------------------------------------------------------------- slider

Slider::Slider(std::uint32_t id, const std::string& barName, const std::string& bubbleName,
               const std::string& startArrowName, const std::string& endArrowName, bool loadParams)
    : Component(id), m_bubble(bubbleName, loadParams), m_bar(barName, loadParams)
{
    // The ids 0 and 1 are how receive tells the arrows apart. An empty name leaves the pointer
    // null, and the code below checks for that wherever it uses an arrow.
    if (!startArrowName.empty()) m_startArrow = new NewButton(0, startArrowName, loadParams);
    if (!endArrowName.empty()) m_endArrow = new NewButton(1, endArrowName, loadParams);
    m_flags |= FLAG_NOT_DRAWN;
}

Slider::~Slider()
{
    // Only the arrows are allocated separately; the bar and bubble are members and go with the
    // slider.
    safeNuke(m_endArrow);
    safeNuke(m_startArrow);
}

// Meant to be called once, from the constructor of the concrete slider. The bubble is added after
// the other parts, and the dirty mark makes the first update place it.
void Slider::init()
{
    if (m_startArrow) {
        add(m_startArrow);
        m_startArrow->subscribe(this);
    }
    add(&m_bar);
    if (m_endArrow) {
        add(m_endArrow);
        m_endArrow->subscribe(this);
    }
    add(&m_bubble);
    m_bubbleDirty = true;
}

bool Slider::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Component::instanceOf(id);
}

// Relies on the virtual instanceOf, so it gives the right answer only once the concrete class's
// constructor is running. Within Slider's own constructor it would be false for every slider,
// which is why layout is left to the derived classes.
bool Slider::isVertical() const
{
    return instanceOf(VerticalSlider::CLASS_ID) || instanceOf(ScrollPanelVerticalSlider::CLASS_ID);
}

void Slider::update()
{
    // An arrow held down moves the value by one granularity per update, so a granularity of 0
    // makes the arrows do nothing. With m_stepOnce set, a press counts for a single step.
    if (m_stepDirection != 0) {
        setValue(m_value + m_stepDirection * m_granularity);
        if (m_stepOnce) m_stepDirection = 0;
    }

    // The touch box of the bar's art, where there is one, sets the track, so the art can leave its
    // ends out of the travel. m_track is measured from the bar and m_absTrack on the screen.
    if (const basic_sBox<int>* box = m_bar.storedVulnerableBox()) {
        m_track = *box;
        const basic_sVector<int>& at = getAbsPosition();
        m_absTrack = basic_sBox<int>(box->min + at, box->max + at);
    } else {
        m_track = m_bar.frameBox();
        m_absTrack = m_bar.getAbsBoundingBox();
    }

    // The bubble's leading edge travels the bar less the bubble.
    const basic_sBox<int> bubble = m_bubble.frameBox();
    // A track of 100 pixels with a bubble of 12 leaves 88 to travel. Both boxes are shortened
    // alike, so that a pen position and a bubble position use the same scale.
    for (basic_sBox<int>* box : {&m_track, &m_absTrack}) {
        if (isVertical()) {
            box->max.y = Fixed::fromRaw((fx::toPixels(box->max.y.raw()) - pxHeight(bubble)) * fx::ONE);
            box->max.x = wholeOf(box->max.x);
        } else {
            box->max.x = Fixed::fromRaw((fx::toPixels(box->max.x.raw()) - pxWidth(bubble)) * fx::ONE);
            box->max.y = wholeOf(box->max.y);
        }
        box->max.z = wholeOf(box->max.z);
    }

    m_barPosition = m_bar.getAbsPosition();
    // Must come after the track is measured, because updateBubble reaches it through
    // getPosForValue.
    if (m_bubbleDirty) {
        updateBubble();
        m_bubbleDirty = false;
    }
}

// The grid counts from 0, not from the minimum. With a range of 0 to 10 and a granularity of 4, 9
// becomes 8, but 10 or more gives 10, so the maximum can be reached even off the grid. With a
// minimum of 3, a value of 3 would drop to 0 and is raised back to 3.
void Slider::setValue(std::int32_t value)
{
    std::int32_t v = m_max;
    if (value < m_max) {
        v = std::max<std::int32_t>(value, m_min);
        if (m_granularity != 0) v -= v % m_granularity;
        v = std::max<std::int32_t>(v, m_min); // a minimum off the grid stays the lowest value
    }
    const std::int16_t previous = m_value;
    m_value = static_cast<std::int16_t>(v);
    // Set even when the value stays the same, since the range may have changed and the bubble's
    // place depends on that too.
    m_bubbleDirty = true;
    // The new value is stored before the event goes out, so a listener that asks the slider sees
    // it already. An unchanged value sends nothing.
    if (m_value != previous) send(SliderEvent{this, m_id, m_value, previous});
}

void Slider::receive(const Event<ButtonEvent>& event)
{
    const ButtonEvent& e = event.getData();
    // A disabled button that is still down counts as pressed. Only the direction is noted here;
    // update does the stepping until the release sets it back to 0.
    const bool pressed =
        e.state == ButtonState::DOWN || e.state == ButtonState::GO_DOWN || e.state == ButtonState::DISABLED_DOWN;
    if (e.id == 0)
        m_stepDirection = pressed ? -1 : 0;
    else if (e.id == 1)
        m_stepDirection = pressed ? 1 : 0;
}

void Slider::setEnabled(bool enabled)
{
    Object::setEnabled(enabled);
    // The qualified calls run Object's version for the bar and bubble whatever their classes
    // override, while the arrows go through their own setEnabled.
    m_bar.Object::setEnabled(enabled);
    m_bubble.Object::setEnabled(enabled);
    if (m_startArrow) m_startArrow->setEnabled(enabled);
    if (m_endArrow) m_endArrow->setEnabled(enabled);
}

void Slider::setArrowStartButtonResource(const std::string& name)
{
    if (m_startArrow) m_startArrow->setResourceName(name);
}

void Slider::setArrowEndButtonResource(const std::string& name)
{
    if (m_endArrow) m_endArrow->setResourceName(name);
}

std::string Slider::toString() const
{
    return Component::toString() + "::<Slider:" + " [value=" + std::to_string(m_value) + "]" +
           " [min=" + std::to_string(m_min) + "]" + " [max=" + std::to_string(m_max) + "]" +
           " [granularity=" + std::to_string(m_granularity) + "]>";
}

// Takes the pen's distance from the start of the track as a share of the travel. With the pen at
// 60, the bar at 10 and the track starting at 6, the offset is 44; over a travel of 88 and a range
// of 0 to 50 that gives 25. A pen outside the track gives a value outside the range, which is left
// for setValue to limit.
std::int32_t Slider::getValueForPos(const basic_sVector<int>& position) const
{
    const bool vertical = isVertical();
    const auto axis = [vertical](const basic_sVector<int>& v) { return vertical ? v.y.raw() : v.x.raw(); };
    const std::int64_t length = fx::toPixels(axis(m_absTrack.max)) - fx::toPixels(axis(m_absTrack.min));
    if (length <= 0) return m_value; // no room to travel: a drag leaves the value
    const std::int64_t offset =
        fx::toPixels(axis(position)) - fx::toPixels(axis(m_barPosition)) - fx::toPixels(axis(m_track.min));
    return clampToInt32(m_min + (std::int64_t(m_max) - m_min) * offset / length);
}

// The reverse of getValueForPos: 25 in a range of 0 to 50 over a travel of 88 gives 44 pixels from
// the start of the track. An empty range returns 0, which also avoids dividing by zero.
std::int32_t Slider::getPosForValue() const
{
    if (m_max == m_min) return 0;
    const bool vertical = isVertical();
    const auto axis = [vertical](const basic_sVector<int>& v) { return vertical ? v.y.raw() : v.x.raw(); };
    // A bubble longer than its bar would make the travel negative; it then counts as 0 and the
    // bubble stays at the start.
    const std::int64_t length = std::max(0, fx::toPixels(axis(m_absTrack.max)) - fx::toPixels(axis(m_absTrack.min)));
    return clampToInt32((std::int64_t(m_value) - m_min) * length / (std::int64_t(m_max) - m_min));
}

void Slider::setPartsRelative(bool relative)
{
    for (Object* part : {static_cast<Object*>(&m_bar), static_cast<Object*>(&m_bubble),
                         static_cast<Object*>(m_startArrow), static_cast<Object*>(m_endArrow)})
        if (part) part->setFlag(FLAG_RELATIVE_TO_PARENT, relative);
}

// Places the parts one after another from the slider's origin, so they must be positioned relative
// to it. With arrows 10 long and a bar of 80, the bar starts at 10, the end arrow at 90, and the
// slider's box is 100 long. The bubble gets only its drawing priority, between bar and arrows; its
// place is updateBubble's work.
void Slider::lineUpParts()
{
    const bool vertical = isVertical();
    const basic_sBox<int> start = arrowBox(m_startArrow), end = arrowBox(m_endArrow), bar = m_bar.frameBox();
    // Lengths along the axis and breadths across it, in whole pixels.
    const auto length = [vertical](const basic_sBox<int>& b) { return vertical ? pxHeight(b) : pxWidth(b); };
    const auto breadth = [vertical](const basic_sBox<int>& b) { return vertical ? pxWidth(b) : pxHeight(b); };
    const auto along = [vertical](int at) {
        return vertical ? basic_sVector<int>(0, at, 0) : basic_sVector<int>(at, 0, 0);
    };
    if (m_startArrow) m_startArrow->setPriority(3);
    m_bar.setPosition(along(length(start)));
    m_bar.setPriority(1);
    if (m_endArrow) {
        m_endArrow->setPosition(along(length(start) + length(bar)));
        m_endArrow->setPriority(3);
    }
    m_bubble.setPriority(2);
    const int total = length(start) + length(bar) + length(end);
    const int widest = std::max({breadth(start), breadth(bar), breadth(end)});
    setBoundingBox(basic_sBox<int>(basic_sVector<int>(), vertical ? basic_sVector<int>(widest, total, 0)
                                                                  : basic_sVector<int>(total, widest, 0)));
}

// ---------------------------------------------------------------- free-standing sliders

HorizontalSlider::HorizontalSlider(std::uint32_t id, const std::string& barName, const std::string& bubbleName,
                                   const std::string& startArrowName, const std::string& endArrowName, bool loadParams,
                                   bool relative)
    : Slider(id, barName, bubbleName, startArrowName, endArrowName, loadParams)
{
    setPartsRelative(relative);
    // The bar alone gives the width, while the height is that of the tallest part.
    const int width = pxWidth(m_bar.frameBox());
    const int height = std::max({pxHeight(m_bar.frameBox()), pxHeight(m_bubble.frameBox()),
                                 pxHeight(arrowBox(m_startArrow)), pxHeight(arrowBox(m_endArrow))});
    setBoundingBox(basic_sBox<int>(basic_sVector<int>(), basic_sVector<int>(width, height, 0)));
    init();
}

HorizontalSlider::~HorizontalSlider() = default;

bool HorizontalSlider::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Slider::instanceOf(id);
}

void HorizontalSlider::setPosition(const basic_sVector<int>& position)
{
    Object::setPosition(position);
    m_bar.setPosition(position);
    const int barX = fx::toPixels(m_bar.getPosition().x.raw());
    const int barY = fx::toPixels(m_bar.getPosition().y.raw());
    const basic_sBox<int> box = m_bar.frameBox();
    const int w = pxWidth(box), h = pxHeight(box);
    // The bar's position is taken as its middle: at x 128 with a width of 100, the arrows go to 78
    // and 178, both raised by half the bar's height.
    if (m_startArrow) m_startArrow->setPosition(basic_sVector<int>(barX - (w >> 1), barY - (h >> 1), 0));
    if (m_endArrow) m_endArrow->setPosition(basic_sVector<int>(barX + (w >> 1), barY - (h >> 1), 0));
    updateBubble();
}

std::string HorizontalSlider::toString() const
{
    return Slider::toString() + "::<HorizontalSlider>";
}

void HorizontalSlider::updateBubble()
{
    const int barX = fx::toPixels(m_bar.getPosition().x.raw());
    const int barY = fx::toPixels(m_bar.getPosition().y.raw());
    const int w = pxWidth(m_bar.frameBox());
    const int left = barX - (w >> 1);
    int x = left + std::abs(barX + (w >> 1) - w) + getPosForValue() - w + 15;
    if (x < left) x += pxWidth(m_bubble.frameBox());
    m_bubble.setPosition(basic_sVector<int>(x, barY, 0));
}

VerticalSlider::VerticalSlider(std::uint32_t id, const std::string& barName, const std::string& bubbleName,
                               const std::string& startArrowName, const std::string& endArrowName, bool loadParams,
                               bool relative)
    : Slider(id, barName, bubbleName, startArrowName, endArrowName, loadParams)
{
    setPartsRelative(relative);
    const int width = std::max({pxWidth(m_bar.frameBox()), pxWidth(m_bubble.frameBox()),
                                pxWidth(arrowBox(m_startArrow)), pxWidth(arrowBox(m_endArrow))});
    // Here the arrows add to the length, unlike in the horizontal slider, whose width is the bar's
    // alone.
    const int height = pxHeight(m_bar.frameBox()) + pxHeight(arrowBox(m_startArrow)) + pxHeight(arrowBox(m_endArrow));
    setBoundingBox(basic_sBox<int>(basic_sVector<int>(), basic_sVector<int>(width, height, 0)));
    init();
}

VerticalSlider::~VerticalSlider() = default;

bool VerticalSlider::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Slider::instanceOf(id);
}

void VerticalSlider::setPosition(const basic_sVector<int>& position)
{
    Object::setPosition(position);
    m_bar.setPosition(position);
    const int barX = fx::toPixels(m_bar.getPosition().x.raw());
    const int barY = fx::toPixels(m_bar.getPosition().y.raw());
    const int h = pxHeight(m_bar.frameBox());
    // The bar's position is taken as its lower end: at y 150 with a height of 100, the start arrow
    // goes to 50 and the end arrow to 150.
    if (m_startArrow) m_startArrow->setPosition(basic_sVector<int>(barX, std::abs(barY - h), 0));
    if (m_endArrow) m_endArrow->setPosition(m_bar.getPosition());
    updateBubble();
}

std::string VerticalSlider::toString() const
{
    return Slider::toString() + "::<VerticalSlider>";
}

void VerticalSlider::updateBubble()
{
    const int barX = fx::toPixels(m_bar.getPosition().x.raw());
    const int barY = fx::toPixels(m_bar.getPosition().y.raw());
    const int h = pxHeight(m_bar.frameBox());
    const int half = (m_value == m_max || m_value == m_min) ? pxHeight(m_bubble.frameBox()) >> 1 : 0;
    // Counts from the top of the bar. With the bar at y 150, a height of 100, a track starting at
    // 0 and a value between the limits that lies 40 pixels along, the bubble goes to 90.
    const int y = std::abs(barY - h) + fx::toPixels(m_track.min.y.raw()) + half + getPosForValue();
    m_bubble.setPosition(basic_sVector<int>(barX, y, 0));
}

} // namespace dslib
