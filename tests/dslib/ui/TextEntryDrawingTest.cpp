// The soft keyboard and a tab control drawn on Mesa and compared with golden
// pictures.

#include "KeyboardFixture.h"

#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/Button.h"
#include "dslib/ui/Panel.h"
#include "dslib/ui/TabControl.h"
#include "lib/KeymapSource.h"

#include <memory>

namespace text_entry_drawing_test {

using namespace dslib;
using namespace uitest;

namespace {

// Red, green, blue and alpha from the top byte down; the same colour as draw starts with, since 24
// is 0x18 and 32 is 0x20.
constexpr std::uint32_t BACKGROUND = 0x181820FF;

// The pressed and lit tint (red 8, green 31, blue 16 of 31) over a light face.
bool greenTinted(std::uint32_t rgba)
{
    const int r = int(rgba >> 24), g = int(rgba >> 16) & 0xFF, b = int(rgba >> 8) & 0xFF;
    // On a face of 0xF0 the tint leaves red at about 240 * 8 / 31 = 62, blue at 124 and green at
    // 240, so the limits of 80, 144 and 192 leave room for rounding.
    return g > 0xC0 && r < 0x50 && b < 0x90;
}

std::string golden(const char* name)
{
    return testsupport::sourcePath(std::string("dslib/ui/golden/") + name);
}

class TextEntryDrawingTest : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        // Without a working GL context the skip keeps the test body from running.
        if (!scene.ok()) GTEST_SKIP() << scene.gl.error();
    }
    testsupport::Image draw(Object& root)
    {
        scene.begin(24, 24, 32);
        drawTree(root);
        return scene.end();
    }
    void solid(const std::string& name, int w, int h, std::uint32_t rgba)
    {
        testsupport::SpriteFrameSpec f;
        f.width = w;
        f.height = h;
        f.rgba = rgba;
        library.add(name, {f});
    }
    // Wide and high enough for both tests: the keyboard reaches (248, 93), the tab control (128,
    // 88).
    testsupport::DrawingScene scene{256, 96};
};

} // namespace

TEST_F(TextEntryDrawingTest, KeyboardWithShiftedFacesAPressedKeyAndDisabledDigits)
{
    solid("Keyboard/keyboard", 240, 90, 0x5D6B96FF);
    solid("Keyboard/cancel_up", 12, 12, 0xD9463CFF);
    // Plain faces light, shifted faces yellow, each as big as its source says.
    for (const writer::KeymapKey& k : writer::parseKeymapSource(kLettersSource, "test.txt").keys) {
        solid("Keyboard/Keys/" + k.art + "_up", k.width, k.height, 0xF0F0F0FF);
        solid("Keyboard/Keys/" + k.art + "_shift_up", k.width, k.height, 0xF0D040FF);
    }
    Object root;
    auto* keyboard = new SoftKeyboard(SoftKeyboard::LETTERS_PAGE, false, false, SoftKeyboard::ms_lettersKeymap);
    // The flag leaves the deletion to the root, as the test keeps no owner for the keyboard.
    keyboard->setFlags(keyboard->getFlags() | Object::FLAG_OWNED);
    keyboard->setPosition(px(8, 3));
    root.add(keyboard);
    // Digits and signs are left out, which is what greys the '%' key checked below.
    keyboard->setValidCharacters(SoftKeyboard::VALID_LETTERS | SoftKeyboard::VALID_SPACE, true);
    tap(*keyboard, 14);
    updates(*keyboard, 3);
    penDown(*keyFor(*keyboard, 'B'));

    draw(root); // the first draw shows the cancel button from then on
    const testsupport::Image img = draw(root);
    // The keyboard stands at (8, 3) and its keys begin 16 pixels further in. The 4 added by the
    // callers steps off the key's edge: B's corner (18, 0) is read at pixel (46, 7).
    auto at = [&](int x, int y) { return img.pixel(8 + 16 + x, 3 + y); }; // a key's own corner
    EXPECT_EQ(at(0 + 4, 4), 0xF0D040FFu) << "a shifted face";
    EXPECT_TRUE(greenTinted(at(18 + 4, 4))) << "the pressed key";
    EXPECT_EQ(at(54 + 4, 4), 0xF0F0F0FFu) << "space has no shifted face";
    EXPECT_LT(at(36 + 4, 4) >> 24, 0x90u) << "the disabled '%' key is tinted grey";
    EXPECT_TRUE(greenTinted(at(0 + 4, 20 + 4))) << "the shift key is lit";
    EXPECT_EQ(at(27 + 4, 20 + 4), 0xF0F0F0FFu) << "caps lock is not";
    EXPECT_EQ(img.pixel(8 + 3 + 5, 3 + 11 + 5), 0xD9463CFFu) << "the cancel button";
    // This pixel lies outside the keyboard, so just the veil can have changed it.
    EXPECT_NE(img.pixel(2, 2), BACKGROUND) << "the screen behind is veiled";
    EXPECT_TRUE(testsupport::matchesGolden(img, golden("keyboard.png"), 8));
}

