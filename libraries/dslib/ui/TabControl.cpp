/*
 * Switches between tabbed pages and lays out their buttons and panels. Button events become
 * requests through setActiveTab, which stores a key and switches nothing itself; update then walks
 * the steps EXIT, WAIT_EXIT, ENTER and WAIT_ENTER and sends TabEvents on the way, so a request
 * rests until update is called. Three keys carry the state: m_active for the page shown, m_next
 * for the switch under way and m_pending for one waiting request. The layout reads a table with
 * one row of rules per position style, so a single loop serves the nine styles.
 */
#include "dslib/ui/TabControl.h"

#include "dslib/data/DataLog.h"

namespace dslib {

namespace {

// How one position style lays its tabs out.
struct StyleRule {
    const char* name;
    bool originMaxX; // origin at B's maximum x (else minimum)
    bool originMaxY;
    bool exactOrigin; // B's minimum as it is (else whole pixels)
    int runX;         // +1 right, -1 left, 0 no run along x
    int runY;         // +1 down, -1 up
    bool anchorRight; // the button's right edge stands at the cursor
    bool anchorBottom;
    int wrapX; // column styles: the next column's side
    int wrapY; // row styles: the next row's side
};

// Indexed by the PositionStyle value, so the rows must keep the enum's order. In the rows after
// MANUAL one of runX and runY is set and the wrap stands on the other axis: TOP_LEFT runs right
// (+1 in x) and opens new rows downwards (+1 in y).
const StyleRule s_styles[] = {
    {"MANUAL", false, false, false, 0, 0, false, false, 0, 0},
    {"LEFT_TOP", false, false, true, 0, +1, false, false, +1, 0},
    {"LEFT_BOTTOM", false, true, false, 0, -1, false, true, +1, 0},
    {"RIGHT_TOP", true, false, false, 0, +1, true, false, -1, 0},
    {"RIGHT_BOTTOM", true, true, false, 0, -1, true, true, -1, 0},
    {"TOP_LEFT", false, false, true, +1, 0, false, false, 0, +1},
    {"TOP_RIGHT", true, false, false, -1, 0, true, false, 0, +1},
    {"BOTTOM_LEFT", false, true, false, +1, 0, false, true, 0, -1},
    {"BOTTOM_RIGHT", true, true, false, -1, 0, true, true, 0, -1},
};
constexpr std::uint8_t STYLE_COUNT = sizeof s_styles / sizeof s_styles[0];

} // namespace

// ---- Tab -------------------------------------------------------------------

Tab::Tab(Button* button, Panel* panel) : Component(0), m_button(button), m_panel(panel)
{
    // The tab takes over the button's id, so getKey gives the same low byte that receive computes
    // from the button's events. An id given to the button later is not followed.
    if (m_button) {
        setId(m_button->getId());
        m_button->setPriority(1);
    }
    if (m_panel) {
        m_panel->setPriority(0);
        m_panel->setActive(false);
        m_panel->setVisible(false);
    }
}

Tab::~Tab() = default;

bool Tab::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Component::instanceOf(id);
}

void Tab::setActive(bool active)
{
    if (!m_panel) return;
    m_panel->setActive(active);
    m_panel->setVisible(active);
}

std::string Tab::toString() const
{
    return Component::toString() + "::<Tab>";
}

// ---- TabControl ------------------------------------------------------------

TabControl::TabControl(std::uint32_t id) : Component(id)
{}

// The listener base unlinks from every button and the sender base from every
// listener, without touching tabs or buttons that may be gone already.
TabControl::~TabControl() = default;

bool TabControl::instanceOf(unsigned id) const
{
    return id == CLASS_ID || Component::instanceOf(id);
}

std::string TabControl::toString() const
{
    const char* name = m_posStyle < STYLE_COUNT ? s_styles[m_posStyle].name : "";
    return Component::toString() + "::<TabControl:" + " [posStyle=" + name + "]>";
}

Tab* TabControl::getTab(std::uint32_t key) const
{
    // Just the low byte counts, so 258 finds the tab stored under 2.
    const auto it = m_tabs.find(static_cast<std::uint8_t>(key));
    return it == m_tabs.end() ? nullptr : it->second;
}

void TabControl::setPositionStyle(std::uint8_t style)
{
    // A value past the table is stored as it is; updatePositions then falls back to the MANUAL row
    // and toString to an empty name.
    m_posStyle = style;
    if (m_posStyle != MANUAL) updatePositions();
}

void TabControl::addTab(Tab* tab)
{
    if (!tab) return;
    m_tabs[tab->getKey()] = tab;
    Button* button = tab->getButton();
    if (button) button->subscribe(this);
    add(tab);
    add(button);
    add(tab->getPanel());
    if (m_posStyle != MANUAL) updatePositions();
}

