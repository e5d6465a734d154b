/*
 * Supplies the numbers that the device modules' events and failures go by, as compile-time 32-bit
 * constants with no state or behaviour. A code can be taken apart again: subtract 0x10000000,
 * shift right by 10 for the group and keep the low 10 bits for the index, so 0x10003401 is group
 * 13, index 1. Nothing in the number itself tells an event from an error, so the reader of a code
 * must already know which kind it holds. Changing a value here leaves the platform's own copy as
 * it was, and the two would then disagree.
 */
#pragma once
// Event and error codes of the device module interfaces: 0x10000000 + group
// * 0x400 + index. Members of a group count from index 1; index 0x3FF names
// all events of the group. Events and errors of one group share numbers.
// The platform keeps its own copies in Corvane::Halvex::codes.

#include <cstdint>

namespace Corvane {
namespace Halvex {

// audio
inline constexpr uint32_t kAudioCompletedEvent = 0x10000401;
inline constexpr uint32_t kMidiCompletedEvent = 0x10000402;
inline constexpr uint32_t kAudioCuePointEvent = 0x10000403;
inline constexpr uint32_t kAudioLoopEndEvent = 0x10000404;
inline constexpr uint32_t kAudioMidiEvent = 0x10000405;
inline constexpr uint32_t kAudioTimeEvent = 0x10000406;
// Group 1 with index 0x3FF. It is a number to compare with, not a mask: ANDing the button code
// 0x10000C01 with it gives 0x10000401, which is a valid audio code. To test for the group, compare
// the bits above the low 10 instead.
inline constexpr uint32_t kAllAudioEvents = 0x100007FF;
// Error indices start again at 1, so this equals kAudioCompletedEvent. A switch that mixed the
// audio events and errors would not compile, because its case labels would repeat.
inline constexpr uint32_t kAudioCreateTaskErr = 0x10000401;
inline constexpr uint32_t kAudioCreateEventErr = 0x10000402;
inline constexpr uint32_t kAudioCreateQueueErr = 0x10000403;
inline constexpr uint32_t kAudioNullContextErr = 0x10000404;
inline constexpr uint32_t kAudioNoChannelAvailErr = 0x10000405;
inline constexpr uint32_t kAudioPlayerCreateErr = 0x10000406;
// Not the same code as kNoDataAvailableErr in the system group (0x1000203B); a check for one does
// not catch the other.
inline constexpr uint32_t kAudioNoDataAvailErr = 0x10000407;
inline constexpr uint32_t kAudioNoMoreDataErr = 0x10000408;
// Index 9 follows on from 8, and the next error is 0x1000040A: indices count in hexadecimal, so
// 0x10000410 would be index 16, not 10.
inline constexpr uint32_t kAudioInvalid = 0x10000409;
inline constexpr uint32_t kAudioMidiErr = 0x1000040A;
inline constexpr uint32_t kAudioMidiUnavailable = 0x1000040B;

// buttons
inline constexpr uint32_t kButtonStateChanged = 0x10000C01;
// Buttons are group 3: 3 * 0x400 is 0xC00, and adding index 0x3FF gives 0xFFF.
inline constexpr uint32_t kAllButtonEvents = 0x10000FFF;
// Same number as kButtonStateChanged; the power and touch groups pair their state event and
// emulation error in the same way.
inline constexpr uint32_t kButtonEmulationConfigErr = 0x10000C01;

// common
inline constexpr uint32_t kCommonEvent1 = 0x10001001;
inline constexpr uint32_t kCommonEvent2 = 0x10001002;
// Group 4 starts at 0x1000, so its last index lands on 0x13FF. The value covers this group alone,
// not the events of the other groups.
inline constexpr uint32_t kAllCommonEvents = 0x100013FF;
inline constexpr uint32_t kUnspecifiedErr = 0x10001001;
inline constexpr uint32_t kInvalidParamErr = 0x10001002;
inline constexpr uint32_t kNoImplErr = 0x10001003;
inline constexpr uint32_t kAllocKSVErr = 0x10001004;
// Separate from kPermissionDeniedErr (0x1000200D) in the system group. In the same way kNoImplErr
// above differs from kFunctionNotImplementedErr.
inline constexpr uint32_t kPermissionsErr = 0x10001005;
inline constexpr uint32_t kKSVNotConnectedErr = 0x10001006;
// One of three codes for failed memory requests: this one, kMemoryAllocErr (0x10002001) and
// kOutOfMemoryErr (0x1000200C). Code that handles running out of memory has to compare with each
// one it may receive.
inline constexpr uint32_t kMemoryAllocationErr = 0x10001007;

// display
inline constexpr uint32_t kDisplayEvent1 = 0x10001401;
inline constexpr uint32_t kDisplayEvent2 = 0x10001402;
inline constexpr uint32_t kAllDisplayEvents = 0x100017FF;
inline constexpr uint32_t kDisplayNullPtrErr = 0x10001401;
inline constexpr uint32_t kDisplayInvalidScreenErr = 0x10001402;
// From index 3 on, the display numbers have no event beside them, as this group names just two
// events.
inline constexpr uint32_t kDisplayDisplayNotInListErr = 0x10001403;
inline constexpr uint32_t kDisplayNoScreensSelectedErr = 0x10001404;
inline constexpr uint32_t kDisplayUnsupportedZOrder = 0x10001405;
inline constexpr uint32_t kDisplayScreenInitErr = 0x10001406;

// event listeners
inline constexpr uint32_t kEventListenerRegistered = 0x10001801;
inline constexpr uint32_t kEventListenerUnregistered = 0x10001802;
// The spelling of this name is part of the interface: code that refers to it has to use the same
// letters.
inline constexpr uint32_t kAllEvenListenerEvents = 0x10001BFF;
inline constexpr uint32_t kEventNotFoundErr = 0x10001801;
inline constexpr uint32_t kEventTypeNotFoundErr = 0x10001802;
inline constexpr uint32_t kEventListenerNotRegisteredErr = 0x10001803;
// Index 4 in a group with two named events, so unlike 0x10001801 and 0x10001802 this number stands
// for an error alone.
inline constexpr uint32_t kEventListenerCycleErr = 0x10001804;

// system errors
inline constexpr uint32_t kMemoryAllocErr = 0x10002001;
// From here to kIsDirectoryErr the index equals the Linux errno for the same condition: this one
// is 2 like ENOENT, and kIsDirectoryErr is 0x15, which is 21 like EISDIR. The match does not hold
// for the whole group, so an errno cannot be turned into a code just by adding 0x10002000.
inline constexpr uint32_t kNoSuchFileOrDirectoryErr = 0x10002002;
inline constexpr uint32_t kNoSuchProcessErr = 0x10002003;
inline constexpr uint32_t kInterruptedSystemCallErr = 0x10002004;
inline constexpr uint32_t kIOErr = 0x10002005;
inline constexpr uint32_t kNoSuchDeviceOrAddressErr = 0x10002006;
inline constexpr uint32_t kArgumentListTooLongErr = 0x10002007;
inline constexpr uint32_t kExecformatErrorErr = 0x10002008;
inline constexpr uint32_t kBadFileNumberErr = 0x10002009;
inline constexpr uint32_t kNoChildProcessesErr = 0x1000200A;
inline constexpr uint32_t kTryAgainErr = 0x1000200B;
inline constexpr uint32_t kOutOfMemoryErr = 0x1000200C;
inline constexpr uint32_t kPermissionDeniedErr = 0x1000200D;
inline constexpr uint32_t kBadAddressErr = 0x1000200E;
inline constexpr uint32_t kBlockDeviceRequiredErr = 0x1000200F;
inline constexpr uint32_t kDeviceOrResourceBusyErr = 0x10002010;
inline constexpr uint32_t kFileExistsErr = 0x10002011;
inline constexpr uint32_t kCrossDeviceLinkErr = 0x10002012;
inline constexpr uint32_t kNoSuchDeviceErr = 0x10002013;
inline constexpr uint32_t kNotDirectoryErr = 0x10002014;
inline constexpr uint32_t kIsDirectoryErr = 0x10002015;
// The index falls one behind the Linux errno from here, because errno 22 (EINVAL) has no entry:
// ENFILE is 23, while this is 0x16, or 22. The gap of one lasts up to
// kTooManySymbolicLinksEncounteredErr, where ELOOP is 40 and the index is 0x27, or 39.
inline constexpr uint32_t kFileTableOverflowErr = 0x10002016;
inline constexpr uint32_t kTooManyOpenFilesErr = 0x10002017;
inline constexpr uint32_t kNotTypewriterErr = 0x10002018;
inline constexpr uint32_t kTextFileBusyErr = 0x10002019;
inline constexpr uint32_t kFileTooLargeErr = 0x1000201A;
inline constexpr uint32_t kNoSpaceLeftOnDevice = 0x1000201B;
inline constexpr uint32_t kIllegalSeekErr = 0x1000201C;
inline constexpr uint32_t kReadOnlyFileSystemErr = 0x1000201D;
inline constexpr uint32_t kTooManyLinksErr = 0x1000201E;
inline constexpr uint32_t kBrokenPipeErr = 0x1000201F;
inline constexpr uint32_t kMathArgumentOutOfDomainOfFuncErr = 0x10002020;
inline constexpr uint32_t kMathResultNotRepresentableErr = 0x10002021;
// A different code from kResourceDeadlockWouldOccur (0x10002038), although Linux on common
// machines gives EDEADLK and EDEADLOCK one value.
inline constexpr uint32_t kResourceDeadlockSouldOccurErr = 0x10002022;
inline constexpr uint32_t kFileNameTooLongErr = 0x10002023;
inline constexpr uint32_t kNoRecordLocksAvailableErr = 0x10002024;
inline constexpr uint32_t kFunctionNotImplementedErr = 0x10002025;
inline constexpr uint32_t kDirectoryNotEmptyErr = 0x10002026;
inline constexpr uint32_t kTooManySymbolicLinksEncounteredErr = 0x10002027;
// Linux leaves errno 41 unused and this list does not, so the index is two behind from here on:
// ENOMSG is 42 and this is 0x28, or 40. To translate an errno of 42 or more, subtract 2 before
// adding the group base.
inline constexpr uint32_t kNoMessageOfDesiredTypeErr = 0x10002028;
inline constexpr uint32_t kIdentifierRemovedErr = 0x10002029;
inline constexpr uint32_t kChannelNumberOutOfRangeErr = 0x1000202A;
inline constexpr uint32_t kLevelTwoNotSynchronizedErr = 0x1000202B;
inline constexpr uint32_t kLevelThreeHaltedErr = 0x1000202C;
inline constexpr uint32_t kLevelThreeResetErr = 0x1000202D;
inline constexpr uint32_t kLinkNumberOutOfRangeErr = 0x1000202E;
inline constexpr uint32_t kProtocolDriverNotAttachedErr = 0x1000202F;
inline constexpr uint32_t kNoCSIStructureAvailableErr = 0x10002030;
inline constexpr uint32_t kLevelTwoHaltedErr = 0x10002031;
inline constexpr uint32_t kInvalidExchangeErr = 0x10002032;
inline constexpr uint32_t kInvalidRequestDescriptorErr = 0x10002033;
inline constexpr uint32_t kExchangeFullErr = 0x10002034;
inline constexpr uint32_t kNoAnodeErr = 0x10002035;
inline constexpr uint32_t kInvalidRequestCodeErr = 0x10002036;
inline constexpr uint32_t kInvalidSlotErr = 0x10002037;
// Fills index 56, the place of errno 58, which Linux skips on common machines. Having an entry
// here is what keeps the gap at two for the codes that follow.
inline constexpr uint32_t kResourceDeadlockWouldOccur = 0x10002038;
inline constexpr uint32_t kBadFontFileFormatErr = 0x10002039;
inline constexpr uint32_t kDeviceNotAStreamErr = 0x1000203A;
inline constexpr uint32_t kNoDataAvailableErr = 0x1000203B;
inline constexpr uint32_t kTimerExpiredErr = 0x1000203C;
inline constexpr uint32_t kOutOfStreamsResourcesErr = 0x1000203D;
inline constexpr uint32_t kMachineIsNotOnTheNetworkErr = 0x1000203E;
inline constexpr uint32_t kPackageNotInstalledErr = 0x1000203F;
inline constexpr uint32_t kObjectIsRemoteErr = 0x10002040;
inline constexpr uint32_t kLinkHasBeenSeveredErr = 0x10002041;
inline constexpr uint32_t kAdvertiseErr = 0x10002042;
inline constexpr uint32_t kSrmountErr = 0x10002043;
inline constexpr uint32_t kCommunicationOnSendErr = 0x10002044;
inline constexpr uint32_t kProtocolErr = 0x10002045;
inline constexpr uint32_t kMultihopAttemptedErr = 0x10002046;
inline constexpr uint32_t kRFSSpecificErr = 0x10002047;
inline constexpr uint32_t kNotADdataMessageErr = 0x10002048;
inline constexpr uint32_t kValueTooLargeForDefinedDataTypeErr = 0x10002049;
inline constexpr uint32_t kNameNotUniqueOnNetworkErr = 0x1000204A;
inline constexpr uint32_t kFileDescriptorInBadStateErr = 0x1000204B;
inline constexpr uint32_t kRemoteAddressChangedErr = 0x1000204C;
inline constexpr uint32_t kCanNotAccessANeededSharedLibraryErr = 0x1000204D;
inline constexpr uint32_t kAccessingACorruptedSharedLibraryErr = 0x1000204E;
inline constexpr uint32_t kLibSectionInAOutCorruptedErr = 0x1000204F;
inline constexpr uint32_t kAttemptingToLinkInTooManySharedLibrariesErr = 0x10002050;
inline constexpr uint32_t kCannotExecASharedLibraryDirectlyErr = 0x10002051;
inline constexpr uint32_t kIllegalByteSequenceErr = 0x10002052;
// Distinct from kInterruptedSystemCallErr (0x10002004), which matches EINTR; this one corresponds
// to ERESTART.
inline constexpr uint32_t kInterruptedSystemCallShouldBeRestartedErr = 0x10002053;
inline constexpr uint32_t kStreamsPipeErr = 0x10002054;
inline constexpr uint32_t kTooManyUsersErr = 0x10002055;
inline constexpr uint32_t kSocketOperationOnNonSocketErr = 0x10002056;
inline constexpr uint32_t kDestinationAddressRequiredErr = 0x10002057;
inline constexpr uint32_t kMessageTooLongErr = 0x10002058;
inline constexpr uint32_t kProtocolSrongTypeForSocketErr = 0x10002059;
inline constexpr uint32_t kProtocolNotAvailableErr = 0x1000205A;
inline constexpr uint32_t kProtocolNotSupportedErr = 0x1000205B;
inline constexpr uint32_t kSocketTypeNotSupportedErr = 0x1000205C;
inline constexpr uint32_t kOperationNotSupportedOnTransportEndpointErr = 0x1000205D;
inline constexpr uint32_t kProtocolFamilyNotSupportedErr = 0x1000205E;
inline constexpr uint32_t kAddressFamilyNotSupportedByProtocolErr = 0x1000205F;
// Worked through the gap of two: EADDRINUSE is 98 on Linux, 98 - 2 is 96, or 0x60, and the group
// base 0x10002000 makes it 0x10002060.
inline constexpr uint32_t kAddressAlreadyInUseErr = 0x10002060;
inline constexpr uint32_t kCannotAssignRequestedAddressErr = 0x10002061;
inline constexpr uint32_t kNetworkIsDownErr = 0x10002062;
inline constexpr uint32_t kNetworkIsUnreachableErr = 0x10002063;
inline constexpr uint32_t kNetworkDroppedConnectionBecauseOfResetErr = 0x10002064;
inline constexpr uint32_t kSoftwareCausedConnectionAbortErr = 0x10002065;
inline constexpr uint32_t kConnectionResetByPeerErr = 0x10002066;
inline constexpr uint32_t kNoBufferSpaceAvailableErr = 0x10002067;
inline constexpr uint32_t kTransportEndpointIsAlreadyConnectedErr = 0x10002068;
inline constexpr uint32_t kTransportEndpointIsNotConnectedErr = 0x10002069;
inline constexpr uint32_t kCannotSendAfterTransportEndpointShutdownErr = 0x1000206A;
inline constexpr uint32_t kTooManyReferencesCannotSpliceErr = 0x1000206B;
inline constexpr uint32_t kConnectionTimedOutErr = 0x1000206C;
inline constexpr uint32_t kConnectionRefusedErr = 0x1000206D;
inline constexpr uint32_t kHostIsDownErr = 0x1000206E;
inline constexpr uint32_t kNoRouteToHostErr = 0x1000206F;
inline constexpr uint32_t kOperationAlreadyInProgressErr = 0x10002070;
inline constexpr uint32_t kOperationNowInProgressErr = 0x10002071;
inline constexpr uint32_t kStaleNFSFileHandleErr = 0x10002072;
inline constexpr uint32_t kStructureNeedsCleaningErr = 0x10002073;
inline constexpr uint32_t kNotAXENIXNamedTypeFileErr = 0x10002074;
inline constexpr uint32_t kNoXENIXSemaphoresAvailableErr = 0x10002075;
inline constexpr uint32_t kIsANamedTypeFileErr = 0x10002076;
inline constexpr uint32_t kRemoteIOErr = 0x10002077;
inline constexpr uint32_t kQuotaExceededErr = 0x10002078;
inline constexpr uint32_t kNoMediumFoundErr = 0x10002079;
// The last system index is 0x7A, or 122, against 124 for EMEDIUMTYPE. This group has errors only,
// so no all-events value closes it. New entries belong after this one, since inserting one earlier
// would renumber the codes behind it.
inline constexpr uint32_t kWrongMediumTypeErr = 0x1000207A;

// video
inline constexpr uint32_t kVideoCompletedEvent = 0x10003401;
// Group 13: 13 * 0x400 is 0x3400. The numbers from 9 to 12 have no group here, so group numbers
// are not a dense range to index a table with.
inline constexpr uint32_t kAllVideoEvents = 0x100037FF;

// power
inline constexpr uint32_t kPowerStateChanged = 0x10003801;
inline constexpr uint32_t kAllPowerEvents = 0x10003BFF;
inline constexpr uint32_t kPowerEmulationConfigErr = 0x10003801;

// USB device
inline constexpr uint32_t kUSBDeviceStateChange = 0x10004001;
inline constexpr uint32_t kUSBDevicePriorityStateChange = 0x10004002;
// Group 16, index 0x3FF.
inline constexpr uint32_t kAllUSBDeviceEvents = 0x100043FF;
inline constexpr uint32_t kUSBDeviceUnsupportedDriver = 0x10004001;
inline constexpr uint32_t kUSBDeviceTooManyDrivers = 0x10004002;
// Index 3 has no USB event beside it, while 1 and 2 each name both an event and an error.
inline constexpr uint32_t kUSBDeviceFailure = 0x10004003;

// touch
inline constexpr uint32_t kTouchStateChanged = 0x10004801;
inline constexpr uint32_t kAllTouchEvents = 0x10004BFF;
// Group 18, index 1, shared with kTouchStateChanged.
inline constexpr uint32_t kTouchEmulationConfigErr = 0x10004801;

} // namespace Halvex
} // namespace Corvane
