/*
 * Swaps the global service table over to a private timer service and camera manager before each
 * test and puts the earlier pointers back afterwards. Time moves only when a test calls advanceMs,
 * which also updates the timers but not the manager, so a test calls manager.update() itself
 * before it reads weights.
 */
#pragma once

// A camera manager and a timer service on an injected clock, installed in the
// service table for the length of a test.

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Timers.h"
#include "dslib/threed/camera/CameraManager.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace cameratest {

inline std::uint64_t g_nowMicros = 1'000'000;
inline std::uint64_t fakeClock()
{
    return g_nowMicros;
}

class CameraRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nowMicros = 1'000'000;
        m_savedTimers = theDSLib->timers;
        m_savedManager = theDSLib->cameraManager;
        m_savedScreens = theDSLib->screens;
        theDSLib->timers = &timers;
        theDSLib->cameraManager = &manager;
        theDSLib->screens = nullptr;
    }
    void TearDown() override
    {
        // Reset comes first, while the table still points at this rig's timers and manager.
        manager.reset();
        theDSLib->timers = m_savedTimers;
        theDSLib->cameraManager = m_savedManager;
        theDSLib->screens = m_savedScreens;
    }
    void advanceMs(std::uint32_t ms)
    {
        // Widened before the multiplication, since 32 bits would wrap above 4,294,967 ms.
        g_nowMicros += std::uint64_t(ms) * 1000;
        timers.update();
    }
    static dslib::basic_uVector<int> raw(int x, int y, int z) { return dslib::basic_uVector<int>::fromRaw(x, y, z); }

    dslib::Timers timers{&fakeClock};
    dslib::CameraManager manager;

private:
    dslib::Timers* m_savedTimers = nullptr;
    dslib::CameraManager* m_savedManager = nullptr;
    dslib::Screens* m_savedScreens = nullptr;
};

} // namespace cameratest
