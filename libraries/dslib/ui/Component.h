#pragma once
// The base of every widget: a scene object with a numeric id (menus tell
// their buttons apart by it), the program-wide keypad focus, and a list of
// key-navigation entries that move the focus from this component to another
// while keys are pressed (with key repeat while they are held).
//
// A component that is destroyed clears every focus pointer naming it.

#include "dslib/core/Object.h"

#include <cstdint>
#include <list>
#include <string>

namespace dslib {

class Component;

// One key-navigation entry: the keys that move the focus to the component,
// and the frames between repeats while a key is held (the first repeat comes
// after twice that).
struct Target {
    Component* component;
    std::uint16_t keys;
    std::int16_t repeat;
};

class Component : public Object {
public:
    static constexpr unsigned CLASS_ID = 5;

    static Component* ms_pTarget;
    static Component* ms_pLastTarget;
    static std::uint16_t ms_wait;
    static bool ms_mainEngine;

    explicit Component(std::uint32_t id);
    ~Component() override;

    bool instanceOf(unsigned id) const override;
    int assignFromJsonData(const Json::JsonValue* value) override;
    bool checkTouching(const InputEvent& event, bool allowed) const override;
    std::string toString() const override;

    virtual void setId(std::uint32_t id) { m_id = id; }
    // Takes the keypad focus (the holder, this one included, loses it first).
    virtual void target();
    // Clears the keypad focus, whoever holds it.
    virtual void untarget();

    void addTarget(std::uint32_t keys, Component* component, int repeat);
    void removeTarget(std::uint32_t keys);
    void removeTarget(Component* component);
    // The component of the first entry whose key mask equals keys exactly.
    Component* getTarget(std::uint32_t keys) const;

    std::uint32_t getId() const { return m_id; }
    bool isTarget() const { return ms_pTarget == this; }

protected:
    // Flags a touch walk leaves on an object.
    static constexpr std::uint32_t TOUCH_FLAGS =
        FLAG_TOUCHABLE | FLAG_TOUCHING | FLAG_WAS_TOUCHING | FLAG_DRAG_CANDIDATE | FLAG_DRAGGING;
    // Whether the button press in this snapshot began now (touching, not
    // before, and no drag pending or running).
    bool isFirstTouch() const;
    bool isFirstRelease() const;

    // Widgets that show one child's art (a sprite, a background) hand it
    // their look; without the child, scale answers the unit vector.
    static basic_sVector<int> scaleOf(const Object* child) { return child ? child->getScale() : VECTOR_ONES; }
    static void scaleChild(Object* child, const basic_sVector<int>& scale)
    {
        if (child) child->setScale(scale);
    }
    void colourWithChild(Object* child, unsigned short colour)
    {
        Object::setColor(colour);
        if (child) child->setColor(colour);
    }
    void opacityWithChild(Object* child, int opacity)
    {
        Object::setOpacity(opacity);
        if (child) child->setOpacity(opacity);
    }

    std::list<Target> m_targets;
    std::uint32_t m_id;
};

// Reads an integer colour triple [r, g, b] of a layout, each channel above 31
// (or negative) limited to 31, into a 15-bit colour.
unsigned short jsonColour(const Json::JsonValue& rgb);

} // namespace dslib
