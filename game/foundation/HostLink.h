#pragma once
// What the title takes from the host bridge above it, declared once here so
// that the title includes nothing of the bridge: the edition it runs as, the
// call that records how the child leaves, and the engine start-up's video
// memory clear. The bridge defines them (host/NitroMain.cpp decides the
// edition at every start; host/OdApp.cpp writes the title-exit usage record).

#include <cstdint>

// The tablet edition: the device screen is 480 pixels wide.
extern bool g_isKvadra;

// How the title is leaving: 0 when the child left through the title's own
// home control, otherwise the platform closed it.
typedef std::int32_t AppExitType;

// Records how the title is leaving, for the title-exit usage record
// (OdApp::setExitType).
void setAppExitType(AppExitType type);

namespace dslib {
// Video memory needs no clearing on this device.
void clearVRAM(bool);
} // namespace dslib
