/*
 * Builds a modal message box whose four answer buttons are created once and afterwards only shown,
 * hidden and laid out again. The constructors hand art and fonts to the base and the labels, then
 * init hangs the parts in the tree and sets the box, which sizes the labels and places the button
 * row. A press comes back through receive, which passes the answer to the subscribers and may mark
 * the dialog for removal. The count ms_dialogsOnScreen is shared by the dialogs and follows
 * attachment and visibility, so both must be changed through setParent and setVisible.
 */
#include "dslib/ui/QuestionDialog.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Sound.h"
#include "dslib/render/Screens.h"
#include "port/Display.h"

#include <algorithm>

namespace dslib {

const char* QuestionDialog::ms_pDialogBackground = "UI/WarningDialog/warningDialog";
const char* QuestionDialog::ms_pTitleFont = "/fonts/bigUI.fnt";
const char* QuestionDialog::ms_pTextFont = "/fonts/bigUI.fnt";
const char* QuestionDialog::ms_pOkImage = "UI/chkmarkBttn";
const char* QuestionDialog::ms_pCancelImage = "UI/cancelBttn";
const char* QuestionDialog::ms_pYesImage = "UI/chkmarkBttn";
const char* QuestionDialog::ms_pNoImage = "UI/cancelBttn";
std::uint16_t QuestionDialog::ms_titleColor = 0;
std::uint16_t QuestionDialog::ms_textColor = 0;
std::int32_t QuestionDialog::ms_textKerning = 0;
std::int32_t QuestionDialog::ms_borderWidth = 10;
std::uint16_t QuestionDialog::ms_greyoutColor = 0x2d6b;
std::int32_t QuestionDialog::ms_greyoutAlpha = 20;
bool QuestionDialog::ms_greyoutOnLock = false;
std::int32_t QuestionDialog::ms_defaultSFX = -1;
bool QuestionDialog::ms_respectButtonReferencePoints = true;
// Worked out from the half-screen sizes the program starts with (128 by 96).
std::int32_t QuestionDialog::ms_width = 128 + 60;
// With the values here the box starts as 188 by 156 pixels.
std::int32_t QuestionDialog::ms_height = 96 + 60;
std::int32_t QuestionDialog::ms_posX = 128 / 2;
// Together with the line above, this gives the position (64, 28).
std::int32_t QuestionDialog::ms_posY = 96 / 2 - 20;
int QuestionDialog::ms_dialogsOnScreen = 0;

namespace {

int widthOf(const basic_sBox<int>& b)
{
    return b.max.x.toInt() - b.min.x.toInt();
}
int heightOf(const basic_sBox<int>& b)
{
    return b.max.y.toInt() - b.min.y.toInt();
}

// The label's text is aligned, wrapped and paged inside this box, so the
// overlay's layout box takes it as well as the text object.
void setTextBox(NewLabel& label, int w, int h)
{
    label.setFontBoundingBox(basic_sBox<int>(basic_sVector<int>(0, 0), basic_sVector<int>(w, h)));
    if (FontOverlay* overlay = label.getOverlay()) {
        // The overlay's sizes stop at zero: a dialog 15 pixels wide with a border of 10 asks for a
        // text width of -5 and gets 0 here.
        overlay->boxWidth = std::max(w, 0);
        overlay->boxHeight = std::max(h, 0);
        overlay->flags |= FontOverlay::FLAG_BOX_STALE | FontOverlay::FLAG_CHANGED;
    }
    label.reposition();
}

// While ms_defaultSFX is still -1, the cast turns it back into NO_SOUND, and receive then plays
// nothing.
unsigned soundOrDefault(unsigned sound)
{
    return sound == QuestionDialog::NO_SOUND ? static_cast<unsigned>(QuestionDialog::ms_defaultSFX) : sound;
}

} // namespace

namespace {
const char* const DEFAULT_FONT = "/fonts/bigUI.fnt";
const char* const DEFAULT_FRAME = "UI/WarningDialog/warningDialog";
const char* const WHITE_TITLE_FONT = "/fonts/hugestUI_white.fnt";
} // namespace

QuestionDialog::QuestionDialog(unsigned id, bool removeOnAnswer, bool addToScreen, unsigned sound)
    : NewDialog(id, ms_pDialogBackground, false),
      m_title(ms_pTitleFont, L"", NewLabel::CENTER, NewLabel::CENTER, "", 0, false),
      m_text(ms_pTextFont, L"", NewLabel::CENTER, NewLabel::INNER_PARENT_LEFT_OR_TOP, "", 0, false),
      m_sound(soundOrDefault(sound)), m_removeOnAnswer(removeOnAnswer ? 1 : 0), m_addToScreen(addToScreen ? 1 : 0)
{
    // These are the steps of finishConstruction, with the opacity set between them.
    init(ms_pOkImage, ms_pCancelImage, ms_pYesImage, ms_pNoImage);
    setOpacity(fx::ONE);
    lockScreenOnMe(ms_greyoutOnLock, ms_greyoutColor, static_cast<unsigned>(ms_greyoutAlpha));
}

QuestionDialog::QuestionDialog(unsigned id, const std::string& frame, const std::string& minMaxArt,
                               const std::string& closeArt, bool removeOnAnswer, bool addToScreen, unsigned sound)
    : NewDialog(id, frame, minMaxArt, closeArt, false),
      m_title(DEFAULT_FONT, L"", NewLabel::CENTER, NewLabel::CENTER, "", 0, false),
      m_text(DEFAULT_FONT, L"", NewLabel::CENTER, NewLabel::INNER_PARENT_LEFT_OR_TOP, "", 0, false),
      m_sound(soundOrDefault(sound)), m_removeOnAnswer(removeOnAnswer ? 1 : 0), m_addToScreen(addToScreen ? 1 : 0)
{
    finishConstruction();
}

QuestionDialog::QuestionDialog(unsigned id, const std::string& frame, const std::string& textFont,
                               const std::string& titleFont, bool removeOnAnswer, bool addToScreen, bool draggable,
                               unsigned sound)
    : NewDialog(id, frame, draggable),
      m_title(titleFont.c_str(), L"", NewLabel::CENTER, NewLabel::CENTER, "", 0, false),
      m_text(textFont.c_str(), L"", NewLabel::CENTER, NewLabel::INNER_PARENT_LEFT_OR_TOP, "", 0, false),
      m_sound(soundOrDefault(sound)), m_removeOnAnswer(removeOnAnswer ? 1 : 0), m_addToScreen(addToScreen ? 1 : 0)
{
    finishConstruction();
}

QuestionDialog::QuestionDialog(unsigned id, const std::string& frame, bool removeOnAnswer, bool addToScreen,
                               bool draggable, unsigned sound)
    : QuestionDialog(id, frame, DEFAULT_FONT, WHITE_TITLE_FONT, removeOnAnswer, addToScreen, draggable, sound)
{}

// The title font comes first here but the text font comes first in the form it delegates to, so
// the two change places in the call. Both are strings, and the compiler would not notice a mix-up.
QuestionDialog::QuestionDialog(unsigned id, const std::string& titleFont, const std::string& textFont,
                               bool removeOnAnswer, bool addToScreen, unsigned sound)
    : QuestionDialog(id, DEFAULT_FRAME, textFont, titleFont, removeOnAnswer, addToScreen, false, sound)
{}

void QuestionDialog::finishConstruction()
{
    init(ms_pOkImage, ms_pCancelImage, ms_pYesImage, ms_pNoImage);
    lockScreenOnMe(ms_greyoutOnLock, ms_greyoutColor, static_cast<unsigned>(ms_greyoutAlpha));
}

QuestionDialog::~QuestionDialog()
{
    // Once this destructor has finished, a detach made by a base class no longer reaches this
    // class's setParent, so a dialog that still counts as on screen is taken off the count here.
    if (isVisible() && getParent()) --ms_dialogsOnScreen;
    for (QuestionButton& slot : m_slots) {
        NewButton* button = slot.button;
        if (!button) continue;
        button->Sender<ButtonEvent>::unsubscribe(this);
        // The button is taken out first. If it still has a parent after that, the parent gets it
        // marked as owned and pending and deletes it later; otherwise nothing else holds it and it
        // is deleted at once.
        if (button->getParent() == this) Object::remove(button);
        if (button->getParent())
            button->setFlag(FLAG_REMOVE_PENDING | FLAG_OWNED, true);
        else
            delete button;
    }
    // Both labels are members and are destroyed before the base class, so they leave the tree
    // while their parents are still whole.
    getTitleButton().Object::remove(&m_title);
    getClientArea().Object::remove(&m_text);
}

void QuestionDialog::init(const char* okArt, const char* cancelArt, const char* yesArt, const char* noArt)
{
    // A slot is listed at most once, so room for four entries is enough and the list never has to
    // grow.
    m_visible.reserve(ANSWER_COUNT);
    setHorCentered();
    setVertCentered();
    m_title.setColor(ms_titleColor);
    getTitleButton().Object::add(&m_title);
    // Long messages wrap at the text box and fall into pages below it.
    if (FontOverlay* overlay = m_text.getOverlay()) {
        overlay->flags |=
            FontOverlay::FLAG_WRAP | FontOverlay::FLAG_PAGE | FontOverlay::FLAG_BOX_STALE | FontOverlay::FLAG_CHANGED;
        overlay->kerning = static_cast<std::uint8_t>(ms_textKerning);
    }
    m_text.reposition();
    m_text.setColor(ms_textColor);
    getClientArea().setCameraIndex(0);
    getClientArea().Object::add(&m_text);

    // This is the order in which the buttons become children. It differs from the enum values and
    // from the order of the row in reposition, so the slot is picked by answer and not by loop
    // position.
    const std::pair<Answer, const char*> order[] = {{OK, okArt}, {YES, yesArt}, {NO, noArt}, {CANCEL, cancelArt}};
    for (const auto& [answer, art] : order) {
        // The answer doubles as the button's id, which is how receive tells answers from the
        // dialog's other buttons.
        auto* button = new NewButton(answer, art, false);
        button->setCameraIndex(0);
        Object::add(button);
        if (!button->Sender<ButtonEvent>::isSubscribed(this)) button->Sender<ButtonEvent>::subscribe(this);
        // Buttons start hidden and unlisted, so a new dialog shows no answers until
        // setVisibleButtons is called.
        button->setVisible(false);
        m_slots[answer].button = button;
    }

    // Every state of this title sets the screens up as one full screen.
    const Screens* screens = theDSLib ? theDSLib->screens : nullptr;
    int w = 204, h = 144;
    if (!screens || screens->getConfig() == 3) w = LCD_WIDTH * 4 / 5, h = LCD_HEIGHT * 3 / 4;
    // The labels and slots must be ready by now, because this call sizes both labels. The button
    // row is left alone, as no button is listed yet.
    setBoundingBox(basic_sBox<int>(basic_sVector<int>(0, 0), basic_sVector<int>(w, h)));
    setCameraIndex(0);
    // This has to follow the loop above, since setPriority passes 1001 on to the buttons it finds
    // in the slots.
    setPriority(1000);
    if (m_addToScreen && screens && screens->getBottomRoot()) screens->getBottomRoot()->add(this);
}

void QuestionDialog::setBoundingBox(const basic_sBox<int>& box)
{
    // The box is stored first because reposition reads it back through getBoundingBox.
    NewBorderPanel::setBoundingBox(box);
    reposition();
    const int w = widthOf(box), h = heightOf(box);
    setTextBox(m_title, w, 30);
    // With a box of 204 by 144 and a border of 10, the text gets 184 by 104 pixels and the title
    // above it 204 by 30.
    setTextBox(m_text, w - 2 * ms_borderWidth, h - 40);
    m_text.setPosition(basic_sVector<int>(ms_borderWidth, 5));
}

void QuestionDialog::reposition()
{
    const unsigned n = static_cast<unsigned>(m_visible.size());
    // Leaving early on an empty row also avoids the division by zero below.
    if (n == 0) return;
    const basic_sBox<int> box = getBoundingBox();
    // The width is shared out evenly: 204 pixels and two buttons give slots of 102, with their
    // middles at x = 51 and x = 153.
    const unsigned slot = static_cast<unsigned>(widthOf(box)) / n;
    // The OK button's height sets the row for the other answers too, even while OK is hidden. In a
    // box 144 high, an OK button 24 high puts the row at y = 120.
    const NewButton* ok = m_slots[OK].button;
    const int rowY = heightOf(box) - (ok ? heightOf(ok->getBoundingBox()) : 0);
    unsigned k = 0;
    // The row runs left to right in this order, whatever order the buttons were made visible in.
    // Only listed slots with a button advance k, so hidden answers leave no gap.
    for (Answer answer : {OK, CANCEL, YES, NO}) {
        QuestionButton* s = &m_slots[answer];
        if (std::find(m_visible.begin(), m_visible.end(), s) == m_visible.end() || !s->button) continue;
        const int x = static_cast<int>(slot / 2 + k * slot);
        ++k;
        NewButton& button = *s->button;
        button.setFlag(FLAG_RELATIVE_TO_PARENT, true);
        // In this mode the button's own reference point lands on the middle of the slot, and its
        // box is not looked at.
        if (ms_respectButtonReferencePoints) {
            button.setPosition(basic_sVector<int>(x, rowY));
            continue;
        }
        // Centre the button's box in its slot whatever its reference point.
        const basic_sBox<int> b = button.getBoundingBox();
        // For x = 51 and a box from -8 to 24, the position becomes 51 - 16 + 8 = 43, so the box
        // covers 35 to 67 and its middle is at 51.
        button.setPosition(basic_sVector<int>::fromRaw((x - widthOf(b) / 2) * fx::ONE - b.min.x.raw(),
                                                       rowY * fx::ONE - b.min.y.raw(), -b.min.z.raw()));
    }
}

void QuestionDialog::addButtonToVisVec(QuestionButton* slot)
{
    // Taking the slot out first keeps it from being listed twice, which would make reposition
    // divide the width by too many buttons.
    clearButtonFromVisVec(slot);
    m_visible.push_back(slot);
}

void QuestionDialog::clearButtonFromVisVec(QuestionButton* slot)
{
    m_visible.erase(std::remove(m_visible.begin(), m_visible.end(), slot), m_visible.end());
}

// Sets all four answers at once: a mask of 5 shows OK and Yes and hides the other two.
void QuestionDialog::setVisibleButtons(unsigned mask)
{
    // HIDE_ALL has every answer bit set, so it must be caught before the loop, which would show
    // all four. Returning here also leaves m_visibleMask as it was, for reparentMe to use.
    if (mask == HIDE_ALL) {
        for (QuestionButton& slot : m_slots)
            if (slot.button) slot.button->setVisible(false);
        m_visible.clear();
        return;
    }
    for (unsigned answer = 0; answer < ANSWER_COUNT; ++answer) {
        const unsigned bit = 1u << answer;
        QuestionButton* slot = &m_slots[answer];
        if (mask & bit) {
            m_visibleMask |= bit;
            if (slot->button) {
                slot->button->setVisible(true);
                slot->button->setFlag(FLAG_TOUCHABLE, true);
            }
            addButtonToVisVec(slot);
        } else {
            m_visibleMask &= ~bit;
            if (slot->button) slot->button->setVisible(false);
            clearButtonFromVisVec(slot);
        }
        // The row is laid out after each answer, and the last pass sees the final list.
        reposition();
    }
}

void QuestionDialog::setPriority(int priority)
{
    Object::setPriority(priority);
    Object* parts[] = {&getTitleButton(),  m_slots[OK].button,     m_slots[YES].button,
                       m_slots[NO].button, m_slots[CANCEL].button, &getClientArea()};
    for (Object* part : parts) {
        if (!part) continue;
        const bool attached = part->getParent() == this;
        // An attached part is out of the child list while its priority changes, and goes back in
        // with the new one. A part with another parent, or none, only gets the new value.
        if (attached) Object::remove(part);
        part->setPriority(priority + 1);
        if (attached) Object::add(part);
    }
}

void QuestionDialog::setParent(Object* parent)
{
    // Only the step between having a parent and having none counts; a move from one parent to
    // another leaves the number alone. The test must come before the base call, which replaces the
    // old parent it compares with.
    if (isVisible()) {
        if (parent && !getParent())
            ++ms_dialogsOnScreen;
        else if (!parent && getParent())
            --ms_dialogsOnScreen;
    }
    NewDialog::setParent(parent);
}

void QuestionDialog::setVisible(bool visible)
{
    // Only dialogs that are attached somewhere are on the screen.
    if (getParent() && visible != isVisible()) ms_dialogsOnScreen += visible ? 1 : -1;
    // The base changes the state only after the comparison above. The other way round, no change
    // would ever be seen and the count would stand still.
    NewDialog::setVisible(visible);
}

void QuestionDialog::receive(const Event<ButtonEvent>& event)
{
    const ButtonEvent& e = event.getData();
    if (e.state != ButtonState::DOWN) {
        NewDialog::receive(event);
        return;
    }
    // The sound comes before the id test, so the dialog's other buttons make it as well when they
    // go down.
    if (m_sound != NO_SOUND && theDSLib && theDSLib->sound)
        theDSLib->sound->playSound(static_cast<int>(m_sound), 127, 128, 0, 0);
    if (e.id >= ANSWER_COUNT) {
        NewDialog::receive(event);
        return;
    }
    // Subscribers run inside this call and m_removeOnAnswer is read after it, so a subscriber must
    // not destroy the dialog on the spot.
    Sender<QuestionEvent>::send(QuestionEvent{getId(), e.id});
    if (m_removeOnAnswer) setFlag(FLAG_REMOVE_PENDING | FLAG_OWNED, true);
}

void QuestionDialog::lockScreenOnMe(bool greyOut, unsigned short colour, unsigned alpha)
{
    // Only the low eight bits of alpha are kept: 300 would arrive as 44.
    setGreyOut(colour, static_cast<std::uint8_t>(alpha));
    setGreyOutOnLock(greyOut);
    setLockOn(true);
    getLock().setFlag(FLAG_TOUCHABLE, true);
    // The lock is added once; a further call only changes its colour, alpha and grey-out setting.
    if (!getLock().getParent()) Object::add(&getLock());
}

void QuestionDialog::concealMe()
{
    if (!isVisible()) return;
    setVisible(false);
    // The mask survives this, so the same choice of buttons can be restored later.
    setVisibleButtons(HIDE_ALL);
}

void QuestionDialog::reparentMe()
{
    // A dialog that is already attached is left as it is, buttons included.
    if (getParent()) return;
    Screens* screens = theDSLib ? theDSLib->screens : nullptr;
    if (screens && screens->getBottomRoot()) screens->getBottomRoot()->add(this);
    setVisibleButtons(m_visibleMask);
}

} // namespace dslib
