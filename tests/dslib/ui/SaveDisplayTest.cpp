// The save manager's display over a real save file: the message dialog while
// a stepped save runs, the OK dialog and its answer, the indicator on its
// cover.

#include "UiTestBase.h"

#include "../data/DataFixtures.h"
#include "../data/SaveFixture.h"
#include "../data/SaveRecord.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/render/Screens.h"
#include "dslib/scene/FontObject.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/QuestionDialog.h"
#include "port/Display.h"
#include "support/TextFixtures.h"

#include <functional>
#include <memory>

namespace save_display_test {

using namespace dslib;
using namespace uitest;
using Q = dslib::QuestionDialog;

namespace {

// A record that shows its display the way a title with stepped saves would.
class DisplayedSave : public savetest::SaveRecord {
public:
    // The type has to be set before the display is shown, because the message is chosen from it.
    // The stepped save is then left running, and the caller moves it on with preFrame until
    // isSaving turns false.
    void startDisplayedSave(SaveType type)
    {
        m_saveType = type;
        startSteppedSave(1);
        showSaveGUI();
    }
    // Left at 0, the display is a message dialog; the cover test sets 0x3 and gets a sprite on a
    // cover instead.
    std::uint32_t getSaveSpriteFlags() const override { return flags; }
    // The position is filled in either way, and the return value says whether the OK button should
    // take it.
    bool getDialogButtonOkPosition(basic_sVector<int>& p) const override
    {
        p = okAt;
        return moveOk;
    }
    std::uint32_t flags = 0;
    bool moveOk = false;
    Vec okAt{0, 0, 0};
};

class SaveDisplayTest : public savetest::SaveFolder {
protected:
    void SetUp() override
    {
        SaveFolder::SetUp();
        datatest::ensureMemory();
        RootObject::ms_frameTime = 1;
        Q::ms_dialogsOnScreen = 0;
        // The extra characters are those the expected texts need besides letters: ':' and '_' for
        // "Missing:CARD_SAVING_TEXT", '!' for "Saved!".
        library.addFont(Q::ms_pTextFont, testsupport::makeTestFont(0xBB, {':', '_', '!'}));
        strings = std::make_unique<Strings>(5);
        // The library globals are remembered before they are pointed at this fixture's own strings
        // and screens.
        saved = {theDSLib->strings, theDSLib->screens};
        theDSLib->strings = strings.get();
        screens.init(3, 0);
        theDSLib->screens = &screens;
    }
    // The fixture's strings and screens die after this method, so the globals must be restored
    // here or they would be left dangling.
    void TearDown() override
    {
        theDSLib->strings = saved.first;
        theDSLib->screens = saved.second;
        SaveFolder::TearDown();
    }
    // Needs a dialog whose text font resolved, since the overlay is dereferenced without a check.
    // The cast is there because the label is reached through a non-const dialog.
    static std::wstring textOf(const Q& d) { return const_cast<Q&>(d).getTextLabel().getOverlay()->text; }
    Object& bottom() { return *screens.getBottomRoot(); }

    // Declared first and so destroyed last, after the screens and strings.
    testsupport::SpriteLibrary library;
    std::unique_ptr<Strings> strings;
    Screens screens;
    std::pair<Strings*, Screens*> saved;
};

} // namespace

TEST_F(SaveDisplayTest, TheMessageShowsWhileASteppedSaveRunsAndGoesAfterIt)
{
    library.add("gui/loading", {testsupport::SpriteFrameSpec{}});
    DisplayedSave save;
    save.loadGame();
    // A recognisable value to look for when a second record reads the file back.
    save.setProgress(7);
    save.startDisplayedSave(Persistence::SAVE_TYPE_SAVE);
    ASSERT_TRUE(save.showingSaveGUI());
    Q* dialog = save.getSaveDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), &bottom());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->getId(), 99999u);
    // One below 32767, which leaves room for the dialog's parts and the loading animation to stand
    // one above it.
    EXPECT_EQ(dialog->getPriority(), 32766);
    EXPECT_EQ(dialog->getVisibleCount(), 0u) << "a save message has no button";
    EXPECT_EQ(textOf(*dialog), L"Missing:CARD_SAVING_TEXT");
    EXPECT_EQ(Q::ms_dialogsOnScreen, 1);
    // The loading animation sits in the dialog, one above it.
    bool loading = false;
    // The animation is recognised by type and priority together, because the client area may hold
    // other children.
    for (const Object* o : dialog->getClientArea().getChildren())
        loading |= dynamic_cast<const NewSpriteObject*>(o) && o->getPriority() == 32767;
    EXPECT_TRUE(loading);

    int frames = 0;
    // The limit of ten frames turns a save that never finishes into a failed check instead of an
    // endless loop. Inside the loop the display must come down in the very frame in which the save
    // ends.
    while (save.isSaving() && frames++ < 10) {
        save.preFrame();
        EXPECT_EQ(save.showingSaveGUI(), save.isSaving());
    }
    EXPECT_FALSE(save.isSaving());
    EXPECT_FALSE(save.showingSaveGUI());
    // The display already reports itself gone, but the tree is inspected after an update, which
    // gives a pending removal its turn.
    bottom().updateTree();
    EXPECT_TRUE(bottom().getChildren().empty());
    EXPECT_EQ(Q::ms_dialogsOnScreen, 0);
    std::uint32_t counter = 0;
    // A separate record has no memory of the first one, so finding 7 here shows that the steps
    // really wrote the file and that the display did not disturb them.
    DisplayedSave again;
    again.loadGame();
    EXPECT_TRUE(again.holdsProgress(counter));
    EXPECT_EQ(counter, 7u);
}

