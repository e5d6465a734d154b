// List boxes: stacking, single- and multi-select items and the events of
// every selection change, adding, inserting, removing and clearing.

#include "../UiTestBase.h"
#include "ScrollTestBase.h"

#include "dslib/ui/NewCheckbox.h"
#include "dslib/ui/NewLabel.h"
#include "support/TextFixtures.h"

namespace listbox_test {

using namespace dslib;
using namespace uitest;
using namespace scrolltest;

namespace {

using Ids = std::vector<std::uint32_t>;
using Changes = std::vector<Ids>;

// A plain item as tall as its one child block.
Listitem* itemOfHeight(std::uint32_t id, int height)
{
    // Item and block both carry the owned flag, so whoever holds them deletes them. The tests add
    // the result to a list and keep the bare pointer just to compare or to name a place.
    auto* item = owned(new Listitem(id));
    auto* b = owned(new NewPanel(0, "", false));
    b->setBoundingBox(pxBox(0, 0, 10, height));
    item->add(b);
    return item;
}

class ListboxTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The check box art has a picture for both resting states and for both transitions, so a
        // touch has to run through "_go_down" or "_go_up" before the box rests again.
        art("box", {{"_up", 0x4060E0FF}, {"_down", 0xF0E020FF}, {"_go_down", 0x4040E0FF}, {"_go_up", 0xE0E040FF}});
        list.setBoundingBox(pxBox(0, 0, 100, 100));
        // The event type is spelled out to pick the list's sender for selection changes. The log
        // then gets the whole selection as it stands at each change, not the one item that
        // changed.
        list.Sender<SelectionChangeEvent>::subscribe(&log);
    }
    SingleListitem* single(std::uint32_t id) { return owned(new SingleListitem(id, "box", nullptr, L"")); }
    MultiListitem* multi(std::uint32_t id, bool deselectable = true)
    {
        return owned(new MultiListitem(id, "box", nullptr, L"", deselectable));
    }
    // The pen goes down on an item's check box and up again; the box settles.
    void touch(MultiListitem* item)
    {
        // The press has to settle before the pen lifts, and the lift before the next touch.
        // Otherwise a second touch would meet a box that is still in transition.
        penDown(*item->getCheckbox());
        settle();
        penUp(*item->getCheckbox());
        settle();
    }
    void settle()
    {
        // A button leaves a transition state once it has been drawn, so update and draw must
        // alternate. Four rounds are enough for the box to come to rest after a press or a lift.
        for (int i = 0; i < 4; ++i) {
            list.updateTree();
            drawTree(list);
        }
    }
    std::vector<bool> shown()
    {
        // The answers come in the order of the items, one for each, so a test can compare them
        // with a plain list such as true, false, false.
        std::vector<bool> visible;
        for (const Listitem* item : list.getItems())
            visible.push_back(list.getContent().isChildVisible(item));
        return visible;
    }
    Listbox list{1, ""};
    SelectionLog log;
};

} // namespace

TEST_F(ListboxTest, TouchingASingleItemDeselectsTheOthers)
{
    SingleListitem* a = single(1);
    SingleListitem* b = single(2);
    list.add(a);
    list.add(b);
    list.add(single(3));
    list.setSelected(1, true);
    settle();
    // Adding the three unselected items sent nothing: the log holds just the change made by
    // setSelected. Taking it here also empties it for the touch that follows.
    EXPECT_EQ(log.take(), (Changes{{1}}));
    EXPECT_FALSE(a->hasFlag(Object::FLAG_TOUCHABLE)) << "a selected single item takes no touch";

    // Both items are single-select, so B pushes A out. The two steps are reported one by one, and
    // at the first the selection is already empty.
    touch(b);
    EXPECT_EQ(log.take(), (Changes{{}, {2}})) << "first A's deselection, then B's selection";
    EXPECT_FALSE(a->getCheckbox()->isChecked());
    EXPECT_TRUE(a->hasFlag(Object::FLAG_TOUCHABLE));
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
}

