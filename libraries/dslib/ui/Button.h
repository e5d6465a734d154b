#pragma once
// The older button, built on an animset sprite: it sends ButtonEvent like the
// newer button, plays one animation per state and fades a highlight (the
// animset's TARGET animation) in and out while it is the keypad focus.
//
// Without an animset, or with one that is not a billboard animset (which
// yields a sprite object without a sprite), the button works without art: its
// box is the one given with setBoundingBox, states without their own
// animation pass straight on (GO_UP to UP, GO_DOWN to DOWN), and scale and
// colour reach no sprite.

#include "dslib/core/Sender.h"
#include "dslib/ui/Component.h"
#include "dslib/ui/NewButton.h"

#include <cstdint>

namespace dslib {

class SpriteObject;
class Sprite;
struct SpriteAnimset;

class Button : public Component, public Sender<ButtonEvent> {
public:
    static constexpr unsigned CLASS_ID = 17;
    static constexpr int HIGHLIGHT_SPEED = 205;

    // The second-engine flag has no meaning on this device.
    Button(std::uint32_t id, const SpriteAnimset* animset, bool secondEngine);
    ~Button() override;

    bool instanceOf(unsigned id) const override;
    void update() override;
    void setEnabled(bool enabled) override;
    basic_sBox<int> getBoundingBox() const override;
    void setBoundingBox(const basic_sBox<int>& box) override;
    basic_sVector<int> getScale() const override;
    void setScale(const basic_sVector<int>& scale) override;
    void setColor(unsigned short color) override;
    void setOpacity(int opacity) override;
    bool checkTouching(const InputEvent& event, bool allowed) const override;
    bool touch(const InputEvent& event) override;
    std::string toString() const override;
    void target() override;
    void untarget() override;

    virtual void setState(ButtonState::Type state, bool send);
    void mapStateToAnimAndUpdate(unsigned state, unsigned animation);

    ButtonState::Type getState() const { return static_cast<ButtonState::Type>(m_state); }
    SpriteObject* getMainSprite() const { return m_main; }
    SpriteObject* getHighlight() const { return m_highlight; }

private:
    // The main sprite object's sprite; null without art.
    Sprite* sprite() const;
    bool has(unsigned state) const;
    void play(unsigned animation);

    SpriteObject* m_main = nullptr;
    SpriteObject* m_highlight = nullptr;
    ButtonEvent m_event{};
    std::uint32_t m_state = ButtonState::UP;
    bool m_explicitBox = false;
    std::int16_t m_highlightStep = 0;
    std::int16_t m_highlightMax = 2048;
    std::int16_t m_highlightSpeed = HIGHLIGHT_SPEED;
    std::uint16_t m_animations[7] = {0, 1, 2, 3, 4, 5, 6};
};

} // namespace dslib
