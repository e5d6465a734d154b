/*
 * Checks that check boxes toggle as soon as the pen goes down and that radio buttons keep one
 * checked member per group. The groups meet in a static map from group number to checked button,
 * which checking, destruction and a change of game state all alter. Group numbers come from
 * setGroup, from JSON or from the parent a button is added to, and the tests follow both the map
 * and the logged events through each of these.
 */
#include "UiTestBase.h"

#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/NewCheckbox.h"

namespace checkbox_test {

using namespace dslib;
using namespace uitest;

namespace {

// The map of checked radio buttons is static and outlives a test, so it is emptied on both sides
// of each one. The art has no sprites for the moves, so both events of a toggle come at once.
class CheckboxTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        NewRadioButton::clearActiveRadioButtons();
        art("box", {{"_up", 0x2040C0FF}, {"_down", 0xF0E020FF}});
    }
    void TearDown() override { NewRadioButton::clearActiveRadioButtons(); }
};

// A root object whose state-change clean-up can run without services.
class BareRoot : public RootObject {
public:
    ~BareRoot() override = default;
};

} // namespace

TEST_F(CheckboxTest, TouchesToggleOnThePenDownFrame)
{
    NewCheckbox box(3, "box", false);
    EventLog log;
    box.subscribe(&log);
    penDown(box);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(log.take(), (std::vector<Pair>{{State::GO_DOWN, State::UP}, {State::DOWN, State::GO_DOWN}}));
    penUp(box);
    EXPECT_TRUE(log.take().empty()) << "the release does nothing";
    penDown(box);
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(log.take(), (std::vector<Pair>{{State::GO_UP, State::DOWN}, {State::UP, State::GO_UP}}));

    // Disabled: touches are ignored, setChecked still moves it, enabling keeps the check.
    box.setEnabled(false);
    EXPECT_EQ(box.getState(), State::DISABLED_UP);
    penUp(box);
    penDown(box);
    EXPECT_TRUE(log.take().empty());
    // The second argument asks for events. A disabled box moves between the two disabled states,
    // and enabling it then turns DISABLED_DOWN into DOWN without an event.
    box.setChecked(true, true);
    EXPECT_EQ(log.take(), (std::vector<Pair>{{State::DISABLED_DOWN, State::DISABLED_UP}}));
    box.setEnabled(true);
    EXPECT_EQ(box.getState(), State::DOWN);
    EXPECT_EQ(box.getSprite()->getColor(), 0x7FFF) << "a check box is never greyed";
    EXPECT_TRUE(log.take().empty());
}

TEST_F(CheckboxTest, RadioGroupsExchangeTheirCheckedMember)
{
    NewRadioButton a(1, "box", false), b(2, "box", false);
    a.setGroup(3);
    b.setGroup(3);
    a.setChecked(true, true);
    EventLog logA, logB;
    a.subscribe(&logA);
    b.subscribe(&logB);
    // The false silences b alone. a was checked before the logs were subscribed, so its log holds
    // just the move that b causes.
    b.setChecked(true, false);
    EXPECT_EQ(logA.take(), (std::vector<Pair>{{State::GO_UP, State::DOWN}, {State::UP, State::GO_UP}}))
        << "the old member always reports";
    EXPECT_TRUE(logB.take().empty());
    EXPECT_EQ(NewRadioButton::ms_activeRadioButtons[3], &b);
    EXPECT_FALSE(a.isChecked());
    EXPECT_TRUE(b.isChecked());

    // The checked member stays checked unless it is uncheckable.
    penDown(b);
    EXPECT_TRUE(b.isChecked());
    b.setUncheckable(true);
    penUp(b);
    penDown(b);
    EXPECT_FALSE(b.isChecked());
    EXPECT_EQ(NewRadioButton::ms_activeRadioButtons[3], &b) << "unchecking leaves the map entry";

    // JSON: the group takes the low 8 bits; a checked button becomes its group's member.
    NewRadioButton c(4, "box", false);
    const Json::JsonValue v =
        testsupport::parseJson(R"({"isChecked": true, "radioGroupId": 300, "isUncheckable": true})");
    c.assignFromJsonData(&v);
    // Of 300 the low 8 bits are 300 - 256 = 44.
    EXPECT_EQ(c.getGroup(), 44u);
    EXPECT_EQ(NewRadioButton::ms_activeRadioButtons[44], &c);
    EXPECT_TRUE(c.isUncheckable());
    {
        NewRadioButton gone(5, "box", false);
        gone.setGroup(44);
        // This takes the group over from c. When the button is destroyed the group has no member;
        // c does not get its place back.
        gone.setChecked(true, false);
    }
    EXPECT_EQ(NewRadioButton::ms_activeRadioButtons[44], nullptr) << "a destroyed member leaves the map";
}

TEST_F(CheckboxTest, DerivedGroupsFollowParentsNotAddresses)
{
    Object first, second;
    auto* a = new NewRadioButton(1, "box", false);
    auto* b = new NewRadioButton(2, "box", false);
    auto* c = new NewRadioButton(3, "box", false);
    auto* explicitOne = new NewRadioButton(4, "box", false);
    explicitOne->setGroup(7);
    // Nothing in this test deletes the four buttons; the flag marks them as owned by the parents
    // they are added to.
    for (Object* o :
         {static_cast<Object*>(a), static_cast<Object*>(b), static_cast<Object*>(c), static_cast<Object*>(explicitOne)})
        o->setFlags(o->getFlags() | Object::FLAG_OWNED);
    first.add(explicitOne);
    first.add(a);
    first.add(b);
    second.add(c);
    EXPECT_EQ(a->getGroup(), b->getGroup()) << "buttons under one parent share a group";
    EXPECT_NE(a->getGroup(), c->getGroup()) << "another parent gets another group";
    // Derived numbers begin at FIRST_DERIVED_GROUP; the button with its own group keeps 7 under
    // the same parent.
    EXPECT_GE(a->getGroup(), unsigned(NewRadioButton::FIRST_DERIVED_GROUP));
    EXPECT_EQ(explicitOne->getGroup(), 7u);
    a->setChecked(true, false);
    b->setChecked(true, false);
    EXPECT_FALSE(a->isChecked());
    c->setChecked(true, false);
    EXPECT_TRUE(b->isChecked()) << "unrelated parents never collide";

    // A change of game state empties the map: an earlier member is left alone.
    {
        BareRoot root;
        root.onTransition();
    }
    EXPECT_TRUE(NewRadioButton::ms_activeRadioButtons.empty());
    // With the map empty, a finds no earlier member to uncheck, so both buttons of the group end
    // up checked.
    a->setChecked(true, false);
    EXPECT_TRUE(b->isChecked());
    EXPECT_TRUE(a->isChecked());
}

} // namespace checkbox_test