TEST_F(ListboxTest, MultiSelectItemsStayTogether)
{
    list.add(multi(1));
    list.add(multi(2));
    // getItems() hands out plain Listitem pointers. The cast holds because the front item is the
    // one made by multi(1) above.
    touch(static_cast<MultiListitem*>(list.getItems().front()));
    list.setSelected(2, true);
    // One item was chosen by touch and one by code, and both ways send the same event. The second
    // change lists both ids, since a multi-select item leaves other multi-select items alone.
    EXPECT_EQ(log.take(), (Changes{{1}, {1, 2}}));
    EXPECT_TRUE(list.isSelected(1));
    EXPECT_TRUE(list.isSelected(2));

    list.setSelected(99, true); // no such id
    EXPECT_FALSE(list.isSelected(99));
    EXPECT_TRUE(log.take().empty());
}

TEST_F(ListboxTest, AnUncheckedBoxDeselectsOnlyADeselectableItem)
{
    for (bool deselectable : {false, true}) {
        SCOPED_TRACE(deselectable ? "deselectable" : "not deselectable");
        list.clear();
        // clear() sends an event even when the list is empty, so the log is emptied here. Without
        // this the expected changes below would start with an extra empty selection.
        log.take();
        MultiListitem* item = multi(7, deselectable);
        list.add(item);
        touch(item);
        // The second touch takes the check mark away in both cases. A deselectable item then
        // leaves the selection with a second, empty change; the other stays selected although its
        // box is unchecked, and sends nothing.
        touch(item);
        EXPECT_FALSE(item->getCheckbox()->isChecked());
        EXPECT_EQ(item->isSelected(), !deselectable);
        EXPECT_EQ(log.take(), deselectable ? (Changes{{7}, {}}) : (Changes{{7}}));
    }
}

TEST_F(ListboxTest, ASingleItemDeselectsMultiSelectItemsButNotTheOtherWayRound)
{
    list.add(single(1));
    list.add(multi(2));
    list.setSelected(2, true);
    list.setSelected(1, true);
    list.setSelected(2, true);
    // Item 1 is single-select: choosing it first drops item 2, giving {}, and then gives {1}. Item
    // 2 is multi-select, so choosing it again joins item 1 and gives {1, 2}.
    EXPECT_EQ(log.take(), (Changes{{2}, {}, {1}, {1, 2}}));
}

TEST_F(ListboxTest, ASingleItemSelectedAgainStaysSelected)
{
    SingleListitem* a = single(1);
    list.add(a);
    list.setSelected(1, true);
    a->setSelected(false, false); // unnoticed by the list, which still holds it
    // The list still counts item 1 as selected, yet the call must set the item's own flag again.
    // It reports one more change, and the id appears once in it, not twice.
    list.setSelected(1, true);
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(log.take(), (Changes{{1}, {1}}));
}

TEST_F(ListboxTest, AnItemThatArrivesSelectedJoinsTheSelection)
{
    list.add(single(1));
    list.setSelected(1, true);
    log.take();
    SingleListitem* b = single(2);
    // With false as second argument the item changes its own state without telling anyone. The
    // list finds it selected when it is added and reports that once; item 1 stays, although both
    // are single-select.
    b->setSelected(true, false);
    list.add(b);
    EXPECT_EQ(log.take(), (Changes{{1, 2}}));
}

TEST_F(ListboxTest, ItemsStackAndScrollUnderTheWindow)
{
    list.setBoundingBox(pxBox(0, 0, 100, 40));
    auto* slider = owned(new ScrollPanelVerticalSlider(0, "", "", "", "", false));
    list.setVerticalSlider(slider, ScrollPanel::VER_ALIGN_RIGHT);
    // The heights are 20, 30 and 20, together 70. Under a window of 40 that leaves 30 to scroll,
    // which is the slider's maximum below.
    for (std::uint32_t id : {1u, 2u, 3u})
        list.add(itemOfHeight(id, id == 2 ? 30 : 20));
    std::vector<Vec> places;
    for (const Listitem* item : list.getItems())
        places.push_back(item->getPosition());
    EXPECT_EQ(places, (std::vector<Vec>{px(0, 0), px(0, 20), px(0, 50)}));
    EXPECT_EQ(list.getItems().front()->getBoundingBox(), pxBox(0, 0, 100, 20)) << "as wide as the window";
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(slider->getMax(), 30);
    // The window now covers 10 to 50. Item 1 (0 to 20) is cut at the top, while item 2 (20 to 50)
    // just fits; at 30 the window covers 50 to 70 as well and item 3 fits instead.
    slider->setValue(10);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    slider->setValue(30);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
}

