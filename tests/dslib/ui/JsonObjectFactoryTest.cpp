// Layout files: include resolution and its refusals, the population's
// clean-up, and the maker directory.
#include "dslib/ui/json/JsonObjectFactory.h"
#include "dslib/core/Object.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/JsonReader.h"
#include "dslib/ui/json/JsonMenuPlugIn.h"

#include "MenuFixture.h"
#include "support/ResourceServices.h"
#include <memory>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace json_object_factory_test {

using namespace dslib;

namespace {

// About the smallest layout that can be built: one screen with "menuProperties" is enough, and the
// empty bottom screen does no harm.
const char* const kMenu = R"({"topMenu": {"menuProperties": {}}, "bottomMenu": {}})";

// Gives each test a factory, a set of served files and a menu to populate. The menu is handed to
// populate directly; a test that goes through initMenu has to publish the factory in theDSLib
// first.
class JsonObjectFactoryTest : public ::testing::Test {
protected:
    void layout(const std::string& name, const std::string& text)
    {
        // The tests pass a bare name, and the folder and extension are added here, just as the
        // printed messages show the full path.
        services.serve("json/" + name + ".json", std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // A menu layout whose "include" member is the given JSON text.
    void menuIncluding(const std::string& name, const std::string& include)
    {
        // The text is inserted as it stands, so a string must bring its own quotes: R"("a")"
        // includes a file, while "3" makes the member a number.
        layout(name, R"({"include": )" + include + R"(, "topMenu": {"menuProperties": {}}})");
    }

    // Declared first, so that it is set up before the factory and the menu and outlives them both.
    testsupport::ResourceServices services;
    JsonObjectFactory factory;
    uitest::TestMenu menu;
};

TEST_F(JsonObjectFactoryTest, IncludeResolution)
{
    layout("a", kMenu);
    layout("c", R"({"include": "missing"})");
    layout("mutualB", R"({"include": "mutualA"})");
    // The layout's own "include" is strict when it is a single value: a missing file, a number or
    // an object refuses the whole layout. An array is lenient and skips what it cannot use, so
    // ["a", "nope", "c"] still builds. A missing file named by an included file, as in "c", does
    // not count against the layout either.
    struct Case {
        const char* what;
        const char* include;
        bool built;
    } const cases[] = {
        {"includes itself", R"("self")", true},
        {"single string that exists", R"("a")", true},
        {"cycle through another file", R"("mutualB")", true},
        {"array skipping a missing second name", R"(["a", "nope", "c"])", true},
        {"array of non-strings", R"([1, true, {}])", true},
        {"included file's own include is missing", R"("c")", true},
        {"single string that is missing", R"("nope")", false},
        {"number", "3", false},
        {"object", "{}", false},
        {"parent folder", R"("../secret")", false},
        {"parent folder inside", R"("a/../../x")", false},
        {"absolute", R"("/etc/passwd")", false},
        {"backslash", R"("..\\x")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both names get the same text in each round, but "mutualA" matters just for the cycle,
        // where "mutualB" leads back to it.
        menuIncluding("self", c.include);
        menuIncluding("mutualA", c.include);
        // The layout is chosen by the case's description. If that text no longer began with
        // "cycle", the case would start from "self" and the include of "mutualA" would no longer
        // lead back to the layout being built.
        const char* name = std::string(c.what).find("cycle") == 0 ? "mutualA" : "self";
        EXPECT_EQ(factory.populate(name, &menu), c.built);
        // Nothing is kept, success or not.
        EXPECT_FALSE(factory.isPopulating());
        EXPECT_EQ(factory.getIncludeCount(), 0u);
        // Each round serves a new text under the name "self", so the old one has to be dropped
        // first. That drops the shared files too, which is why they are served again.
        services.reset();
        layout("a", kMenu);
        layout("c", R"({"include": "missing"})");
        layout("mutualB", R"({"include": "mutualA"})");
    }
}

TEST_F(JsonObjectFactoryTest, IncludesAreOneFileNameWithoutFolderParentOrDrive)
{
    // Each of these files exists: only the name refuses them.
    const char* const names[] = {"sub/a", "c:a", "x..y", ".."};
    // "x..y" has no folder in it at all: two dots anywhere in the name are enough for a refusal.
    for (const char* name : names) {
        SCOPED_TRACE(name);
        services.reset();
        layout(name, kMenu);
        menuIncluding("self", std::string("\"") + name + "\"");
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(factory.populate("self", &menu));
        const std::string printed = ::testing::internal::GetCapturedStdout();
        // The whole output is compared, so a further line, such as one saying that the file cannot
        // be read, would fail the test. The refusal has to come before any attempt to read.
        EXPECT_EQ(printed, "Layout include \"" + std::string(name) +
                               "\" refused: not a plain file name\n"
                               "Layout json/self.json cannot be built into a menu\n");
        // The direct call gives the same result code as a file that does not exist. The caller can
        // tell the two apart by the printed line alone.
        EXPECT_EQ(factory.addIncludeToHierarchy(name), JsonObjectFactory::includeUnreadable);
        EXPECT_EQ(factory.getIncludeCount(), 0u);
    }
    // The counter-check: a plain name is accepted by the same call. No populate is running here to
    // clean up, so deinit must do it.
    layout("plain", kMenu);
    EXPECT_EQ(factory.addIncludeToHierarchy("plain"), JsonObjectFactory::includeAdded);
    factory.deinit();
}

// A menu that cannot be built says which file and why in one line (an
// include that cannot be read is named as it is read), and counts as a failed
// layout for the screens that watch for one.
TEST_F(JsonObjectFactoryTest, EveryLayoutThatCannotBeReadIsNamedInOneLine)
{
    // The text stops after 12 characters, where a value is due, so the error is expected at column
    // 13, one past the end.
    layout("broken", R"({"topMenu": )");
    // The first 20 characters end inside the name "menuProperties". The error points to column 14,
    // where that unfinished name begins.
    layout("cut", std::string(kMenu).substr(0, 20));
    // Valid JSON without a menu in it. It cannot be built by itself, but as the second name in the
    // array below it is a readable include.
    layout("nomenu", R"({"visible": 1})");
    menuIncluding("lostinclude", R"("gone")");
    menuIncluding("lostarrayinclude", R"(["gone", "nomenu"])");
    // "gone" is named in both of the last two cases, so a missing file is reported again for the
    // next layout that asks for it. As a single include it costs the menu; in an array it costs
    // one line of output and the menu is still built.
    struct Case {
        const char* name;
        const char* printed;
    } const cases[] = {
        {"missing", "Layout json/missing.json cannot be read: no such file\n"},
        {"broken", "Layout json/broken.json cannot be read: Line 1, Column 13: "
                   "Syntax error: value, object or array expected.\n"},
        {"cut", "Layout json/cut.json cannot be read: Line 1, Column 14: Missing '}' or object member name\n"},
        {"nomenu", "Layout json/nomenu.json cannot be built into a menu\n"},
        {"lostinclude", "Layout json/gone.json cannot be read: no such file\n"
                        "Layout json/lostinclude.json cannot be built into a menu\n"},
        {"lostarrayinclude", "Layout json/gone.json cannot be read: no such file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // initMenu is given no factory, so it must find this one through the global pointer.
        theDSLib->jsonObjectFactory = &factory;
        // The counter runs on across menus, so the test compares the difference and not the value
        // itself.
        const unsigned failedBefore = GenericMenu::getFailedLayoutCount();
        ::testing::internal::CaptureStdout();
        {
            // The inner block destroys the menu while the output is still being captured and
            // before the factory pointer is cleared.
            uitest::TestMenu built;
            built.initMenu(c.name);
            EXPECT_EQ(built.isInitialised(), std::string(c.name) == "lostarrayinclude");
        }
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(GenericMenu::getFailedLayoutCount() - failedBefore,
                  std::string(c.name) == "lostarrayinclude" ? 0u : 1u);
        // The factory belongs to this fixture, and the global pointer must not outlast it.
        theDSLib->jsonObjectFactory = nullptr;
    }
}

TEST_F(JsonObjectFactoryTest, ACycleIsReportedByTheFileThatClosesIt)
{
    // The message names the file that holds the closing include first. For "mutualA" that is
    // "mutualB", although the build began with "mutualA".
    struct Case {
        const char* what;
        const char* layoutName;
        const char* expected;
    } const cases[] = {
        {"through another file", "mutualA",
         "Layout mutualB includes mutualA, the layout being built; the include is ignored\n"},
        {"the layout itself", "self", "Layout self includes self, the layout being built; the include is ignored\n"},
    };
    layout("mutualA", R"({"include": "mutualB", "topMenu": {"menuProperties": {}}})");
    layout("mutualB", R"({"include": "mutualA"})");
    menuIncluding("self", R"("self")");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStdout();
        // A single include that cannot be used would normally refuse the layout, but one that
        // leads back to the layout being built is ignored and the build succeeds.
        EXPECT_TRUE(factory.populate(c.layoutName, &menu));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected);
    }
}

TEST_F(JsonObjectFactoryTest, HierarchyReadsEveryFileOnceAndFollowsNestedIncludes)
{
    // The two files include each other and "a" includes itself, so following includes without
    // checking what is already known would not end.
    layout("a", R"({"include": ["b", "a"]})");
    layout("b", R"({"include": "a", "x": 5})");
    Json::JsonValue tree;
    Json::JsonReader reader;
    // The tree is parsed here and not populated, so no layout is being built and "a" is an
    // ordinary include. It names three files, one of them twice, and two must be kept.
    ASSERT_TRUE(reader.parse(std::string(R"({"include": ["a", "b", "a"]})"), tree));
    EXPECT_TRUE(factory.buildHiearchy(tree));
    EXPECT_EQ(factory.getIncludeCount(), 2u);
    // Reading a value back shows that the content of a nested file is kept and not just its name.
    EXPECT_EQ(factory.grabIncludeFile("b")["x"].asInt(), 5);
    EXPECT_EQ(factory.addIncludeToHierarchy("a"), JsonObjectFactory::includeKnown);
    EXPECT_EQ(factory.addIncludeToHierarchy("zz"), JsonObjectFactory::includeUnreadable);
    // The addresses are compared: a miss returns the shared empty value. This lookup does not fold
    // case, unlike the member names inside a layout.
    EXPECT_EQ(&factory.grabIncludeFile("B"), &Json::JsonValue::emptyVal); // names match exactly
    EXPECT_EQ(factory.grabIncludeFile("zz").type(), Json::emptyValue);
    factory.deinit();
    EXPECT_EQ(factory.getIncludeCount(), 0u);
}

TEST_F(JsonObjectFactoryTest, PopulationRefusals)
{
    layout("menu", kMenu);
    layout("noRoots", R"({"topMenu": {}, "bottomMenu": {"x": 1}})");
    layout("broken", R"({"topMenu": )");
    // A client that is not a menu, for which the factory has no way to build and must refuse.
    JsonClient other(1);
    EXPECT_FALSE(factory.populate("menu", nullptr));
    EXPECT_FALSE(factory.populate("menu", &other));
    EXPECT_FALSE(factory.populate("absent", &menu));
    EXPECT_FALSE(factory.populate("broken", &menu));
    EXPECT_FALSE(factory.populate("noRoots", &menu));
    EXPECT_FALSE(factory.populate("../menu", &menu));
    // The same factory has just refused six times, so this also shows that a refusal leaves
    // nothing behind that blocks the next population.
    EXPECT_TRUE(factory.populate("menu", &menu));
    EXPECT_TRUE(factory.populate("menu", &menu)); // a second population works too
}

TEST_F(JsonObjectFactoryTest, PopulateDuringAPopulationLeavesTheRunningOneAlone)
{
    layout("menu", kMenu);
    layout("other", R"({"include": "menu"})");
    // Opens a population by hand and leaves it open. A call to populate would have cleaned up
    // before it returned, and there would be no running one to disturb.
    ASSERT_TRUE(factory.ascertainAppropriatePlugIn("other", &menu));
    ASSERT_EQ(factory.addIncludeToHierarchy("menu"), JsonObjectFactory::includeAdded);
    // The refusal must return before the usual clean-up. Otherwise the running population would
    // lose its state and its one include, which the next two checks would show.
    EXPECT_FALSE(factory.populate("menu", &menu));
    EXPECT_TRUE(factory.isPopulating());
    EXPECT_EQ(factory.getIncludeCount(), 1u);
    // The running population's own name still counts as known.
    EXPECT_EQ(factory.addIncludeToHierarchy("other"), JsonObjectFactory::includeKnown);
    // The population opened by hand lasts until this call.
    factory.deinit();
    EXPECT_FALSE(factory.isPopulating());
}

// This maker and the next do the same thing. They serve as two distinct addresses, so the test can
// tell which of them was registered.
Object* makeNothing(const Json::JsonValue&)
{
    return nullptr;
}
Object* makeOther(const Json::JsonValue&)
{
    return nullptr;
}

TEST(JsonBaseMakerDirectory, RegistersOncePerNameAndListsKeysInSignedOrder)
{
    Json::JsonBaseMakerDirectory makers;
    EXPECT_FALSE(makers.registerMakerFunc("", makeNothing));
    // A refused registration must not take the name: the next line registers "panel" and succeeds.
    EXPECT_FALSE(makers.registerMakerFunc("panel", nullptr));
    EXPECT_TRUE(makers.registerMakerFunc("panel", makeNothing));
    EXPECT_FALSE(makers.registerMakerFunc("panel", makeOther));
    EXPECT_TRUE(makers.registerMakerFunc("label", makeOther));
    const int panel = generateHash("panel");
    // The second attempt for "panel" was refused, and the first maker must still be in place.
    EXPECT_EQ(makers.getMakerFunc(panel), &makeNothing);
    EXPECT_EQ(makers.getMakerFunc(generateHash("button")), nullptr);
    std::vector<int> keys;
    makers.getRegisteredMakerKeys(keys);
    ASSERT_EQ(keys.size(), 2u);
    // The keys are compared as signed numbers, so a hash with its top bit set is negative and
    // comes first. The strict comparison also rules out a key listed twice.
    EXPECT_LT(keys[0], keys[1]);
}

TEST_F(JsonObjectFactoryTest, MenuMakersRefuseButtonsThatCannotBeDispatched)
{
    using Dir = Json::JsonMenuMakerDirectory;
    // A button must be recorded, have a name that is not empty and have an id other than -1, or
    // the maker returns null. A checkbox must be recorded too, and a radio button's group must not
    // be -1. The other types are made even from "{}".
    struct Case {
        const char* what;
        const char* type;
        const char* item;
        bool made;
    } const cases[] = {
        {"button", "button", R"({"name": "go", "record": true, "id": 3})", true},
        {"button not recorded", "button", R"({"name": "go", "id": 3})", false},
        {"button with empty name", "button", R"({"name": "", "record": true})", false},
        {"button with id -1", "button", R"({"name": "go", "record": true, "id": -1})", false},
        {"checkbox without record", "checkbox", R"({"name": "c"})", false},
        {"checkbox", "checkbox", R"({"name": "c", "record": true})", true},
        {"radio button", "radioButton", R"({"name": "r", "record": true, "radioGroupId": 2})", true},
        {"radio button in group -1", "radioButton", R"({"name": "r", "record": true, "radioGroupId": -1})", false},
        {"panel", "panel", "{}", true},
        {"border panel", "borderPanel", "{}", true},
        {"label", "label", "{}", true},
        {"sprite object", "spriteObject", "{}", true},
    };
    Dir makers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json::JsonValue item;
        Json::JsonReader reader;
        ASSERT_TRUE(reader.parse(std::string(c.item), item));
        const Json::MakerFunc maker = makers.getMakerFunc(generateHash(c.type));
        // The maker is called on the next line, and calling a null function pointer would crash
        // the whole run instead of failing one case.
        ASSERT_NE(maker, nullptr);
        // The maker hands over a raw pointer, which this owner deletes at the end of the round. It
        // also accepts the null of a refusal.
        std::unique_ptr<Object> made(maker(item));
        EXPECT_EQ(made != nullptr, c.made);
        const std::string type = c.type;
        // "utton" matches both "button" and "radioButton", whose capital B would not match
        // "button".
        if (made && type.find("utton") != std::string::npos) {
            EXPECT_TRUE(made->instanceOf(17));
        }
        if (made && (type == "panel" || type == "label")) {
            EXPECT_TRUE(made->getFlags() & Object::FLAG_NOT_DRAWN);
        }
    }
    EXPECT_STREQ(Dir::m_pDefaultLabelFont, "/fonts/smallUI.fnt");
    // The seven keys in ascending signed order of their hashes.
    std::vector<int> keys;
    makers.getRegisteredMakerKeys(keys);
    std::vector<int> expected;
    for (const char* type : {"checkbox", "spriteObject", "label", "panel", "button", "radioButton", "borderPanel"})
        expected.push_back(generateHash(type));
    EXPECT_EQ(keys, expected);
}

TEST(JsonMenuPlugIn, ContainersDoNotNest)
{
    uitest::TestMenu menu;
    // The plug-in is made directly, without a factory, because the rules depend on the two types
    // alone.
    Json::JsonMenuPlugIn plugIn("m", &menu);
    // mayContain takes hashes, the container's first and the child's second.
    const auto h = [](const char* s) { return generateHash(s); };
    EXPECT_TRUE(plugIn.mayContain(h("panel"), h("button")));
    EXPECT_TRUE(plugIn.mayContain(h("borderPanel"), h("radioButton")));
    // A button counts as a container for labels, though not for another button.
    EXPECT_TRUE(plugIn.mayContain(h("button"), h("label")));
    EXPECT_FALSE(plugIn.mayContain(h("panel"), h("panel")));
    EXPECT_FALSE(plugIn.mayContain(h("panel"), h("borderPanel")));
    EXPECT_FALSE(plugIn.mayContain(h("button"), h("button")));
    EXPECT_FALSE(plugIn.mayContain(h("label"), h("spriteObject")));
    // A type that is not registered is refused even where the container takes other children.
    EXPECT_FALSE(plugIn.mayContain(h("panel"), h("nothing")));
}

} // namespace

} // namespace json_object_factory_test
