#pragma once
// Scrolls a map: one background layer whose scroll position is the view,
// plus scene objects pinned to map coordinates that move with it and hide
// when they leave the screen. The controller listens to the input hub and
// hands each frame's touch and key state to two exchangeable strategies: a
// touch method (drag with a speed limit and a glide, hold-to-scroll, or
// scroll-to-point) and a keypad method (direction keys). A derived
// controller claims the touches that belong to its own objects.
//
// Positions are 20.12 pixels. The layer is reached through MapLayerAccess,
// the background manager unless a test installs another. Item visibility is
// judged against the screen as it is at each update.

#include <cstdint>
#include <list>

#include "dslib/core/Input.h"
#include "dslib/core/Sender.h"
#include "dslib/core/Vector.h"

namespace dslib {

class Object;

// Where the map's layer is and how it is moved.
class MapLayerAccess {
public:
    virtual ~MapLayerAccess() = default;
    virtual basic_uVector<int> getPosition(unsigned layer) const = 0;
    virtual void setPosition(unsigned layer, const basic_uVector<int>& position) = 0;
    virtual void scrollToPosition(unsigned layer, const basic_uVector<int>& position) = 0;

    // The background manager of the service table, unless replaced.
    static MapLayerAccess& current();
    static void install(MapLayerAccess* access); // null restores the default
};

class BaseTouchControlMethod {
public:
    virtual ~BaseTouchControlMethod() = default;
    virtual void onNoTouch() {}
    virtual void onTouchTrigger(const basic_sVector<int>& pos) = 0;
    virtual void onTouchUpdate(const basic_sVector<int>& pos) = 0;
    virtual void onTouchUntrigger(const basic_sVector<int>&) {}
};

class BaseKeypadControlMethod {
public:
    virtual ~BaseKeypadControlMethod() = default;
    virtual void onKeypadTrigger(unsigned keys) = 0;
    virtual void onKeypadUntrigger(unsigned keys) = 0;
    virtual void keypadUpdate() = 0;
};

// Drag the map with the pen: the view follows the pen (moving it left moves
// the view right), limited to a speed, then glides on after release, losing
// `friction` of its speed each frame.
class DragControlMethod : public BaseTouchControlMethod {
public:
    DragControlMethod(unsigned layer, unsigned maxSpeed, int friction);
    void onNoTouch() override;
    void onTouchTrigger(const basic_sVector<int>& pos) override;
    void onTouchUpdate(const basic_sVector<int>& pos) override;
    // x and y below 3 pixels become 0; a longer change is cut to max speed.
    void massageChange(basic_uVector<int>& change) const;

    std::uint32_t m_layer;
    std::uint32_t m_maxSpeed; // whole pixels per frame
    basic_sVector<int> m_touchDown;
    basic_uVector<int> m_layerAtTouchDown;
    basic_uVector<int> m_velocity;
    std::int32_t m_friction; // 20.12 pixels per frame lost each glide frame
};

// Hold the pen away from where it went down to scroll, like a joystick.
class DragScrollControlMethod : public BaseTouchControlMethod {
public:
    explicit DragScrollControlMethod(unsigned layer) : m_layer(layer) {}
    void onTouchTrigger(const basic_sVector<int>& pos) override { m_touchDown = pos; }
    void onTouchUpdate(const basic_sVector<int>& pos) override;
    void massageChange(basic_uVector<int>& change) const;

    std::uint32_t m_layer;
    basic_sVector<int> m_touchDown;
};

// Scroll smoothly until the touched point (or the preset target) is at the
// centre of the screen.
class ScrollToControlMethod : public BaseTouchControlMethod {
public:
    ScrollToControlMethod(unsigned layer, const basic_uVector<int>& target, unsigned maxSpeed);
    void onNoTouch() override;
    void onTouchTrigger(const basic_sVector<int>& pos) override;
    void onTouchUpdate(const basic_sVector<int>& pos) override;
    void massageChange(basic_uVector<int>& change) const;
    void updateScrolling();
    bool isScrollToComplete() const;

    std::uint32_t m_layer;
    basic_uVector<int> m_target;
    std::uint32_t m_maxSpeed; // whole pixels per frame
};

// Scroll with the direction keys at `speed` pixels per frame along the
// direction held, diagonals included.
class DPadControlMethod : public BaseKeypadControlMethod {
public:
    DPadControlMethod(unsigned layer, unsigned speed) : m_layer(layer), m_speed(speed) {}
    void onKeypadTrigger(unsigned keys) override { m_keys = keys; }
    void onKeypadUntrigger(unsigned keys) override { m_keys = keys; }
    void keypadUpdate() override;

    std::uint32_t m_layer;
    std::uint32_t m_keys = 0;
    std::uint32_t m_speed;
};

class BaseMapController : public Listener<InputEvent> {
public:
    struct MapItem {
        Object* object;
        basic_sVector<int> position; // map coordinates
    };
    static basic_uVector<int> ms_startPosition;

    // Takes ownership of both methods (either may be null); subscribes to the
    // input hub and puts the layer at the start position.
    BaseMapController(unsigned layer, BaseTouchControlMethod* touch, BaseKeypadControlMethod* keypad);
    ~BaseMapController() override;

    void registerMapItem(Object* object);
    void unregisterMapItem(Object* object);
    void changeMapItemPosition(Object* object, const basic_sVector<int>& position);
    void updateMapItemPositions();
    void receive(const Event<InputEvent>& event) override;
    virtual void childReceive(const Event<InputEvent>&) {}
    // Whether the event belongs to the derived controller's own objects.
    virtual bool isChildEvent(const Event<InputEvent>& event) = 0;

    const std::list<MapItem>& getMapItems() const { return m_items; }
    bool ignoresHeldTouch() const { return m_ignoreHeldTouch; }

private:
    void place(MapItem& item);

    std::list<MapItem> m_items;
    BaseTouchControlMethod* m_touch;
    BaseKeypadControlMethod* m_keypad;
    std::uint32_t m_layer;
    bool m_ignoreHeldTouch = true;
    bool m_childHasTouch = false;
};

} // namespace dslib
