#pragma once
// Key combinations: timed sequences of key changes (press A, then within 30
// frames release A and press B, ...). The processor holds them by 16-bit id,
// advances each with every frame's merged input and tells its listeners the
// id of each combination that completes, lower ids first. The input service
// owns one processor and feeds it before its own listeners hear the frame.
//
// Timers are 16-bit: a step timeout of 0 wraps, so the combination waits
// 65535 unchanged frames and resets on the next. A combination without steps
// never advances: any key change leaves it at its start.

#include <cstdint>
#include <map>
#include <vector>

#include "dslib/core/Input.h"
#include "dslib/core/Sender.h"

namespace dslib {

struct KeyComboEntry {
    std::uint16_t pressed = 0;  // exactly the keys that go down in the step's frame
    std::uint16_t released = 0; // exactly the keys that go up in it
    std::uint16_t spare = 0;
    std::uint16_t timeout = 0; // frames allowed after this step for the next
};

struct KeyComboEvent {
    std::uint16_t id = 0;
};

class KeyCombo {
public:
    explicit KeyCombo(unsigned id = 0) : m_id(static_cast<std::uint16_t>(id)) {}
    void addKeyEvent(unsigned pressed, unsigned released, unsigned spare, unsigned timeout);
    // Advances by one frame; true in the frame the last step matches.
    bool completed(const InputEvent& event);

    std::vector<KeyComboEntry> m_steps;
    std::uint16_t m_id = 0;
    std::uint16_t m_timer = 0;
    std::uint8_t m_step = 0;
    bool m_enabled = true;
};

class KeyComboProcessor : public Sender<KeyComboEvent> {
public:
    KeyComboProcessor() = default;
    ~KeyComboProcessor() override = default;

    // Copies the combination in under its id, replacing one of the same id.
    void addKeyCombo(KeyCombo& combo);
    void removeKeyCombo(unsigned id);
    void processEvent(const InputEvent& event);

    const std::map<std::uint16_t, KeyCombo>& getCombos() const { return m_combos; }

private:
    std::map<std::uint16_t, KeyCombo> m_combos;
};

} // namespace dslib
