// The demo menu layouts of the built data, built into menus through the
// engine's own services (the packed archive, the resource archive, the string
// tables): a text dump of each menu's object tree is compared with a golden
// file, one menu is drawn on Mesa and compared with a golden picture, and the
// debug menu's texts are laid out in every wording they take.
//
// GLYPHMILL_UPDATE_GOLDEN=1 rewrites the golden dumps and picture.

#include "BuiltData.h"

#include "../dslib/ui/UiTestBase.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Memory.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/Localization.h"
#include "dslib/data/RdtResourceFactory.h"
#include "dslib/data/ResourceFactory.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/data/Strings.h"
#include "dslib/ui/GenericMenu.h"
#include "dslib/ui/NewBorderPanel.h"
#include "dslib/ui/NewLabel.h"
#include "dslib/ui/json/JsonObjectFactory.h"
#include "port/Files.h"
#include "support/GlContext.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace layout_menus_test {

using namespace dslib;

namespace {

class DemoMenu : public GenericMenu {
public:
    static const GenericMenuID ID;
    explicit DemoMenu(const std::string& layout) : GenericMenu(layout) {}
    ~DemoMenu() override = default;
    GenericMenuID getClassId() const override { return ID; }
    bool isA(GenericMenuID id) const override { return id == ID || id == GENERIC_MENU_ID; }
};

DEF_GENERIC_MENU_ID(DemoMenu);

// The engine's start-up services over the built install folder, installed in
// the service table for the test's life.
class DemoLayouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(datatest::builtData());
        if (Memory::getHeapCount() == 0) Memory::init(false);
        RdtiPhoneSpriteResourceLoader::install();
        DSLIBI_InitFS((datatest::installDir() + "/").c_str());
        saved = *theDSLib;
        theDSLib->fileMan = &files;
        ASSERT_TRUE(files.registerArchive("/fs.arc", true));
        theDSLib->localization = &localization;
        theDSLib->strings = &strings;
        localization.setLanguage(0);
        strings.loadAndGetFile("GameStrings", -1);
        resources.appendLoader(new FileResourceFactory());
        resources.addRdtLoader("/Game.rdt");
        theDSLib->resourceManager = &resources;
        theDSLib->jsonObjectFactory = &factory;
        NewBorderPanel::ms_useProperties = true;
    }
    void TearDown() override
    {
        NewBorderPanel::ms_useProperties = false;
        theDSLib->fileMan = saved.fileMan;
        theDSLib->localization = saved.localization;
        theDSLib->strings = saved.strings;
        theDSLib->resourceManager = saved.resourceManager;
        theDSLib->jsonObjectFactory = saved.jsonObjectFactory;
    }

    struct Saved {
        FileMan* fileMan = nullptr;
        Localization* localization = nullptr;
        Strings* strings = nullptr;
        ResourceManager* resourceManager = nullptr;
        JsonObjectFactory* jsonObjectFactory = nullptr;
        Saved& operator=(const GlobalTable& t)
        {
            fileMan = t.fileMan;
            localization = t.localization;
            strings = t.strings;
            resourceManager = t.resourceManager;
            jsonObjectFactory = t.jsonObjectFactory;
            return *this;
        }
    } saved;
    FileMan files;
    Localization localization;
    Strings strings{5};
    ResourceManager resources;
    JsonObjectFactory factory;
};

const char* className(const Object& obj)
{
    static const struct {
        unsigned id;
        const char* name;
    } classes[] = {{22, "Label"},      {20, "RadioButton"}, {19, "Checkbox"},    {17, "Button"},
                   {7, "BorderPanel"}, {6, "Panel"},        {1, "SpriteObject"}, {3, "Text"}};
    for (const auto& c : classes)
        if (obj.instanceOf(c.id)) return c.name;
    return "Object";
}

std::string pixels(int raw)
{
    char text[32];
    std::snprintf(text, sizeof text, raw % 4096 ? "%.2f" : "%.0f", raw / 4096.0);
    return text;
}

