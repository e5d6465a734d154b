/*
 * Moves a list of objects along a path by giving each a time from 0 to 100, with 50 as the centre,
 * and turning times into positions through m_path. Queued moves are held in m_pending, the signed
 * distance still to travel. Each update first lets a held direction top it up, then trims it at
 * the end stops, then spends it, in equal steps at first and in an ease onto the centre at the
 * end. Effects and visibility come last because they read the new times. setMenuItems has to come
 * before any move, since the item spacing is worked out there.
 */
#include "dslib/scene/ScrollingMenu.h"

#include "dslib/core/Math.h"
#include "dslib/core/Object.h"
#include "dslib/core/SinCosTable.h"
#include "port/Display.h"

#include <algorithm>
#include <cstdlib>

namespace dslib {

using Fx = ScrollingMenu::Fx;

const Fx ScrollingMenu::MIN_TIME = Fx::fromRaw(0);
const Fx ScrollingMenu::MAX_TIME = Fx::fromRaw(409600);
const Fx ScrollingMenu::TOTAL_TIME = Fx::fromRaw(409600);
const Fx ScrollingMenu::CENTER_TIME = Fx::fromRaw(204800);

namespace {

// Marks an unset range, for which updateEffects takes the item spacing; a range of 0 is a real
// setting that turns the effects off.
const Fx INVALID_EFFECT_TIME_RANGE = Fx::fromRaw(-fx::ONE);
const Fx DEFAULT_MIN_SCALE = Fx::fromRaw(fx::ONE);
const Fx DEFAULT_MAX_SCALE = Fx::fromRaw(8192);
const Fx DEFAULT_MIN_OPACITY = Fx::fromRaw(0);
const Fx DEFAULT_MAX_OPACITY = Fx::fromRaw(fx::ONE);
const Fx DEFAULT_LINEAR_FRAMES = Fx::fromRaw(61440);
const Fx DEFAULT_TIME_STEP = Fx::fromRaw(2048);
const Fx DEFAULT_MIN_LINEAR_TIME = Fx::fromRaw(20480);
// Truncated and rounded 20.12 products, and (a << 12) / b: the fixed-point
// type's own rules. Callers keep divisors away from 0.
Fx mulT(Fx a, Fx b)
{
    return a * b;
}
Fx mulR(Fx a, Fx b)
{
    return Fx::fromRaw(Fx::mulRawRounded(a.raw(), b.raw()));
}
Fx quotient(Fx a, Fx b)
{
    return a / b;
}
Fx absolute(Fx v)
{
    return Fx::fromRaw(v.raw() < 0 ? -v.raw() : v.raw());
}

// A point on a circle of the given radius at a 20.12 angle in degrees.
basic_uVector<int> onCircle(Fx angle, int radius)
{
    // Degrees become a 16-bit turn, 65536 to the circle, with half the divisor added for rounding.
    // Dropping the low four bits leaves an index into 4096 sine and cosine pairs: 90 degrees gives
    // 16384, so pair 1024.
    const std::int64_t turn = (static_cast<std::int64_t>(angle.raw()) * 65536 + 180 * fx::ONE) / (360 * fx::ONE);
    const unsigned index = static_cast<unsigned>(turn & 0xFFFF) >> 4;
    const Fx sine = Fx::fromRaw(SinCosTable16[index * 2]);
    const Fx cosine = Fx::fromRaw(SinCosTable16[index * 2 + 1]);
    // Table entries are rounded, so the vector's length is not exactly 1; dividing the radius by
    // the measured length keeps the points on the circle.
    const Fx length = basic_Vector<int>(cosine, sine).getLen();
    const Fx k = quotient(Fx(radius), length);
    return basic_uVector<int>(mulR(cosine, k), mulR(sine, k), Fx());
}

Fx pathParameter(Fx time)
{
    return quotient(time, ScrollingMenu::MAX_TIME - ScrollingMenu::MIN_TIME);
}

} // namespace

ScrollingMenu::ScrollingMenu() : m_backLimit(CENTER_TIME), m_forwardLimit(CENTER_TIME)
{
    useDefaultSettings();
}

ScrollingMenu::~ScrollingMenu()
{
    clearMenuItems();
}

// Resets settings only: the items, the pending distance, the end limits and the visibility range
// stay as they are. The linear step and minimum time set here last until setCenterObject derives
// them again from the item count.
void ScrollingMenu::useDefaultSettings()
{
    m_looping = true;
    configureSmoothing(QUICK_START_SLOW_END);
    m_effects.clear();
    m_effectRange = INVALID_EFFECT_TIME_RANGE;
    m_minScale = DEFAULT_MIN_SCALE;
    m_maxScale = DEFAULT_MAX_SCALE;
    m_minOpacity = DEFAULT_MIN_OPACITY;
    m_maxOpacity = DEFAULT_MAX_OPACITY;
    m_autoDelay = 30;
    m_path = PathFunction(&ScrollingMenu::basicCircularScrolling);
    m_linearStep = DEFAULT_TIME_STEP;
    m_linearMinTime = DEFAULT_MIN_LINEAR_TIME;
    m_totalSmoothFrames = 30;
}

// An index of -1 stands for that end of the list, and an unusable pair falls back to the whole
// list. The last index is taken from the current item count, so call this after setMenuItems; on
// an empty list both indices become 0.
void ScrollingMenu::configureLoopingVisibility(bool on, int first, int last)
{
    m_loopingVisibility = on;
    if (!on) return;
    const int count = static_cast<int>(m_items.size());
    if (first == -1) first = 0;
    if (last == -1) last = count - 1;
    if (!(first <= last && first >= 0 && last < count)) {
        first = 0;
        last = count - 1;
    }
    m_firstVisible = static_cast<unsigned>(std::max(first, 0));
    m_lastVisible = static_cast<unsigned>(std::max(last, 0));
}

void ScrollingMenu::configureLoopingClamping(Fx backLimit, Fx forwardLimit)
{
    m_backLimit = backLimit;
    m_forwardLimit = forwardLimit;
}

void ScrollingMenu::configureSmoothing(SmoothingTypes type)
{
    // Each row holds the two inner control values of the easing curve. The last row is 2/3 and 1/3
    // in 20.12, evenly spaced between 1 and 0.
    static const int controls[4][2] = {{fx::ONE, 0}, {fx::ONE, fx::HALF}, {fx::HALF, 0}, {2731, 1365}};
    const int row = std::min<int>(static_cast<int>(type), 3);
    m_easeA = Fx::fromRaw(controls[row][0]);
    m_easeB = Fx::fromRaw(controls[row][1]);
}

// Sets the step that covers m_linearMinTime in this many frames. It uses the minimum time of the
// moment, so a later setLinearMinTime leaves the step unchanged.
void ScrollingMenu::setLinearFrames(Fx frames)
{
    if (frames.raw() == 0) return;
    m_linearStep = quotient(m_linearMinTime, frames);
}

void ScrollingMenu::addEffect(unsigned flags)
{
    if (flags != 0) m_effects.push_back(flags);
}

void ScrollingMenu::setEffectFlags(unsigned flags)
{
    clearEffects();
    addEffect(flags);
}

// Replaces the item records and leaves the old objects alive. If centreIndex is outside the list,
// the new items stay at time 0 and are not placed.
void ScrollingMenu::setMenuItems(const std::vector<Object*>& objects, int centreIndex)
{
    clearMenuItems();
    for (Object* object : objects)
        m_items.push_back(new ScrollingMenuObject{Fx(), object});
    setCenterObject(centreIndex);
}

void ScrollingMenu::setCenterObject(int index)
{
    if (m_items.empty() || index < 0 || index >= static_cast<int>(m_items.size())) return;
    // The spacing spreads the items over the whole path, and 2007/4096 of it, just under half,
    // becomes the distance at which easing takes over. This overwrites any step or minimum time
    // set earlier, so custom values must be set after the items.
    m_spacing = Fx::fromRaw(MAX_TIME.raw() / static_cast<int>(m_items.size()));
    m_linearMinTime = Fx::fromRaw(fx::mul(m_spacing.raw(), 2007));
    setLinearFrames(DEFAULT_LINEAR_FRAMES);
    m_centre = index;
    snapToCenter();
}

void ScrollingMenu::clearMenuItems()
{
    for (ScrollingMenuObject* item : m_items)
        delete item;
    m_items.clear();
}

Fx ScrollingMenu::getObjectTime(unsigned index) const
{
    return index < m_items.size() ? m_items[index]->time : Fx();
}

// Wraps rather than clamps, by whole spans: 110 becomes 10 and -10 becomes 90. Both ends are kept
// as they are, so 100 stays 100 and 200 also ends up at 100.
Fx ScrollingMenu::clampTime(Fx time)
{
    const std::int32_t span = MAX_TIME.raw() - MIN_TIME.raw();
    std::int32_t t = time.raw();
    if (span <= 0) return time;
    if (t > MAX_TIME.raw())
        t -= ((t - MAX_TIME.raw() + span - 1) / span) * span;
    else if (t < MIN_TIME.raw())
        t += ((MIN_TIME.raw() - t + span - 1) / span) * span;
    return Fx::fromRaw(t);
}

void ScrollingMenu::placeAll()
{
    if (!m_path) return;
    for (ScrollingMenuObject* item : m_items)
        if (item->object) item->object->setPosition(basic_sVector<int>(m_path(item->time)));
}

// ---- moves ----

void ScrollingMenu::moveBack()
{
    if (m_items.empty()) return;
    // A repeated move in the same direction queues one more item, while a move against the current
    // one drops what is left of it. With 5 items the spacing is 20, so two calls from rest leave
    // 40 pending. The centre is forgotten so that the ease picks the item that arrives.
    m_pending = m_pending.raw() < 0 ? m_spacing : m_pending + m_spacing;
    m_approachFrame = 0;
    m_centre = -1;
}

void ScrollingMenu::moveForward()
{
    if (m_items.empty()) return;
    m_pending = m_pending.raw() > 0 ? Fx() - m_spacing : m_pending - m_spacing;
    m_approachFrame = 0;
    m_centre = -1;
}

// Moves one item at once and then holds the direction. Call it once per press, since every further
// call queues another item through moveBack.
void ScrollingMenu::autoScrollBack()
{
    m_direction = BACK;
    moveBack();
}

void ScrollingMenu::autoScrollForward()
{
    m_direction = FORWARD;
    moveForward();
}

void ScrollingMenu::stopHeldMove()
{
    m_autoFrames = 0;
    m_direction = NONE;
    m_centre = -1;
}

// Ends a held direction but keeps m_pending, so the list still eases onto an item. The centre is
// chosen anew only if the hold lasted long enough to start continuous scrolling.
void ScrollingMenu::stopScrolling()
{
    if (m_autoFrames >= m_autoDelay) m_centre = -1;
    m_direction = NONE;
    m_autoFrames = 0;
}

void ScrollingMenu::updateAutoScroll()
{
    if (m_direction == NONE) return;
    if (m_autoFrames < m_autoDelay) {
        if (++m_autoFrames == m_autoDelay) m_centre = -1;
    }
    if (m_autoFrames < m_autoDelay) return;
    // Keeping at least one spacing pending holds the list in its linear phase while the direction
    // is held, with the default minimum time. A longer queued move is left alone.
    if (m_direction == BACK && m_pending < m_spacing)
        m_pending = m_spacing;
    else if (m_direction == FORWARD && m_pending > Fx() - m_spacing)
        m_pending = Fx() - m_spacing;
}

void ScrollingMenu::applyEndStops()
{
    if (m_looping || m_pending.raw() == 0 || m_items.size() < 2) return;
    if (m_pending.raw() > 0) {
        const Fx first = m_items.front()->time;
        // Moving back raises the times, so the first item is the one that must stop at the back
        // limit. The distance is cut to land exactly on it, and becomes 0 if the item is already
        // there.
        if (first <= m_backLimit && first + m_pending > m_backLimit) {
            m_pending = m_backLimit - first;
            stopHeldMove();
        }
    } else {
        const Fx last = m_items.back()->time;
        // The first test lets a wrapped last item pass. With 5 items centred on item 0, the last
        // one would be at 130 and sits at 30, below the limit of 50; it must still go down through
        // 0 and come round from the top before it can stop the list.
        if (last >= m_forwardLimit && last + m_pending < m_forwardLimit) {
            m_pending = m_forwardLimit - last;
            stopHeldMove();
        }
    }
}

// Rebuilds every time from the centre item's index, which removes rounding errors left by the
// separate linear steps. Needs a valid m_centre.
void ScrollingMenu::layOutAround(Fx centreTime)
{
    const int count = static_cast<int>(m_items.size());
    for (int i = 0; i < count; ++i)
        m_items[i]->time = clampTime(
            centreTime + Fx::fromRaw(static_cast<std::int32_t>(std::int64_t(i - m_centre) * m_spacing.raw())));
    placeAll();
}

void ScrollingMenu::updateScrolling()
{
    if (m_pending.raw() == 0 || m_items.empty()) {
        m_pending = Fx();
        return;
    }
    const bool up = m_pending.raw() > 0;
    // Far from the goal, all items move by one fixed step. With 5 items the step is 2676 raw and
    // the threshold 40140, so a move of 81920 takes 16 steps and leaves 39104. That is less than
    // half the spacing, so the arriving item is now the nearest to the centre and updateCenterIDX
    // picks it.
    if (absolute(m_pending) >= m_linearMinTime) {
        const Fx step = up ? m_linearStep : Fx() - m_linearStep;
        for (ScrollingMenuObject* item : m_items)
            item->time = clampTime(item->time + step);
        placeAll();
        m_pending = m_pending - step;
        m_approachFrame = 0;
        return;
    }
    if (m_centre == -1) {
        m_approachFrame = 0;
        updateCenterIDX();
        if (m_centre == -1) return;
    }
    if (m_approachFrame == 0) m_approachStart = m_items[m_centre]->time;
    if (m_approachFrame >= static_cast<int>(m_totalSmoothFrames)) {
        snapToCenter();
        m_approachFrame = 0;
        return;
    }
    const Fx s = Fx::fromRaw(fx::div(m_approachFrame, std::max(1u, m_totalSmoothFrames)));
    ++m_approachFrame;
    const Fx e = Math::bezierPercentageDecrease(m_easeA, m_easeB, s);
    // e is the share of the starting offset that is left: 1 keeps the item where the ease began
    // and 0 puts it on the centre. Working from the stored start keeps rounding from building up
    // over the frames.
    const Fx target = mulT(Fx::fromRaw(fx::ONE) - e, CENTER_TIME) + mulT(e, m_approachStart);
    const Fx d = absolute(m_items[m_centre]->time - target);
    // A step longer than the remaining distance would overshoot the move, so the list snaps to its
    // goal instead.
    if (d > absolute(m_pending)) {
        m_approachFrame = 0;
        snapToCenter();
        return;
    }
    const Fx left = absolute(m_pending) - d;
    m_pending = up ? left : Fx() - left;
    layOutAround(target);
}

// The search starts from the count times the spacing and accepts only smaller distances, so equal
// distances go to the earlier item. While the spacing is still 0 nothing qualifies and m_centre
// stays -1, which callers must check.
void ScrollingMenu::updateCenterIDX()
{
    const std::int64_t bound = static_cast<std::int64_t>(m_items.size()) * m_spacing.raw();
    std::int64_t best = bound;
    m_centre = -1;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const std::int64_t d = std::llabs(static_cast<std::int64_t>(m_items[i]->time.raw()) - CENTER_TIME.raw());
        if (d < best) {
            best = d;
            m_centre = static_cast<int>(i);
        }
    }
}

