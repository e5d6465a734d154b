// The tab control: its nine layout styles, the page area, and the switch
// sequence with tabs that animate, pending requests and button presses.

#include "UiTestBase.h"

#include "dslib/ui/Button.h"
#include "dslib/ui/Panel.h"
#include "dslib/ui/TabControl.h"

#include <memory>

namespace tab_control_test {

using namespace dslib;
using namespace uitest;

namespace {

using TabRecord = std::pair<int, int>; // (key, state)

class TabLog : public Listener<TabEvent> {
public:
    void receive(const Event<TabEvent>& e) override
    {
        records.emplace_back(e.getData().key, e.getData().state);
        // An event that names no tab must carry key 0; one that names a tab must carry that tab's
        // own key.
        EXPECT_EQ(e.getData().tab ? e.getData().tab->getKey() : 0, e.getData().key);
    }
    std::vector<TabRecord> take() { return std::exchange(records, {}); }
    std::vector<TabRecord> records;
};

// A tab whose page animates: exit and enter each hold the switch for as many
// updates as asked.
class SlowTab : public Tab {
public:
    using Tab::Tab;
    void enter() override { entering = enterFrames; }
    void exit() override { exiting = exitFrames; }
    // Each call uses up one count, so the hold is measured in questions asked, not in time: with
    // enterFrames = 2 the answers are true, true, false. With 0 the first answer is already false.
    bool isEntering() const override { return entering-- > 0; }
    bool isExiting() const override { return exiting-- > 0; }
    int enterFrames = 0, exitFrames = 0;
    mutable int entering = 0, exiting = 0;
};

// Tabs of 40 x 16 pixel buttons (keys 1, 2, 3 ...) with a panel each; the
// tabs go first when the set is destroyed.
struct TabSet {
    explicit TabSet(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Keys start at 1 because the control uses key 0 for no tab.
            buttons.push_back(std::make_unique<Button>(i + 1, nullptr, false));
            buttons.back()->setBoundingBox(pxBox(0, 0, 40, 16));
            panels.push_back(std::make_unique<Panel>(0, nullptr, 0));
            tabs.push_back(std::make_unique<SlowTab>(buttons.back().get(), panels.back().get()));
        }
    }
    // Members are destroyed from the last declared to the first, so this order matters: the tabs
    // were given plain pointers to the buttons and panels above them.
    std::vector<std::unique_ptr<Button>> buttons;
    std::vector<std::unique_ptr<Panel>> panels;
    std::vector<std::unique_ptr<SlowTab>> tabs;
};

class TabControlTest : public UiTest {
protected:
    // Expects an empty fixture: the first assignment would destroy an earlier set while an earlier
    // control still had its tabs, so a test that builds twice calls TearDown in between.
    void build(int count, int w, int h, std::uint8_t style)
    {
        set = std::make_unique<TabSet>(count);
        control = std::make_unique<TabControl>(9);
        control->setBoundingBox(pxBox(0, 0, w, h));
        // The style is set before a tab is there, so it is addTab that places the buttons and
        // sizes the pages; the layout needs no update.
        control->setPositionStyle(style);
        for (auto& t : set->tabs)
            control->addTab(t.get());
        control->Sender<TabEvent>::subscribe(&log);
    }
    // The control goes before the tabs it was given, and before the log it sends to, which as the
    // last member would otherwise be destroyed first.
    void TearDown() override
    {
        control.reset();
        set.reset();
    }
    std::unique_ptr<TabSet> set;
    std::unique_ptr<TabControl> control;
    TabLog log;
};

} // namespace

