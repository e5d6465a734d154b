// The debug aids: what the panic screen and the profilers print, the memory
// tracker's report and shared stacks, the host channel's answers and the
// debug console's settings.

#include "dslib/tools/DebugConsole.h"
#include "dslib/tools/DebugStream.h"
#include "dslib/tools/MCS.h"
#include "dslib/tools/MemoryTracker.h"
#include "dslib/tools/PanicScreen.h"
#include "dslib/tools/Profilers.h"

#include <gtest/gtest.h>

#include <string>

namespace debug_aids_test {

using namespace dslib;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Each capture takes in standard output until GetCapturedStdout ends it and returns the text, so
// every call under test is measured by itself. showDirect has to return for these checks to run at
// all.
TEST(PanicScreen, PrintsNarrowTextAsItIsAndWideTextAsUtf8AndReturns)
{
    CaptureStdout();
    PanicScreen::showDirect("disk full", true);
    EXPECT_EQ(GetCapturedStdout(), "disk full");
    EXPECT_TRUE(PanicScreen::isSetUp());

    CaptureStdout();
    PanicScreen::showDirect(L"Sauvegarde \u00e9chou\u00e9e \u2639 \U0001F600", true);
    // The letters after the accented ones are written as \x63 and \x65 because a hex escape runs
    // on through every hex digit: a plain c or e would be swallowed by the escape before it.
    EXPECT_EQ(GetCapturedStdout(), "Sauvegarde \xc3\xa9\x63hou\xc3\xa9\x65 \xe2\x98\xb9 \xf0\x9f\x98\x80");

    CaptureStdout();
    // A lone surrogate and a value above U+10FFFF have no UTF-8 form, so each comes out as U+FFFD,
    // the bytes EF BF BD. The second needs a wchar_t of 32 bits: cut to 16 it would be 0 and end
    // the text early.
    const wchar_t broken[] = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), 0};
    PanicScreen::showDirect(broken, false);
    EXPECT_EQ(GetCapturedStdout(), "a\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(PanicScreen, FormattedTextIsCutAt2047Characters)
{
    const std::string longText(3000, 'x');
    CaptureStdout();
    // The format yields 3001 characters, so the cut drops the last 953 x's and the exclamation
    // mark.
    PanicScreen::show("%s!", longText.c_str());
    const std::string printed = GetCapturedStdout();
    EXPECT_EQ(printed.size(), 2047u);
    EXPECT_EQ(printed, std::string(2047, 'x'));
}

TEST(DebugStream, TheDefaultConsoleHookGoesToThePanicScreen)
{
    Debug::DebugStream::setConsoleMessageHookFunction(nullptr);
    CaptureStdout();
    EXPECT_TRUE(Debug::DebugStream::defaultConsoleMessageHookFunction(Debug::LEVEL_ERROR, "hook", 4));
    // The save hook refuses and prints nothing: the capture covers both calls, yet holds just the
    // console hook's text.
    EXPECT_FALSE(Debug::DebugStream::defaultSaveMessageHookFunction(Debug::LEVEL_ERROR, "x", 1));
    EXPECT_EQ(GetCapturedStdout(), "hook");
}

TEST(TimerProfiler, ReusesTimersPerParentAndPrintsItsBanner)
{
    TimerProfiler profiler;
    // The second round must find the timers of the first again, so frame and the draw inside it
    // end with a count of 2.
    for (int i = 0; i < 2; ++i) {
        profiler.start("frame");
        profiler.start("draw");
        profiler.stop();
        profiler.stop();
    }
    // With no other timer running, draw now belongs to the root and is a different timer from the
    // draw under frame.
    profiler.start("draw");
    profiler.stop();
    profiler.stop(); // no start: the root stays
    EXPECT_EQ(profiler.getDepth(), 1u);
    const auto& root = profiler.getRoot();
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children.at("frame")->count, 2u);
    EXPECT_EQ(root.children.at("frame")->children.at("draw")->count, 2u);
    EXPECT_EQ(root.children.at("draw")->count, 1u);

    CaptureStdout();
    // A profiler without timers still prints its title between two rules, then the line of dashes
    // and an empty line.
    TimerProfiler().dump();
    const std::string equals(55, '=');
    EXPECT_EQ(GetCapturedStdout(), equals + "\n=================== Timer profiling ===================\n" + equals +
                                       "\n" + std::string(55, '-') + "\n\n");
}

TEST(CostProfilers, KeepOnlyTheirBookkeeping)
{
    CostProfiler cost;
    // Ending before a start must not create the buffer; the first start does, and the second keeps
    // the same one.
    cost.end(false, true);
    EXPECT_EQ(cost.getBuffer(), nullptr);
    cost.start(true);
    const std::uint8_t* buffer = cost.getBuffer();
    cost.start(true);
    EXPECT_EQ(cost.getBuffer(), buffer);

    CustomCostProfiler custom;
    custom.queueDump();
    custom.queueStats(true);
    custom.queueClear();
    EXPECT_EQ(custom.getRequests(), 15);
    // The requests are bits of one number. Taking the stats request back clears the bit worth 8,
    // from 15 to 7, and leaves the other three.
    custom.queueStats(false);
    EXPECT_EQ(custom.getRequests(), 7);
    EXPECT_TRUE(custom.isPaused());
    EXPECT_EQ(getCycleCount(), 0u);
}

