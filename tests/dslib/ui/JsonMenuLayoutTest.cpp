// Menus built from layouts: the build order that the name hashes give,
// containment, inheritance by name and by path, record replacement,
// background layers, and bad items among good ones.
#include "MenuFixture.h"

#include "dslib/core/StringUtils.h"
#include "dslib/data/FileMan.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/BGSpec.h"
#include "dslib/render/TilesetManager.h"
#include "dslib/ui/NewBorderPanel.h"
#include "dslib/ui/NewPanel.h"

#include <tuple>

namespace json_menu_layout_test {

using namespace dslib;
using namespace uitest;

namespace {

// Adds two helpers that turn child pointers back into names, so that a test can compare the order
// of an object's children with a plain list of strings.
class JsonMenuLayoutTest : public MenuTest {
protected:
    // The recorded names of obj's children, front (newest of equals) first.
    static std::vector<std::string> childNames(const TestMenu& menu, const Object& obj)
    {
        // A child that was not recorded adds no entry, so the list can be shorter than the child
        // list. A child recorded under two names would appear twice.
        std::vector<std::string> names;
        // The children must be the outer loop, because their order is what the tests check. With
        // the loops swapped the result would follow the order of the record table instead.
        for (const Object* child : obj.getChildren())
            for (const auto& entry : menu.getRecordedObjects())
                if (entry.second == child) names.push_back(nameOf(entry.first));
        return names;
    }
    static std::string nameOf(int hash)
    {
        // The menu keeps hashes, which cannot be turned back into text, so each candidate name is
        // hashed and compared. A recorded name missing from this list, such as "pan1", comes back
        // as "?". A test that expects a new name from childNames must add it here.
        for (const char* n : {"checkbox", "spriteObject", "label", "panel", "button", "radioButton", "borderPanel",
                              "check", "sprite", "okay", "b2", "inside", "gone", "next"})
            if (generateHash(n) == hash) return n;
        return "?";
    }
};

TEST_F(JsonMenuLayoutTest, ItemTypesAreBuiltInHashOrderWhateverTheFileOrder)
{
    // The file lists the types in the reverse of the order in which they are built: the checkbox
    // comes last here but is made first. Building in file order would put the checkbox in front
    // and turn the expected list round.
    topLayout("order", R"(
        "borderPanel": {"name": "borderPanel", "record": true},
        "radioButton": {"name": "radioButton", "record": true},
        "button": {"name": "button", "record": true},
        "panel": {"name": "panel", "record": true},
        "label": {"name": "label", "record": true},
        "spriteObject": {"name": "spriteObject", "record": true},
        "checkbox": {"name": "checkbox", "record": true})");
    TestMenu menu("order");
    ASSERT_TRUE(menu.isInitialised());
    // Each item built later stands in front of the earlier ones.
    EXPECT_EQ(childNames(menu, *menu.getTopRoot()),
              (std::vector<std::string>{"borderPanel", "radioButton", "button", "panel", "label", "spriteObject",
                                        "checkbox"}));
    // The root and the panel are checked against a button, so a flag set on everything would fail
    // as well as one set on nothing.
    EXPECT_TRUE(menu.getTopRoot()->hasFlag(Object::FLAG_NOT_DRAWN));
    EXPECT_TRUE(menu.getObject("panel")->hasFlag(Object::FLAG_NOT_DRAWN));
    EXPECT_FALSE(menu.getObject("button")->hasFlag(Object::FLAG_NOT_DRAWN));
}

TEST_F(JsonMenuLayoutTest, ContainmentRulesAndRefusedChildren)
{
    // The names that must be missing below ("inner", "lost", "lostToo", "neg", "deeper",
    // "nothing") all ask to be recorded. Their absence therefore means that the item was refused,
    // not merely that the menu did not note its name.
    topLayout("nest", R"(
        "panel": [
          {"name": "pan1", "record": true,
           "panel": {"name": "inner", "record": true},
           "checkbox": {"name": "check", "record": true},
           "spriteObject": {"name": "sprite", "record": true},
           "label": {"record": true},
           "button": {"name": "lost", "record": true},
           "radioButton": {"name": "lostToo", "record": true}},
          {"name": "pan2", "record": true,
           "label": [{"record": true}, {"name": "okay", "record": true}],
           "button": {"name": "b2", "record": true}}],
        "button": [{"name": "x"}, {"name": "", "record": true}, {"name": "neg", "record": true, "id": -1},
                   {"name": "next", "record": true, "id": 2,
                    "label": {"name": "inside", "record": true},
                    "spriteObject": {"name": "gone", "record": true, "label": {"name": "deeper", "record": true}}}],
        "label": {"name": "top", "record": true, "spriteObject": {"name": "nothing", "record": true}})");
    TestMenu menu("nest");
    ASSERT_TRUE(menu.isInitialised());
    // A panel holds no panel; the nameless record stops the child types after
    // "label" in the order (button, radio button), not those before it.
    EXPECT_FALSE(menu.hasObject("inner"));
    // The build order is checkbox, sprite object, label, so "check" and "sprite" exist before the
    // nameless label ends the run. The sprite was made second and so stands in front.
    EXPECT_EQ(childNames(menu, *menu.getObject("pan1")), (std::vector<std::string>{"sprite", "check"}));
    EXPECT_FALSE(menu.hasObject("lost"));
    EXPECT_FALSE(menu.hasObject("lostToo"));
    // In an array the nameless record is only skipped.
    EXPECT_EQ(childNames(menu, *menu.getObject("pan2")), (std::vector<std::string>{"b2", "okay"}));
    // Refused buttons are skipped and the next one is built, with its label
    // inside it; sprites and labels hold nothing.
    EXPECT_EQ(childNames(menu, *menu.getObject("next")), (std::vector<std::string>{"inside", "gone"}));
    // "next" is the fourth entry of its array, yet its id is 2: the number comes from the item's
    // own "id" key and not from its position or from how many buttons were refused before it.
    EXPECT_EQ(menu.getButtonId("next"), 2u);
    EXPECT_FALSE(menu.hasObject("neg"));
    // In spite of its name "gone" is built, since a button may hold a sprite object. What is
    // dropped is the label inside that sprite object.
    EXPECT_TRUE(menu.hasObject("gone"));
    EXPECT_FALSE(menu.hasObject("deeper"));
    EXPECT_FALSE(menu.hasObject("nothing"));
}

TEST_F(JsonMenuLayoutTest, InheritanceByNameAndByPath)
{
    // Each block that can be inherited here has its own opacity: 7 on the menu properties, 5 on
    // the button and 6 on the label inside the panel. The opacity of "t" thus tells which block a
    // path reached.
    layout("other", R"({"topMenu": {"menuProperties": {"inheritable": {"opacity": 7}},
        "button": [{"name": "base", "record": true, "id": 1, "inheritable": {"opacity": 5}}],
        "panel": {"name": "frame", "label": {"name": "inner", "inheritable": {"opacity": 6}}}}})");
    // Scales a layout level of 0 to 31 to an opacity of 0 to 4096 in whole numbers. The
    // multiplication has to come first: op(4) is 16384 / 31 = 528, while 4 / 31 on its own would
    // already be 0.
    const auto op = [](int level) { return level * 4096 / 31; };
    // An expected 4096 with true means that nothing was inherited and the defaults stand. In the
    // first case "a" has opacity 9 itself and 4 in its "inheritable" block, and "t" gets op(4) =
    // 528, because the block alone is passed on. In the ancestor case "g" gives level 2 and
    // invisible, then "a" overrides the level with 3, so "t" ends at op(3) = 396 and stays
    // invisible. The last two cases must also come to an end although their chains lead back to
    // "t".
    struct Case {
        const char* what;
        const char* layout; // the target is the recorded item "t"
        int opacity;
        bool visible;
    } const cases[] = {
        {"sibling's inheritable block",
         R"({"topMenu": {"menuProperties": {}, "panel": [
             {"name": "a", "inheritable": {"visible": false, "opacity": 4}, "opacity": 9},
             {"name": "t", "record": true, "inheritFrom": "a"}]}})",
         op(4), false},
        {"sibling without a block passes nothing",
         R"({"topMenu": {"menuProperties": {}, "panel": [{"name": "a", "visible": false},
             {"name": "t", "record": true, "inheritFrom": "a"}]}})",
         4096, true},
        {"own keys override",
         R"({"topMenu": {"menuProperties": {}, "panel": [{"name": "a", "inheritable": {"visible": false}},
             {"name": "t", "record": true, "inheritFrom": "a", "visible": true}]}})",
         4096, true},
        {"names match exactly",
         R"({"topMenu": {"menuProperties": {}, "panel": [{"name": "a", "inheritable": {"visible": false}},
             {"name": "t", "record": true, "inheritFrom": "A"}]}})",
         4096, true},
        {"farthest ancestor first",
         R"({"topMenu": {"menuProperties": {}, "panel": [
             {"name": "g", "inheritable": {"visible": false, "opacity": 2}},
             {"name": "a", "inheritFrom": "g", "inheritable": {"opacity": 3}},
             {"name": "t", "record": true, "inheritFrom": "a"}]}})",
         op(3), false},
        {"only the same type",
         R"({"topMenu": {"menuProperties": {}, "label": {"name": "a", "inheritable": {"visible": false}},
             "panel": {"name": "t", "record": true, "inheritFrom": "a"}}})",
         4096, true},
        {"path into an included file",
         R"({"include": "other", "topMenu": {"menuProperties": {},
             "button": {"name": "t", "record": true, "id": 3, "inheritFrom": "/other/topMenu/button/base"}}})",
         op(5), true},
        {"path into a file not included",
         R"({"topMenu": {"menuProperties": {},
             "button": {"name": "t", "record": true, "id": 3, "inheritFrom": "/other/topMenu/button/base"}}})",
         4096, true},
        {"path to menuProperties ignores what follows",
         R"({"include": ["other"], "topMenu": {"menuProperties": {},
             "panel": {"name": "t", "record": true, "inheritFrom": "/other/topMenu/menuProperties/extra"}}})",
         op(7), true},
        {"path through a container",
         R"({"include": ["other"], "topMenu": {"menuProperties": {},
             "label": {"name": "t", "record": true, "inheritFrom": "/other/topMenu/panel/frame/label/inner"}}})",
         op(6), true},
        {"path inside this file without a file segment",
         R"({"topMenu": {"menuProperties": {}, "label": {"name": "a", "inheritable": {"opacity": 8}},
             "panel": {"name": "t", "record": true, "inheritFrom": "topMenu/label/a"}}})",
         op(8), true},
        {"a plain name inside a container",
         R"({"topMenu": {"menuProperties": {}, "panel": [
             {"name": "p", "label": [{"name": "a", "inheritable": {"opacity": 11}}]},
             {"name": "q", "label": {"name": "t", "record": true, "inheritFrom": "a"}}]}})",
         op(11), true},
        {"an item that inherits from itself",
         R"({"topMenu": {"menuProperties": {}, "panel": {"name": "t", "record": true, "inheritFrom": "t",
             "inheritable": {"opacity": 1}, "opacity": 12}}})",
         op(12), true},
        {"a loop of two items",
         R"({"topMenu": {"menuProperties": {}, "panel": [
             {"name": "a", "inheritFrom": "t", "inheritable": {"opacity": 13}},
             {"name": "t", "record": true, "inheritFrom": "a"}]}})",
         op(13), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The resource cache keeps the first file of a name, so each case has its own.
        const std::string name = "inherit" + std::to_string(n++);
        layout(name, c.layout);
        TestMenu menu(name);
        // A failed ASSERT leaves the whole test, so the cases after it are not run. The checks at
        // the end of the loop use EXPECT and let the other cases go on.
        ASSERT_TRUE(menu.isInitialised());
        Object* t = menu.getObject("t");
        // The pointer is used straight away below, so a missing "t" has to stop the test here.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getOpacity(), c.opacity);
        EXPECT_EQ(t->isVisible(), c.visible);
    }
}