TEST_F(TabControlTest, EveryLayoutStylePlacesTheButtonsAndThePageArea)
{
    struct Case {
        const char* name;
        std::uint8_t style;
        int count, w, h;
        std::vector<Vec> buttons;
        Vec pageAt, pageSize;
    };
    // In the first case the third button starts at 80, inside the width of 100, and stays in the
    // row though it reaches 120. The page still begins below two rows, at 2 x 16 = 32, just as it
    // does when a fourth button really stands in the second row. At width 80 the third start, 80,
    // is outside, so that button wraps.
    const Case cases[] = {
        {"TOP_LEFT wraps to a second row",
         TabControl::TOP_LEFT,
         3,
         100,
         80,
         {px(0, 0), px(40, 0), px(80, 0)},
         px(0, 32),
         px(100, 48)},
        {"TOP_LEFT, four tabs",
         TabControl::TOP_LEFT,
         4,
         100,
         80,
         {px(0, 0), px(40, 0), px(80, 0), px(0, 16)},
         px(0, 32),
         px(100, 48)},
        {"LEFT_TOP", TabControl::LEFT_TOP, 3, 100, 100, {px(0, 0), px(0, 16), px(0, 32)}, px(40, 0), px(60, 100)},
        {"RIGHT_TOP", TabControl::RIGHT_TOP, 3, 100, 80, {px(60, 0), px(60, 16), px(60, 32)}, px(0, 0), px(60, 80)},
        {"BOTTOM_LEFT", TabControl::BOTTOM_LEFT, 2, 100, 80, {px(0, 64), px(40, 64)}, px(0, 0), px(100, 64)},
        {"TOP_RIGHT", TabControl::TOP_RIGHT, 2, 100, 80, {px(60, 0), px(20, 0)}, px(0, 16), px(100, 64)},
        {"BOTTOM_RIGHT", TabControl::BOTTOM_RIGHT, 2, 100, 80, {px(60, 64), px(20, 64)}, px(0, 0), px(100, 64)},
        {"LEFT_BOTTOM", TabControl::LEFT_BOTTOM, 2, 100, 80, {px(0, 64), px(0, 48)}, px(40, 0), px(60, 80)},
        {"RIGHT_BOTTOM", TabControl::RIGHT_BOTTOM, 2, 100, 80, {px(60, 64), px(60, 48)}, px(0, 0), px(60, 80)},
        {"LEFT_TOP wraps to a second column",
         TabControl::LEFT_TOP,
         3,
         100,
         32,
         {px(0, 0), px(0, 16), px(40, 0)},
         px(80, 0),
         px(20, 32)},
        {"RIGHT_TOP: the page ends where the second column begins",
         TabControl::RIGHT_TOP,
         3,
         100,
         32,
         {px(60, 0), px(60, 16), px(20, 0)},
         px(0, 0),
         px(20, 32)},
        {"BOTTOM_LEFT: the page ends above the second row",
         TabControl::BOTTOM_LEFT,
         3,
         80,
         80,
         {px(0, 64), px(40, 64), px(0, 48)},
         px(0, 0),
         px(80, 48)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.count, c.w, c.h, c.style);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(set->buttons[std::size_t(i)]->getPosition(), c.buttons[std::size_t(i)]) << "button " << i;
        for (auto& p : set->panels) {
            EXPECT_EQ(p->getPosition(), c.pageAt);
            EXPECT_EQ(p->getBoundingBox(), Box(Vec(), c.pageSize));
        }
        // The next build needs the old control gone before its tabs. The framework's own call at
        // the end finds empty pointers and does nothing.
        TearDown();
    }
}

TEST_F(TabControlTest, ManualLeavesTheButtonsUntilAskedAndThenStacksThem)
{
    build(2, 100, 80, TabControl::MANUAL);
    set->buttons[0]->setPosition(px(5, 6));
    control->addTab(set->tabs[0].get());
    EXPECT_EQ(set->buttons[0]->getPosition(), px(5, 6));
    // The explicit call does place them, but without stepping from one button to the next: both
    // land on (0, 0) and the page takes the whole 100 x 80.
    control->updatePositions();
    EXPECT_EQ(set->buttons[0]->getPosition(), px(0, 0));
    EXPECT_EQ(set->buttons[1]->getPosition(), px(0, 0));
    EXPECT_EQ(set->panels[1]->getBoundingBox(), pxBox(0, 0, 100, 80));
    EXPECT_NE(control->toString().find("::<TabControl: [posStyle=MANUAL]>"), std::string::npos);
    control->setPositionStyle(7);
    EXPECT_NE(control->toString().find("[posStyle=BOTTOM_LEFT]>"), std::string::npos);
    EXPECT_NE(set->tabs[0]->toString().find("::<Tab>"), std::string::npos);
    EXPECT_TRUE(control->instanceOf(28) && control->instanceOf(5) && !control->instanceOf(29));
    EXPECT_TRUE(set->tabs[0]->instanceOf(29) && set->tabs[0]->instanceOf(5));
}

TEST_F(TabControlTest, SwitchSequence)
{
    build(3, 120, 80, TabControl::TOP_LEFT);
    auto& panels = set->panels;
    EXPECT_FALSE(panels[0]->isVisible());
    EXPECT_FALSE(panels[0]->isActive());

    // setActiveTab just files a request; update carries it out. Tabs without animation frames exit
    // and enter within that one update, so one call is enough at each step here.
    control->setActiveTab(1);
    control->update();
    EXPECT_EQ(log.take(), (std::vector<TabRecord>{{1, TabEvent::ENTERED}}));
    EXPECT_EQ(control->getActiveKey(), 1);
    EXPECT_TRUE(panels[0]->isVisible() && panels[0]->isActive());

    control->setActiveTab(0x102); // the low byte is the key
    control->update();
    EXPECT_EQ(log.take(), (std::vector<TabRecord>{{1, TabEvent::EXITED}, {2, TabEvent::ENTERED}}));
    EXPECT_FALSE(panels[0]->isVisible());
    EXPECT_TRUE(panels[1]->isVisible());

    control->setActiveTab(2);
    control->update();
    EXPECT_EQ(log.take(), (std::vector<TabRecord>{{2, TabEvent::EXITED}, {2, TabEvent::ENTERED}}))
        << "the active tab requested again exits and enters";

    // Key 0 closes the page. EXITED_LAST comes after the plain EXITED and still names tab 2,
    // though no tab is active afterwards.
    control->setActiveTab(0);
    control->update();
    EXPECT_EQ(log.take(), (std::vector<TabRecord>{{2, TabEvent::EXITED}, {2, TabEvent::EXITED_LAST}}));
    EXPECT_EQ(control->getActiveKey(), 0);
    EXPECT_FALSE(panels[1]->isVisible());

    // After a switch to no tab the next request waits in the pending slot.
    control->setActiveTab(3);
    EXPECT_EQ(control->getPendingKey(), 3);
    control->update();
    EXPECT_EQ(log.take(), (std::vector<TabRecord>{{3, TabEvent::ENTERED}}));

    control->setActiveTab(77);
    control->update();
    EXPECT_TRUE(log.take().empty()) << "a key without a tab is ignored";
    EXPECT_EQ(control->getActiveKey(), 3);
}