// Every "name" text of a parsed layout by its hash, as the menu records it.
void collectNames(const Json::JsonValue& value, std::map<int, std::string>& names)
{
    if (value.isObject()) {
        for (const auto& member : value.members()) {
            if (member.first == generateHash("name") && member.second.isString())
                names[generateHash(member.second.asString())] = member.second.asString();
            collectNames(member.second, names);
        }
    } else if (value.isArray()) {
        for (const Json::JsonValue& element : value.elements())
            collectNames(element, names);
    }
}

// One line per object, children indented under their parent in list order:
// class, recorded name, position, box, flags (without the ones a walk or a
// lookup changes) and a label's text.
void dumpTree(const GenericMenu& menu, const std::map<int, std::string>& names, const Object& obj, int depth,
              std::ostringstream& out)
{
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << className(obj);
    for (const auto& entry : menu.getRecordedObjects())
        if (entry.second == &obj) out << " \"" << (names.count(entry.first) ? names.at(entry.first) : "?") << "\"";
    const basic_sBox<int> box = obj.getBoundingBox();
    constexpr std::uint32_t transient = Object::FLAG_ABS_POSITION_DIRTY | Object::FLAG_TOUCHING |
                                        Object::FLAG_WAS_TOUCHING | Object::FLAG_DRAG_CANDIDATE | Object::FLAG_DRAGGING;
    char flags[16];
    std::snprintf(flags, sizeof flags, "%05x", obj.getFlags() & ~transient);
    out << " pos=(" << pixels(obj.getPosition().x.raw()) << "," << pixels(obj.getPosition().y.raw()) << ")"
        << " box=(" << pixels(box.min.x.raw()) << "," << pixels(box.min.y.raw()) << ")-(" << pixels(box.max.x.raw())
        << "," << pixels(box.max.y.raw()) << ") flags=" << flags;
    if (obj.instanceOf(NewLabel::CLASS_ID))
        if (const FontOverlay* overlay = static_cast<const NewLabel&>(obj).getOverlay())
            out << " text=\"" << wstringToString(overlay->text) << "\"";
    out << "\n";
    for (const Object* child : obj.getChildren())
        dumpTree(menu, names, *child, depth + 1, out);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(DemoLayouts, TreeDumpsMatchTheirGoldenFiles)
{
    for (const char* name : {"DemoMenu", "DemoOptions"}) {
        SCOPED_TRACE(name);
        DemoMenu menu(name);
        ASSERT_TRUE(menu.isInitialised());
        Json::JsonValue tree;
        ASSERT_TRUE(factory.readJsonFile(name, tree));
        std::map<int, std::string> names;
        collectNames(tree, names);
        std::ostringstream dump;
        for (const Object* root :
             {static_cast<const Object*>(menu.getTopRoot()), static_cast<const Object*>(menu.getBottomRoot())})
            if (root) dumpTree(menu, names, *root, 0, dump);
        const std::string path = testsupport::sourcePath(std::string("data/golden/") + name + ".tree.txt");
        const char* update = std::getenv("GLYPHMILL_UPDATE_GOLDEN");
        if (update && std::string(update) == "1") std::ofstream(path, std::ios::binary) << dump.str();
        EXPECT_EQ(dump.str(), readFile(path));
    }
}

// The main demo menu as the title shows it: the framed panel, the shelf with
// two letters, the buttons with their captions, the check box and the radio
// pair with theirs.
TEST_F(DemoLayouts, TheMainMenuDrawsAsItsGoldenPicture)
{
    testsupport::DrawingScene scene(320, 240);
    if (!scene.ok()) GTEST_SKIP() << scene.gl.error();
    DemoMenu menu("DemoMenu");
    ASSERT_TRUE(menu.isInitialised());
    scene.begin(40, 40, 40);
    uitest::drawTree(*menu.getTopRoot());
    const testsupport::Image picture = scene.end();
    // The frame's corner, the shelf and a button's face are where the layout puts them.
    EXPECT_NE(picture.pixel(2, 2), picture.pixel(160, 120));
    EXPECT_TRUE(testsupport::matchesGolden(picture, testsupport::sourcePath("data/golden/demo_menu.png"), 8, 40));
}

struct PixelBox {
    int x0, y0, x1, y1;
};

PixelBox pixelBox(const basic_sBox<int>& b)
{
    return {b.min.x.raw() >> 12, b.min.y.raw() >> 12, (b.max.x.raw() + 4095) >> 12, (b.max.y.raw() + 4095) >> 12};
}

std::ostream& operator<<(std::ostream& out, const PixelBox& b)
{
    return out << "(" << b.x0 << "," << b.y0 << ")-(" << b.x1 << "," << b.y1 << ")";
}

bool inside(const PixelBox& inner, const PixelBox& outer)
{
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

bool apart(const PixelBox& a, const PixelBox& b)
{
    return a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
}

// Every text the debug menu shows, in every wording its labels take, stays
// on the screen and in its own label's box, and never runs across the line
// of the page's frame: it is inside the frame or clear of it.
TEST_F(DemoLayouts, DebugMenuTextsStayInsideTheirFrames)
{
    // The rounded frame the page picture (ui/menus/page) draws, 2 px wide.
    const PixelBox frameOuter{7, 23, 313, 201}, frameInner{9, 25, 311, 199};
    const PixelBox screen{0, 0, 320, 240};
    const struct {
        const char* label;
        std::vector<std::string> ids; // string ids, or "=text" for a text the code writes
    } labels[] = {
        {"minigameName", {"VAULTRIX", "PINWHIRL", "STROKEBY", "THUMPWICK"}},
        {"freePlaySubLevel", {"NUM_1", "NUM_9", "NUM_10", "NUM_13"}},
        {"language", {"=US", "=UK"}},
        {"autoLevel", {"AUTO_LEVEL_ON", "AUTO_LEVEL_OFF"}},
        {"showMeterPoints", {"SHOW_POINTS_ON", "SHOW_POINTS_OFF"}},
        {"fullCutscene", {"SHORT_CUTSCENES", "FULL_CUTSCENES"}},
        // The captions of the buttons and of the unlock toggle.
        {"nextMachineText", {"DEBUG_NEXT_MACHINE"}},
        {"letterModeText", {"DEBUG_LETTER_MODE"}},
        {"subLevelModeText", {"DEBUG_SUBLEVEL_MODE"}},
        {"startMachineText", {"DEBUG_START_MACHINE"}},
        {"unlockAllLettersText", {"DEBUG_UNLOCK_ALL"}},
    };
    DemoMenu menu("Debug");
    ASSERT_TRUE(menu.isInitialised());
    for (const auto& entry : labels) {
        auto* label = dynamic_cast<NewLabel*>(menu.getObject(entry.label));
        ASSERT_NE(label, nullptr) << entry.label;
        // The layout's "size": a box of that size from the label's place.
        const basic_sVector<int> at = label->getAbsPosition();
        ASSERT_NE(label->getOverlay(), nullptr);
        const PixelBox own{at.x.raw() >> 12, at.y.raw() >> 12, (at.x.raw() >> 12) + label->getOverlay()->boxWidth,
                           (at.y.raw() >> 12) + label->getOverlay()->boxHeight};
        for (const std::string& id : entry.ids) {
            const std::wstring text =
                id[0] == '=' ? stringToWstring(id.substr(1)) : strings.get(std::string_view(id), "GameStrings", -1);
            SCOPED_TRACE(std::string(entry.label) + " \"" + wstringToString(text) + "\"");
            ASSERT_EQ(text.find(L"Missing"), std::wstring::npos);
            label->setText(text);
            const PixelBox drawn = pixelBox(label->getFontObject().getAbsBoundingBox());
            ASSERT_GT(drawn.x1, drawn.x0) << "the text is laid out";
            EXPECT_TRUE(inside(drawn, screen)) << drawn;
            EXPECT_TRUE(inside(drawn, own)) << drawn << " in the label's box " << own;
            EXPECT_TRUE(inside(drawn, frameInner) || apart(drawn, frameOuter)) << drawn << " across the frame";
        }
    }
}

} // namespace

} // namespace layout_menus_test
