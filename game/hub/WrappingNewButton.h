#pragma once
// The sprite button of the horizontally wrapping hub world. It works like the
// toolkit's NewButton (eight states chosen by art suffix, press and release
// animations, events to its listeners), but its sprites are wrapping sprites
// that draw themselves on whichever side of the world's seam the camera shows
// them, and its touch test folds the pen's world point into the world's width.
//
// Unlike NewButton, the touch test runs on every frame of a touch, so a pen
// that slides onto the button, or that the scrolling world carries under it,
// presses it, and leaving the box releases it; it does not take part in
// keypad navigation. setState always restarts the sprite's animation; update
// advances GO_DOWN and, when a listener asks for it, GO_UP in the same frame;
// setEnabled forces UP or DISABLED_UP on every call and tints whenever the
// button is disabled.
//
// It lives with the title (its sprites are the title's wrapping sprites) but
// keeps the engine's namespace, next to the button it mirrors.

#include <array>
#include <cstdint>
#include <string>

#include "dslib/core/Sender.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/ui/Component.h"
#include "dslib/ui/NewButton.h"

namespace game {
class FactoryWrapSpriteObject;
}

namespace dslib {

class WrappingNewButton : public Component, public Sender<ButtonEvent> {
public:
    static constexpr unsigned CLASS_ID = 17;

    WrappingNewButton(unsigned id, const std::string& resourceName, bool loadParams);
    ~WrappingNewButton() override;
    WrappingNewButton(const WrappingNewButton&) = delete;
    WrappingNewButton& operator=(const WrappingNewButton&) = delete;

    bool instanceOf(unsigned id) const override;
    int assignFromJsonData(const Json::JsonValue* value) override;
    void update() override;
    void setEnabled(bool enabled) override;
    void render() override;
    basic_sBox<int> getAbsBoundingBox() const override;
    basic_sBox<int> getBoundingBox() const override;
    void setBoundingBox(const basic_sBox<int>& box) override;
    basic_sVector<int> getScale() const override;
    void setScale(const basic_sVector<int>& scale) override;
    void setColor(unsigned short color) override;
    void setOpacity(int opacity) override;
    bool checkTouching(const InputEvent& event, bool touchable) const override;
    bool touch(const InputEvent& event) override;
    std::string toString() const override;
    void setId(std::uint32_t id) override;
    void target() override;
    void untarget() override;

    virtual void setState(ButtonState::Type state, bool send);
    virtual basic_sBox<int> getBoundingBox();
    virtual void sendEvent(bool send, ButtonState::Type previous);

    void setResourceName(const std::string& name);
    void setResourceName(const std::string& name, const char* const suffixes[ButtonState::COUNT]);
    void setPaletteName(const std::string& name);

    ButtonState::Type getState() const { return m_state; }
    game::FactoryWrapSpriteObject* getSprite() const { return m_sprite; }
    game::FactoryWrapSpriteObject* getTargetSprite() const { return m_targetSprite; }
    const ResourceRef<ResourceData, 0>& getStateArt(ButtonState::Type state) const { return m_stateArt[state]; }
    const std::string& getResourceName() const { return m_resourceName; }

protected:
    bool hasArt(ButtonState::Type state) const { return static_cast<bool>(m_stateArt[state]); }
    // Looks the art of one state up; with apply, it reaches the state sprite
    // when the button is in that state (or creates the sprite when there is none).
    void mapStateToAnim(ButtonState::Type state, const std::string& suffix, bool apply, bool required);
    void applyPalette();
    void showArt(ButtonState::Type state);
    game::FactoryWrapSpriteObject* makeSprite(const ResourceRef<ResourceData, 0>& art);

    ButtonEvent m_event;
    ButtonState::Type m_state = ButtonState::UP;
    std::string m_resourceName;
    std::string m_paletteName;
    std::array<ResourceRef<ResourceData, 0>, ButtonState::COUNT> m_stateArt;
    game::FactoryWrapSpriteObject* m_sprite = nullptr;
    game::FactoryWrapSpriteObject* m_targetSprite = nullptr;
    std::uint16_t m_pressKeys = 0;
    std::uint16_t m_focusKeys = 0;
    std::int16_t m_targetFadeDelta = 0;
    std::int16_t m_targetMaxOpacity = fx::HALF;
    std::int16_t m_targetFadeStep = 205;
    std::uint16_t m_disabledColor = 0x4210;
    bool m_hasExplicitBox = false;
    bool m_releaseWaitsForPress = false;
    bool m_loadParams;
    bool m_renderedSinceChange = false;
};

} // namespace dslib
