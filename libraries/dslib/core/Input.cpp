/*
 * Keeps the registered input sources and folds their events into one per frame. Each update starts
 * from an empty event, merges the enabled sources in registration order, and passes the result
 * first to the key-combination matcher and then to the listeners.
 */
#include "dslib/core/Input.h"

// The key-combination matcher sits with the side-view world's input helpers;
// it needs nothing above this floor.
#include "dslib/world/KeyCombo.h"

namespace dslib {

Input::Input() : m_keyCombos(std::make_unique<KeyComboProcessor>())
{}

// Defined here because unique_ptr needs the complete KeyComboProcessor to delete it, and the
// header only declares that class.
Input::~Input() = default;

void Input::registerInputSource(const Ref<InputSource>& source)
{
    for (const Ref<InputSource>& s : m_sources) {
        if (s.get() == source.get()) return;
    }
    m_sources.push_back(source);
}

void Input::enable(InputSourceType kind, InputType type)
{
    for (const Ref<InputSource>& s : m_sources) {
        if (kind == INPUT_SOURCE_ALL || s->doGetType() == kind) s->doEnable(type);
    }
}

void Input::disable(InputSourceType kind, InputType type)
{
    for (const Ref<InputSource>& s : m_sources) {
        if (kind == INPUT_SOURCE_ALL || s->doGetType() == kind) s->doDisable(type);
    }
}

bool Input::isEnabled(InputSourceType kind, InputType type) const
{
    for (const Ref<InputSource>& s : m_sources) {
        // The first matching source answers alone, so INPUT_SOURCE_ALL reports the first one
        // registered.
        if (kind == INPUT_SOURCE_ALL || s->doGetType() == kind) return s->doIsEnabled(type);
    }
    return false;
}

void Input::update()
{
    InputEvent merged;
    for (const Ref<InputSource>& s : m_sources) {
        if (!s->doIsEnabled(INPUT_BOTH)) continue;
        const InputEvent copy = *s->doGetInput();
        if (s->doIsEnabled(INPUT_KEYS)) {
            // Keys from different sources add up: 0x0001 and 0x0010 give 0x0011. A touch position
            // is replaced instead, so the last touching source wins.
            merged.keys |= copy.keys;
            merged.lastKeys |= copy.lastKeys;
        }
        if (s->doIsEnabled(INPUT_TOUCH) && copy.touchWithheld == 0) {
            if (copy.touching) {
                merged.x = copy.x;
                merged.y = copy.y;
                merged.touching = 1;
            }
            if (copy.touchingLastFrame) {
                merged.lastX = copy.lastX;
                merged.lastY = copy.lastY;
                merged.touchingLastFrame = 1;
            }
            merged.framesUntouched = copy.framesUntouched;
            merged.framesTouched = copy.framesTouched;
        }
    }
    // Stored before anyone is told, so getLastEvent already returns this frame inside a listener.
    m_last = merged;
    m_keyCombos->processEvent(merged);
    send(merged);
}

} // namespace dslib
