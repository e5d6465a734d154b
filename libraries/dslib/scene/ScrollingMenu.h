#pragma once

// A carousel controller for a list of scene objects. Every object gets a time,
// its parameter along a path from MIN_TIME to MAX_TIME, and is placed where a
// path function puts that time (a circle around the screen centre by
// default). The list moves one item at a time, continuously while a direction
// is held, or at once by a distance; the last part of every move eases the
// item nearest CENTER_TIME onto it. Times wrap when looping is on; otherwise
// the list stops at its ends. Items are scaled and faded by their distance
// from the centre. The controller owns its item records, never the objects;
// its owner calls update once per frame.
//
// Zero divisors are refused: 0 linear frames keep the old step, an effect
// range of 0 applies no effect, and centre or visibility indices outside the
// list are ignored.

#include "dslib/core/Delegate.h"
#include "dslib/core/FixedPoint.h"
#include "dslib/core/Vector.h"

#include <cstdint>
#include <list>
#include <vector>

namespace dslib {

class Object;

class ScrollingMenu {
public:
    using Fx = X<int, 12u>;
    using PathFunction = Delegate<basic_uVector<int>(Fx)>;

    static const Fx MIN_TIME;
    static const Fx MAX_TIME;
    static const Fx TOTAL_TIME;
    static const Fx CENTER_TIME;

    enum SmoothingTypes { SLOW_START_SLOW_END = 0, SLOW_START_QUICK_END = 1, QUICK_START_SLOW_END = 2, EVEN = 3 };
    enum EffectFlags : unsigned { EFFECT_CHILDREN = 1, EFFECT_SCALE = 2, EFFECT_FADE = 4 };
    enum Direction : std::uint8_t { NONE = 0, BACK = 1, FORWARD = 2 };

    struct ScrollingMenuObject {
        Fx time;
        Object* object;
    };

    ScrollingMenu();
    ~ScrollingMenu();
    ScrollingMenu(const ScrollingMenu&) = delete;
    ScrollingMenu& operator=(const ScrollingMenu&) = delete;

    void setLoopingEnabled(bool on) { m_looping = on; }
    void configureLoopingVisibility(bool on, int first, int last);
    void configureLoopingClamping(Fx backLimit, Fx forwardLimit);
    void configureSmoothing(SmoothingTypes type);
    void setAutoScrollFrameDelay(unsigned frames) { m_autoDelay = frames; }
    void setEffectTimeRange(Fx range) { m_effectRange = range; }
    void setScaleEffectMinScale(Fx scale) { m_minScale = scale; }
    void setScaleEffectMaxScale(Fx scale) { m_maxScale = scale; }
    void setFadeEffectMinOpacity(Fx opacity) { m_minOpacity = opacity; }
    void setFadeEffectMaxOpacity(Fx opacity) { m_maxOpacity = opacity; }
    void setLinearTimeStep(Fx step) { m_linearStep = step; }
    void setLinearMinTime(Fx time) { m_linearMinTime = time; }
    void setTotalSmoothFrames(unsigned frames) { m_totalSmoothFrames = frames; }
    void setLinearFrames(Fx frames);
    void setScrollingCallback(PathFunction path) { m_path = path; }
    void addEffect(unsigned flags);
    void setEffectFlags(unsigned flags);
    void clearEffects() { m_effects.clear(); }
    void useDefaultSettings();

    void setMenuItems(const std::vector<Object*>& objects, int centreIndex);
    void setCenterObject(int index);
    void clearMenuItems();
    bool hasMenuItems() const { return !m_items.empty(); }
    Fx getObjectTime(unsigned index) const;

    void moveBack();
    void moveForward();
    void autoScrollBack();
    void autoScrollForward();
    void stopScrolling();
    void scrollToCenter();
    void scrollImmediate(Fx distance);
    void snapToCenter();
    void hide();
    void show();

    Object* getCenterObject() const;
    Object* findCenterObject() const;
    bool isMoving() const { return m_pending.raw() != 0; }
    bool isMovingSmoothly() const;

    void update();

    Fx getItemSpacing() const { return m_spacing; }
    Fx getLinearMinTime() const { return m_linearMinTime; }
    Fx getLinearTimeStep() const { return m_linearStep; }
    Fx getPendingDistance() const { return m_pending; }
    int getCenterIndex() const { return m_centre; }

    static basic_uVector<int> basicCircularScrolling(Fx time);
    static basic_uVector<int> topRightCornerCircularScrolling(Fx time);
    static basic_uVector<int> basicHorizScrolling(Fx time);
    static basic_uVector<int> basicVertScrolling(Fx time);
    static Fx clampTime(Fx time);

private:
    void placeAll();
    void updateAutoScroll();
    void applyEndStops();
    void updateScrolling();
    void updateCenterIDX();
    void updateEffects();
    void updateLoopingVisibility();
    // Lays the items out around the centre item at `centreTime`.
    void layOutAround(Fx centreTime);
    void stopHeldMove();

    bool m_looping = true;
    bool m_loopingVisibility = false;
    unsigned m_firstVisible = 0;
    unsigned m_lastVisible = 0;
    std::uint8_t m_direction = NONE;
    Fx m_effectRange;
    Fx m_minScale, m_maxScale;
    Fx m_minOpacity, m_maxOpacity;
    unsigned m_autoFrames = 0;
    unsigned m_autoDelay = 30;
    Fx m_linearStep;
    Fx m_linearMinTime;
    Fx m_backLimit;
    Fx m_forwardLimit;
    Fx m_pending;
    Fx m_spacing;
    int m_centre = -1;
    int m_approachFrame = 0;
    unsigned m_totalSmoothFrames = 30;
    Fx m_approachStart;
    Fx m_easeA = Fx::fromRaw(2048);
    Fx m_easeB;
    PathFunction m_path;
    std::list<unsigned> m_effects;
    std::vector<ScrollingMenuObject*> m_items;
};

} // namespace dslib
