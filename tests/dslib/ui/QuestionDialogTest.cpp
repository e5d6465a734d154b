/*
 * Builds question dialogs, drives them with hand-made button events or scene-tree changes, and
 * checks what they show, send and count. The layout tests change the visible-button mask and read
 * positions back, relying on the fixed 256 by 180 box that the fixture gives a dialog. The event
 * test subscribes a log and compares the answers in arrival order. The dialog count and the text
 * kerning are static members of the dialog class, so they outlive a single dialog: the fixture
 * resets the count before a test, and the test that changes the kerning puts it back.
 */
#include "UiTestBase.h"

#include "dslib/ui/QuestionDialog.h"
#include "support/TextFixtures.h"

#include <functional>
#include <memory>
#include <vector>

namespace question_dialog_test {

using namespace dslib;
using namespace uitest;
using Q = dslib::QuestionDialog;

namespace {

class AnswerLog : public Listener<QuestionEvent> {
public:
    // Answers are kept as ints in arrival order, so one vector comparison checks their number,
    // values and sequence together.
    void receive(const Event<QuestionEvent>& e) override { answers.push_back(int(e.getData().answer)); }
    std::vector<int> answers;
};

class QuestionDialogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The count is static and would carry over from an earlier test; the counting test expects
        // exact values starting at 0.
        Q::ms_dialogsOnScreen = 0;
    }
    // The expected coordinates in the layout test come from this box: 256 wide for the x values,
    // 180 high for the row line. Changing it means recomputing them.
    static std::unique_ptr<Q> make(bool removeOnAnswer = false)
    {
        auto d = std::make_unique<Q>(99999, removeOnAnswer, false, Q::NO_SOUND);
        d->setBoundingBox(pxBox(0, 0, 256, 180));
        return d;
    }
    static int xOf(const Q& d, Q::Answer a) { return d.getButton(a)->getPosition().x.toInt(); }
    // Sends the event straight through the button's sender base, without a pen action, so a test
    // can choose any pair of new and previous state.
    static void send(NewButton& b, State::Type state, State::Type previous)
    {
        b.Sender<ButtonEvent>::send(ButtonEvent{&b, b.getId(), state, previous});
    }
};

} // namespace

