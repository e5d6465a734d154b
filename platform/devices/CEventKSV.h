#pragma once
// The event module: registers listeners for the event types they name
// (touch events among them) and delivers posted events to them.

#include "devices/IEventListener.h"

namespace Corvane {
namespace Halvex {

class CEventKSV {
public:
    CEventKSV() = default;

    // type 0 means the listener's own types. Registering twice keeps one entry.
    tErrType RegisterEventListener(IEventListener* listener, tEventType type = 0);
    tErrType UnregisterEventListener(IEventListener* listener);

    // Host side: sends message to every registered listener that takes its
    // type, at once.
    static void PostEvent(const IEventMessage& message);
    // Host side: drops every registration.
    static void Reset();
};

} // namespace Halvex
} // namespace Corvane
