// The combo box on the engine's real frame (input hub, root touch dispatch,
// tree update, draw walk): opening and closing by its button, choosing an
// item, closing on a touch elsewhere and on selections made by code; and an
// open combo box drawn on Mesa.

#include "../UiTestBase.h"
#include "ScrollTestBase.h"

#include "dslib/ui/Combobox.h"
#include "dslib/ui/NewCheckbox.h"
#include "support/PenScript.h"
#include "support/TextFixtures.h"

namespace combobox_test {

using namespace dslib;
using namespace uitest;
using namespace scrolltest;

namespace {

using Changes = std::vector<std::vector<std::uint32_t>>;

class ScriptRoot : public RootObject {
public:
    ~ScriptRoot() override = default;
};

// Records what the combo box passes on, with the list box it names.
class ForwardLog : public SelectionLog {
public:
    void receive(const Event<SelectionChangeEvent>& e) override
    {
        SelectionLog::receive(e);
        listboxes.push_back(e.getData().listbox);
    }
    std::vector<const Listbox*> listboxes;
};

constexpr std::uint32_t BUTTON = 0x40E040FF;
constexpr std::uint32_t LIST = 0x303048FF;
constexpr std::uint32_t UNCHECKED = 0x4060E0FF;
constexpr std::uint32_t CHECKED = 0xF0E020FF;

class ComboboxTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        solid(library, "cbtn_up", 48, 12, BUTTON);
        solid(library, "cbtn_down", 48, 12, 0xE04040FF);
        solid(library, "cbtn_go_down", 48, 12, 0x4040E0FF);
        solid(library, "cbtn_go_up", 48, 12, 0xE0E040FF);
        art("box", {{"_up", UNCHECKED}, {"_down", CHECKED}, {"_go_down", UNCHECKED}, {"_go_up", CHECKED}}, 12);
        solid(library, "listback", 56, 40, LIST);
    }
    // A combo box at (10, 10): the button 48 by 12, below it a list with
    // three items of 12-pixel check boxes at y 22, 34 and 46.
    Combobox* build(bool multi, const char* font = nullptr)
    {
        auto* list = owned(new Listbox(2, "listback"));
        const wchar_t* names[] = {L"Ant", L"Bee", L"Cat"};
        for (std::uint32_t id = 1; id <= 3; ++id) {
            Listitem* item = multi ? owned(new MultiListitem(id, "box", font, names[id - 1], true))
                                   : owned(new SingleListitem(id, "box", font, names[id - 1]));
            list->add(item);
        }
        auto* combo = owned(new Combobox(5, list, owned(new NewButton(3, "cbtn", false))));
        combo->setPosition(px(10, 10));
        combo->Sender<SelectionChangeEvent>::subscribe(&forwarded);
        return combo;
    }
    // One frame with the pen there (x < 0: up), then the draw walk.
    void frame(int x, int y)
    {
        pen.frame(root, x, y);
        drawTree(root);
    }
    std::vector<bool> script(Combobox& combo, std::initializer_list<std::pair<int, int>> steps)
    {
        std::vector<bool> opened;
        for (const auto& at : steps) {
            frame(at.first, at.second);
            opened.push_back(combo.isOpened());
        }
        return opened;
    }

    testsupport::PenHarness pen;
    ScriptRoot root;
    ForwardLog forwarded;
};

} // namespace

TEST_F(ComboboxTest, TheButtonTogglesTheListWhenItSettlesDown)
{
    Combobox* combo = build(false);
    root.add(combo);
    EXPECT_FALSE(combo->isOpened());
    EXPECT_EQ(combo->getListbox()->getPosition(), px(0, 12)) << "hanging below the button, left edges aligned";
    EXPECT_EQ(combo->getBoundingBox(), pxBox(0, 0, 48, 12));

    // Press (GO_DOWN), settled (DOWN), held, released (GO_UP, UP), then a second press.
    const std::vector<bool> opened =
        script(*combo, {{20, 15}, {20, 15}, {20, 15}, {-1, -1}, {-1, -1}, {-1, -1}, {20, 15}, {20, 15}, {-1, -1}});
    EXPECT_EQ(opened, (std::vector<bool>{false, true, true, true, true, true, true, false, false}));
    frame(-1, -1);

    combo->setOpened(true);
    EXPECT_EQ(combo->getBoundingBox(), pxBox(0, 0, 56, 52)) << "open: over the button and the list";
    EXPECT_TRUE(forwarded.take().empty());
}

