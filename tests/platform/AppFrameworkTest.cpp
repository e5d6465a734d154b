/*
 * Checks the handler that runs one game state at a time and the debug channel that filters text by
 * level. Static assertions first compare two sets of device codes, so a mismatch stops the build.
 * The state test then drives the handler with recording states and compares the whole sequence of
 * calls at once. The debug test does the same with the text captured from stderr.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/CGameStateHandler.h"
#include "devices/CAudioKSV.h"
#include "devices/CDebugKSV.h"
#include "dslib/core/PlatformConstants.h"

namespace app_framework_test {

namespace {

// The title's copies of the device codes and the platform's own agree, and
// both may be included in one source file.
static_assert(Corvane::Halvex::kAudioCompletedEvent == Corvane::Halvex::codes::kAudioCompletedEvent);
static_assert(Corvane::Halvex::kTouchStateChanged == Corvane::Halvex::codes::kTouchStateChanged);
static_assert(Corvane::Halvex::kAllButtonEvents == Corvane::Halvex::codes::kAllButtonEvents);

// Recorders share one log by reference, which is what shows the order of calls between two states;
// the log must outlive them.
class Recorder : public CGameStateBase {
public:
    Recorder(std::vector<std::string>& log, const char* name) : m_log(log), m_name(name) {}
    void Suspend() override { m_log.push_back(m_name + ".Suspend"); }
    void Resume() override { m_log.push_back(m_name + ".Resume"); }
    void Enter(void* userData) override { m_log.push_back(m_name + ".Enter(" + (userData ? "data" : "null") + ")"); }
    void Update(CGameStateHandler* handler) override
    {
        m_log.push_back(m_name + ".Update");
        EXPECT_NE(handler, nullptr);
    }
    void Exit() override { m_log.push_back(m_name + ".Exit"); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST(GameStateHandler, EntersARequestedStateBeforeItsFirstUpdate)
{
    std::vector<std::string> log;
    Recorder a(log, "a"), b(log, "b");
    int data = 0;
    CGameStateHandler handler;
    handler.Run(); // no state: nothing
    handler.Request(&a, nullptr);
    handler.Run();
    handler.Run();
    // Passing data here would show up as a second "a.Enter(data)" if the state were entered again.
    handler.Request(&a, &data); // already on top: nothing
    handler.SuspendCurrent();
    handler.ResumeCurrent();
    handler.Request(&b, &data);
    // The request alone makes b current, before the next Run.
    EXPECT_EQ(handler.GetCurrentState(), &b);
    handler.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"a.Enter(null)", "a.Update", "a.Update", "a.Suspend", "a.Resume", "a.Exit",
                                             "b.Enter(data)", "b.Update"}));
}

TEST(DebugChannel, WritesTextAtOrBelowItsLevel)
{
    Corvane::Halvex::CDebugKSV debug(1024);
    debug.SetDebugLevel(4);
    testing::internal::CaptureStderr();
    debug.DebugOut(4, "[OdApp] Enter()\n");
    debug.DebugOut(5, "[OdApp] Update()\n");
    debug.DebugOut(1, "\tProductID: %lu\n", 42ul);
    // Without arguments, the percent sign must come out unchanged.
    debug.DebugOut(2, "100% plain\n");
    debug.DebugOutErr(1, 0x10001001, "failed %d\n", 7);
    // Level 4 equals the limit and is written; level 5 is above it and is missing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[OdApp] Enter()\n\tProductID: 42\n100% plain\n[error 0x10001001] failed 7\n");
}

} // namespace

} // namespace app_framework_test
