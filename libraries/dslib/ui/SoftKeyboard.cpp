/*
 * Builds a panel of SoftKeys from keymap records and turns their presses into KeyboardEvents. The
 * constructor loads both keymaps before changePage builds the first page, because the keys point
 * at records inside the loaded bytes. A press enters through receive, which offers its id to
 * checkForSpecialAction and sends a CHARACTER only for what that declines. Shift and caps flip
 * their flags at once but merely ask for new faces; update counts down and then swaps them.
 * setValidCharacters has to run again after a rebuild or a swap, since it judges keys by their
 * current code.
 */
#include "dslib/ui/SoftKeyboard.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/SafeNuke.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/Localization.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/ui/Lock.h"
#include "dslib/ui/SoftKey.h"

#include <cctype>

namespace dslib {

namespace {

constexpr localizationLanguageId GERMAN = 3;

// Loads a keymap and keeps it loaded; a missing file, a resource that is not
// a file, or damaged bytes leave the view empty.
void loadKeymap(const std::string& name, ResourceRef<BinaryResourceData, 1>& handle, KeymapFile& view)
{
    // Emptied first, so that each early return below leaves a view with no records rather than a
    // stale one.
    view = KeymapFile();
    ResourceManager* manager = theDSLib ? theDSLib->resourceManager : nullptr;
    if (!manager) return;
    handle = ResourceRef<BinaryResourceData, 1>(manager->getNonSafe(name));
    const ResourceLoader* loader = handle.getLoader();
    const ResourceData* data = loader ? loader->getData() : nullptr;
    if (!data) return;
    // The type is checked before the typed handle is read as a file.
    if (data->getType() != ResourceData::kBinary) {
        DSLIB_DATA_LOG("SoftKeyboard: \"%s\" is not a file\n", name.c_str());
        return;
    }
    const BinaryResourceData* file = handle.get();
    if (!view.open(file->getPayload(), file->getPayloadSize()))
        DSLIB_DATA_LOG("SoftKeyboard: keymap \"%s\" refused\n", name.c_str());
}

} // namespace

const char* const SoftKeyboard::ms_lettersKeymap = "/csv/asciikeymap.dat";
const char* const SoftKeyboard::ms_germanKeymap = "/csv/asciidekeymap.dat";
const char* const SoftKeyboard::ms_accentKeymap = "/csv/accentkeymap.dat";

SoftKeyboard::SoftKeyboard(std::uint32_t page, bool shiftOn, bool capsOn, const std::string& keymapFile)
    : NewPanel(0, "Keyboard/keyboard", false), m_cancel(CANCEL_ID, "Keyboard/cancel", true), m_shiftOn(shiftOn),
      m_capsOn(capsOn)
{
    loadKeymap(keymapFile, m_keymap, m_keymapBytes);
    loadKeymap(ms_accentKeymap, m_accentKeymap, m_accentKeymapBytes);
    m_keyCount = static_cast<std::uint8_t>(m_keymapBytes.count());
    m_accentKeyCount = static_cast<std::uint8_t>(m_accentKeymapBytes.count());
    setLock(true);
    setBoundingBox(basic_sBox<int>(basic_sVector<int>(0, 0, 0), basic_sVector<int>(240, 90, 0)));
    // Needs both keymaps open and reads the shift and caps flags to choose the first faces.
    changePage(page);
    m_cancel.setPosition(basic_sVector<int>(3, 11, 0));
    m_cancel.subscribe(this);
    m_cancel.setVisible(false);
    add(&m_cancel);
    // Unlike a plain panel the keyboard draws: the veil over the screen.
    setFlag(FLAG_NOT_DRAWN, false);
}

SoftKeyboard::~SoftKeyboard()
{
    releaseKeys();
    setLock(false);
    // The embedded button leaves the tree before it is destroyed.
    if (m_cancel.getParent() == this) remove(&m_cancel);
}

SoftKeyboard* SoftKeyboard::makeKeyboard(std::uint32_t flags)
{
    const Localization* localization = theDSLib ? theDSLib->localization : nullptr;
    // Without a localization object the plain letters keymap is used.
    const bool german = localization && localization->getEffectiveLanguage() == GERMAN;
    const char* keymap = (!(flags & MAKE_NO_GERMAN_KEYMAP) && german) ? ms_germanKeymap : ms_lettersKeymap;
    return new SoftKeyboard(LETTERS_PAGE, (flags & MAKE_SHIFT_ON) != 0, (flags & MAKE_CAPS_ON) != 0, keymap);
}

void SoftKeyboard::releaseKeys()
{
    for (SoftKey*& key : m_keys)
        safeNuke(key);
    m_keys.clear();
    // These point into the list just emptied, and update() colours whatever they hold unless it is
    // null.
    m_capsKey = m_shiftKey = m_pageKey = nullptr;
}

void SoftKeyboard::addKey(const AsciiMap& record, bool toggle)
{
    auto* key = new SoftKey(&record);
    // changePage relies on the new key being at the front when this returns.
    m_keys.push_front(key);
    key->setCameraIndex(0);
    key->setSwappedCameraIndex(0);
    key->subscribe(this);
    add(key);
    if (toggle) key->toggleShift();
}

void SoftKeyboard::changePage(std::uint32_t page)
{
    const bool shiftOn = m_shiftOn;
    const bool capsOn = m_capsOn;
    releaseKeys();
    if (page == LETTERS_PAGE) {
        for (std::size_t i = 0; i < m_keymapBytes.count(); ++i) {
            // Shift and caps cancel each other out: with both on, or both off, the keys keep their
            // plain faces.
            addKey(m_keymapBytes.record(i), shiftOn != capsOn);
            SoftKey* key = m_keys.front();
            // Remembered by the code it has before any face change.
            switch (m_keymapBytes.record(i).code) {
            case SHIFT_CODE: m_shiftKey = key; break;
            case CAPS_CODE: m_capsKey = key; break;
            case PAGE_CODE: m_pageKey = key; break;
            default: break;
            }
        }
        m_accentPage = false;
    } else if (page == ACCENT_PAGE) {
        // Accent keys start plain whatever the shift state, and only the page key is remembered
        // here; the shift and caps pointers stay null.
        for (std::size_t i = 0; i < m_accentKeymapBytes.count(); ++i) {
            addKey(m_accentKeymapBytes.record(i), false);
            if (m_accentKeymapBytes.record(i).code == PAGE_CODE) m_pageKey = m_keys.front();
        }
        m_accentPage = true;
    }
    setValidCharacters(m_validCharacters, m_keepDisabledVisible);
}

bool SoftKeyboard::isSpecial(std::uint8_t c)
{
    // Printable ASCII punctuation without the space: '!' (33) and '~' (126) pass, '7' and 'A' do
    // not.
    return c >= 33 && c <= 126 && !std::isalpha(c) && !std::isdigit(c);
}

bool SoftKeyboard::isAccented(std::uint8_t c)
{
    return c >= 128;
}

void SoftKeyboard::setValidCharacters(std::uint32_t flags, bool keepDisabledVisible)
{
    m_validCharacters = static_cast<std::uint8_t>(flags);
    m_keepDisabledVisible = keepDisabledVisible;
    const std::uint8_t f = m_validCharacters;
    for (SoftKey* key : m_keys) {
        const unsigned code = key->getCode();
        const auto c = static_cast<std::uint8_t>(code);
        // Only the C locale's letters: the accented codes have their own flag.
        const bool usable = ((f & VALID_LETTERS) && c < 128 && std::isalpha(c)) ||
                            ((f & VALID_DIGITS) && c >= '0' && c <= '9') || ((f & VALID_SPACE) && c == ' ') ||
                            ((f & VALID_SYMBOLS) && isSpecial(c)) || ((f & VALID_ACCENTED) && isAccented(c)) ||
                            c == m_backspaceCode || c == m_enterCode ||
                            (!(f & NO_SHIFT) && (c == m_shiftCode || c == m_capsCode));
        key->setEnabled(usable);
        // An unusable page key is hidden even when other disabled keys stay visible.
        const bool hidePageKey = key == m_pageKey;
        key->setVisible(usable || (m_keepDisabledVisible && !hidePageKey));
    }
}

void SoftKeyboard::shiftKeyboard()
{
    // Serves as both the request and its execution. A request in the idle state sets the delay to
    // 2, two updates bring it to 0, and the third calls back in here with 0 to do the swap. Asking
    // again at 2 or 1 restarts the wait.
    if (m_shiftDelay != 0) {
        m_shiftDelay = 2;
        return;
    }
    for (SoftKey* key : m_keys)
        key->toggleShift();
    // The idle value must not be 0, or update() would swap the faces again on its next call.
    m_shiftDelay = SHIFT_IDLE;
    setValidCharacters(m_validCharacters, m_keepDisabledVisible);
}

void SoftKeyboard::update()
{
    if (m_shiftDelay == 0)
        shiftKeyboard();
    else if (m_shiftDelay != SHIFT_IDLE)
        --m_shiftDelay;
    // Set on each update, so the lit colour follows the flags and replaces the tint a press or
    // release gave these keys.
    if (m_capsKey) m_capsKey->setColor(m_capsOn ? LIT_COLOUR : UNLIT_COLOUR);
    if (m_shiftKey) m_shiftKey->setColor(m_shiftOn ? LIT_COLOUR : UNLIT_COLOUR);
    if (m_pageKey) m_pageKey->setColor(m_accentPage ? LIT_COLOUR : UNLIT_COLOUR);
    NewPanel::update();
}

void SoftKeyboard::render()
{
    Lock::greyOut(0, 4);
    m_cancel.setVisible(true);
}

void SoftKeyboard::send(KeyboardEvent::Type type, std::uint32_t character)
{
    Sender<KeyboardEvent>::send(KeyboardEvent{type, character});
}

bool SoftKeyboard::checkForSpecialAction(std::uint32_t code)
{
    if (code == m_shiftCode) {
        shiftKeyboard();
        // Flipped before the event goes out, so listeners already read the new state although the
        // faces change later.
        m_shiftOn = !m_shiftOn;
        send(KeyboardEvent::SHIFT, m_shiftCode);
    } else if (code == m_capsCode) {
        shiftKeyboard();
        m_capsOn = !m_capsOn;
        send(KeyboardEvent::CAPS_LOCK, m_capsCode);
    } else if (code == m_enterCode)
        send(KeyboardEvent::ENTER, 10);
    else if (code == m_backspaceCode)
        send(KeyboardEvent::BACKSPACE, 8);
    else if (code == CANCEL_ID)
        send(KeyboardEvent::CANCEL, 27);
    else if (code == m_pageCode) {
        // Sent before the rebuild: a listener asking isAccentPage() still gets the page being
        // left.
        send(KeyboardEvent::PAGE_SWITCH, 27);
        changePage(m_accentPage ? LETTERS_PAGE : ACCENT_PAGE);
        setValidCharacters(m_validCharacters, m_keepDisabledVisible);
    } else
        return false;
    return true;
}

void SoftKeyboard::receive(const Event<ButtonEvent>& event)
{
    const ButtonEvent& e = event.getData();
    // Only the press counts; releases send nothing.
    if (e.state != ButtonState::DOWN) return;
    const bool shiftWasOn = m_shiftOn;
    if (checkForSpecialAction(e.id)) return;
    send(KeyboardEvent::CHARACTER, e.id);
    // One typed character uses up shift. On the accent page shift is kept, so returning to the
    // letters builds their faces with it still on.
    if (shiftWasOn && !m_accentPage) {
        shiftKeyboard();
        m_shiftOn = false;
    }
}

void SoftKeyboard::setLock(bool on)
{
    if (on) {
        // At most one lock exists; locking twice keeps the first.
        if (m_lock) return;
        m_lock = new Lock(Lock::NONE);
        m_lock->setPriority(0);
        add(m_lock);
        return;
    }
    safeNuke(m_lock);
}

} // namespace dslib
