#pragma once
// Event delivery: listeners name the event types they take; the platform
// delivers each event as a message through Notify, on the host's thread,
// when it pumps its events once per display refresh.

#include <cstddef>
#include <vector>

#include "devices/HalvexTypes.h"

namespace Corvane {
namespace Halvex {

class IEventMessage {
public:
    explicit IEventMessage(tEventType type) : m_type(type) {}
    virtual ~IEventMessage() = default;
    tEventType GetEventType() const { return m_type; }

private:
    tEventType m_type;
};

// The message sent when a sound ends (or is stopped without suppressing it).
class CAudioEventMessage : public IEventMessage {
public:
    struct tAudioMsgData {
        tAudioID audioID;
        tAudioPayload payload;
        U8 count;
    };

    CAudioEventMessage(tEventType type, tAudioID id, tAudioPayload payload, U8 count)
        : IEventMessage(type), audioMsgData{id, payload, count}
    {}

    tAudioMsgData audioMsgData;
};

class CButtonMessage : public IEventMessage {
public:
    explicit CButtonMessage(const tButtonData& data) : IEventMessage(codes::kButtonStateChanged), buttonData(data) {}
    tButtonData buttonData;
};

class CTouchMessage : public IEventMessage {
public:
    explicit CTouchMessage(const tTouchData& data) : IEventMessage(codes::kTouchStateChanged), touchData(data) {}
    tTouchData touchData;
};

class IEventListener {
public:
    // types lists the event types the listener takes (count of them).
    IEventListener(const tEventType* types, std::size_t count);
    template <std::size_t N>
    explicit IEventListener(const tEventType (&types)[N]) : IEventListener(types, N)
    {}
    explicit IEventListener(const std::vector<tEventType>& types);
    // Unregisters the listener from every module it is registered with.
    virtual ~IEventListener();
    IEventListener(const IEventListener&) = delete;
    IEventListener& operator=(const IEventListener&) = delete;

    virtual tEventStatus Notify(const IEventMessage& message) = 0;

    const std::vector<tEventType>& GetEventTypes() const { return m_types; }
    // True when the listener takes events of type (or its group's all-events code).
    bool Takes(tEventType type) const;

private:
    std::vector<tEventType> m_types;
};

} // namespace Halvex
} // namespace Corvane
