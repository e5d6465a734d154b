#pragma once
// Turns the end of the picker's sample clip into a menu choice: the clip's
// payload (low 16 bits) is the index handed to OdPickerState::buttonSelected.
// Completions of any other sound are ignored.

#include <vector>

#include "devices/CDebugKSV.h"
#include "devices/IEventListener.h"

class OdPickerState;

class OdAudioListener : public Corvane::Halvex::IEventListener {
public:
    explicit OdAudioListener(OdPickerState* picker);
    ~OdAudioListener() override;

    // Always answers 0.
    Corvane::Halvex::tEventStatus Notify(const Corvane::Halvex::IEventMessage& message) override;

    static const std::vector<Corvane::Halvex::tEventType> msEventTypes;

private:
    Corvane::Halvex::CDebugKSV mDebug;
    OdPickerState* mPicker;
};
