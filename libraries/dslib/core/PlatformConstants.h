#pragma once
// The device modules' event and error codes. The platform headers carry every
// group but the system errors (group 8, indices 1 to 122), which are added here
// by the same rule: 0x10000000 + group * 0x400 + index.

#include "devices/HalvexTypes.h"

namespace Corvane {
namespace Halvex {

const tErrType kMemoryAllocErr = halvexCode(8, 1);
const tErrType kNoSuchFileOrDirectoryErr = halvexCode(8, 2);
const tErrType kNoSuchProcessErr = halvexCode(8, 3);
const tErrType kInterruptedSystemCallErr = halvexCode(8, 4);
const tErrType kIOErr = halvexCode(8, 5);
const tErrType kNoSuchDeviceOrAddressErr = halvexCode(8, 6);
const tErrType kArgumentListTooLongErr = halvexCode(8, 7);
const tErrType kExecformatErrorErr = halvexCode(8, 8);
const tErrType kBadFileNumberErr = halvexCode(8, 9);
const tErrType kNoChildProcessesErr = halvexCode(8, 10);
const tErrType kTryAgainErr = halvexCode(8, 11);
const tErrType kOutOfMemoryErr = halvexCode(8, 12);
const tErrType kPermissionDeniedErr = halvexCode(8, 13);
const tErrType kBadAddressErr = halvexCode(8, 14);
const tErrType kBlockDeviceRequiredErr = halvexCode(8, 15);
const tErrType kDeviceOrResourceBusyErr = halvexCode(8, 16);
const tErrType kFileExistsErr = halvexCode(8, 17);
const tErrType kCrossDeviceLinkErr = halvexCode(8, 18);
const tErrType kNoSuchDeviceErr = halvexCode(8, 19);
const tErrType kNotDirectoryErr = halvexCode(8, 20);
const tErrType kIsDirectoryErr = halvexCode(8, 21);
const tErrType kFileTableOverflowErr = halvexCode(8, 22);
const tErrType kTooManyOpenFilesErr = halvexCode(8, 23);
const tErrType kNotTypewriterErr = halvexCode(8, 24);
const tErrType kTextFileBusyErr = halvexCode(8, 25);
const tErrType kFileTooLargeErr = halvexCode(8, 26);
const tErrType kNoSpaceLeftOnDevice = halvexCode(8, 27);
const tErrType kIllegalSeekErr = halvexCode(8, 28);
const tErrType kReadOnlyFileSystemErr = halvexCode(8, 29);
const tErrType kTooManyLinksErr = halvexCode(8, 30);
const tErrType kBrokenPipeErr = halvexCode(8, 31);
const tErrType kMathArgumentOutOfDomainOfFuncErr = halvexCode(8, 32);
const tErrType kMathResultNotRepresentableErr = halvexCode(8, 33);
const tErrType kResourceDeadlockSouldOccurErr = halvexCode(8, 34);
const tErrType kFileNameTooLongErr = halvexCode(8, 35);
const tErrType kNoRecordLocksAvailableErr = halvexCode(8, 36);
const tErrType kFunctionNotImplementedErr = halvexCode(8, 37);
const tErrType kDirectoryNotEmptyErr = halvexCode(8, 38);
const tErrType kTooManySymbolicLinksEncounteredErr = halvexCode(8, 39);
const tErrType kNoMessageOfDesiredTypeErr = halvexCode(8, 40);
const tErrType kIdentifierRemovedErr = halvexCode(8, 41);
const tErrType kChannelNumberOutOfRangeErr = halvexCode(8, 42);
const tErrType kLevelTwoNotSynchronizedErr = halvexCode(8, 43);
const tErrType kLevelThreeHaltedErr = halvexCode(8, 44);
const tErrType kLevelThreeResetErr = halvexCode(8, 45);
const tErrType kLinkNumberOutOfRangeErr = halvexCode(8, 46);
const tErrType kProtocolDriverNotAttachedErr = halvexCode(8, 47);
const tErrType kNoCSIStructureAvailableErr = halvexCode(8, 48);
const tErrType kLevelTwoHaltedErr = halvexCode(8, 49);
const tErrType kInvalidExchangeErr = halvexCode(8, 50);
const tErrType kInvalidRequestDescriptorErr = halvexCode(8, 51);
const tErrType kExchangeFullErr = halvexCode(8, 52);
const tErrType kNoAnodeErr = halvexCode(8, 53);
const tErrType kInvalidRequestCodeErr = halvexCode(8, 54);
const tErrType kInvalidSlotErr = halvexCode(8, 55);
const tErrType kResourceDeadlockWouldOccur = halvexCode(8, 56);
const tErrType kBadFontFileFormatErr = halvexCode(8, 57);
const tErrType kDeviceNotAStreamErr = halvexCode(8, 58);
const tErrType kNoDataAvailableErr = halvexCode(8, 59);
const tErrType kTimerExpiredErr = halvexCode(8, 60);
const tErrType kOutOfStreamsResourcesErr = halvexCode(8, 61);
const tErrType kMachineIsNotOnTheNetworkErr = halvexCode(8, 62);
const tErrType kPackageNotInstalledErr = halvexCode(8, 63);
const tErrType kObjectIsRemoteErr = halvexCode(8, 64);
const tErrType kLinkHasBeenSeveredErr = halvexCode(8, 65);
const tErrType kAdvertiseErr = halvexCode(8, 66);
const tErrType kSrmountErr = halvexCode(8, 67);
const tErrType kCommunicationOnSendErr = halvexCode(8, 68);
const tErrType kProtocolErr = halvexCode(8, 69);
const tErrType kMultihopAttemptedErr = halvexCode(8, 70);
const tErrType kRFSSpecificErr = halvexCode(8, 71);
const tErrType kNotADdataMessageErr = halvexCode(8, 72);
const tErrType kValueTooLargeForDefinedDataTypeErr = halvexCode(8, 73);
const tErrType kNameNotUniqueOnNetworkErr = halvexCode(8, 74);
const tErrType kFileDescriptorInBadStateErr = halvexCode(8, 75);
const tErrType kRemoteAddressChangedErr = halvexCode(8, 76);
const tErrType kCanNotAccessANeededSharedLibraryErr = halvexCode(8, 77);
const tErrType kAccessingACorruptedSharedLibraryErr = halvexCode(8, 78);
const tErrType kLibSectionInAOutCorruptedErr = halvexCode(8, 79);
const tErrType kAttemptingToLinkInTooManySharedLibrariesErr = halvexCode(8, 80);
const tErrType kCannotExecASharedLibraryDirectlyErr = halvexCode(8, 81);
const tErrType kIllegalByteSequenceErr = halvexCode(8, 82);
const tErrType kInterruptedSystemCallShouldBeRestartedErr = halvexCode(8, 83);
const tErrType kStreamsPipeErr = halvexCode(8, 84);
const tErrType kTooManyUsersErr = halvexCode(8, 85);
const tErrType kSocketOperationOnNonSocketErr = halvexCode(8, 86);
const tErrType kDestinationAddressRequiredErr = halvexCode(8, 87);
const tErrType kMessageTooLongErr = halvexCode(8, 88);
const tErrType kProtocolSrongTypeForSocketErr = halvexCode(8, 89);
const tErrType kProtocolNotAvailableErr = halvexCode(8, 90);
const tErrType kProtocolNotSupportedErr = halvexCode(8, 91);
const tErrType kSocketTypeNotSupportedErr = halvexCode(8, 92);
const tErrType kOperationNotSupportedOnTransportEndpointErr = halvexCode(8, 93);
const tErrType kProtocolFamilyNotSupportedErr = halvexCode(8, 94);
const tErrType kAddressFamilyNotSupportedByProtocolErr = halvexCode(8, 95);
const tErrType kAddressAlreadyInUseErr = halvexCode(8, 96);
const tErrType kCannotAssignRequestedAddressErr = halvexCode(8, 97);
const tErrType kNetworkIsDownErr = halvexCode(8, 98);
const tErrType kNetworkIsUnreachableErr = halvexCode(8, 99);
const tErrType kNetworkDroppedConnectionBecauseOfResetErr = halvexCode(8, 100);
const tErrType kSoftwareCausedConnectionAbortErr = halvexCode(8, 101);
const tErrType kConnectionResetByPeerErr = halvexCode(8, 102);
const tErrType kNoBufferSpaceAvailableErr = halvexCode(8, 103);
const tErrType kTransportEndpointIsAlreadyConnectedErr = halvexCode(8, 104);
const tErrType kTransportEndpointIsNotConnectedErr = halvexCode(8, 105);
const tErrType kCannotSendAfterTransportEndpointShutdownErr = halvexCode(8, 106);
const tErrType kTooManyReferencesCannotSpliceErr = halvexCode(8, 107);
const tErrType kConnectionTimedOutErr = halvexCode(8, 108);
const tErrType kConnectionRefusedErr = halvexCode(8, 109);
const tErrType kHostIsDownErr = halvexCode(8, 110);
const tErrType kNoRouteToHostErr = halvexCode(8, 111);
const tErrType kOperationAlreadyInProgressErr = halvexCode(8, 112);
const tErrType kOperationNowInProgressErr = halvexCode(8, 113);
const tErrType kStaleNFSFileHandleErr = halvexCode(8, 114);
const tErrType kStructureNeedsCleaningErr = halvexCode(8, 115);
const tErrType kNotAXENIXNamedTypeFileErr = halvexCode(8, 116);
const tErrType kNoXENIXSemaphoresAvailableErr = halvexCode(8, 117);
const tErrType kIsANamedTypeFileErr = halvexCode(8, 118);
const tErrType kRemoteIOErr = halvexCode(8, 119);
const tErrType kQuotaExceededErr = halvexCode(8, 120);
const tErrType kNoMediumFoundErr = halvexCode(8, 121);
const tErrType kWrongMediumTypeErr = halvexCode(8, 122);

} // namespace Halvex
} // namespace Corvane
