#pragma once
// Tabbed pages. A Tab pairs an older-line button, which selects it, with an
// optional panel holding its page. A TabControl lays the tab buttons out along
// one edge of its box (one of nine position styles), gives every page the
// rest of the box, and switches pages when a tab button goes down: the active
// tab exits, then the new one enters. A tab that animates answers isExiting or
// isEntering while it runs, which holds the switch at that step until the next
// update; otherwise a switch completes within one update. Each step is told to
// the control's listeners as a TabEvent.
//
// Keys are the low byte of a tab button's id (1-255); key 0 means "no tab". A
// request for a key under which no tab is stored is ignored. The control owns
// neither tabs, buttons nor panels.

#include "dslib/core/Sender.h"
#include "dslib/ui/Button.h"
#include "dslib/ui/Component.h"
#include "dslib/ui/NewButton.h"
#include "dslib/ui/Panel.h"

#include <cstdint>
#include <map>
#include <string>

namespace dslib {

class Tab;

struct TabEvent {
    enum TabState : std::uint8_t {
        ENTERED = 0,     // the tab has entered and is active now
        EXITED = 1,      // the tab has exited
        EXITED_LAST = 2, // the tab has exited and no tab follows
    };
    Tab* tab;
    std::uint16_t key;
    TabState state;
};

class Tab : public Component {
public:
    static constexpr unsigned CLASS_ID = 29;

    // The button gets priority 1; the panel (may be null) priority 0, and it
    // starts inactive and hidden.
    Tab(Button* button, Panel* panel);
    ~Tab() override;

    bool instanceOf(unsigned id) const override;
    // Shows and activates the page, or hides and deactivates it; the tab
    // object itself is left as it is.
    void setActive(bool active) override;
    std::string toString() const override;

    virtual void enter() {}
    virtual void exit() {}
    virtual bool isEntering() const { return false; }
    virtual bool isExiting() const { return false; }

    Button* getButton() const { return m_button; }
    Panel* getPanel() const { return m_panel; }
    std::uint8_t getKey() const { return static_cast<std::uint8_t>(getId()); }

private:
    Button* m_button;
    Panel* m_panel;
};

class TabControl : public Component, public Sender<TabEvent>, public Listener<ButtonEvent> {
public:
    static constexpr unsigned CLASS_ID = 28;

    enum PositionStyle : std::uint8_t {
        MANUAL = 0,
        LEFT_TOP = 1,
        LEFT_BOTTOM = 2,
        RIGHT_TOP = 3,
        RIGHT_BOTTOM = 4,
        TOP_LEFT = 5,
        TOP_RIGHT = 6,
        BOTTOM_LEFT = 7,
        BOTTOM_RIGHT = 8,
    };
    enum Step : std::uint8_t {
        IDLE = 0,
        ENTER = 1,
        WAIT_ENTER = 2,
        EXIT = 3,
        WAIT_EXIT = 4,
    };

    explicit TabControl(std::uint32_t id);
    ~TabControl() override;

    bool instanceOf(unsigned id) const override;
    // Runs the switch, step after step, until it completes or a tab holds it.
    void update() override;
    std::string toString() const override;
    void receive(const Event<ButtonEvent>& event) override;

    // Places the tab buttons and sizes the pages. MANUAL puts every button
    // at (0, 0, 0) and gives the pages the whole box.
    virtual void updatePositions();

    // Replaces the map entry of an earlier tab with the same key.
    void addTab(Tab* tab);
    void removeTab(std::uint32_t key);
    // Key 0 closes the active tab. While a switch runs the request waits,
    // replacing an earlier waiting one.
    void setActiveTab(std::uint32_t key);
    void sendEvent(std::uint8_t key, Tab* tab, TabEvent::TabState state);

    // Lays the tabs out again at once unless the style is MANUAL.
    void setPositionStyle(std::uint8_t style);
    std::uint8_t getPositionStyle() const { return m_posStyle; }
    std::uint8_t getActiveKey() const { return m_active; }
    std::uint8_t getNextKey() const { return m_next; }
    std::uint8_t getPendingKey() const { return m_pending; }
    std::uint8_t getStep() const { return m_step; }
    Tab* getTab(std::uint32_t key) const;
    const std::map<std::uint8_t, Tab*>& getTabs() const { return m_tabs; }

private:
    void forgetVanishedKeys();

    std::map<std::uint8_t, Tab*> m_tabs;
    std::uint8_t m_step = IDLE;
    std::uint8_t m_pending = 0;
    std::uint8_t m_next = 0;
    std::uint8_t m_active = 0;
    std::uint8_t m_posStyle = TOP_LEFT;
};

} // namespace dslib