TEST_F(SaveDisplayTest, TheDisplaysTextObjectIsMadeHiddenAndStaysOutOfTheScreens)
{
    // Registered before the record is made, so the font can be found when the text object is
    // created.
    library.addFont("/fonts/smallui.fnt", testsupport::makeTestFont());
    DisplayedSave save;
    const auto* text = dynamic_cast<const FontObject*>(save.getSaveDisplayText());
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(text->getParent(), nullptr);
    EXPECT_NE(text->getOverlay(), nullptr) << "on the small font";
    save.loadGame();
    save.startDisplayedSave(Persistence::SAVE_TYPE_SAVE);
    // The same pointer after the save has started shows that the object was neither replaced nor
    // recreated, and it is still hidden.
    EXPECT_EQ(save.getSaveDisplayText(), text) << "the display uses its dialog, not this object";
    EXPECT_FALSE(text->isVisible());
}

TEST_F(SaveDisplayTest, MessageFollowsTheSaveType)
{
    struct Case {
        Persistence::SaveType type;
        const wchar_t* text;
    };
    // Four types map to three messages: a repair shows the same text as an erase. The "Missing:"
    // prefix appears because the test's string table has no entry for these keys, so the key
    // itself identifies the message.
    const Case cases[] = {
        {Persistence::SAVE_TYPE_SAVE, L"Missing:CARD_SAVING_TEXT"},
        {Persistence::SAVE_TYPE_ERASE, L"Missing:CARD_DELETING_TEXT"},
        {Persistence::SAVE_TYPE_FORMAT, L"Missing:CARD_FORMATTING_TEXT"},
        {Persistence::SAVE_TYPE_REPAIR, L"Missing:CARD_DELETING_TEXT"},
    };
    // One record runs the saves one after another. A case must therefore finish its save and let
    // the tree drop the old dialog before the next one starts.
    DisplayedSave save;
    save.loadGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        save.startDisplayedSave(c.type);
        ASSERT_NE(save.getSaveDialog(), nullptr);
        EXPECT_EQ(textOf(*save.getSaveDialog()), c.text);
        while (save.isSaving())
            save.preFrame();
        bottom().updateTree();
    }
    EXPECT_TRUE(bottom().getChildren().empty());
}

TEST_F(SaveDisplayTest, AnOkDialogTakesItsAnswerAndGoes)
{
    struct Case {
        const char* name;
        bool inTree;
        bool moveOk;
    };
    // The two cases differ in both settings: the attached dialog keeps its OK button where the
    // layout put it, the unattached one has it moved to (5, 6).
    for (const Case& c : {Case{"on the screen", true, false}, Case{"in no tree", false, true}}) {
        SCOPED_TRACE(c.name);
        // Chosen before showDialog, which finds no screen to attach to when this is null. TearDown
        // restores the real pointer.
        theDSLib->screens = c.inTree ? &screens : nullptr;
        DisplayedSave save;
        save.moveOk = c.moveOk;
        save.okAt = Vec(5, 6, 0);
        save.showDialog(L"Saved!", true);
        Q* dialog = save.getSaveDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(textOf(*dialog), L"Saved!");
        EXPECT_EQ(dialog->getVisibleMask(), unsigned(Q::OK_BIT));
        NewButton* ok = dialog->getButton(Q::OK);
        if (c.moveOk) {
            EXPECT_EQ(ok->getPosition(), Vec(5, 6, 0));
        }
        // Showing again replaces the dialog.
        save.showDialog(L"Saved!", true);
        // Both pointers are fetched again, because the old ones belong to the dialog that was just
        // replaced.
        dialog = save.getSaveDialog();
        ok = dialog->getButton(Q::OK);
        // The answer counts on the press: the dialog is answered and no longer shown while the pen
        // is still down.
        penDown(*ok);
        EXPECT_TRUE(save.isDialogAnswered());
        EXPECT_FALSE(save.showingSaveGUI());
        // The button is still used here, so the answered dialog must survive until the following
        // frame and tree update.
        penUp(*ok);
        save.preFrame();
        bottom().updateTree();
        EXPECT_TRUE(bottom().getChildren().empty());
        EXPECT_EQ(Q::ms_dialogsOnScreen, 0);
    }
}