void ScrollingMenu::snapToCenter()
{
    if (m_centre == -1) updateCenterIDX();
    if (m_centre < 0 || m_centre >= static_cast<int>(m_items.size())) return;
    m_pending = Fx();
    layOutAround(CENTER_TIME);
}

// Queues the nearest item's distance from the centre and ends any hold; the movement itself
// happens in the following updates, unlike snapToCenter, which places the items at once.
void ScrollingMenu::scrollToCenter()
{
    Object* nearest = findCenterObject();
    if (!nearest) return;
    for (ScrollingMenuObject* item : m_items) {
        if (item->object == nearest) {
            m_pending = Fx() - absolute(item->time - CENTER_TIME);
            break;
        }
    }
    m_centre = -1;
    m_direction = NONE;
    m_autoFrames = 0;
}

// Cancels any queued or held move and shifts all items in this call, under the same end limits as
// applyEndStops. Nothing eases afterwards, so the list can rest between two items.
void ScrollingMenu::scrollImmediate(Fx distance)
{
    m_centre = -1;
    m_pending = Fx();
    m_autoFrames = 0;
    m_direction = NONE;
    if (m_items.empty()) return;
    if (!m_looping) {
        const Fx first = m_items.front()->time;
        const Fx last = m_items.back()->time;
        if (distance.raw() > 0 && first <= m_backLimit && first + distance > m_backLimit)
            distance = m_backLimit - first;
        else if (distance.raw() < 0 && last >= m_forwardLimit && last + distance < m_forwardLimit)
            distance = m_forwardLimit - last;
    }
    for (ScrollingMenuObject* item : m_items)
        item->time = clampTime(item->time + distance);
    placeAll();
}

