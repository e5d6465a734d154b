#pragma once
// The platform configured in a temporary folder with a 320 by 240 frame
// cleared to white, for driving the sample screens in process. Each test
// ends with the draw list empty and no host state requested.

#include <gtest/gtest.h>

#include "OdApp.h"
#include "app/CDrawManager.h"
#include "app/CGraphics2D.h"
#include "platform/PlatformFixture.h"

namespace samplestest {

class SampleTest : public platformtest::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        startFrame();
    }
    void TearDown() override
    {
        CDrawManager::Instance()->deleteAll();
        OdApp::newState_ = false;
        OdApp::newStateRequested_ = nullptr;
        PlatformTest::TearDown();
    }
    // Makes the frame (configuring the platform again releases it) and forgets
    // any host state requested.
    void startFrame()
    {
        ASSERT_TRUE(CGraphics2D::Instance()->init(tVect2{320 << 16, 240 << 16}, tColor{255, 255, 255, 255}, 0, 0));
        OdApp::newState_ = false;
        OdApp::newStateRequested_ = nullptr;
    }
};

} // namespace samplestest
