// A question dialog over the grey lock and a frame of the credits roll, drawn
// on Mesa and compared with golden pictures.

#include "UiTestBase.h"

#include "dslib/render/Camera3D.h"
#include "dslib/scene/FontObject.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/Credits.h"
#include "dslib/ui/QuestionDialog.h"
#include "port/Display.h"
#include "support/TextFixtures.h"

namespace dialog_drawing_test {

using namespace dslib;
using namespace uitest;
using Q = dslib::QuestionDialog;

namespace {

// Size of the canvas and of the screen that the code under test is told about. The pixel positions
// in the dialog test are worked out from it, so a change here moves them and calls for new golden
// pictures.
constexpr int W = 160, H = 120;

class DialogDrawingTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        if (!scene.ok()) GTEST_SKIP() << scene.gl.error();
        saved = {LCD_WIDTH, LCD_HEIGHT};
        savedHalves = {LCD_WIDTH_HALF, LCD_HEIGHT_HALF};
        LCD_WIDTH = W; // the lock greys the whole screen; dialogs centre on it
        LCD_HEIGHT = H;
        // The halves are variables of their own, not derived from the full size, so they have to
        // be set along with it: 80 and 60 here.
        LCD_WIDTH_HALF = W / 2;
        LCD_HEIGHT_HALF = H / 2;
        library.addFont("fonts/test", testsupport::makeTestFont());
    }
    void TearDown() override
    {
        LCD_WIDTH = saved.first;
        LCD_HEIGHT = saved.second;
        LCD_WIDTH_HALF = savedHalves.first;
        LCD_HEIGHT_HALF = savedHalves.second;
    }
    // Registers a one-frame sprite of a single colour, written as RGBA with red in the top byte.
    // The origin shifts the art against its position: -8 on a picture 16 wide puts the position at
    // the middle of its upper edge.
    void piece(const std::string& name, int w, int h, std::uint32_t colour, int ox = 0, int oy = 0)
    {
        testsupport::SpriteFrameSpec f;
        f.width = w;
        f.height = h;
        f.rgba = colour;
        f.originX = ox;
        f.originY = oy;
        library.add(name, {f});
    }
    // The camera's walk: last queued first, each one a depth step nearer.
    testsupport::Image draw(Object& root)
    {
        scene.begin(40, 40, 56);
        std::vector<Object*> queue;
        // renderTree only gathers the objects in the queue; nothing is drawn until the loop calls
        // render on them.
        root.renderTree(0, queue);
        // The depth is a static that each walk advances, so it has to start from the same value
        // every time, or a second picture would begin where the first one stopped.
        Camera3D::ms_renderDepth = -1024;
        for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
            (*it)->render();
            Camera3D::ms_renderDepth += Camera3D::ms_renderDepthStep;
        }
        return scene.end();
    }
    static std::string golden(const char* name)
    {
        // Appended rather than added: g++ 12 at -O2 warns about the sum (a
        // false array-bounds warning).
        std::string path = "dslib/ui/golden/";
        path += name;
        return testsupport::sourcePath(path);
    }
    testsupport::DrawingScene scene{W, H};
    std::pair<int, int> saved, savedHalves;
};

} // namespace

