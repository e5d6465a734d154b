#pragma once
// Listener objects that collect button or touch events while registered.
// GetQueue hands over the events collected since its previous call, oldest
// first, and empties the queue.

#include <vector>

#include "devices/IEventListener.h"

namespace Corvane {
namespace Halvex {

class CButtonEventQueue : public IEventListener {
public:
    CButtonEventQueue();
    tEventStatus Notify(const IEventMessage& message) override;
    std::vector<tButtonData> GetQueue();

private:
    std::vector<tButtonData> m_events;
};

class CTouchEventQueue : public IEventListener {
public:
    CTouchEventQueue();
    tEventStatus Notify(const IEventMessage& message) override;
    std::vector<tTouchData> GetQueue();

private:
    std::vector<tTouchData> m_events;
};

} // namespace Halvex
} // namespace Corvane
