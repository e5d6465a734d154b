/*
 * Matches sequences of key edges against the input, frame by frame. Each combination keeps its own
 * step and timer; the processor passes the frame to every enabled one and sends an event when a
 * last step matches.
 */
#include "dslib/world/KeyCombo.h"

namespace dslib {

void KeyCombo::addKeyEvent(unsigned pressed, unsigned released, unsigned spare, unsigned timeout)
{
    m_steps.push_back(KeyComboEntry{static_cast<std::uint16_t>(pressed), static_cast<std::uint16_t>(released),
                                    static_cast<std::uint16_t>(spare), static_cast<std::uint16_t>(timeout)});
}

bool KeyCombo::completed(const InputEvent& event)
{
    // Edges are compared, not held keys, so a key held through a step does not disturb it.
    const std::uint16_t pressed = static_cast<std::uint16_t>(event.keys & ~event.lastKeys);
    const std::uint16_t released = static_cast<std::uint16_t>(event.lastKeys & ~event.keys);
    if (pressed != 0 || released != 0) {
        if (m_step < m_steps.size() && m_steps[m_step].pressed == pressed && m_steps[m_step].released == released) {
            const std::uint16_t timeout = m_steps[m_step].timeout;
            if (++m_step >= m_steps.size()) {
                m_step = 0;
                return true;
            }
            // With a timeout of 2, one unchanged frame is survived and the second resets, so the
            // next step must come within two frames.
            m_timer = timeout;
        } else {
            m_step = 0;
        }
        return false;
    }
    if (m_step != 0) {
        // A timeout of 0 wraps the 16-bit timer.
        if (m_timer-- == 1) m_step = 0;
    }
    return false;
}

void KeyComboProcessor::addKeyCombo(KeyCombo& combo)
{
    KeyCombo& entry = m_combos.try_emplace(combo.m_id, combo.m_id).first->second;
    // Progress is copied too, so a half-matched combination goes on from its step.
    entry.m_steps = combo.m_steps;
    entry.m_id = combo.m_id;
    entry.m_timer = combo.m_timer;
    entry.m_step = combo.m_step;
    entry.m_enabled = combo.m_enabled;
}

void KeyComboProcessor::removeKeyCombo(unsigned id)
{
    m_combos.erase(static_cast<std::uint16_t>(id));
}

void KeyComboProcessor::processEvent(const InputEvent& event)
{
    // Ids are gathered first: a listener may add or remove combinations.
    std::vector<std::uint16_t> ids;
    ids.reserve(m_combos.size());
    for (const auto& [id, combo] : m_combos)
        ids.push_back(id);
    for (std::uint16_t id : ids) {
        auto it = m_combos.find(id);
        // An id that a listener removed earlier in this loop is skipped; a disabled one keeps its
        // step and timer frozen.
        if (it == m_combos.end() || !it->second.m_enabled) continue;
        if (it->second.completed(event)) send(KeyComboEvent{id});
    }
}

} // namespace dslib