TEST_F(DialogDrawingTest, QuestionWithThreeAnswersOverTheGreyLock)
{
    // Something bright behind the dialog, so that the grey-out shows.
    piece("behind", 8, 8, 0xF0D020FF);
    piece("frame", 8, 8, 0xFFF4D6FF);
    for (const char* edge : {"frame_top", "frame_bottom"})
        piece(edge, 8, 4, 0x2B4C7EFF);
    for (const char* edge : {"frame_left", "frame_right"})
        piece(edge, 4, 8, 0x2B4C7EFF);
    for (const char* corner : {"frame_tl", "frame_tr", "frame_bl", "frame_br"})
        piece(corner, 4, 4, 0x2B4C7EFF);
    // Buttons hang from their top centre.
    piece("ok_up", 16, 16, 0x3AA845FF, -8, 0);
    piece("yes_up", 16, 16, 0x3A70D0FF, -8, 0);
    piece("no_up", 16, 16, 0xD8433BFF, -8, 0);

    // Everything hung below is allocated here and never deleted by the test; the owned flag leaves
    // that to the tree.
    Object root;
    for (int i = 0; i < 4; ++i) {
        auto* stripe = new NewSpriteObject(library.manager().getNonSafe("behind"));
        stripe->setFlag(Object::FLAG_OWNED, true);
        // Scales are fixed point with 4096 as 1.0, so the 8 by 8 sprite becomes 8 * 5 = 40 wide
        // and 8 * 15 = 120 high. Four of these, 40 apart, cover the 160 by 120 screen without a
        // gap.
        stripe->setScale(Vec::fromRaw(4096 * 5, 4096 * 15, 4096));
        stripe->setPosition(px(i * 40, 0));
        root.add(stripe);
    }
    // These names are statics shared by all dialogs, so they are kept and put back by index
    // further down; both lists must stay in the same order.
    const char* savedArt[] = {Q::ms_pDialogBackground, Q::ms_pTitleFont, Q::ms_pTextFont,
                              Q::ms_pOkImage,          Q::ms_pYesImage,  Q::ms_pNoImage};
    Q::ms_pDialogBackground = "frame";
    Q::ms_pTitleFont = Q::ms_pTextFont = "fonts/test";
    // Button names are stems: the sprite registered above for this one is ok_up.
    Q::ms_pOkImage = "ok";
    Q::ms_pYesImage = "yes";
    Q::ms_pNoImage = "no";
    // Colours have five bits per channel with red lowest and blue highest: 0x5000 >> 10 gives blue
    // 20 of 31, with no red or green.
    Q::ms_titleColor = 0x5000; // dark blue
    Q::ms_textColor = 0x0000;
    auto* dialog = new Q(1, false, false, Q::NO_SOUND);
    dialog->setFlag(Object::FLAG_OWNED, true);
    dialog->lockScreenOnMe(true, Q::ms_greyoutColor, Q::ms_greyoutAlpha);
    dialog->setBoundingBox(pxBox(0, 0, 120, 90));
    // The box has to be set first, because centring works from its size: (160 - 120) / 2 = 20
    // across and (120 - 90) / 2 = 15 down. The face check below starts from this corner.
    dialog->setHorCentered();
    dialog->setVertCentered();
    dialog->getTitleLabel().setText(L"SAVE");
    dialog->getTextLabel().setText(L"Keep the new word");
    dialog->setVisibleButtons(Q::OK_BIT | Q::YES_BIT | Q::NO_BIT);
    dialog->setPriority(100);
    root.add(dialog);
    Q::ms_pDialogBackground = savedArt[0];
    Q::ms_pTitleFont = savedArt[1];
    Q::ms_pTextFont = savedArt[2];
    Q::ms_pOkImage = savedArt[3];
    Q::ms_pYesImage = savedArt[4];
    Q::ms_pNoImage = savedArt[5];
    Q::ms_titleColor = 0;

    const testsupport::Image img = draw(root);
    // This point lies on the first stripe and outside the dialog, which starts at (20, 15).
    // Without the lock its red, the top byte, would be the full 0xF0.
    const std::uint32_t behind = img.pixel(2, 2);
    EXPECT_LT(behind >> 24, 0xF0u) << "the lock greys what lies behind the dialog";
    EXPECT_NE(behind, 0xF0D020FFu);
    EXPECT_EQ(img.pixel(20 + 60, 15 + 70), 0xFFF4D6FFu) << "the dialog's face";
    EXPECT_TRUE(testsupport::matchesGolden(img, golden("question_dialog.png"), 8));
}

TEST_F(DialogDrawingTest, OneFrameOfTheCredits)
{
    // The roll's lines go into this test's tree instead of a screen.
    class TreeView : public CreditsView {
    public:
        TreeView(CreditsData* data, Object& root)
            : CreditsView(data, 0, CreditsFontSettings{40, 0x7FFF}, TOP_SCREEN, MUSIC_SONG), m_root(root)
        {}
        void addItemToScreens(CreditsItem* item) override
        {
            // The base class still does its own work; the same text object is then hung under the
            // test's root, where draw() finds it.
            CreditsView::addItemToScreens(item);
            m_root.add(item->textObject);
        }

    private:
        Object& m_root;
    };
    // The null ends the list, since create is given no length.
    const char* const ids[] = {"TEAM_H", "ANN", "BOB", "ART_H", "CAT", nullptr};
    class Texts : public CreditsDataBuilder {
    public:
        Texts() : CreditsDataBuilder("fonts/test", 0x03FF, "fonts/test", 0x7FFF, 10, 20, 0, 0) {}
        // Only the two headings have a text of their own. Other ids serve as their own text, so
        // ANN is shown as ANN and no text file is needed.
        std::wstring retrieveStringFromId(const std::string& id) override
        {
            if (id == "TEAM_H") return L"TEAM";
            if (id == "ART_H") return L"ART";
            return std::wstring(id.begin(), id.end());
        }
    } builder;
    Object root;
    // The remainder belongs to the class, not to one view. What an earlier roll left there would
    // shift this one, and the picture would depend on the order of the tests.
    CreditsView::scrollRemainder() = 0;
    TreeView view(builder.create(ids, "CAT", "Credits"), root);
    view.setMaxYPos(H);
    for (int frame = 0; frame < 160; ++frame)
        view.update();
    const testsupport::Image img = draw(root);
    EXPECT_TRUE(testsupport::matchesGolden(img, golden("credits_frame.png"), 8));
    // The lines stand centred across the screen.
    int left = W, right = -1;
    // Finds the outermost columns that differ from the top left pixel, which is taken as
    // background. The starting values, 160 and -1, stay as they are if no such pixel is found.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (img.pixel(x, y) != img.pixel(0, 0)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // This must stop the test: with nothing drawn the middle would come out as (160 - 1) / 2 = 79,
    // which the next check would accept.
    ASSERT_GE(right, 0) << "some text is on screen";
    // The expected middle is 10 + 145 / 2 = 82 in whole numbers, so 78 to 86 pass.
    EXPECT_NEAR((left + right) / 2, 10 + (W - 15) / 2, 4);
}

} // namespace dialog_drawing_test
