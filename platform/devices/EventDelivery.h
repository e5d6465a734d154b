#pragma once
// Internal: queued delivery of messages to one listener, cancelled when the
// listener goes away.

#include <memory>

#include "devices/IEventListener.h"

namespace Corvane {
namespace Halvex {
namespace detail {

void QueueDelivery(IEventListener* listener, std::unique_ptr<IEventMessage> message);
// Posts message to every registered listener of its type at the next pump.
void QueueBroadcast(std::unique_ptr<IEventMessage> message);
void ForgetListener(IEventListener* listener);

} // namespace detail
} // namespace Halvex
} // namespace Corvane