TEST_F(ListboxTest, InsertingRemovingAndClearing)
{
    Listitem* a = itemOfHeight(1, 20);
    Listitem* b = itemOfHeight(2, 30);
    list.add(a);
    list.add(b);
    list.addBefore(itemOfHeight(3, 10), b);
    // This item lives on the stack and is not marked as owned, so it has to leave the content
    // again before the test ends.
    Listitem stranger(9);
    list.addBefore(itemOfHeight(4, 5), &stranger); // not listed: the new item goes last
    Ids order;
    std::vector<Vec> places;
    for (const Listitem* item : list.getItems()) {
        order.push_back(item->getId());
        places.push_back(item->getPosition());
    }
    EXPECT_EQ(order, (Ids{1, 3, 2, 4}));
    // Each place is the sum of the heights before it: 20 for item 1, 10 for item 3 and 30 for item
    // 2 give 0, 20, 30 and 60. The items behind an inserted one have moved down.
    EXPECT_EQ(places, (std::vector<Vec>{px(0, 0), px(0, 20), px(0, 30), px(0, 60)}));

    // An item that is only a child of the content leaves it without an event.
    list.getContent().add(&stranger);
    list.remove(&stranger);
    EXPECT_EQ(stranger.getParent(), nullptr);
    EXPECT_TRUE(log.take().empty());

    list.setSelected(2, true); // a plain item: selected by code only
    // Removing a selected item also takes it out of the selection, so the log shows {2} and then
    // an empty change. The unselected items stay listed.
    list.remove(b);
    EXPECT_EQ(log.take(), (Changes{{2}, {}}));
    EXPECT_EQ(list.getItems().size(), 3u);

    list.clear();
    EXPECT_TRUE(list.getItems().empty());
    EXPECT_TRUE(list.getContent().getChildren().empty());
    list.clear();
    EXPECT_EQ(log.take(), (Changes{{}, {}})) << "one event for every clear, also of an empty list";
}

TEST_F(ListboxTest, ItemsCarryALabelOnlyWithAFont)
{
    // The font has to be in the library before the first item is built, because the item looks it
    // up by name when it makes its label.
    library.addFont("fonts/test", testsupport::makeTestFont());
    MultiListitem withFont(1, "box", "fonts/test", L"Apple", true);
    MultiListitem noFont(2, "box", nullptr, L"Apple", true);
    // An empty font handle counts as no font, just like the null name above: the text is given but
    // no label is made.
    SingleListitem emptyHandle(3, "box", FontOverlay::FontRef(), L"Apple");
    ASSERT_NE(withFont.getLabel(), nullptr);
    EXPECT_EQ(withFont.getLabel()->getParent(), withFont.getCheckbox());
    EXPECT_EQ(withFont.getLabel()->getHorAlign(), NewLabel::PARENT_RIGHT_OR_BOTTOM);
    EXPECT_EQ(noFont.getLabel(), nullptr);
    EXPECT_EQ(emptyHandle.getLabel(), nullptr);
    // The label hangs on the check box, not on the item, and the text "Apple" does not widen the
    // item's box.
    EXPECT_EQ(withFont.getBoundingBox(), pxBox(0, 0, 16, 16)) << "the box follows the check box";
    EXPECT_TRUE(withFont.isMultiSelect());
    EXPECT_FALSE(emptyHandle.isMultiSelect());
}

} // namespace listbox_test
