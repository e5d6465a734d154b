#pragma once
// A text field typed into with a soft keyboard: a label that, from startInput
// to stopInput, collects the keyboard's characters up to its maximum length
// and shows them; backspace takes the last one away. Enter trims blanks from
// both ends of the shown text and shows the result; when its length falls
// outside [minimum, maximum] every InputLabelDialogueEvent member hears
// "Name is too short!" or "Name is too long!". getText answers the trimmed
// text, or the default text (padded with 'Z' to the minimum length) when the
// trimmed text has the wrong length.
//
// Characters beyond the maximum length are ignored without a message; events
// of unknown types are ignored.

#include "dslib/core/BroadcastMember.h"
#include "dslib/core/Sender.h"
#include "dslib/ui/NewLabel.h"
#include "dslib/ui/SoftKeyboard.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dslib {

// Broadcast when an entered text has the wrong length. The two flags are sent
// as true and false; what they mean is up to the receivers.
struct InputLabelDialogueEvent {
    std::string message;
    bool first;
    bool second;
};

class InputLabel : public NewLabel, public Listener<KeyboardEvent> {
public:
    static constexpr const char* TOO_SHORT = "Name is too short!";
    static constexpr const char* TOO_LONG = "Name is too long!";
    static constexpr std::uint32_t MAX_LENGTH_LIMIT = 0xFFFF;

    // Lengths above MAX_LENGTH_LIMIT are taken as that limit.
    InputLabel(std::uint32_t minLength, std::uint32_t maxLength, const char* fontName, const std::wstring& text,
               HorAlign hor, VerAlign ver, const std::string& backgroundName);
    ~InputLabel() override;

    void receive(const Event<KeyboardEvent>& event) override;

    // Empties the buffer and listens to the keyboard (and to no other one);
    // the shown text stays until the first key.
    void startInput(SoftKeyboard* keyboard);
    // Stops listening; harmless when input never started or the keyboard is gone.
    void stopInput();

    const std::wstring& getText();
    const std::wstring& getTextUnsafe() const { return m_shown; }
    std::wstring getDefaultString() const { return m_default; }
    void setDefaultString(const std::wstring& text);
    void setMinLength(std::uint32_t length);
    // Only grows the maximum; answers the maximum.
    std::uint32_t setMaxLength(std::uint32_t length);
    void clearText();
    // Shows a text (hides NewLabel::setText so the label always knows what it shows).
    void setText(const std::wstring& text);

    std::uint32_t getMinLength() const { return m_minLength; }
    std::uint32_t getMaxLength() const { return m_maxLength; }
    std::uint32_t getLength() const { return m_length; }
    // The typed characters, zero-terminated.
    const wchar_t* getBuffer() const { return m_buffer.data(); }

private:
    static std::wstring trimmed(const std::wstring& text);
    void padDefault();
    void showBuffer();

    const Sender<KeyboardEvent>* m_keyboard = nullptr;
    std::wstring m_default;
    std::uint16_t m_minLength;
    std::uint16_t m_maxLength;
    std::uint16_t m_length = 0;
    std::vector<wchar_t> m_buffer; // m_maxLength + 1 characters
    std::wstring m_shown;
};

} // namespace dslib
