#pragma once
// An entrance of the hub world: a machine's door or the way into the
// alphabet book. It owns a wrapping button in the main screen and, when the
// child presses it, asks for the matching state with the wipe: ids 0-3 the
// four machines in free play, 4 the book opened from the hub, any other id
// nothing. Events while a touch is held (the player's copy of the input shows
// touching now and before) and events during a change of state are ignored.

#include <cstdint>
#include <string>

#include "dslib/core/Sender.h"
#include "dslib/core/Vector.h"
#include "game/hub/ScrollingButton.h"

namespace game {

class TransitionObject : public dslib::Listener<dslib::ButtonEvent> {
public:
    TransitionObject(unsigned id, std::string resourceName, dslib::basic_sVector<int> position, unsigned cameraIndex,
                     int priority);
    ~TransitionObject() override;
    TransitionObject(const TransitionObject&) = delete;
    TransitionObject& operator=(const TransitionObject&) = delete;

    void receive(const dslib::Event<dslib::ButtonEvent>& event) override;
    virtual void update() {}
    virtual void setActive(bool active);

    ScrollingButton& getButton() { return m_button; }

private:
    ScrollingButton m_button;
};

} // namespace game