TEST_F(JsonMenuLayoutTest, APathFollowedAgainLeadsToTheSameChain)
{
    // The item a path names inherits by a plain name inside its own file, so
    // every item that follows the path must be read from that file onwards,
    // and the items after them from their own file again.
    layout("styles", R"({"topMenu": {"menuProperties": {}, "panel": [
        {"name": "g", "inheritable": {"visible": false, "opacity": 2}},
        {"name": "a", "inheritFrom": "g", "inheritable": {"opacity": 3}}]}})");
    // Each path stands twice in a row, so that the second use can be compared with the first, for
    // paths that lead somewhere and for the missing one alike. "after" then inherits by plain name
    // from "s", which exists in this file and not in "styles", so it gets its opacity only if the
    // search has come back here.
    layout("again", R"({"include": "styles", "topMenu": {"menuProperties": {}, "panel": [
        {"name": "first", "record": true, "inheritFrom": "/styles/topMenu/panel/a"},
        {"name": "second", "record": true, "inheritFrom": "/styles/topMenu/panel/a"},
        {"name": "lost", "record": true, "inheritFrom": "/styles/topMenu/panel/missing"},
        {"name": "lostAgain", "record": true, "inheritFrom": "/styles/topMenu/panel/missing"},
        {"name": "third", "record": true, "inheritFrom": "/styles/topMenu/panel/g"},
        {"name": "fourth", "record": true, "inheritFrom": "/styles/topMenu/panel/g"},
        {"name": "s", "inheritable": {"opacity": 9}},
        {"name": "after", "record": true, "inheritFrom": "s"}]}})");
    TestMenu menu("again");
    ASSERT_TRUE(menu.isInitialised());
    // "first" and "second" take opacity 3 * 4096 / 31 = 396 from "a", but are invisible because of
    // "g", which "a" names without a path. If "g" were looked for in "again" they would be
    // visible. The two lost items keep the defaults.
    const struct {
        const char* name;
        int opacity;
        bool visible;
    } expected[] = {
        {"first", 3 * 4096 / 31, false},
        {"second", 3 * 4096 / 31, false},
        {"third", 2 * 4096 / 31, false},
        {"fourth", 2 * 4096 / 31, false},
        {"lost", 4096, true},
        {"lostAgain", 4096, true},
        {"after", 9 * 4096 / 31, true},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const Object* obj = menu.getObject(e.name);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->getOpacity(), e.opacity);
        EXPECT_EQ(obj->isVisible(), e.visible);
    }
}

