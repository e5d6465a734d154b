// Listener registration of the event and button modules, the event queues
// and queued delivery.

#include <algorithm>
#include <utility>
#include <vector>

#include "app/PlatformHost.h"
#include "app/PlatformInternal.h"
#include "devices/CButtonKSV.h"
#include "devices/CEventKSV.h"
#include "devices/CEventQueues.h"
#include "devices/EventDelivery.h"

namespace Corvane {
namespace Halvex {

namespace {

// The pointer is not owned; the listener's destructor removes its entries. One listener may hold
// several entries with different types.
struct Registration {
    IEventListener* listener;
    tEventType type; // 0: the listener's own types
};

std::vector<Registration> s_eventListeners;
std::vector<IEventListener*> s_buttonListeners;
tButtonState s_buttons = 0;
U32 s_touchRate = 50;

// Owns its message until the batch holding it is cleared. An entry with a null listener and
// broadcast false is skipped at delivery.
struct Pending {
    IEventListener* listener; // null: gone (or a broadcast)
    std::unique_ptr<IEventMessage> message;
    bool broadcast = false;
};
std::vector<Pending> s_pending;
// Kept outside DeliverPending so that ForgetListener can reach entries of a batch already under
// way.
std::vector<Pending> s_delivering; // the batch being delivered now

// For example, wanted 0x7FF takes type 0x402, since both have 0x400 above the low ten bits, but
// not 0x802. Only wanted is treated as a group code.
bool groupMatches(tEventType wanted, tEventType type)
{
    if (wanted == type) return true;
    // An "all events" code (index 0x3FF) takes every event of its group.
    return (wanted & 0x3FFu) == 0x3FFu && (wanted & ~0x3FFu) == (type & ~0x3FFu);
}

} // namespace

IEventListener::IEventListener(const tEventType* types, std::size_t count)
{
    // Null types leaves the list empty, and Takes then answers false for every type.
    if (types) m_types.assign(types, types + count);
}

IEventListener::IEventListener(const std::vector<tEventType>& types) : m_types(types)
{}

IEventListener::~IEventListener()
{
    detail::ForgetListener(this);
}

bool IEventListener::Takes(tEventType type) const
{
    for (tEventType t : m_types)
        if (groupMatches(t, type)) return true;
    return false;
}

void detail::QueueDelivery(IEventListener* listener, std::unique_ptr<IEventMessage> message)
{
    if (listener && message) s_pending.push_back(Pending{listener, std::move(message)});
}

void detail::QueueBroadcast(std::unique_ptr<IEventMessage> message)
{
    if (message) s_pending.push_back(Pending{nullptr, std::move(message), true});
}

// Runs from the listener's destructor, so the pointer is only compared, not followed.
// Registrations are erased, but queued entries are just set to null: DeliverPending may be walking
// s_delivering by index, and erasing there would shift entries not yet delivered.
void detail::ForgetListener(IEventListener* listener)
{
    platform::internal::AudioForgetListener(listener);
    std::erase_if(s_eventListeners, [&](const Registration& r) { return r.listener == listener; });
    std::erase(s_buttonListeners, listener);
    for (Pending& p : s_pending)
        if (p.listener == listener) p.listener = nullptr;
    for (Pending& p : s_delivering)
        if (p.listener == listener) p.listener = nullptr;
}

// Entries are told apart by listener and type together. An event that matches two entries of one
// listener, say type 0 and a group code, notifies it twice.
tErrType CEventKSV::RegisterEventListener(IEventListener* listener, tEventType type)
{
    if (!listener) return codes::kInvalidParamErr;
    for (const Registration& r : s_eventListeners)
        if (r.listener == listener && r.type == type) return 0;
    s_eventListeners.push_back(Registration{listener, type});
    return 0;
}

tErrType CEventKSV::UnregisterEventListener(IEventListener* listener)
{
    auto before = s_eventListeners.size();
    // Drops the listener's entries of every type; an unchanged size means it had none.
    std::erase_if(s_eventListeners, [&](const Registration& r) { return r.listener == listener; });
    return before == s_eventListeners.size() ? codes::kEventListenerNotRegisteredErr : 0;
}

void CEventKSV::PostEvent(const IEventMessage& message)
{
    // A listener may unregister itself while notified: walk a copy and check
    // that each one is still registered.
    std::vector<Registration> copy = s_eventListeners;
    for (const Registration& r : copy) {
        // This must come before r.listener is used: an earlier Notify may have destroyed that
        // listener, leaving the copy's pointer dangling. Listeners added during the walk are not
        // in the copy and first see the next event.
        bool still = std::any_of(s_eventListeners.begin(), s_eventListeners.end(),
                                 [&](const Registration& x) { return x.listener == r.listener; });
        if (!still) continue;
        bool takes =
            r.type == 0 ? r.listener->Takes(message.GetEventType()) : groupMatches(r.type, message.GetEventType());
        if (takes) r.listener->Notify(message);
    }
}

// Queued messages are dropped undelivered, audio completions among them. Button listeners and a
// batch already being delivered are left alone.
void CEventKSV::Reset()
{
    s_eventListeners.clear();
    s_pending.clear();
}

tErrType CButtonKSV::RegisterEventListener(IEventListener* listener)
{
    if (!listener) return codes::kInvalidParamErr;
    // A repeated registration succeeds without adding a second entry, so each change of state
    // reaches a listener once.
    if (std::find(s_buttonListeners.begin(), s_buttonListeners.end(), listener) == s_buttonListeners.end())
        s_buttonListeners.push_back(listener);
    return 0;
}

tErrType CButtonKSV::UnregisterEventListener(IEventListener* listener)
{
    auto before = s_buttonListeners.size();
    std::erase(s_buttonListeners, listener);
    return before == s_buttonListeners.size() ? codes::kEventListenerNotRegisteredErr : 0;
}

tErrType CButtonKSV::SetTouchRate(U32 rate)
{
    if (rate == 0) return codes::kInvalidParamErr;
    s_touchRate = rate;
    return 0;
}

U32 CButtonKSV::GetTouchRate() const
{
    return s_touchRate;
}

tButtonState CButtonKSV::GetButtonState() const
{
    return s_buttons;
}

void CButtonKSV::SetButtonState(tButtonState state)
{
    if (state == s_buttons) return;
    tButtonData data{};
    data.buttonState = state;
    // Exclusive or leaves the bits that changed: going from 0b0110 to 0b0101 gives 0b0011, one
    // button pressed and one released.
    data.buttonTransition = state ^ s_buttons;
    // Nanoseconds to microseconds.
    data.time = U64(platform::NowNs() / 1000);
    // Stored before anyone is notified, so a listener that calls GetButtonState from Notify reads
    // the new word.
    s_buttons = state;
    CButtonMessage message(data);
    std::vector<IEventListener*> copy = s_buttonListeners;
    for (IEventListener* l : copy)
        if (std::find(s_buttonListeners.begin(), s_buttonListeners.end(), l) != s_buttonListeners.end())
            l->Notify(message);
}

void CButtonKSV::Reset()
{
    // Registrations stay: listeners leave on their own when destroyed.
    s_buttons = 0;
    s_touchRate = 50;
}

namespace {
// These lists count when a queue is registered with CEventKSV under type 0; SetButtonState
// notifies button listeners without asking Takes.
const tEventType kButtonTypes[] = {codes::kAllButtonEvents};
const tEventType kTouchTypes[] = {codes::kAllTouchEvents};
} // namespace

CButtonEventQueue::CButtonEventQueue() : IEventListener(kButtonTypes)
{}

tEventStatus CButtonEventQueue::Notify(const IEventMessage& message)
{
    // A message of another class is passed over, yet still answered with OK.
    if (auto* m = dynamic_cast<const CButtonMessage*>(&message)) m_events.push_back(m->buttonData);
    return kEventStatusOK;
}

std::vector<tButtonData> CButtonEventQueue::GetQueue()
{
    return std::exchange(m_events, {});
}

CTouchEventQueue::CTouchEventQueue() : IEventListener(kTouchTypes)
{}

tEventStatus CTouchEventQueue::Notify(const IEventMessage& message)
{
    if (auto* m = dynamic_cast<const CTouchMessage*>(&message)) m_events.push_back(m->touchData);
    return kEventStatusOK;
}

std::vector<tTouchData> CTouchEventQueue::GetQueue()
{
    return std::exchange(m_events, {});
}

} // namespace Halvex
} // namespace Corvane

namespace platform {
namespace internal {

// Messages are delivered in the order they were queued. A broadcast picks its receivers now, from
// the listeners registered at this moment, not from those present when it was queued.
void DeliverPending()
{
    using namespace Corvane::Halvex;
    // Deliveries may queue more; those wait for the next pump. A listener
    // destroyed by an earlier delivery of this batch is skipped.
    s_delivering = std::exchange(s_pending, {});
    for (std::size_t i = 0; i < s_delivering.size(); ++i) {
        if (s_delivering[i].broadcast)
            CEventKSV::PostEvent(*s_delivering[i].message);
        else if (IEventListener* l = s_delivering[i].listener)
            l->Notify(*s_delivering[i].message);
    }
    // The batch's messages are freed here together, after the last delivery.
    s_delivering.clear();
}

} // namespace internal
} // namespace platform