TEST_F(TabControlTest, RequestsDuringAnAnimationWaitAndTheNewestWins)
{
    build(3, 120, 80, TabControl::TOP_LEFT);
    // Tab 1 is still exiting in the first two updates after the request (2 to 1, 1 to 0). The
    // third finds 0, reports the exit and starts tab 2, whose single entering frame is used up
    // there. The fourth reports tab 2 entered and goes on to the pending key.
    set->tabs[0]->exitFrames = 2;
    set->tabs[1]->enterFrames = 1;
    control->setActiveTab(1);
    control->update();
    log.take();

    control->setActiveTab(2);
    control->update();
    EXPECT_TRUE(log.take().empty()) << "tab 1 still exiting";
    control->setActiveTab(3);
    // There is one pending slot, so key 1 replaces key 3 and tab 3 is never opened.
    control->setActiveTab(1);
    EXPECT_EQ(control->getPendingKey(), 1);
    control->update();
    EXPECT_TRUE(log.take().empty());
    control->update();
    EXPECT_EQ(log.take(), (std::vector<TabRecord>{{1, TabEvent::EXITED}})) << "tab 2 now entering";
    control->update();
    EXPECT_EQ(log.take(),
              (std::vector<TabRecord>{{2, TabEvent::ENTERED}, {2, TabEvent::EXITED}, {1, TabEvent::ENTERED}}))
        << "the pending request follows at once";
    EXPECT_EQ(control->getActiveKey(), 1);
    EXPECT_EQ(control->getStep(), TabControl::IDLE);
}

TEST_F(TabControlTest, RemovingTabs)
{
    build(3, 120, 80, TabControl::TOP_LEFT);
    control->setActiveTab(2);
    control->update();
    log.take();
    control->removeTab(9);
    // Removing the active tab closes it on the spot, without an exit event: the log emptied above
    // is still empty further down.
    control->removeTab(2);
    EXPECT_EQ(control->getActiveKey(), 0);
    EXPECT_EQ(set->buttons[1]->getParent(), nullptr);
    EXPECT_EQ(set->panels[1]->getParent(), nullptr);
    EXPECT_EQ(set->buttons[2]->getPosition(), px(40, 0)) << "laid out again";
    penDown(*set->buttons[1]);
    control->update();
    EXPECT_TRUE(log.take().empty()) << "a removed tab's button is no longer heard";

    // A tab removed while a switch waits for it is not switched to.
    set->tabs[0]->exitFrames = 1;
    // The one exit frame keeps tab 1 exiting through the update after the next request, so tab 3
    // can be removed while it waits. The switch then ends as one to no tab, with EXITED_LAST.
    control->setActiveTab(1);
    control->update();
    control->setActiveTab(3);
    control->update();
    control->removeTab(3);
    control->update();
    control->update();
    EXPECT_EQ(log.take(),
              (std::vector<TabRecord>{{1, TabEvent::ENTERED}, {1, TabEvent::EXITED}, {1, TabEvent::EXITED_LAST}}));
    EXPECT_EQ(control->getActiveKey(), 0);
}

TEST_F(TabControlTest, PressingATabButtonOpensItsPageAndTheNextReleaseClosesIt)
{
    build(2, 120, 80, TabControl::TOP_LEFT);
    Button& first = *set->buttons[0];
    // Pressed and released within one touch: the release finds no active tab.
    penDown(first);
    // The press has filed key 1 but no update has run, so nothing is active and the release leaves
    // the request alone.
    penUp(first);
    control->update();
    EXPECT_EQ(log.take(), (std::vector<TabRecord>{{1, TabEvent::ENTERED}}));
    // Released after the page opened: the control asks for no tab.
    penDown(*set->buttons[1]);
    // This update opens tab 2 between press and release; the release then finds it active and
    // closes it.
    control->update();
    penUp(*set->buttons[1]);
    control->update();
    control->update();
    EXPECT_EQ(log.take(),
              (std::vector<TabRecord>{
                  {1, TabEvent::EXITED}, {2, TabEvent::ENTERED}, {2, TabEvent::EXITED}, {2, TabEvent::EXITED_LAST}}));
}

} // namespace tab_control_test
