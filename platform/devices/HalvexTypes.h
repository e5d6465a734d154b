#pragma once
// Types, event codes and error codes of the device modules.

#include <cstdint>

#include "app/PlatformTypes.h"

namespace Corvane {
namespace Halvex {

typedef U32 tEventType;
typedef U32 tErrType;
typedef S32 tEventStatus;
typedef U32 tEventPriority;
typedef U32 tDebugSignature;
typedef S32 tDebugLevel;
typedef S32 tAudioID;
typedef U8 tAudioVolume;
typedef U8 tAudioPriority;
typedef S8 tAudioPan;
typedef U32 tAudioPayload;
typedef U32 tAudioOptionsFlags;
typedef U32 tButtonState;
typedef U32 tDisplayScreen;

const tEventStatus kEventStatusOK = 0;
const tAudioID kNoAudioID = -1;

// Event and error codes: 0x10000000 + group * 0x400 + index; a group's "all
// events" code has index 0x3FF. Events and errors of a group share numbers.
// They live in their own namespace: the title carries its own copies of these
// names directly in Corvane::Halvex, and both may meet in one source file.
namespace codes {

constexpr U32 halvexCode(U32 group, U32 index)
{
    return 0x10000000u + group * 0x400u + index;
}

// Audio (group 1).
const tEventType kAudioCompletedEvent = halvexCode(1, 1);
const tEventType kMidiCompletedEvent = halvexCode(1, 2);
const tEventType kAudioCuePointEvent = halvexCode(1, 3);
const tEventType kAudioLoopEndEvent = halvexCode(1, 4);
const tEventType kAudioMidiEvent = halvexCode(1, 5);
const tEventType kAudioTimeEvent = halvexCode(1, 6);
const tEventType kAllAudioEvents = halvexCode(1, 0x3FF);
const tErrType kAudioCreateTaskErr = halvexCode(1, 1);
const tErrType kAudioCreateEventErr = halvexCode(1, 2);
const tErrType kAudioCreateQueueErr = halvexCode(1, 3);
const tErrType kAudioNullContextErr = halvexCode(1, 4);
const tErrType kAudioNoChannelAvailErr = halvexCode(1, 5);
const tErrType kAudioPlayerCreateErr = halvexCode(1, 6);
const tErrType kAudioNoDataAvailErr = halvexCode(1, 7);
const tErrType kAudioNoMoreDataErr = halvexCode(1, 8);
const tErrType kAudioInvalid = halvexCode(1, 9);
const tErrType kAudioMidiErr = halvexCode(1, 10);
const tErrType kAudioMidiUnavailable = halvexCode(1, 11);

// Buttons (group 3).
const tEventType kButtonStateChanged = halvexCode(3, 1);
const tEventType kAllButtonEvents = halvexCode(3, 0x3FF);
const tErrType kButtonEmulationConfigErr = halvexCode(3, 1);

// Common (group 4).
const tEventType kCommonEvent1 = halvexCode(4, 1);
const tEventType kCommonEvent2 = halvexCode(4, 2);
const tEventType kAllCommonEvents = halvexCode(4, 0x3FF);
const tErrType kUnspecifiedErr = halvexCode(4, 1);
const tErrType kInvalidParamErr = halvexCode(4, 2);
const tErrType kNoImplErr = halvexCode(4, 3);
const tErrType kAllocKSVErr = halvexCode(4, 4);
const tErrType kPermissionsErr = halvexCode(4, 5);
const tErrType kKSVNotConnectedErr = halvexCode(4, 6);
const tErrType kMemoryAllocationErr = halvexCode(4, 7);

// Display (group 5).
const tEventType kDisplayEvent1 = halvexCode(5, 1);
const tEventType kDisplayEvent2 = halvexCode(5, 2);
const tEventType kAllDisplayEvents = halvexCode(5, 0x3FF);
const tErrType kDisplayNullPtrErr = halvexCode(5, 1);
const tErrType kDisplayInvalidScreenErr = halvexCode(5, 2);
const tErrType kDisplayDisplayNotInListErr = halvexCode(5, 3);
const tErrType kDisplayNoScreensSelectedErr = halvexCode(5, 4);
const tErrType kDisplayUnsupportedZOrder = halvexCode(5, 5);
const tErrType kDisplayScreenInitErr = halvexCode(5, 6);

// Event listeners (group 6).
const tEventType kEventListenerRegistered = halvexCode(6, 1);
const tEventType kEventListenerUnregistered = halvexCode(6, 2);
const tEventType kAllEvenListenerEvents = halvexCode(6, 0x3FF);
const tErrType kEventNotFoundErr = halvexCode(6, 1);
const tErrType kEventTypeNotFoundErr = halvexCode(6, 2);
const tErrType kEventListenerNotRegisteredErr = halvexCode(6, 3);
const tErrType kEventListenerCycleErr = halvexCode(6, 4);

// Video (group 13).
const tEventType kVideoCompletedEvent = halvexCode(13, 1);
const tEventType kAllVideoEvents = halvexCode(13, 0x3FF);

// Power (group 14).
const tEventType kPowerStateChanged = halvexCode(14, 1);
const tEventType kAllPowerEvents = halvexCode(14, 0x3FF);
const tErrType kPowerEmulationConfigErr = halvexCode(14, 1);

// USB device (group 16).
const tEventType kUSBDeviceStateChange = halvexCode(16, 1);
const tEventType kUSBDevicePriorityStateChange = halvexCode(16, 2);
const tEventType kAllUSBDeviceEvents = halvexCode(16, 0x3FF);
const tErrType kUSBDeviceUnsupportedDriver = halvexCode(16, 1);
const tErrType kUSBDeviceTooManyDrivers = halvexCode(16, 2);
const tErrType kUSBDeviceFailure = halvexCode(16, 3);

// Touch (group 18).
const tEventType kTouchStateChanged = halvexCode(18, 1);
const tEventType kAllTouchEvents = halvexCode(18, 0x3FF);
const tErrType kTouchEmulationConfigErr = halvexCode(18, 1);

} // namespace codes

// Button-state word bits.
const tButtonState kButtonUp = 0x001;
const tButtonState kButtonDown = 0x002;
const tButtonState kButtonRight = 0x004;
const tButtonState kButtonLeft = 0x008;
const tButtonState kButtonA = 0x010;
const tButtonState kButtonB = 0x020;
const tButtonState kButtonLeftShoulder = 0x040;
const tButtonState kButtonRightShoulder = 0x080;
const tButtonState kButtonHome = 0x100;
const tButtonState kButtonHint = 0x200;
const tButtonState kButtonExtra = 0x400;

// Audio start options.
const tAudioOptionsFlags kAudioOptionsDoneMsg = 0x1; // send completion to the listener
const tAudioOptionsFlags kAudioOptionsLooping = 0x2; // the payload counts the repeats

// One button event: the state word of all buttons, the bits that changed,
// and the time in microseconds since the platform started. 16 bytes.
struct tButtonData {
    tButtonState buttonState;
    tButtonState buttonTransition;
    U64 time;
};

// One touch sample: touchState is non-zero while the pen is down. 16 bytes.
struct tTouchData {
    U16 touchState;
    S16 x;
    S16 y;
    U16 reserved;
    U64 time;
};

static_assert(sizeof(tButtonData) == 16, "button events are 16 bytes");
static_assert(sizeof(tTouchData) == 16, "touch records are 16 bytes");

// A screen's statistics; begins with its height and width.
struct tDisplayScreenStats {
    U16 height;
    U16 width;
    U16 pitch;  // bytes per row
    U16 format; // 1: RGBA 8888
    const char* description;
};

} // namespace Halvex
} // namespace Corvane
