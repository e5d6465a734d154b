/*
 * Fills a button from its keymap record and keeps its id equal to the character of the face on
 * show, so a shift swap changes both what the key looks like and what it types.
 */
#include "dslib/ui/SoftKey.h"

#include "dslib/ui/AsciiMap.h"

#include <cstring>

namespace dslib {

namespace {

const char* const s_keyArtFolder = "Keyboard/Keys/";

} // namespace

SoftKey::SoftKey(const AsciiMap* record) : NewButton(0, "", true)
{
    setKeyData(record);
}

SoftKey::~SoftKey() = default;

unsigned SoftKey::getCode() const
{
    if (!m_record) return 0;
    return m_shifted ? m_record->shiftCode : m_record->code;
}

void SoftKey::setKeyData(const AsciiMap* record)
{
    m_record = record;
    if (!record) return;
    setPosition(basic_sVector<int>(record->x + 16, record->y, 0));
    // The reader has checked that the name ends within its field.
    setResourceName(s_keyArtFolder + std::string(record->name, strnlen(record->name, AsciiMap::NAME_SIZE)));
    setState(ButtonState::UP, false);
    setId(getCode());
}

void SoftKey::toggleShift()
{
    // A key without a shifted face keeps its face and code, so the keyboard can toggle all its
    // keys alike.
    if (m_record && m_record->shiftable) {
        m_shifted = !m_shifted;
        mapStateToAnim(ButtonState::UP, m_shifted ? "_shift_up" : "_up", true, true);
        setColor(RELEASED_COLOUR);
    }
    setId(getCode());
}

void SoftKey::setState(ButtonState::Type state, bool send)
{
    // The base class changes state first; states other than UP and DOWN leave the tint as it was.
    NewButton::setState(state, send);
    if (state == ButtonState::UP)
        setColor(RELEASED_COLOUR);
    else if (state == ButtonState::DOWN)
        setColor(PRESSED_COLOUR);
}

} // namespace dslib
