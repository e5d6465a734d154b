// The generic menu over built layouts: lookups by name and by button id,
// dispatch of button events, erasing recorded objects, the roots on the
// screens, tear-down, and the run-time class ids of menu classes.
#include "MenuFixture.h"

#include "dslib/core/StringUtils.h"
#include "dslib/ui/MenuHub.h"
#include "dslib/ui/NewCheckbox.h"
#include "dslib/ui/NewLabel.h"

namespace uitest {
DEF_GENERIC_MENU_ID(TestMenu);
}

namespace generic_menu_test {

using namespace dslib;
using namespace uitest;

namespace {

// Recorded: button "Go" (id 4), check box "box" (id 4), label "title", panel
// "frame" holding label "caption" and an anonymous sprite; anonymous: one
// label and one sprite at the screen level.
const char* const kMenu = R"({
  "topMenu": {
    "menuProperties": {},
    "button": [{"name": "Go", "record": true, "id": 4}, {"name": "bad", "record": true, "id": -1}],
    "checkbox": {"name": "box", "record": true, "id": 4},
    "label": [{"name": "title", "record": true}, {"name": "plain"}],
    "panel": {"name": "frame", "record": true,
              "label": {"name": "caption", "record": true}, "spriteObject": {}},
    "spriteObject": {}
  }
})";

class GenericMenuTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        layout("menu", kMenu);
    }
    // Runs the screens' tree update, where objects flagged for removal go.
    void screensUpdate() { topScreen().updateTree(); }
};

TEST_F(GenericMenuTest, LookupsByNameAndButtonId)
{
    TestMenu menu("menu");
    ASSERT_TRUE(menu.isInitialised());
    // Object names go by hash: the case of A to Z does not matter; button
    // names are exact.
    Object* go = menu.getObject("Go");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(menu.getObject("GO"), go);
    EXPECT_EQ(menu.getObject(generateHash("go")), go);
    EXPECT_TRUE(menu.hasObject("CAPTION"));
    EXPECT_EQ(menu.getButtonId("Go"), 4u);
    EXPECT_EQ(menu.getButtonId("go"), static_cast<unsigned>(-1));
    // Two names share id 4: the first bytewise ("Go" < "box") answers.
    EXPECT_EQ(menu.getButtonName(4), "Go");
    EXPECT_EQ(menu.getButtonName(5), "NoName");
    // Refused and unnamed items are not recorded.
    EXPECT_FALSE(menu.hasObject("bad"));
    EXPECT_FALSE(menu.hasObject("plain"));
    EXPECT_EQ(menu.getObject("missing"), nullptr);

    std::vector<Object*> labels;
    menu.getObjectsOfType(NewLabel::CLASS_ID, labels, GenericMenu::SEARCH_RECORDED);
    EXPECT_EQ(labels.size(), 2u);
    std::vector<Object*> sprites;
    menu.getObjectsOfType(1, sprites, GenericMenu::SEARCH_ANONYMOUS);
    EXPECT_EQ(sprites.size(), 2u);
    std::vector<Object*> everything;
    menu.getObjectsOfType(Component::CLASS_ID, everything, GenericMenu::SEARCH_ALL);
    EXPECT_EQ(everything.size(), 6u); // 5 recorded components + the anonymous label
    for (Object* obj : everything)
        EXPECT_TRUE(obj->getParent() != nullptr);
}

TEST_F(GenericMenuTest, ButtonEventsReachHandlersOrEvalButtonPress)
{
    TestMenu menu("menu");
    auto* go = static_cast<NewButton*>(menu.getObject("Go"));
    auto* box = static_cast<NewButton*>(menu.getObject("box"));
    ASSERT_TRUE(go && box);
    go->setState(ButtonState::DOWN, true);
    ASSERT_EQ(menu.presses.size(), 1u);
    EXPECT_EQ(menu.presses[0], std::make_pair(int(ButtonState::DOWN), 4u));

    static std::vector<int> handled;
    handled.clear();
    menu.registerButtonHandler("go", [](ButtonState::Type s, GenericMenu*) { handled.push_back(100 + s); });
    menu.registerButtonHandler("Go", nullptr);
    EXPECT_TRUE(handled.empty());
    menu.registerButtonHandler("Go", [](ButtonState::Type s, GenericMenu*) { handled.push_back(s); });
    // The handler stands under id 4, so the check box sharing it lands there too.
    go->setState(ButtonState::DISABLED_UP, true);
    box->setState(ButtonState::DOWN, true);
    EXPECT_EQ(handled, (std::vector<int>{ButtonState::DISABLED_UP, ButtonState::DOWN}));
    EXPECT_EQ(menu.presses.size(), 1u);
}

TEST_F(GenericMenuTest, EraseRefusesButtonsAndReleasesTheRest)
{
    TestMenu menu("menu");
    EXPECT_FALSE(menu.eraseObject("box"));
    EXPECT_FALSE(menu.eraseObject("Go"));
    EXPECT_FALSE(menu.eraseObject("missing"));
    EXPECT_TRUE(menu.hasObject("box"));

    Object* title = menu.getObject("title");
    Object* root = title->getParent();
    EXPECT_TRUE(menu.eraseObject("Title"));
    EXPECT_FALSE(menu.hasObject("title"));
    EXPECT_TRUE(title->hasFlag(Object::FLAG_REMOVE_PENDING | Object::FLAG_OWNED));
    root->updateTree();
    for (Object* child : root->getChildren())
        EXPECT_NE(child, title);

    // A container goes with what stands in it: its recorded label and its
    // anonymous sprite leave the tables as well.
    const std::size_t anonymous = menu.getAnonymousObjects().size();
    EXPECT_TRUE(menu.eraseObject("frame"));
    EXPECT_FALSE(menu.hasObject("caption"));
    EXPECT_EQ(menu.getAnonymousObjects().size(), anonymous - 1);
    root->updateTree();
    menu.deInitMenu(); // must not touch what the erase released
    EXPECT_FALSE(menu.isInitialised());
}

