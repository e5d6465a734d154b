// Menu hubs: requesting, carrying out and returning from changes, the
// transition-out wait, button events reaching the hub, and hub class ids.
#include "MenuFixture.h"

#include "dslib/ui/MenuHub.h"

namespace menu_hub_test {

using namespace dslib;
using namespace uitest;

namespace {

// Notes every hook call; its transition out takes `outFrames` updates.
class LogHub : public BaseMenuHub {
public:
    static const BaseMenuHubID ID;

    LogHub()
    {
        // The ids 0 to 2 are tied to the layouts hub0 to hub2. Those are served later, in the
        // fixture's SetUp, which works because a layout is first read when an update carries out a
        // change.
        for (unsigned id : {0u, 1u, 2u})
            addMenu(new MenuMetaInfo(id, "hub" + std::to_string(id)));
    }
    void evalButtonPress(const Event<ButtonEvent>& event, unsigned menuId) override
    {
        presses.emplace_back(event.getData().id, menuId);
        // Changing from inside a button event only records the request.
        changeToMenu(2);
    }
    void hubUpdate() override { log += "h"; }
    void transitionOut() override
    {
        // Restarts the countdown that isTransitionOutFinished runs down.
        log += "o";
        outLeft = outFrames;
    }
    // The test comes before the decrement. With outFrames at 3 the polls see 3, 2 and 1 and answer
    // false, then see 0 and answer true, so three updates wait and the fourth swaps the menus.
    // With 0 the first poll already succeeds.
    bool isTransitionOutFinished() override { return outLeft-- <= 0; }
    void loadMenu() override
    {
        // The pending id is logged before the base class does the loading, so a change to menu 2
        // reads "l2".
        log += "l" + std::to_string(getPendingMenuId());
        BaseMenuHub::loadMenu();
    }
    void unloadMenu() override
    {
        log += "u";
        BaseMenuHub::unloadMenu();
    }
    void transitionIn() override { log += "i"; }
    BaseMenuHubID getClassId() const override { return ID; }
    bool isA(BaseMenuHubID id) const override { return id == ID || id == BASE_MENU_HUB_ID; }

    // The exchange leaves the log empty, so the next take() shows just the hooks called in
    // between.
    std::string take() { return std::exchange(log, {}); }

    std::string log;
    int outFrames = 0;
    int outLeft = 0;
    std::vector<std::pair<unsigned, unsigned>> presses; // (button id, menu id)
};

// Defines the ID declared in the class and ties it to the name "LogHub", which MenuHubClassIds
// looks up.
DEF_MENU_HUB_ID(LogHub);

class MenuHubTest : public MenuTest {
protected:
    void SetUp() override
    {
        // Must come first: it prepares the base fixture and installs the object factory and the
        // screens in the service table.
        MenuTest::SetUp();
        // Each layout holds one button whose name and id follow the menu: hub1 gets "b1" with id
        // 11.
        for (int id = 0; id < 3; ++id)
            topLayout("hub" + std::to_string(id), R"("button": {"name": "b)" + std::to_string(id) +
                                                      R"(", "record": true, "id": )" + std::to_string(10 + id) + "}");
    }
    // As a member of the derived fixture the hub is destroyed before the factory and screens owned
    // by MenuTest, but after TearDown has restored the service table.
    LogHub hub;
};

TEST_F(MenuHubTest, FirstMenuLoadsWithoutTransitionOut)
{
    // Before any change there is no menu to ask, and the queries answer with an empty name and an
    // untouched list.
    EXPECT_EQ(hub.getCurrentMenuButtonName(10), "");
    std::vector<Object*> none;
    hub.getAllCurrentMenuObjectOfType(NewButton::CLASS_ID, none);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(hub.changeToMenu(0));
    EXPECT_EQ(hub.getCurrentMenuId(), 0u); // from the pending description
    EXPECT_EQ(hub.getLastMenuId(), 0u);
    EXPECT_EQ(hub.getCurMenu(), nullptr);
    hub.update();
    // Load of menu 0, transition in, hub update. There is no "o" or "u" because no old menu has to
    // leave.
    EXPECT_EQ(hub.take(), "l0ih");
    ASSERT_NE(hub.getCurMenu(), nullptr);
    EXPECT_TRUE(hub.getCurMenu()->isInitialised());
    EXPECT_EQ(hub.getCurrentMenuButtonName(10), "b0");
    std::vector<Object*> buttons;
    hub.getAllCurrentMenuObjectOfType(NewButton::CLASS_ID, buttons);
    EXPECT_EQ(buttons.size(), 1u);
    // Refused requests leave nothing pending, so the following update logs a plain "h".
    EXPECT_FALSE(hub.changeToMenu(0)); // the current one
    EXPECT_FALSE(hub.changeToMenu(7)); // not registered
    hub.update();
    EXPECT_EQ(hub.take(), "h");
}