TEST_F(JsonMenuLayoutTest, RootPropertiesInheritOnlyByPath)
{
    // The panel "a" exists and would hide the root if the plain name were followed, so a visible
    // root shows that the name was ignored.
    layout("byName", R"({"topMenu": {"menuProperties": {"inheritFrom": "a"},
        "panel": {"name": "a", "inheritable": {"visible": false}}}})");
    // The path begins with this layout's own name, and no include is needed for that. The root's
    // own opacity 3 must win over the inherited 9, which leaves 12288 / 31 = 396.
    layout("byPath", R"({"topMenu": {"menuProperties": {"inheritFrom": "/byPath/topMenu/panel/a", "opacity": 3},
        "panel": {"name": "a", "inheritable": {"visible": false, "opacity": 9}}}})");
    TestMenu byName("byName");
    EXPECT_TRUE(byName.getTopRoot()->isVisible());
    TestMenu byPath("byPath");
    EXPECT_FALSE(byPath.getTopRoot()->isVisible());
    EXPECT_EQ(byPath.getTopRoot()->getOpacity(), 3 * 4096 / 31);
}

TEST_F(JsonMenuLayoutTest, ALaterRecordReplacesAnEarlierOneOfTheSameName)
{
    // The twins have different ids, so the id shows which of them the name leads to. The panel and
    // the label inside it share the name "same" to show which of a container and its child is
    // recorded last.
    topLayout("twins", R"(
        "button": [{"name": "twin", "record": true, "id": 1}, {"name": "twin", "record": true, "id": 2}],
        "panel": {"name": "same", "record": true, "label": {"name": "same", "record": true}})");
    TestMenu menu("twins");
    // The cast gives null both for a missing object and for one that is not a button, so the next
    // check covers the two together.
    auto* twin = dynamic_cast<NewButton*>(menu.getObject("twin"));
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->getId(), 2u);
    EXPECT_EQ(menu.getButtonId("twin"), 2u);
    // The first is flagged and goes at its parent's next update; the menu no
    // longer hears it.
    Object* root = menu.getTopRoot();
    // The replaced label called "same" hangs below the panel and not below the root, so this count
    // covers the twins and the panel alone.
    int pending = 0;
    for (Object* child : root->getChildren())
        pending += child->hasFlag(Object::FLAG_REMOVE_PENDING) ? 1 : 0;
    EXPECT_EQ(pending, 1);
    // Until this call the replaced button is still in the child list. The three children then
    // become two: the second twin and the panel.
    root->updateTree();
    EXPECT_EQ(root->getChildren().size(), 2u);
    // A container recorded under its child's name replaces the child.
    Object* same = menu.getObject("same");
    EXPECT_TRUE(same->instanceOf(NewPanel::CLASS_ID));
    EXPECT_FALSE(same->instanceOf(22));
}

