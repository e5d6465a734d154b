// The save manager's display, built here because it is made of widgets: the
// question dialog with the save message, the loading animation inside it, and
// the save indicator on its dimming cover.

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Input.h"
#include "dslib/core/SafeNuke.h"
#include "dslib/data/Persistence.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/Strings.h"
#include "dslib/render/Screens.h"
#include "dslib/scene/FontObject.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/QuestionDialog.h"
#include "port/Display.h"

namespace dslib {

namespace {
constexpr unsigned SAVE_DIALOG_ID = 99999;
constexpr int TOP_PRIORITY = 32766;
constexpr std::uint32_t SHOW_INDICATOR = 0x1;
// This bit matters only when SHOW_INDICATOR is set too.
constexpr std::uint32_t INDICATOR_ON_COVER = 0x2;

const char* messageOf(std::uint32_t saveType)
{
    switch (saveType) {
    case Persistence::SAVE_TYPE_FORMAT: return "CARD_FORMATTING_TEXT";
    case Persistence::SAVE_TYPE_ERASE:
    case Persistence::SAVE_TYPE_REPAIR: return "CARD_DELETING_TEXT";
    // Every type not named above, a plain save included, gets the saving message.
    default: return "CARD_SAVING_TEXT";
    }
}

// A whole-pixel box size, at least one pixel so that scaling never divides by 0.
int side(int minRaw, int maxRaw)
{
    // A box without width gives 1 and not 0, because showSaveGUI divides by the result.
    return std::max(1, fx::toPixels(maxRaw - minRaw));
}

} // namespace

void Persistence::createSaveDisplayText()
{
    auto* text = new FontObject("/fonts/smallui.fnt");
    text->setVisible(false);
    m_displayText = text;
}

void Persistence::deleteSaveDisplayText()
{
    delete m_displayText;
    // Clearing the pointer makes a second call harmless.
    m_displayText = nullptr;
}

NewSpriteObject* Persistence::createSaveAnimSprite(const char* name)
{
    ResourceManager* manager = theDSLib ? theDSLib->resourceManager : nullptr;
    ResourceRef<ResourceData, 0> art;
    if (manager && name) art = manager->getNonSafe(name);
    // A missing name and art that cannot be found both end up with the "tools/broken" art. Without
    // a manager the sprite object is built on an empty reference, so callers get an object in
    // every case.
    if (!art && manager) art = manager->get("tools/broken");
    return new NewSpriteObject(art);
}

// Shows either the indicator or the dialog. Both paths first drop what was shown before, here or
// in showDialog, so the two do not pile up.
void Persistence::showSaveGUI()
{
    const std::uint32_t flags = getSaveSpriteFlags();
    // Formatting, erasing and repairing go to the dialog whatever the flags say.
    if (m_saveType == SAVE_TYPE_SAVE && (flags & SHOW_INDICATOR)) {
        deleteSaveGUI();
        NewSpriteObject* indicator = createSaveAnimSprite(getSaveIndicatorSpriteLocation());
        indicator->setPosition(getSaveIndicatorSpritePosition());
        indicator->setPriority(TOP_PRIORITY);
        indicator->setCameraIndex(0);
        indicator->playAnim(true, false);
        m_display = indicator;
        if (flags & INDICATOR_ON_COVER) {
            NewSpriteObject* cover = createSaveAnimSprite(getCoverSpriteLocation());
            cover->setPosition(basic_sVector<int>::fromRaw(0, 0, 0));
            cover->setColor(0);
            cover->setOpacity(2048);
            cover->setPriority(TOP_PRIORITY);
            // One screen of this title's single full screen, whichever is asked for.
            const basic_sBox<int> box = cover->getBoundingBox();
            // The box was measured before any scaling, so this is the full factor: art a quarter
            // as wide as the screen gets 4 * fx::ONE.
            cover->setScale(basic_sVector<int>::fromRaw(LCD_WIDTH * fx::ONE / side(box.min.x.raw(), box.max.x.raw()),
                                                        LCD_HEIGHT * fx::ONE / side(box.min.y.raw(), box.max.y.raw()),
                                                        fx::ONE));
            // From here on m_display holds only the cover, so the indicator is marked as owned to
            // go away together with it.
            indicator->setFlag(Object::FLAG_OWNED, true);
            cover->add(indicator);
            m_display = cover;
        }
        Screens* screens = theDSLib ? theDSLib->screens : nullptr;
        Object* root = !screens                               ? nullptr
                       : getDisplaySaveSpriteOnBottomScreen() ? screens->getBottomRoot()
                                                              : screens->getTopRoot();
        // Without a root the sprite is not attached, but m_display still holds it for
        // deleteSaveGUI.
        if (root) root->add(m_display);
        return;
    }

    std::wstring text;
    // Without a string table the dialog still appears, with an empty text.
    if (theDSLib && theDSLib->strings) text = theDSLib->strings->get(messageOf(m_saveType), "savegamestrings", -1);
    // This must come first, as it creates the m_dialog that the loading animation is added to.
    showDialog(text, false);
    if (m_queueWrites) {
        NewSpriteObject* loading = createSaveAnimSprite(getLoadingSpriteLocation());
        loading->setPosition(getLoadingSpritePosition());
        loading->setPriority(m_dialog->getPriority() + 1);
        loading->playAnim(true, false);
        loading->setFlag(Object::FLAG_OWNED, true);
        m_dialog->add(loading);
    }
}

void Persistence::showDialog(const std::wstring& text, bool withOk)
{
    deleteSaveGUI();
    // The dialog puts itself on the screen but does not remove itself when answered; receive takes
    // care of that.
    m_dialog = new QuestionDialog(SAVE_DIALOG_ID, false, true, QuestionDialog::NO_SOUND);
    // This replaces the size that the dialog's constructor chose, and lays out its labels again.
    m_dialog->setBoundingBox(
        basic_sBox<int>(basic_sVector<int>::fromRaw(0, 0, 0),
                        basic_sVector<int>(QuestionDialog::ms_width, QuestionDialog::ms_height, 0)));
    m_dialog->setPosition(basic_sVector<int>(QuestionDialog::ms_posX, QuestionDialog::ms_posY, 0));
    m_dialog->setPriority(TOP_PRIORITY);
    m_dialog->setHorCentered();
    m_dialog->setVertCentered();
    NewLabel& label = m_dialog->getTextLabel();
    if (FontOverlay* overlay = label.getOverlay()) {
        overlay->setText(text.c_str());
        overlay->setTextOffset(0);
    }
    label.reposition();
    if (withOk) {
        // Only the form with an OK button waits for a press, so only this one switches the input
        // on.
        if (theDSLib && theDSLib->input) theDSLib->input->enable(INPUT_SOURCE_ALL, INPUT_BOTH);
        m_dialog->setVisibleButtons(QuestionDialog::OK_BIT);
        basic_sVector<int> okPosition;
        // A position of its own must be set after setVisibleButtons, whose layout of the row would
        // overwrite it.
        if (getDialogButtonOkPosition(okPosition))
            if (NewButton* ok = m_dialog->getButton(QuestionDialog::OK)) ok->setPosition(okPosition);
        if (!m_dialog->Sender<QuestionEvent>::isSubscribed(this)) m_dialog->Sender<QuestionEvent>::subscribe(this);
    }
    m_dialog->setVisible(true);
}

void Persistence::deleteSaveGUI()
{
    // Unsubscribing first keeps a dialog that is on its way out from reporting back here.
    if (m_dialog) m_dialog->Sender<QuestionEvent>::unsubscribe(this);
    safeNuke(m_dialog);
    safeNuke(m_display);
}

void Persistence::receive(const Event<QuestionEvent>&)
{
    m_dialogAnswered = true;
    // The answer arrives from inside the dialog's own button handling: a
    // dialog in no tree is hidden now and deleted at the next frame.
    if (m_dialog && !m_dialog->getParent()) {
        m_dialog->Sender<QuestionEvent>::unsubscribe(this);
        m_dialog->setVisible(false);
        // At most one dialog is kept back: one left from an earlier answer goes now, and deleting
        // null does nothing.
        delete m_retired;
        m_retired = m_dialog;
        // With the pointer cleared, deleteSaveGUI below cannot touch the dialog whose code is
        // still running.
        m_dialog = nullptr;
    }
    deleteSaveGUI();
}

} // namespace dslib