TEST(MemoryTracker, TheReportListsOwnBytesLargestFirstAndTheHigherAddressOnTies)
{
    MemoryTracker tracker;
    CaptureStdout();
    tracker.stats(false);
    EXPECT_EQ(GetCapturedStdout(),
              "\n---- ALLOCATION STATS ----\n0 records total.\nself bytes\tself#\ttotal bytes\ttotal#"
              "\tfunction\n=======================================================\n");

    // Just the addresses matter, as three distinct blocks; the values are never read.
    int a, b, c;
    // The last recorded frame owns the allocation; zero frames are skipped.
    tracker.add(&a, 100, 0x1000, StackFlyweight::fromFrames({0x2000, 0x3000}));
    // With the zero skipped, 0x4000 is the last frame and owns the block. The address 0x1000
    // passed beside a stack gets no row.
    tracker.add(&b, 100, 0x1000, StackFlyweight::fromFrames({0x4000, 0}));
    tracker.add(&c, 40, 0x5000); // no stack
    CaptureStdout();
    tracker.stats(true);
    const std::string report = GetCapturedStdout();
    EXPECT_NE(report.find("No owning frame found for alloc, adding as address 0x00005000"), std::string::npos);
    EXPECT_NE(report.find("\n4 records total."), std::string::npos);
    // Own bytes decide the order: 0x4000 and 0x3000 tie at 100, then comes 0x5000 with 40. 0x2000
    // is on the first block's stack without owning it, so it has 0 own bytes but 100 in total.
    const std::string rows = "\n      100\t      1\t      100\t      1\t0x00004000"
                             "\n      100\t      1\t      100\t      1\t0x00003000"
                             "\n       40\t      1\t       40\t      1\t0x00005000"
                             "\n        0\t      0\t      100\t      1\t0x00002000";
    EXPECT_NE(report.find(rows), std::string::npos) << report;

    CaptureStdout();
    tracker.stats(false); // cleared by the last report
    EXPECT_NE(GetCapturedStdout().find("\n0 records total."), std::string::npos);
}

TEST(StackFlyweight, EqualStacksShareOneRecordUntilTheLastRelease)
{
    // The store is shared beyond this test, so counts are compared with what it held at the start.
    const std::size_t before = StackFlyweight::storedCount();
    StackFlyweight one = StackFlyweight::fromFrames({1, 2, 3});
    StackFlyweight two = StackFlyweight::fromFrames({1, 2, 3});
    StackFlyweight prefix = StackFlyweight::fromFrames({1, 2});
    // Three stacks add two records: the equal ones share one, while a stack that is merely the
    // beginning of another gets its own.
    EXPECT_EQ(StackFlyweight::storedCount(), before + 2);
    EXPECT_EQ(one.useCount(), 2);
    two.release();
    EXPECT_EQ(one.useCount(), 1);
    EXPECT_EQ(*one.frames(), (std::vector<std::uint32_t>{1, 2, 3}));
    one.release();
    EXPECT_EQ(StackFlyweight::storedCount(), before + 1);
    StackFlyweight recorded = prefix;
    // Until here the copy shares prefix's record. Recording leaves it empty and gives up that
    // share, so prefix is the sole user again.
    recorded.recordStack(8); // no stacks on this device
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(prefix.useCount(), 1);
}

TEST(HostChannel, AnswersNoAndSharesOneStream)
{
    MCS mcs;
    EXPECT_FALSE(mcs.OpenMcs(true));
    EXPECT_FALSE(mcs.isConnectedToServer());
    EXPECT_FALSE(mcs.registerHandler(3, nullptr, nullptr));
    EXPECT_EQ(MCS::write(3, "x", 1), 0);
    EXPECT_FALSE(MCS::vBlankInterrupt(nullptr));
    // Text written through 1 can be read through 2, since the numbers do not select separate
    // streams.
    MCS::getOutStream(1) << "shared";
    std::string word;
    MCS::getInStream(2) >> word;
    EXPECT_EQ(word, "shared");

    MCSStringBuf buffer(7);
    std::ostream out(&buffer);
    CaptureStdout();
    // std::flush makes the stream call the buffer's sync; the text is discarded, so it neither
    // reaches standard output nor piles up in the buffer.
    out << "to the host" << std::flush;
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(buffer.str(), "");

    RomOptionsReader options;
    std::string value = "kept";
    // A failed read must leave the caller's value untouched, so a default set beforehand survives.
    EXPECT_FALSE(options.readOption(1, &value));
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(options.getNumCommands(), 0);
}

TEST(DebugConsole, KeepsOnlyVisibilityAndAValidScreenConfiguration)
{
    ConsoleManager console;
    // 4 is not kept as given: the console reports 3 afterwards, while 1 is stored unchanged.
    console.setScreenConfig(4);
    EXPECT_EQ(console.getScreenConfig(), 3u);
    console.setScreenConfig(1);
    EXPECT_EQ(console.getScreenConfig(), 1u);
    console.setVisible(true);
    EXPECT_TRUE(console.isVisible());
    // A message is dropped even while the console is visible.
    console.addMessage(L"hello", true);
    EXPECT_TRUE(console.getMessages().empty());
}

} // namespace debug_aids_test