TEST_F(JsonMenuLayoutTest, BackgroundsGoToTiledLayersOnly)
{
    // These stand in for the global services during the test. They are declared before the menu,
    // so they are destroyed after it.
    FileMan files;
    TilesetManager tilesets;
    BGManager layers;
    // make_tuple copies the three pointers, so assigning the globals below does not change what
    // was saved.
    const auto saved = std::make_tuple(theDSLib->fileMan, theDSLib->tilesetManager, theDSLib->bgManager);
    theDSLib->fileMan = &files;
    theDSLib->tilesetManager = &tilesets;
    theDSLib->bgManager = &layers;
    // The two screens get different kinds of layer, the first tiled and the second bitmap, so one
    // layout shows both outcomes.
    ASSERT_TRUE(
        layers.init(BGSpec(SCREEN_CHOICE_1, BGSpec::PRESET_TILED), BGSpec(SCREEN_CHOICE_1, BGSpec::PRESET_BITMAP)));
    // Both screens are given a named background. For the top screen the entry managed by the
    // camera is passed over and "bg/top" is taken, and the entry after it does not replace it. The
    // bare number at the end must not stop the menu from being built.
    topLayout("bg", R"("label": {})", R"(, "bg": [
        {"topScreen": true, "resource": "bg/camera", "isBgManagedByCamera": true},
        {"topScreen": true, "resource": "bg/top"},
        {"topScreen": true, "resource": ""},
        {"resource": "bg/bottom"},
        5])");
    // The services have to be in place by now, because the backgrounds are chosen while the menu
    // is being built.
    TestMenu menu("bg");
    EXPECT_TRUE(menu.isInitialised());
    EXPECT_EQ(menu.getInitialBGPath(0), "bg/top");
    EXPECT_EQ(menu.getInitialBGPath(1), ""); // a bitmap layer takes no named background
    // The globals must be put back before the local managers go out of scope, or they would point
    // to destroyed objects.
    std::tie(theDSLib->fileMan, theDSLib->tilesetManager, theDSLib->bgManager) = saved;
}