TEST_F(TextEntryDrawingTest, TabControlShowsItsButtonsAndTheActivePage)
{
    const std::uint32_t tabColours[] = {0xE04040FF, 0x40C040FF, 0x4060E0FF};
    const std::uint32_t pageColours[] = {0x803030FF, 0x308030FF, 0x304080FF};
    std::vector<std::unique_ptr<Button>> buttons;
    std::vector<std::unique_ptr<Panel>> panels;
    std::vector<std::unique_ptr<Tab>> tabs;
    // Declared after the buttons, panels and tabs, so it is destroyed before them.
    auto control = std::make_unique<TabControl>(1);
    control->setBoundingBox(pxBox(0, 0, 120, 80));
    control->setPosition(px(8, 8));
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        solid("tab" + n, 38, 14, tabColours[i]);
        // The page picture is as high as the control less one row of buttons: 80 - 16 = 64.
        solid("page" + n, 120, 64, pageColours[i]);
        buttons.push_back(std::make_unique<Button>(i + 1, nullptr, false));
        buttons.back()->setBoundingBox(pxBox(0, 0, 40, 16));
        auto* face = new NewSpriteObject(library.manager().getNonSafe("tab" + n));
        face->setFlags(face->getFlags() | Object::FLAG_OWNED);
        face->setPosition(px(1, 1));
        buttons.back()->add(face);
        panels.push_back(std::make_unique<Panel>(0, nullptr, 0));
        auto* page = new NewSpriteObject(library.manager().getNonSafe("page" + n));
        page->setFlags(page->getFlags() | Object::FLAG_OWNED);
        panels.back()->add(page);
        tabs.push_back(std::make_unique<Tab>(buttons.back().get(), panels.back().get()));
    }
    control->setPositionStyle(TabControl::BOTTOM_RIGHT);
    for (auto& t : tabs)
        control->addTab(t.get());
    Object root;
    root.add(control.get());
    control->setActiveTab(2);
    // The request made above takes effect here; without this call the picture would show no page.
    control->update();

    const testsupport::Image img = draw(root);
    // Placed from the right: key 1 starts at 120 - 40 = 80, key 2 at 40, key 3 at 0, in a row at
    // 80 - 16 = 64. The 8 is the control's position and the 5 a step into the face.
    EXPECT_EQ(img.pixel(8 + 80 + 5, 8 + 64 + 5), tabColours[0]) << "key 1 at the bottom right";
    EXPECT_EQ(img.pixel(8 + 40 + 5, 8 + 64 + 5), tabColours[1]);
    EXPECT_EQ(img.pixel(8 + 0 + 5, 8 + 64 + 5), tabColours[2]);
    EXPECT_EQ(img.pixel(8 + 60, 8 + 30), pageColours[1]) << "the active page above the tabs";
    EXPECT_EQ(img.pixel(8 + 130, 8 + 30), BACKGROUND);
    EXPECT_TRUE(testsupport::matchesGolden(img, golden("tab_control.png"), 8));
    // The unique_ptr owns the control, so it leaves the tree before root and control are destroyed
    // in turn.
    root.remove(control.get());
}

} // namespace text_entry_drawing_test