// Removing the active tab clears m_active at once, without calling exit or sending an event. If
// the key is still in m_next or m_pending, forgetVanishedKeys clears it during update.
void TabControl::removeTab(std::uint32_t key)
{
    const auto it = m_tabs.find(static_cast<std::uint8_t>(key));
    if (it == m_tabs.end()) return;
    Tab* tab = it->second;
    m_tabs.erase(it);
    if (m_active == tab->getKey()) m_active = 0;
    Button* button = tab->getButton();
    Panel* panel = tab->getPanel();
    if (button) button->unsubscribe(this);
    // Each is deleted here only when marked owned, so read nothing of the tab after.
    remove(tab);
    remove(button);
    remove(panel);
    if (m_posStyle != MANUAL) updatePositions();
}

void TabControl::setActiveTab(std::uint32_t key)
{
    const auto k = static_cast<std::uint8_t>(key);
    if (k != 0 && !getTab(k)) {
        DSLIB_DATA_LOG("TabControl: no tab under key %u\n", unsigned(k));
        return;
    }
    // A switch starts here just when none is running. Other requests go to m_pending, including
    // those a listener makes during update and those made after the last page was closed, when
    // m_step rests at WAIT_ENTER.
    if (m_step == IDLE && m_next == 0) {
        m_step = EXIT;
        m_next = k;
    } else
        m_pending = k;
}

void TabControl::receive(const Event<ButtonEvent>& event)
{
    const ButtonEvent& e = event.getData();
    const auto key = static_cast<std::uint8_t>(e.id);
    // An UP counts for the active tab alone. While a switch to another tab runs, m_active still
    // holds the old key, so an UP from the tab being entered does nothing.
    if (e.state == ButtonState::DOWN)
        setActiveTab(key);
    else if (e.state == ButtonState::UP && key != 0 && key == m_active)
        setActiveTab(0);
}

void TabControl::sendEvent(std::uint8_t key, Tab* tab, TabEvent::TabState state)
{
    Sender<TabEvent>::send(TabEvent{tab, key, state});
}

void TabControl::forgetVanishedKeys()
{
    // A tab removed while a switch waits for it is no longer switched to.
    if (m_next && !getTab(m_next)) m_next = 0;
    if (m_pending && !getTab(m_pending)) m_pending = 0;
}

void TabControl::update()
{
    forgetVanishedKeys();
    for (;;) {
        switch (m_step) {
        case EXIT:
            if (Tab* tab = getTab(m_active)) tab->exit();
            m_step = WAIT_EXIT;
            break;
        case WAIT_EXIT:
            // With no active tab, or one removed while it was exiting, there is nothing to wait
            // for and the switch goes straight on.
            if (Tab* tab = getTab(m_active)) {
                if (tab->isExiting()) return;
                tab->setActive(false);
                sendEvent(m_active, tab, TabEvent::EXITED);
                if (m_next == 0) sendEvent(m_active, tab, TabEvent::EXITED_LAST);
            }
            m_step = ENTER;
            break;
        case ENTER:
            // Listeners told of EXITED may have removed the next tab, so the keys are checked
            // again before it is entered.
            forgetVanishedKeys();
            if (Tab* tab = getTab(m_next)) {
                tab->setActive(true);
                tab->enter();
            }
            if (m_posStyle != MANUAL) updatePositions();
            m_step = WAIT_ENTER;
            break;
        case WAIT_ENTER: {
            forgetVanishedKeys();
            Tab* tab = getTab(m_next);
            if (tab && tab->isEntering()) return;
            m_active = m_next;
            m_next = 0;
            // After closing to key 0 the step stays at WAIT_ENTER. The next update comes back here
            // with m_next 0, finds a request in m_pending and starts it from EXIT.
            if (m_active != 0) {
                sendEvent(m_active, tab, TabEvent::ENTERED);
                m_step = IDLE;
            }
            if (m_pending == 0) return;
            m_next = m_pending;
            m_pending = 0;
            m_step = EXIT;
            break;
        }
        default: return;
        }
    }
}