void ScrollingMenu::hide()
{
    for (ScrollingMenuObject* item : m_items)
        if (item->object) item->object->setVisible(false);
}

void ScrollingMenu::show()
{
    for (ScrollingMenuObject* item : m_items)
        if (item->object) item->object->setVisible(true);
}

// Goes by the chosen index, so it returns null while m_centre is -1, as in the linear part of a
// move; findCenterObject searches by time instead.
Object* ScrollingMenu::getCenterObject() const
{
    if (m_centre < 0 || m_centre >= static_cast<int>(m_items.size())) return nullptr;
    return m_items[m_centre]->object;
}

Object* ScrollingMenu::findCenterObject() const
{
    Object* found = nullptr;
    std::int64_t best = 0;
    for (const ScrollingMenuObject* item : m_items) {
        const std::int64_t d = std::llabs(static_cast<std::int64_t>(item->time.raw()) - CENTER_TIME.raw());
        if (!found || d < best) {
            best = d;
            found = item->object;
        }
    }
    return found;
}

// Also true at rest, so combine it with isMoving to detect the ease alone.
bool ScrollingMenu::isMovingSmoothly() const
{
    return m_pending.raw() == 0 || absolute(m_pending) < m_linearMinTime;
}

// ---- frame ----

void ScrollingMenu::updateEffects()
{
    if (m_items.empty()) return;
    const Fx range = m_effectRange == INVALID_EFFECT_TIME_RANGE ? m_spacing : m_effectRange;
    if (range.raw() <= 0) return;
    for (unsigned flags : m_effects) {
        for (int kind : {EFFECT_SCALE, EFFECT_FADE}) {
            if (!(flags & static_cast<unsigned>(kind))) continue;
            const bool scale = kind == EFFECT_SCALE;
            const Fx lo = scale ? m_minScale : m_minOpacity;
            const Fx hi = scale ? m_maxScale : m_maxOpacity;
            // The value falls in a straight line from hi at the centre to lo at the edge of the
            // range. With scales 1 to 2 and a range of 20, k truncates to 204 raw, so the centre
            // gets 8176 rather than 8192 and an item 10 away gets 6136.
            const Fx k = quotient(hi - lo, range);
            for (ScrollingMenuObject* item : m_items) {
                if (!item->object) continue;
                const Fx d = absolute(item->time - CENTER_TIME);
                const Fx value = d < range ? lo + mulT(k, range - d) : lo;
                auto apply = [scale, value](Object* o) {
                    if (scale)
                        o->setScale(basic_sVector<int>(value, value, value));
                    else
                        o->setOpacity(value.raw());
                };
                apply(item->object);
                if (flags & EFFECT_CHILDREN)
                    for (Object* child : item->object->getChildren())
                        apply(child);
            }
        }
    }
}