TEST_F(JsonMenuLayoutTest, BadItemsAmongGoodOnesAreSkipped)
{
    // A value of the wrong JSON type costs no more than itself. Inside "pan1" the label is a
    // string, yet the button type that follows it in the build order is still read and "b1" is
    // made, unlike the nameless record in the containment test, which ends the run. "widget" is a
    // type without a maker.
    layout("bad", R"({"topMenu": {"menuProperties": {"isBorderPanel": true},
        "widget": {"name": "widget1", "record": true},
        "button": 5,
        "label": [3, "text", {"name": "ok", "record": true}],
        "panel": {"name": "pan1", "record": true, "label": "words", "button": [null, {"name": "b1", "record": true}]}},
      "bottomMenu": {"label": {"name": "stray", "record": true}}})");
    TestMenu menu("bad");
    ASSERT_TRUE(menu.isInitialised());
    // The "isBorderPanel" key in "menuProperties" decides the class of the root itself, not of an
    // item under it.
    EXPECT_TRUE(menu.getTopRoot()->instanceOf(NewBorderPanel::CLASS_ID));
    EXPECT_TRUE(menu.hasObject("ok"));
    EXPECT_TRUE(menu.hasObject("pan1"));
    EXPECT_TRUE(menu.hasObject("b1"));
    EXPECT_FALSE(menu.hasObject("widget1"));
    // A screen without "menuProperties" has no root for its items.
    EXPECT_FALSE(menu.hasObject("stray"));
    EXPECT_EQ(menu.getBottomRoot(), nullptr);
}

TEST_F(JsonMenuLayoutTest, LayoutsWithoutRootsBuildNothing)
{
    int n = 0;
    // The first three texts give no root: no screen at all, screens without "menuProperties", and
    // an array in place of an object. The last one is complete apart from its upper-case keys and,
    // despite the test's name, must be built.
    for (const char* text : {R"({})", R"({"topMenu": {}, "bottomMenu": {"label": {}}})", R"([1, 2])",
                             R"({"TOPMENU": {"MENUPROPERTIES": {}, "LABEL": {"name": "x", "record": true}}})"}) {
        SCOPED_TRACE(text);
        // Each text gets a file name of its own, for the same reason as in the inheritance test: a
        // repeated name would give back the first text.
        const std::string name = "roots" + std::to_string(n++);
        layout(name, text);
        TestMenu menu(name);
        // True for the last text alone. The expected results are derived from the text, so a new
        // text containing "TOPMENU" would be expected to build a menu with an object "x".
        const bool folded = std::string(text).find("TOPMENU") != std::string::npos;
        EXPECT_EQ(menu.isInitialised(), folded); // member names fold case
        // The item type "LABEL" is folded as well as the screen's name, otherwise the menu would
        // be built without "x".
        EXPECT_EQ(menu.hasObject("x"), folded);
    }
}

} // namespace

} // namespace json_menu_layout_test
