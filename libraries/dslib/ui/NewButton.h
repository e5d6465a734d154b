#pragma once
// The toolkit's button: a component showing an animated sprite whose art
// follows the button's state (one base name plus a suffix per state), that
// reacts to touch and tells its listeners about every state change with a
// ButtonEvent. A press plays the go-down animation and ends down; a release
// plays the go-up animation and ends up; missing animations are skipped. A
// button can be disabled (disabled art, or a grey tint), start with an intro
// animation, and show a highlight overlay while it holds the keypad focus.
//
// Missing "_up" art is replaced by the resource manager's placeholder; missing
// art of the other states falls back as setState describes.

#include "dslib/core/Sender.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/ui/Component.h"

#include <array>
#include <cstdint>
#include <string>

namespace dslib {

class NewSpriteObject;
class NewButton;

struct ButtonState {
    enum Type {
        UP = 0,
        DOWN = 1,
        GO_UP = 2,
        GO_DOWN = 3,
        DISABLED_UP = 4,
        DISABLED_DOWN = 5,
        TARGET = 6,
        INTRO = 7,
        COUNT = 8,
    };
};

// The sending button: a NewButton, or another button type built on Component.
struct ButtonEvent {
    Component* button;
    std::uint32_t id;
    ButtonState::Type state;
    ButtonState::Type previous;
};

class NewButton : public Component, public Sender<ButtonEvent> {
public:
    static constexpr unsigned CLASS_ID = 17;
    static const char* const ms_defaultSuffixes[ButtonState::COUNT];

    NewButton(std::uint32_t id, const std::string& resourceName, bool loadParams);
    ~NewButton() override;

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
    bool checkTouching(const InputEvent& event, bool allowed) const override;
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
    NewSpriteObject* getSprite() const { return m_sprite; }
    NewSpriteObject* getHighlight() const { return m_highlight; }
    const ResourceRef<ResourceData, 0>& getStateArt(ButtonState::Type state) const { return m_art[state]; }
    const std::string& getResourceName() const { return m_resourceName; }

protected:
    bool hasArt(ButtonState::Type state) const { return static_cast<bool>(m_art[state]); }
    // Looks the art of one state up; with apply, it reaches the sprite when
    // the button is in that state (or creates the sprite when there is none).
    void mapStateToAnim(ButtonState::Type state, const char* suffix, bool apply, bool required);
    // The part of mapStateToAnim after the look-up.
    void setStateArt(ButtonState::Type state, const ResourceRef<ResourceData, 0>& art, bool apply);
    void applyPalette();
    void showArt(ButtonState::Type state);
    NewSpriteObject* makeSprite(const ResourceRef<ResourceData, 0>& art);

    ButtonEvent m_event;
    ButtonState::Type m_state = ButtonState::UP;
    std::string m_resourceName;
    std::string m_paletteName;
    std::array<ResourceRef<ResourceData, 0>, ButtonState::COUNT> m_art;
    NewSpriteObject* m_sprite = nullptr;
    NewSpriteObject* m_highlight = nullptr;
    std::uint16_t m_hotKeys = 0;
    std::uint16_t m_focusKeys = 0;
    std::int16_t m_fadeStep = 0;
    std::int16_t m_highlightPeak = 2048;
    std::int16_t m_fadeIncrement = 205;
    std::uint16_t m_disabledColor = 0x4210;
    bool m_explicitBox = false;
    bool m_autoReturn = false;
    bool m_loadParams;
    bool m_drawn = false;
};

} // namespace dslib