void TabControl::updatePositions()
{
    const StyleRule& rule = m_posStyle < STYLE_COUNT ? s_styles[m_posStyle] : s_styles[MANUAL];
    const basic_sBox<int> B = getBoundingBox();
    const bool row = rule.wrapY != 0;
    const bool column = rule.wrapX != 0;
    const bool manual = !row && !column;

    // The cursor in 20.12; the steps it takes are whole pixels.
    std::int64_t origin[3] = {0, 0, 0};
    if (!manual) {
        origin[0] = rule.originMaxX ? B.max.x.raw() : B.min.x.raw();
        origin[1] = rule.originMaxY ? B.max.y.raw() : B.min.y.raw();
        origin[2] = B.min.z.raw();
        if (!rule.exactOrigin)
            for (std::int64_t& o : origin)
                o = fx::toPixels64(o) * fx::ONE;
    }
    std::int64_t cursor[3] = {origin[0], origin[1], origin[2]};

    // The page area as the rule keeps it: a negative minimum on an axis means
    // the tabs stand at that axis's far side; `far` is then where they begin.
    std::int64_t areaMin[3] = {0, 0, 0};
    std::int64_t far[2] = {0, 0};

    for (const auto& entry : m_tabs) {
        Button* button = entry.second->getButton();
        if (!button) continue;
        const basic_sBox<int> box = button->getBoundingBox();
        const std::int64_t minX = box.min.x.toInt(), minY = box.min.y.toInt(), minZ = box.min.z.toInt();
        const std::int64_t maxX = box.max.x.toInt(), maxY = box.max.y.toInt();
        const std::int64_t w = maxX - minX, h = maxY - minY;

        std::int64_t at[3] = {cursor[0], cursor[1], cursor[2]};
        // Subtracting the extent puts the right edge on the cursor: a box from 0 to 40 with the
        // cursor at 256 is placed at 216.
        if (rule.anchorRight) at[0] -= (maxX + minX) * fx::ONE;
        if (rule.anchorBottom) at[1] -= (maxY + minY) * fx::ONE;
        button->setPosition(
            basic_sVector<int>::fromRaw(static_cast<int>(at[0]), static_cast<int>(at[1]), static_cast<int>(at[2])));

        // Along the run the cursor moves by the button's maximum, across it by its minimum. Under
        // TOP_LEFT a 40 by 16 button starting at 0 moves it 40 right and 0 down.
        cursor[0] += (rule.runX ? rule.runX * maxX : minX) * fx::ONE;
        cursor[1] += (rule.runY ? rule.runY * maxY : minY) * fx::ONE;
        cursor[2] += minZ * fx::ONE;

        if (row) {
            // Tested after placing, so the button that crosses the edge keeps its row. In a box
            // 256 wide the seventh 40-pixel button stands at 240, the cursor reaches 280, and the
            // eighth starts the next row.
            const bool reached = rule.runX > 0 ? fx::toPixels64(cursor[0]) >= B.max.x.toInt()
                                               : fx::toPixels64(cursor[0]) <= B.min.x.toInt();
            if (reached) {
                cursor[0] = origin[0];
                cursor[1] += rule.wrapY * h * fx::ONE;
            }
        } else if (column) {
            const bool reached = rule.runY > 0 ? fx::toPixels64(cursor[1]) >= B.max.y.toInt()
                                               : fx::toPixels64(cursor[1]) <= B.min.y.toInt();
            if (reached) {
                cursor[1] = origin[1];
                cursor[0] += rule.wrapX * w * fx::ONE;
            }
        }

        // Under TOP_LEFT the first 16-pixel button sets the page's top to 16, and others of that
        // height in the same row change nothing. With a negative minimum the test keeps passing,
        // so the last button decides.
        if (fx::toPixels64(cursor[1]) + h > fx::toPixels64(areaMin[1])) {
            const std::int64_t cx = fx::toPixels64(cursor[0]), cy = fx::toPixels64(cursor[1]);
            areaMin[0] = rule.wrapX > 0 ? (cx + w) * fx::ONE : rule.wrapX < 0 ? -(cx + w) * fx::ONE : 0;
            areaMin[1] = rule.wrapY > 0 ? (cy + h) * fx::ONE : rule.wrapY < 0 ? -(cy + h) * fx::ONE : 0;
            areaMin[2] = 0;
            far[0] = (cx - w) * fx::ONE;
            far[1] = (cy - h) * fx::ONE;
        }
    }

    std::int64_t areaMax[3] = {B.max.x.raw(), B.max.y.raw(), B.max.z.raw()};
    for (int axis = 0; axis < 2; ++axis) {
        // With BOTTOM_LEFT, a box 192 high and one row of 16-pixel buttons, the minimum is -208
        // and far is 176, so the page runs from 0 to 176.
        if (areaMin[axis] < 0) {
            // Up to where the tabs begin; with a single row or column this is
            // the control's far edge less the band the tabs take.
            areaMax[axis] = far[axis];
            areaMin[axis] = 0;
        }
    }

    const auto vec = [](const std::int64_t v[3]) {
        return basic_sVector<int>::fromRaw(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]));
    };
    const std::int64_t size[3] = {areaMax[0] - areaMin[0], areaMax[1] - areaMin[1], areaMax[2] - areaMin[2]};
    for (const auto& entry : m_tabs) {
        Panel* panel = entry.second->getPanel();
        if (!panel) continue;
        panel->setPosition(vec(areaMin));
        panel->setBoundingBox(basic_sBox<int>(basic_sVector<int>(0, 0, 0), vec(size)));
    }
}

} // namespace dslib