TEST_F(GenericMenuTest, RootsScreensAndVisibility)
{
    layout("bottomOnly", R"({"bottomMenu": {"menuProperties": {"isBorderPanel": true}}})");
    layout("none", R"({"topMenu": {}})");
    TestMenu bottom("bottomOnly");
    ASSERT_TRUE(bottom.isInitialised());
    EXPECT_FALSE(bottom.screenExists(GenericMenu::TOP_SCREEN));
    EXPECT_TRUE(bottom.screenExists(GenericMenu::BOTTOM_SCREEN));
    EXPECT_FALSE(bottom.screenExists(GenericMenu::BOTH_SCREENS));
    EXPECT_EQ(bottom.getBottomRoot()->getParent(), screens->getBottomRoot());
    EXPECT_TRUE(bottom.isVisible(GenericMenu::BOTH_SCREENS));
    bottom.setVisible(GenericMenu::BOTH_SCREENS, false);
    EXPECT_FALSE(bottom.isVisible(GenericMenu::BOTTOM_SCREEN));
    EXPECT_FALSE(bottom.isVisible(GenericMenu::BOTH_SCREENS));
    bottom.setVisible(GenericMenu::menuScreen(3), true); // no screen of that number
    EXPECT_FALSE(bottom.isVisible(GenericMenu::BOTTOM_SCREEN));

    Component* out = nullptr;
    bottom.getScreenAs(GenericMenu::BOTTOM_SCREEN, 6, out); // a border panel is a panel too
    EXPECT_EQ(out, bottom.getBottomRoot());
    Component* unchanged = nullptr;
    bottom.getScreenAs(GenericMenu::BOTH_SCREENS, 6, unchanged);
    bottom.getScreenAs(GenericMenu::BOTTOM_SCREEN, 5, unchanged);
    bottom.getScreenAs(GenericMenu::TOP_SCREEN, 7, unchanged);
    EXPECT_EQ(unchanged, nullptr);
    EXPECT_EQ(bottom.getInitialBGPath(2), "");

    TestMenu none("none");
    EXPECT_FALSE(none.isInitialised());
    EXPECT_FALSE(none.isVisible(GenericMenu::BOTH_SCREENS));

    // A root that hangs in no tree is attached by the first update.
    screens->getBottomRoot()->remove(bottom.getBottomRoot());
    bottom.update();
    EXPECT_EQ(bottom.getBottomRoot()->getParent(), screens->getBottomRoot());
}

TEST_F(GenericMenuTest, TearDownReleasesEverythingAndAllowsAnotherBuild)
{
    TestMenu menu("menu");
    Object* root = menu.getTopRoot();
    ASSERT_EQ(root->getParent(), &topScreen());
    menu.deInitMenu();
    EXPECT_EQ(menu.getTopRoot(), nullptr);
    EXPECT_TRUE(menu.getRecordedObjects().empty());
    EXPECT_TRUE(menu.getAnonymousObjects().empty());
    EXPECT_EQ(menu.getButtonId("Go"), static_cast<unsigned>(-1));
    screensUpdate();
    EXPECT_TRUE(topScreen().getChildren().empty());
    menu.initMenu("menu");
    EXPECT_TRUE(menu.isInitialised());
    EXPECT_NE(menu.getObject("go"), nullptr);
    // Leaks of the first build show up under the leak checker.
}

TEST(GenericMenuClassIds, NamesFollowTheIdsGivenAtLoadTime)
{
    const auto& names = GenericMenu::getNameVector();
    ASSERT_GE(names.size(), 2u);
    for (GenericMenuID id : {HubMenu::ID, TestMenu::ID}) {
        ASSERT_GE(id, 1);
        ASSERT_LE(static_cast<std::size_t>(id), names.size());
        EXPECT_STREQ(GenericMenu::getNameByTypeID(id), names[static_cast<std::size_t>(id) - 1]);
    }
    EXPECT_STREQ(GenericMenu::getNameByTypeID(HubMenu::ID), "HubMenu");
    EXPECT_STREQ(GenericMenu::getNameByTypeID(TestMenu::ID), "TestMenu");
    EXPECT_STREQ(GenericMenu::getNameByTypeID(0), "GenericMenu");
    EXPECT_STREQ(GenericMenu::getNameByTypeID(-1), "<! GenericMenuID OUT OF RANGE !>");
    EXPECT_STREQ(GenericMenu::getNameByTypeID(static_cast<GenericMenuID>(names.size()) + 1),
                 "<! GenericMenuID OUT OF RANGE !>");
    TestMenu menu;
    EXPECT_STREQ(menu.getName(), "TestMenu");
    EXPECT_TRUE(menu.isA(GenericMenu::GENERIC_MENU_ID));
    EXPECT_FALSE(menu.isA(HubMenu::ID));
}

} // namespace

} // namespace generic_menu_test