TEST_F(QuestionDialogTest, VisibleAnswersShareTheRowInFixedOrder)
{
    struct Case {
        const char* name;
        // The masks go to one dialog, so a case with two of them checks that buttons already
        // placed move again: a lone NO stands at 128, then shifts to 192 when CANCEL joins it.
        std::vector<unsigned> masks; // applied in turn
        // The row is cut into equal slots with a button at the middle of its slot, in whole
        // pixels. Three answers give slots of 256 / 3 = 85, so the first stands at 85 / 2 = 42 and
        // the next at 42 + 85 = 127 and 127 + 85 = 212. Two answers give 64 and 64 + 128 = 192.
        std::vector<std::pair<Q::Answer, int>> centres;
    };
    const Case cases[] = {
        {"yes and no", {Q::YES_BIT | Q::NO_BIT}, {{Q::YES, 64}, {Q::NO, 192}}},
        {"no first, then cancel", {Q::NO_BIT, Q::NO_BIT | Q::CANCEL_BIT}, {{Q::CANCEL, 64}, {Q::NO, 192}}},
        {"three answers", {Q::OK_BIT | Q::YES_BIT | Q::NO_BIT}, {{Q::OK, 42}, {Q::YES, 127}, {Q::NO, 212}}},
        {"one answer", {Q::OK_BIT}, {{Q::OK, 128}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = make();
        for (unsigned m : c.masks)
            d->setVisibleButtons(m);
        EXPECT_EQ(d->getVisibleCount(), c.centres.size());
        for (const auto& [answer, x] : c.centres) {
            EXPECT_TRUE(d->getButton(answer)->isVisible());
            EXPECT_EQ(xOf(*d, answer), x);
            // The row line: the OK button's height above the bottom edge.
            const Box ok = d->getButton(Q::OK)->getBoundingBox();
            EXPECT_EQ(d->getButton(answer)->getPosition().y.toInt(), 180 - (ok.max.y.toInt() - ok.min.y.toInt()));
        }
    }
}

TEST_F(QuestionDialogTest, HidingAllKeepsTheMaskForReparenting)
{
    auto d = make();
    d->setVisibleButtons(Q::CANCEL_BIT | Q::YES_BIT);
    // HIDE_ALL hides the buttons but leaves the stored mask alone, which is what lets reparentMe
    // bring back the same two answers. OK was not in the mask and must stay hidden.
    d->setVisibleButtons(Q::HIDE_ALL);
    EXPECT_EQ(d->getVisibleCount(), 0u);
    EXPECT_FALSE(d->getButton(Q::YES)->isVisible());
    d->reparentMe();
    EXPECT_EQ(d->getVisibleMask(), unsigned(Q::CANCEL_BIT | Q::YES_BIT));
    EXPECT_TRUE(d->getButton(Q::YES)->isVisible());
    EXPECT_TRUE(d->getButton(Q::CANCEL)->isVisible());
    EXPECT_FALSE(d->getButton(Q::OK)->isVisible());
    d->setVisibleButtons(0);
    EXPECT_EQ(d->getVisibleCount(), 0u);
}

TEST_F(QuestionDialogTest, AnswerIsSentOnThePressOnly)
{
    for (const bool removeOnAnswer : {false, true}) {
        SCOPED_TRACE(removeOnAnswer);
        auto d = make(removeOnAnswer);
        AnswerLog log;
        d->Sender<QuestionEvent>::subscribe(&log);
        d->setVisibleButtons(Q::YES_BIT | Q::NO_BIT);
        // A change from UP to DOWN is the press that sends the answer; the release after it must
        // add nothing to the log.
        send(*d->getButton(Q::NO), State::DOWN, State::UP);
        send(*d->getButton(Q::NO), State::UP, State::DOWN);
        EXPECT_EQ(log.answers, std::vector<int>{Q::NO});
        EXPECT_EQ(d->hasFlag(Object::FLAG_REMOVE_PENDING), removeOnAnswer);
        // With removeOnAnswer the first answer merely marks the dialog for removal. The object
        // still exists and still answers a second press.
        send(*d->getButton(Q::YES), State::DOWN, State::UP);
        EXPECT_EQ(log.answers, (std::vector<int>{Q::NO, Q::YES}));
        // The dialog's own title-bar buttons do nothing on a press.
        send(d->getCloseButton(), State::DOWN, State::UP);
        EXPECT_EQ(d->getState(), DialogState::MAXIMIZED);
        EXPECT_EQ(log.answers.size(), 2u);
    }
}

// A dialog counts while it is both visible and attached to a parent. The steps change one of the
// two conditions at a time and expect the count to move by one at most.
TEST_F(QuestionDialogTest, CountsDialogsThatAreVisibleAndAttached)
{
    Object root;
    auto d = make();
    EXPECT_EQ(Q::ms_dialogsOnScreen, 0);
    EXPECT_TRUE(d->isLockOn());
    EXPECT_TRUE(d->getLock().hasFlag(Object::FLAG_TOUCHABLE));
    root.add(d.get());
    EXPECT_EQ(Q::ms_dialogsOnScreen, 1);
    d->setVisible(false);
    // Hiding a hidden dialog must not count down twice, or the total would drop to -1.
    d->setVisible(false);
    EXPECT_EQ(Q::ms_dialogsOnScreen, 0);
    d->setVisible(true);
    EXPECT_EQ(Q::ms_dialogsOnScreen, 1);
    d->concealMe();
    EXPECT_EQ(Q::ms_dialogsOnScreen, 0);
    d->setVisible(true);
    root.remove(d.get());
    EXPECT_EQ(Q::ms_dialogsOnScreen, 0);
    d->setVisible(false);
    d->setVisible(true);
    EXPECT_EQ(Q::ms_dialogsOnScreen, 0) << "an unattached dialog is not on the screen";
    // Released from its smart pointer because this dialog is deleted by hand while still attached,
    // to check that destruction also lowers the count.
    auto* attached = make().release();
    root.add(attached);
    EXPECT_EQ(Q::ms_dialogsOnScreen, 1);
    // Leaving and re-entering the tree has to balance out; otherwise the count after the delete
    // would not be 0.
    root.remove(attached);
    root.add(attached);
    delete attached;
    EXPECT_EQ(Q::ms_dialogsOnScreen, 0);
}

TEST_F(QuestionDialogTest, PartsStandOneAboveTheDialog)
{
    auto d = make();
    EXPECT_EQ(d->getPriority(), 1000);
    // The parts follow a later priority change too: 32766 + 1 = 32767. The lock does not take part
    // and stays at 0.
    d->setPriority(32766);
    for (Object* part : {static_cast<Object*>(&d->getTitleButton()), static_cast<Object*>(d->getButton(Q::OK)),
                         static_cast<Object*>(d->getButton(Q::NO)), static_cast<Object*>(&d->getClientArea())}) {
        EXPECT_EQ(part->getPriority(), 32767);
        EXPECT_EQ(part->getParent(), d.get());
    }
    EXPECT_EQ(d->getLock().getPriority(), 0);
}

TEST_F(QuestionDialogTest, EachFormTakesItsFrameFontsAndDrag)
{
    using S = std::string;
    struct Case {
        const char* name;
        // A factory rather than a finished dialog, because the fonts must be registered before the
        // constructor looks them up.
        std::function<Q*()> make;
        const char* frame;
        const char* titleFont; // the one font that resolves must land on this label
        bool titleResolves;
        bool draggable;
    };
    const Case cases[] = {
        {"start-up look", [] { return new Q(1, false, false, Q::NO_SOUND); }, "UI/WarningDialog/warningDialog",
         "/fonts/bigUI.fnt", true, false},
        {"with button art", [] { return new Q(1, S("frame"), S("minmax"), S("close"), false, false, 0); }, "frame",
         "/fonts/bigUI.fnt", true, false},
        {"fonts named", [] { return new Q(1, S("frame"), S("text.fnt"), S("title.fnt"), false, false, true, 0); },
         "frame", "title.fnt", true, true},
        {"fonts named, text one resolves",
         [] { return new Q(1, S("frame"), S("title.fnt"), S("other.fnt"), false, false, false, 0); }, "frame",
         "title.fnt", false, false},
        {"white title", [] { return new Q(1, S("frame"), false, false, true, 0); }, "frame",
         "/fonts/hugestUI_white.fnt", true, true},
        {"default frame", [] { return new Q(1, S("title.fnt"), S("text.fnt"), false, false, 0); },
         "UI/WarningDialog/warningDialog", "title.fnt", true, false},
    };
    // Set before any dialog is built, so that the text overlays can be checked for having picked
    // it up.
    Q::ms_textKerning = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh library per case holds a single font, so a label with an overlay shows which
        // font name reached it. It is declared before the dialog and therefore outlives it.
        testsupport::SpriteLibrary fonts;
        fonts.addFont(c.titleFont, testsupport::makeTestFont());
        std::unique_ptr<Q> d(c.make());
        EXPECT_EQ(d->getResource(), c.frame);
        const bool bothDefault = std::string(c.titleFont) == "/fonts/bigUI.fnt";
        EXPECT_EQ(d->getTitleLabel().getOverlay() != nullptr, c.titleResolves);
        // The text label resolves in two situations: its own name is the registered one, as when
        // "title.fnt" is passed as the text font, or both labels share the default font. With
        // "title.fnt" on the title alone, the text label must stay without an overlay.
        EXPECT_EQ(d->getTextLabel().getOverlay() != nullptr, !c.titleResolves || bothDefault);
        EXPECT_EQ(d->getTitleButton().hasFlag(Object::FLAG_DRAGGABLE), c.draggable);
        EXPECT_TRUE(d->isLockOn());
        if (const FontOverlay* text = d->getTextLabel().getOverlay()) {
            EXPECT_TRUE(text->flags & FontOverlay::FLAG_WRAP);
            EXPECT_TRUE(text->flags & FontOverlay::FLAG_PAGE);
            EXPECT_EQ(text->kerning, 2);
        }
    }
    // Static state, put back so that dialogs in later tests start from a kerning of 0.
    Q::ms_textKerning = 0;
}

} // namespace question_dialog_test