TEST_F(ComboboxTest, TouchingAnItemChoosesItAndCloses)
{
    Combobox* combo = build(false);
    root.add(combo);
    combo->setOpened(true);
    // Down on the second item's check box: it settles checked a frame later.
    const std::vector<bool> opened = script(*combo, {{14, 38}, {14, 38}, {-1, -1}, {-1, -1}});
    EXPECT_EQ(opened, (std::vector<bool>{true, false, false, false}));
    ASSERT_NE(combo->getActiveItem(), nullptr);
    EXPECT_EQ(combo->getActiveItem()->getId(), 2u);
    EXPECT_EQ(forwarded.take(), (Changes{{2}}));
    EXPECT_EQ(forwarded.listboxes, (std::vector<const Listbox*>{combo->getListbox()}));

    // A touch inside the open list that no item takes keeps it open.
    combo->setOpened(true);
    EXPECT_EQ(script(*combo, {{60, 58}, {-1, -1}}), (std::vector<bool>{true, true}));
}

TEST_F(ComboboxTest, ATouchElsewhereClosesWithoutChangingTheSelection)
{
    Combobox* combo = build(false);
    root.add(combo);
    combo->getListbox()->setSelected(1, true);
    forwarded.take();
    combo->setOpened(true);
    EXPECT_EQ(script(*combo, {{200, 200}, {-1, -1}}), (std::vector<bool>{false, false}));
    EXPECT_TRUE(combo->getListbox()->isSelected(1));
    EXPECT_TRUE(forwarded.take().empty());
    EXPECT_EQ(combo->getActiveItem()->getId(), 1u);
}

TEST_F(ComboboxTest, SelectionsByCodeAndTheLastDeselectionCloseIt)
{
    Combobox* combo = build(true);
    root.add(combo);
    Listbox& list = *combo->getListbox();
    combo->setOpened(true);
    list.setSelected(3, true);
    EXPECT_FALSE(combo->isOpened());
    EXPECT_EQ(combo->getActiveItem()->getId(), 3u);
    list.setSelected(1, true);
    EXPECT_EQ(combo->getActiveItem()->getId(), 3u) << "the earliest selection still selected";
    EXPECT_EQ(forwarded.take(), (Changes{{3}, {3, 1}}));

    // Unchecking the last selected box by touch: the list closes with no choice.
    list.setSelected(3, false);
    for (int i = 0; i < 3; ++i)
        frame(-1, -1);
    combo->setOpened(true);
    script(*combo, {{14, 26}, {14, 26}, {-1, -1}, {-1, -1}, {-1, -1}});
    EXPECT_FALSE(combo->isOpened());
    EXPECT_EQ(combo->getActiveItem(), nullptr);
    EXPECT_EQ(forwarded.take(), (Changes{{1}, {}}));

    combo->setOpened(true);
    list.clear();
    EXPECT_FALSE(combo->isOpened());
    EXPECT_EQ(forwarded.take(), (Changes{{}}));
}

TEST_F(ComboboxTest, MissingPartsArePassedOver)
{
    Combobox combo(6, nullptr, nullptr);
    combo.setOpened(true);
    EXPECT_FALSE(combo.isOpened());
    EXPECT_EQ(combo.getBoundingBox(), Box());
}

TEST_F(ComboboxTest, AnOpenComboBoxDrawn)
{
    testsupport::DrawingScene scene(96, 72);
    if (!scene.ok()) GTEST_SKIP() << scene.gl.error();
    library.addFont("fonts/test", testsupport::makeTestFont());
    Object canvas;
    Combobox* combo = build(false, "fonts/test");
    canvas.add(combo);
    combo->getListbox()->setSelected(2, true);
    combo->setOpened(true);
    for (int i = 0; i < 3; ++i) { // the chosen box settles checked
        canvas.updateTree();
        drawTree(canvas);
    }
    scene.begin(24, 24, 32);
    drawTree(canvas);
    const testsupport::Image img = scene.end();
    EXPECT_EQ(img.pixel(30, 15), BUTTON);
    EXPECT_EQ(img.pixel(50, 60), LIST);
    EXPECT_EQ(img.pixel(14, 26), UNCHECKED);
    EXPECT_EQ(img.pixel(14, 38), CHECKED);
    EXPECT_EQ(img.pixel(80, 40), 0x181820FFu) << "nothing beyond the list";
    EXPECT_TRUE(testsupport::matchesGolden(img, testsupport::sourcePath("dslib/ui/scroll/golden/combo_open.png"), 8));
}

} // namespace combobox_test
