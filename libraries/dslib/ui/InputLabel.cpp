/*
 * Turns soft-keyboard events into text shown by a label. Two texts live side by side: the typed
 * characters in m_buffer, counted by m_length, and the shown text in m_shown. Keys edit the buffer
 * and copy it to the shown text, while Enter and getText trim and measure the shown text only.
 * startInput and stopInput bracket the subscription, and the length setters keep the buffer one
 * character longer than the maximum for its terminating zero.
 */
#include "dslib/ui/InputLabel.h"

#include <algorithm>

namespace dslib {

namespace {

std::uint16_t lengthOf(std::uint32_t n)
{
    // The limit is applied before narrowing: 70000 becomes 65535, where the cast alone would wrap
    // it to 4464.
    return static_cast<std::uint16_t>(std::min(n, InputLabel::MAX_LENGTH_LIMIT));
}

} // namespace

// m_maxLength is declared before m_buffer, so it is already set when the buffer is sized from it.
// The initial text goes to m_shown only, and the buffer starts empty.
InputLabel::InputLabel(std::uint32_t minLength, std::uint32_t maxLength, const char* fontName, const std::wstring& text,
                       HorAlign hor, VerAlign ver, const std::string& backgroundName)
    : NewLabel(fontName, text, hor, ver, backgroundName, fx::ONE, false), m_minLength(lengthOf(minLength)),
      m_maxLength(lengthOf(maxLength)), m_buffer(std::size_t(m_maxLength) + 1, L'\0'), m_shown(text)
{}

InputLabel::~InputLabel() = default;

void InputLabel::setText(const std::wstring& text)
{
    m_shown = text;
    NewLabel::setText(text);
}

void InputLabel::showBuffer()
{
    setText(std::wstring(m_buffer.data(), m_length));
}

void InputLabel::startInput(SoftKeyboard* keyboard)
{
    // Ending the old subscription first keeps the label on one keyboard at most; a null keyboard
    // therefore just ends input.
    stopInput();
    m_length = 0;
    m_buffer[0] = L'\0';
    if (!keyboard) return;
    m_keyboard = keyboard;
    m_keyboard->subscribe(this);
}

void InputLabel::stopInput()
{
    // A keyboard that was destroyed has unlinked itself: only a sender still
    // in the list may be touched.
    const auto& senders = getSenders();
    if (m_keyboard && std::find(senders.begin(), senders.end(), m_keyboard) != senders.end())
        m_keyboard->unsubscribe(this);
    m_keyboard = nullptr;
}

std::wstring InputLabel::trimmed(const std::wstring& text)
{
    // Only the blank character counts, not tabs. For " ab " end is 2 and begin is 1, so two
    // characters from index 1 remain. An all-blank text returns early, which is why begin is
    // always found.
    const std::size_t end = text.find_last_not_of(L' ');
    if (end == std::wstring::npos) return std::wstring();
    const std::size_t begin = text.find_first_not_of(L' ');
    return text.substr(begin, end + 1 - begin);
}

void InputLabel::receive(const Event<KeyboardEvent>& event)
{
    const KeyboardEvent& e = event.getData();
    switch (e.type) {
    case KeyboardEvent::CHARACTER:
        // With a maximum of 8 the last character goes to index 7 and the zero to index 8, the
        // buffer's final slot.
        if (m_length < m_maxLength) {
            m_buffer[m_length++] = static_cast<wchar_t>(e.character);
            m_buffer[m_length] = L'\0';
            showBuffer();
        }
        break;
    case KeyboardEvent::BACKSPACE:
        if (m_length > 0) {
            m_buffer[--m_length] = L'\0';
            showBuffer();
        }
        break;
    case KeyboardEvent::ENTER: {
        // The buffer keeps its blanks, so the next accepted key shows the untrimmed characters
        // again.
        setText(trimmed(m_shown));
        const std::size_t length = m_shown.size();
        if (length < m_minLength)
            BroadcastMember<InputLabelDialogueEvent>::broadcast({TOO_SHORT, true, false});
        else if (length > m_maxLength)
            BroadcastMember<InputLabelDialogueEvent>::broadcast({TOO_LONG, true, false});
        break;
    }
    default: break;
    }
}

const std::wstring& InputLabel::getText()
{
    // Reading has a side effect: the label shows the trimmed text, or the default when the length
    // is wrong. The returned reference is to a member and changes with later calls.
    setText(trimmed(m_shown));
    if (m_shown.size() >= m_minLength && m_shown.size() <= m_maxLength) return m_shown;
    setText(m_default);
    return m_default;
}

void InputLabel::padDefault()
{
    // With a minimum of 4, "Al" becomes "AlZZ". Padding stays in the default when the minimum is
    // lowered later.
    if (m_default.size() < m_minLength) m_default.append(m_minLength - m_default.size(), L'Z');
}

void InputLabel::setDefaultString(const std::wstring& text)
{
    m_default = text;
    padDefault();
}

void InputLabel::setMinLength(std::uint32_t length)
{
    const std::uint16_t n = lengthOf(length);
    // A minimum above the maximum pulls the maximum and the buffer up with it.
    if (n > m_maxLength) setMaxLength(n);
    m_minLength = n;
    padDefault();
}

std::uint32_t InputLabel::setMaxLength(std::uint32_t length)
{
    const std::uint16_t n = lengthOf(length);
    if (n > m_maxLength) {
        // Resizing keeps what was typed but may move the storage, so a pointer from getBuffer must
        // be fetched again.
        m_buffer.resize(std::size_t(n) + 1, L'\0');
        m_maxLength = n;
    }
    // Reached with a minimum that was constructed above the maximum: 10 and 5, then
    // setMaxLength(8), gives 8 and 8.
    if (m_minLength > m_maxLength) m_minLength = m_maxLength;
    return m_maxLength;
}

void InputLabel::clearText()
{
    setText(std::wstring());
    m_length = 0;
    m_buffer[0] = L'\0';
}

} // namespace dslib