TEST_F(SaveDisplayTest, TheIndicatorCanStandOnADimmingCover)
{
    library.add("gui/loading", {testsupport::SpriteFrameSpec{}});
    testsupport::SpriteFrameSpec pixel;
    pixel.width = pixel.height = 2;
    library.add("gui/coverPixel", {pixel});
    DisplayedSave save;
    save.loadGame();
    // With these flags there is no message dialog; the display object is the cover itself, and the
    // animation hangs below it as its single child.
    save.flags = 0x3;
    save.startDisplayedSave(Persistence::SAVE_TYPE_SAVE);
    EXPECT_EQ(save.getSaveDialog(), nullptr);
    auto* cover = dynamic_cast<NewSpriteObject*>(save.getSaveDisplay());
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getParent(), &bottom());
    EXPECT_EQ(cover->getColor(), 0);
    EXPECT_EQ(cover->getOpacity(), 2048);
    // Scale is fixed point with 4096 as 1.0, and the cover art is 2 pixels wide, so the factor is
    // the screen width divided by 2. For a width of 256 that would be 256 * 4096 / 2 = 524288, or
    // 128.0.
    EXPECT_EQ(cover->getScale().x.raw(), LCD_WIDTH * 4096 / 2);
    ASSERT_EQ(cover->getChildren().size(), 1u);
    EXPECT_EQ(cover->getChildren().front()->getPriority(), 32766);
    // Without the art the placeholder stands in.
    NewSpriteObject* stand = save.createSaveAnimSprite("gui/none");
    EXPECT_FALSE(stand->getBoundingBox() == Box());
    delete stand;
    while (save.isSaving())
        save.preFrame();
    bottom().updateTree();
    EXPECT_TRUE(bottom().getChildren().empty());
}

TEST_F(SaveDisplayTest, AFailedLoadPutsTheLoadErrorOnThePanicScreen)
{
    {
        // Leaves a good save in the folder first, so that the unreadable-file case fails on
        // reading and not because the file is absent. The closing control load uses it too.
        DisplayedSave first;
        first.loadGame();
        ASSERT_TRUE(first.saveGameNow());
    }
    struct Case {
        const char* name;
        std::function<void()> breakIt, mendIt;
        bool onceMade; // broken once the device is made, before the load
    };
    const Case cases[] = {
        {"no save device: a pipe at the save's name",
         [this] {
             std::filesystem::create_directory(dir + "/piped");
             // A pipe occupies the save's name, so a path exists there but is no regular file.
             // ASSERT_EQ returns from this lambda alone, not from the test.
             ASSERT_EQ(::mkfifo((dir + "/piped/SAVE.DAT").c_str(), 0600), 0);
             useFolder(dir + "/piped");
         },
         [this] { useFolder(dir); }, false},
        {"a file that cannot be read", [this] { breakDevice(); }, [this] { restoreDevice(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The moment matters: the pipe must be in place before the record is made, whereas the
        // read failure is switched on between construction and load.
        if (!c.onceMade) c.breakIt();
        ::testing::internal::CaptureStdout();
        {
            DisplayedSave save;
            if (c.onceMade) c.breakIt();
            save.loadGame();
        }
        // Taken after the record's scope has closed, so anything printed on its way out is
        // captured as well.
        const std::string printed = ::testing::internal::GetCapturedStdout();
        // Mended before the checks, so the next case and the final load start from a working
        // folder.
        c.mendIt();
        // Without a string table the notice keeps its own words.
        EXPECT_NE(printed.find("Your progress could not be loaded."), std::string::npos) << printed;
        EXPECT_EQ(printed.find("Missing:"), std::string::npos) << printed;
    }
    ::testing::internal::CaptureStdout();
    // The control: an intact save loads without the notice, so the checks above do not pass merely
    // because it is printed on each load.
    DisplayedSave fine;
    fine.loadGame();
    EXPECT_EQ(::testing::internal::GetCapturedStdout().find("could not be loaded"), std::string::npos);
}

} // namespace save_display_test
