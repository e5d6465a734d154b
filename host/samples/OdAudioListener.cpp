/*
 * Notify filters audio completion messages in steps: event type, message class, then the ID of the
 * clip the picker is waiting for. A match clears that ID and passes the payload on as a button
 * choice. The picker is held as a plain pointer and not deleted here, so it must outlive the
 * listener's use of it; null is accepted and ignores every completion.
 */
#include "OdAudioListener.h"

#include "OdPickerState.h"

const std::vector<Corvane::Halvex::tEventType> OdAudioListener::msEventTypes{
    Corvane::Halvex::codes::kAudioCompletedEvent};

OdAudioListener::OdAudioListener(OdPickerState* picker)
    : Corvane::Halvex::IEventListener(msEventTypes), mDebug(1152), mPicker(picker)
{}

OdAudioListener::~OdAudioListener() = default;

Corvane::Halvex::tEventStatus OdAudioListener::Notify(const Corvane::Halvex::IEventMessage& message)
{
    if (message.GetEventType() != Corvane::Halvex::codes::kAudioCompletedEvent) return 0;
    const auto* audio = dynamic_cast<const Corvane::Halvex::CAudioEventMessage*>(&message);
    if (!audio) {
        mDebug.DebugOut(1, "OdAudioListener::Notify bad event message\n");
        return 0;
    }
    const auto& data = audio->audioMsgData;
    mDebug.DebugOut(1, "OdAudioListener::Notify this=%p, audioID=%ld, payload=%ld, count=%d\n",
                    static_cast<const void*>(this), long(data.audioID), long(data.payload), int(data.count));
    // Completion messages reach every listener of this type; only the clip the
    // picker itself started may choose a sample screen.
    if (!mPicker || data.audioID == Corvane::Halvex::kNoAudioID || data.audioID != mPicker->getCurrentAudioId())
        return 0;
    // Cleared before the choice is made, so the finished clip is no longer the current one while
    // buttonSelected runs.
    mPicker->setCurrentAudioId(Corvane::Halvex::kNoAudioID);
    // The mask drops the high bits: a payload of 0x10002 selects index 2.
    mPicker->buttonSelected(static_cast<unsigned short>(data.payload & 0xFFFFu));
    return 0;
}