void ScrollingMenu::updateLoopingVisibility()
{
    if (!m_loopingVisibility || m_looping || m_firstVisible >= m_items.size() || m_lastVisible >= m_items.size())
        return;
    const Fx first = m_items[m_firstVisible]->time;
    const Fx last = m_items[m_lastVisible]->time;
    for (ScrollingMenuObject* item : m_items) {
        if (!item->object) continue;
        // Hides items that have wrapped to the wrong side of the list. With 5 items centred on
        // item 0 the times are 50, 70, 90, 10 and 30; the last is below the centre, so only times
        // from 50 up are shown and items 3 and 4 disappear.
        item->object->setVisible(last < CENTER_TIME ? item->time >= first : item->time <= last);
    }
}

void ScrollingMenu::update()
{
    updateAutoScroll();
    applyEndStops();
    updateScrolling();
    if (!m_effects.empty()) updateEffects();
    updateLoopingVisibility();
}

// ---- paths ----

basic_uVector<int> ScrollingMenu::basicHorizScrolling(Fx time)
{
    // Runs from half a screen left of the display to half a screen right of it, so wrapping
    // happens out of view and time 50 falls on the screen's centre.
    const Fx u = pathParameter(time);
    const Fx rest = Fx::fromRaw(fx::ONE) - u;
    const Fx w = Fx(LCD_WIDTH), hw = Fx(LCD_WIDTH_HALF), hh = Fx(LCD_HEIGHT_HALF);
    return basic_uVector<int>(mulR(u, w + hw) + mulR(rest, Fx() - hw), mulR(u, hh) + mulR(rest, hh), Fx());
}