TEST_F(MenuHubTest, ALaterRequestReplacesAPendingOne)
{
    hub.changeToMenu(0);
    hub.update();
    hub.take();
    EXPECT_TRUE(hub.changeToMenu(1));
    EXPECT_TRUE(hub.changeToMenu(2));
    EXPECT_EQ(hub.getPendingMenuId(), 2u);
    hub.update();
    // With outFrames at 0 the whole change fits in one update. Menu 1 is never loaded, because the
    // second request overwrote it.
    EXPECT_EQ(hub.take(), "oul2ih");
    EXPECT_EQ(hub.getCurrentMenuId(), 2u);
    EXPECT_EQ(hub.getLastMenuId(), 0u);
    EXPECT_TRUE(hub.returnToLastMenu());
    hub.update();
    EXPECT_EQ(hub.getCurrentMenuId(), 0u);
    // Returning makes the current and the last menu trade places.
    EXPECT_EQ(hub.getLastMenuId(), 2u);
}

TEST_F(MenuHubTest, ReturnRightAfterTheFirstChangeIsRefused)
{
    hub.changeToMenu(1);
    hub.update();
    // After the first change the last id equals the current one, so there is no other menu to go
    // back to.
    EXPECT_EQ(hub.getLastMenuId(), 1u);
    EXPECT_FALSE(hub.returnToLastMenu());
}

TEST_F(MenuHubTest, TheOldMenuStaysWhileTheTransitionOutRuns)
{
    hub.changeToMenu(0);
    hub.update();
    HubMenu* first = hub.getCurMenu();
    hub.take();
    hub.outFrames = 3;
    hub.changeToMenu(1);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        hub.update();
        EXPECT_EQ(hub.getCurMenu(), first);
        EXPECT_EQ(hub.getCurrentMenuId(), 0u);
        EXPECT_EQ(hub.getPendingMenuId(), 1u);
    }
    // Begun once, waited on three times, hubUpdate not run meanwhile.
    EXPECT_EQ(hub.take(), "o");
    hub.update();
    // No second "o": the transition out was begun in the first of the waiting updates.
    EXPECT_EQ(hub.take(), "ul1ih");
    EXPECT_EQ(hub.getCurrentMenuId(), 1u);
}

TEST_F(MenuHubTest, ButtonsReachTheHubWithTheirMenuId)
{
    hub.changeToMenu(1);
    hub.update();
    // The cast is unchecked and relies on the layout's "button" entry producing a NewButton.
    auto* button = static_cast<NewButton*>(hub.getCurMenu()->getObject("b1"));
    ASSERT_NE(button, nullptr);
    HubMenu* menu = hub.getCurMenu();
    button->setState(ButtonState::DOWN, true);
    ASSERT_EQ(hub.presses.size(), 1u);
    // The event arrives inside setState, without an update: button id 10 + 1 from menu 1.
    EXPECT_EQ(hub.presses[0], std::make_pair(11u, 1u));
    // The change asked for inside the event waits for the next update.
    EXPECT_EQ(hub.getCurMenu(), menu);
    EXPECT_EQ(hub.getPendingMenuId(), 2u);
    hub.update();
    EXPECT_EQ(hub.getCurrentMenuId(), 2u);
}

TEST_F(MenuHubTest, ForceMenuSwapsAtOnceAndKeepsThePendingChange)
{
    hub.changeToMenu(0);
    hub.update();
    hub.changeToMenu(2);
    // No update is needed for this swap; the id passed to the HubMenu is what the hub then reports
    // as current.
    hub.forceMenu(new HubMenu("hub1", &hub, 1));
    EXPECT_EQ(hub.getCurrentMenuId(), 1u);
    hub.forceMenu(hub.getCurMenu()); // the same menu again is kept, not deleted
    EXPECT_EQ(hub.getCurrentMenuId(), 1u);
    EXPECT_EQ(hub.getPendingMenuId(), 2u);
    hub.take();
    hub.update();
    // The change to menu 2 survived the forced menu and runs through every hook, taking the forced
    // menu down on the way.
    EXPECT_EQ(hub.take(), "oul2ih");
}

TEST_F(MenuHubTest, ABrokenLayoutStillGivesACurrentEmptyMenu)
{
    // No layout is served under this name. The menu object still becomes current, so
    // isInitialised() tells the failure, not a null pointer.
    hub.addMenu(new MenuMetaInfo(5, "absent"));
    hub.changeToMenu(5);
    hub.update();
    ASSERT_NE(hub.getCurMenu(), nullptr);
    EXPECT_FALSE(hub.getCurMenu()->isInitialised());
    EXPECT_EQ(hub.getCurrentMenuId(), 5u);
}

TEST(MenuHubClassIds, NamesFollowTheIds)
{
    EXPECT_GE(LogHub::ID, 1);
    EXPECT_STREQ(BaseMenuHub::getNameByTypeID(LogHub::ID), "LogHub");
    EXPECT_STREQ(BaseMenuHub::getNameByTypeID(0), "BaseMenuHub");
    EXPECT_STREQ(BaseMenuHub::getNameByTypeID(-1), "<! BaseMenuHubID OUT OF RANGE !>");
    // Id 0 belongs to the base class and is not counted in the vector. The equality holds only
    // while LogHub has the highest hub id in the test program.
    EXPECT_EQ(BaseMenuHub::getNameVector().size(), static_cast<std::size_t>(LogHub::ID));
    EXPECT_STREQ(GenericMenu::getNameByTypeID(HubMenu::ID), "HubMenu");
}

} // namespace

} // namespace menu_hub_test
