#pragma once
// Sprite buttons that carry a text and colour it by button state.
//
// MenuButton: a NewButton with a NewLabel centred on it. While nothing else
// animates it, it pulses: it rests 300 frames, grows to 1.2 in 8 frames and
// shrinks back in 8 (scale reaches the sprite only, the text keeps its size).
// Its update replaces the sprite button's frame update, so GO_UP, GO_DOWN and
// INTRO do not settle by themselves.
//
// TextButton: a NewButton, or a bare text button without art, with an older
// Label. With autoSize its box follows the text box whenever the text changes.
//
// Both start with the given colour in UP, DOWN, GO_UP and GO_DOWN, grey in
// the two disabled states and black in TARGET and INTRO. A font that does not
// resolve leaves the text empty; construction goes on.

#include "dslib/ui/Label.h"
#include "dslib/ui/NewButton.h"
#include "dslib/ui/NewLabel.h"

#include <array>
#include <cstdint>
#include <string>

namespace dslib {

// Text colour per button state.
class ButtonTextColours
{
public:
    static constexpr std::uint16_t DISABLED_GREY = 0x5294;

    // The given colour for the four enabled states, grey for the disabled ones.
    void setDefaults(std::uint16_t colour);
    std::uint16_t operator[](ButtonState::Type state) const { return m_colours[state]; }
    // Stores a state's colour; the label takes it at once if it is the
    // button's current state.
    void set(ButtonState::Type state, std::uint16_t colour, ButtonState::Type current, Object& label);
    // The label takes the colour of the state the button is in.
    void apply(ButtonState::Type current, Object& label) const { label.setColor(m_colours[current]); }

private:
    std::array<std::uint16_t, ButtonState::COUNT> m_colours{};
};

class MenuButton : public NewButton
{
public:
    static constexpr unsigned CLASS_ID = 18;
    static constexpr unsigned PULSE_REST = 300;
    static constexpr unsigned PULSE_STEP = 8;
    static constexpr int PULSE_SCALE = 4915; // 1.2

    MenuButton(const std::wstring& text, std::uint32_t id, const std::string& resourceName, bool loadParams,
               std::uint16_t textColour, const std::string& fontName);
    ~MenuButton() override;

    bool instanceOf(unsigned id) const override;
    void update() override;
    void setState(ButtonState::Type state, bool send) override;
    void setStateColor(ButtonState::Type state, std::uint16_t colour);

    NewLabel& getLabel() { return m_label; }
    void setPulse(bool pulse) { m_pulse = pulse; }

private:
    NewLabel m_label;
    ButtonTextColours m_colours;
    bool m_pulse = true;
};

class TextButton : public NewButton
{
public:
    using FontRef = FontOverlay::FontRef;

    // Bare text: the box is the text's, once.
    TextButton(std::uint32_t id, const char* fontName, const std::wstring& text, Label::HorAlign hor,
               Label::VerAlign ver, std::uint16_t textColour);
    TextButton(std::uint32_t id, const FontRef& font, const std::wstring& text, Label::HorAlign hor,
               Label::VerAlign ver, std::uint16_t textColour);
    // With art.
    TextButton(std::uint32_t id, const std::string& resourceName, const char* fontName, bool autoSize,
               bool loadParams, const std::wstring& text, Label::HorAlign hor, Label::VerAlign ver,
               std::uint16_t textColour);
    TextButton(std::uint32_t id, const std::string& resourceName, const FontRef& font, bool autoSize,
               bool loadParams, const std::wstring& text, Label::HorAlign hor, Label::VerAlign ver,
               std::uint16_t textColour);
    ~TextButton() override;

    void setState(ButtonState::Type state, bool send) override;
    void setStateColor(ButtonState::Type state, std::uint16_t colour);
    void setText(const std::wstring& text);

    Label& getLabel() { return m_label; }

private:
    void buildBare(std::uint16_t textColour);
    void buildWithArt(const std::wstring& text, Label::HorAlign hor, Label::VerAlign ver, std::uint16_t textColour);

    Label m_label;
    ButtonTextColours m_colours;
    bool m_autoSize = false;
};

} // namespace dslib