basic_uVector<int> ScrollingMenu::basicVertScrolling(Fx time)
{
    const Fx u = pathParameter(time);
    const Fx rest = Fx::fromRaw(fx::ONE) - u;
    const Fx h = Fx(LCD_HEIGHT), hw = Fx(LCD_WIDTH_HALF);
    return basic_uVector<int>(mulR(u, hw) + mulR(rest, hw), mulR(u, h + h) + mulR(rest, Fx() - h), Fx());
}

basic_uVector<int> ScrollingMenu::basicCircularScrolling(Fx time)
{
    // Time 50 gives 180 degrees, so the centred item sits 50 pixels to the left of the screen's
    // centre.
    const basic_uVector<int> v = onCircle(mulR(pathParameter(time), Fx(360)), 50);
    return basic_uVector<int>(Fx(LCD_WIDTH_HALF) + v.x, Fx(LCD_HEIGHT_HALF) + v.y, Fx());
}

basic_uVector<int> ScrollingMenu::topRightCornerCircularScrolling(Fx time)
{
    // Taking the parameter from 1 reverses the direction of travel; time 50 still gives 180
    // degrees, 150 pixels left of the corner.
    const basic_uVector<int> v = onCircle(mulR(Fx::fromRaw(fx::ONE) - pathParameter(time), Fx(360)), 150);
    return basic_uVector<int>(Fx(LCD_WIDTH) + v.x, v.y, Fx());
}

} // namespace dslib
