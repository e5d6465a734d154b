/*
 * Checks how a dialog changes state, holds its content, stays on the screen, follows a drag and
 * centres itself, without drawing anything. The fixture builds a dialog of 100 by 60 and
 * subscribes a log that keeps the state carried by each dialog event. Input skips the touch
 * dispatch: button events are sent from the dialog's own buttons, and the drag test hands a pen
 * event straight to the title button. Positions are then read back in whole pixels.
 */
#include "UiTestBase.h"

#include "dslib/core/Input.h"
#include "dslib/ui/NewDialog.h"

#include <vector>

namespace dialog_test {

using namespace dslib;
using namespace uitest;

namespace {

class DialogLog : public Listener<DialogEvent> {
public:
    void receive(const Event<DialogEvent>& e) override { states.push_back(e.getData().state); }
    std::vector<int> states;
};

class DialogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        log.states.clear();
        dialog = std::make_unique<NewDialog>(42, "frame", true);
        dialog->setBoundingBox(pxBox(0, 0, 100, 60));
        dialog->Sender<DialogEvent>::subscribe(&log);
    }
    // Sends only the event a button gives when let go, with the new state before the old one. The
    // state held by the button itself is not set here.
    void release(NewButton& button)
    {
        button.Sender<ButtonEvent>::send(ButtonEvent{&button, button.getId(), State::UP, State::DOWN});
    }
    int x() const { return dialog->getPosition().x.toInt(); }
    int y() const { return dialog->getPosition().y.toInt(); }
    std::unique_ptr<NewDialog> dialog;
    DialogLog log;
};

} // namespace

TEST_F(DialogTest, OnlyPassingStatesAskedForWithNotifyReachListeners)
{
    using S = DialogState;
    struct Case {
        S::Type asked;
        bool notify;
        S::Type reached;
        std::vector<int> heard;
    };
    // The passing states settle within the call and report the state they end in: MAXIMIZING gives
    // MAXIMIZED and one event saying so. Asking for MAXIMIZED or MINIMIZED directly stays silent
    // even with notify, while CLOSED reports either way.
    const Case cases[] = {
        {S::MAXIMIZED, true, S::MAXIMIZED, {}},
        {S::MINIMIZED, true, S::MINIMIZED, {}},
        {S::MAXIMIZING, true, S::MAXIMIZED, {S::MAXIMIZED}},
        {S::MINIMIZING, true, S::MINIMIZED, {S::MINIMIZED}},
        {S::CLOSING, true, S::CLOSED, {S::CLOSED}},
        {S::CLOSED, true, S::CLOSED, {S::CLOSED}},
        {S::CLOSING, false, S::CLOSED, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(S::name(c.asked));
        // Run again for each row, so that it starts with a new dialog and an empty log instead of
        // the state the row before left behind.
        SetUp();
        dialog->setState(c.asked, c.notify);
        EXPECT_EQ(dialog->getState(), c.reached);
        EXPECT_EQ(log.states, c.heard);
        EXPECT_EQ(dialog->isVisible(), c.reached != S::CLOSED);
    }
}

TEST_F(DialogTest, OwnButtonsActAtOnceWithoutNotifying)
{
    release(dialog->getMinMaxButton());
    EXPECT_EQ(dialog->getState(), DialogState::MINIMIZED);
    EXPECT_FALSE(dialog->getClientArea().isVisible());
    release(dialog->getMinMaxButton());
    EXPECT_EQ(dialog->getState(), DialogState::MAXIMIZED);
    EXPECT_TRUE(dialog->getClientArea().isVisible());
    // A press is not a release.
    NewButton& close = dialog->getCloseButton();
    close.Sender<ButtonEvent>::send(ButtonEvent{&close, close.getId(), State::DOWN, State::UP});
    EXPECT_TRUE(dialog->isVisible());
    release(close);
    EXPECT_EQ(dialog->getState(), DialogState::CLOSED);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(log.states.empty());
}

TEST_F(DialogTest, ContentLivesInTheClientAreaBelowTheTitleBar)
{
    auto* content = new Object();
    dialog->add(content);
    EXPECT_EQ(content->getParent(), &dialog->getClientArea());
    EXPECT_EQ(dialog->getClientArea().getPosition().y.toInt(), 20);
    dialog->setState(DialogState::MINIMIZING, false);
    EXPECT_FALSE(content->isVisibleRecursive());
    // The content is taken out through the dialog although its parent is the client area. From
    // then on it has no parent, and the test has to delete it.
    dialog->remove(content);
    EXPECT_EQ(content->getParent(), nullptr);
    delete content;
    EXPECT_TRUE(dialog->instanceOf(10));
    EXPECT_TRUE(dialog->instanceOf(6));
    EXPECT_FALSE(dialog->instanceOf(7));
}

TEST_F(DialogTest, KeepOnScreenCorrectsEveryPosition)
{
    struct Case {
        int wantX, wantY, wide, gotX, gotY;
    };
    // The screen is 256 by 192. A dialog 100 wide therefore stops at x = 256 - 100 = 156, and one
    // 60 high at y = 192 - 60 = 132. One that is wider than the screen is centred instead: (256 -
    // 300) / 2 = -44.
    const Case cases[] = {
        {-30, 10, 100, 0, 10},
        {200, 10, 100, 156, 10},
        {20, 150, 100, 20, 132},
        {0, 0, 300, -44, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wantX);
        dialog->setBoundingBox(pxBox(0, 0, c.wide, 60));
        dialog->setPosition(px(c.wantX, c.wantY));
        EXPECT_EQ(x(), c.gotX);
        EXPECT_EQ(y(), c.gotY);
    }
    dialog->setKeepOnScreen(false);
    dialog->setPosition(px(-30, 10));
    EXPECT_EQ(x(), -30);
}

TEST_F(DialogTest, DraggingTheTitleBarMovesTheDialogAndStopsAtTheEdge)
{
    dialog->setPosition(px(30, 40));
    // The drag goes by the difference to the last pen position: 50 - 60 = -10 across and 0 down,
    // so x goes from 30 to 20.
    InputEvent pen;
    pen.touching = 1;
    pen.lastX = 60;
    pen.x = 50;
    pen.lastY = pen.y = 10;
    dialog->getTitleButton().dragging(pen, nullptr);
    EXPECT_EQ(x(), 20);
    EXPECT_EQ(y(), 40);
    // Three more steps of -10 would lead from 20 to -10; the dialog stops at 0.
    for (int i = 0; i < 3; ++i)
        dialog->getTitleButton().dragging(pen, nullptr);
    EXPECT_EQ(x(), 0);
    EXPECT_EQ(dialog->getTitleButton().getBoundingBox().max.y.toInt(), 20);
    EXPECT_EQ(dialog->getTitleButton().getBoundingBox().max.x.toInt(), 100);
}

TEST_F(DialogTest, CentringUsesTheScreenMiddle)
{
    dialog->setPosition(px(3, 7));
    // Each call centres one axis and leaves the other alone, so y keeps its 7 here.
    dialog->setHorCentered();
    EXPECT_EQ(x(), 128 - 50);
    EXPECT_EQ(y(), 7);
    dialog->setVertCentered();
    EXPECT_EQ(y(), 96 - 30);
}

} // namespace dialog_test
