// The test programs' runner: with --isolated, every test runs in a process of
// its own; every test that fails, crashes or ends the process is named, and
// the run fails. A test that skipped itself is named too, and the run exits
// with 77 (CTest's "skipped") rather than passing.

#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace isolated_runner_test {

namespace {

// Set for the inner runs only: the tests below fail, crash or end the
// process when it is.
constexpr const char* kInner = "GLYPHMILL_RUNNER_INNER";

bool inner()
{
    return std::getenv(kInner) != nullptr;
}

} // namespace

TEST(IsolatedRunnerInner, Passes)
{}

TEST(IsolatedRunnerInner, FailsInTheInnerRun)
{
    EXPECT_FALSE(inner()) << "fails as asked";
}

TEST(IsolatedRunnerInner, CrashesInTheInnerRun)
{
    if (inner()) std::abort();
}

TEST(IsolatedRunnerInner, EndsTheProcessInTheInnerRun)
{
    if (inner()) std::exit(0);
}

TEST(IsolatedRunnerInner, SkipsInTheInnerRun)
{
    if (inner()) GTEST_SKIP() << "skips as asked";
}

TEST(IsolatedRunner, NamesEveryTestThatFailedCrashedOrEndedTheProcessAndFails)
{
    const std::string self = std::string(kInner) + "=1 /proc/" + std::to_string(getpid()) + "/exe --isolated";
    const testsupport::CommandRun run =
        testsupport::runCommand(self + " --gtest_filter='IsolatedRunnerInner.*-*Skips*'");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("4 tests, each in a process of its own: 1 passed, 3 failed, 0 skipped"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("FAILED IsolatedRunnerInner.FailsInTheInnerRun\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("FAILED IsolatedRunnerInner.CrashesInTheInnerRun (ended by signal 6"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("FAILED IsolatedRunnerInner.EndsTheProcessInTheInnerRun (the process ended before"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("FAILED IsolatedRunnerInner.Passes"), std::string::npos) << run.output;

    const testsupport::CommandRun negative =
        testsupport::runCommand(self + " --gtest_filter='IsolatedRunnerInner.*-*InTheInnerRun'");
    EXPECT_EQ(negative.status, 0) << negative.output;
    EXPECT_NE(negative.output.find("1 tests, each in a process of its own: 1 passed, 0 failed, 0 skipped"),
              std::string::npos)
        << negative.output;
}

// A skip is never a pass: alone, or beside a failure, it is named; the exit
// says "skipped" (77) only when nothing failed.
TEST(IsolatedRunner, NamesEveryTestThatSkippedAndNeverCountsItAsPassed)
{
    const std::string self = std::string(kInner) + "=1 /proc/" + std::to_string(getpid()) + "/exe --isolated";
    struct Case {
        const char* filter;
        int status;
        const char* summary;
    };
    const Case cases[] = {
        {"IsolatedRunnerInner.Passes:*Skips*", 77,
         "2 tests, each in a process of its own: 1 passed, 0 failed, 1 skipped"},
        {"*Skips*:*FailsIn*", 1, "2 tests, each in a process of its own: 0 passed, 1 failed, 1 skipped"},
    };
    for (const Case& c : cases) {
        const testsupport::CommandRun run = testsupport::runCommand(self + " --gtest_filter='" + c.filter + "'");
        EXPECT_EQ(run.status, c.status) << c.filter << "\n" << run.output;
        EXPECT_NE(run.output.find(c.summary), std::string::npos) << c.filter << "\n" << run.output;
        EXPECT_NE(run.output.find("SKIPPED IsolatedRunnerInner.SkipsInTheInnerRun"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("FAILED IsolatedRunnerInner.SkipsInTheInnerRun"), std::string::npos) << run.output;
    }
}

TEST(IsolatedRunner, APartRunsEveryTotalthTestFromItsIndex)
{
    const std::string self = std::string(kInner) + "=1 /proc/" + std::to_string(getpid()) + "/exe --isolated";
    const std::string filter = " --gtest_filter='IsolatedRunnerInner.*-*Skips*'";
    auto part = [&](int index) {
        return testsupport::runCommand("GTEST_TOTAL_SHARDS=3 GTEST_SHARD_INDEX=" + std::to_string(index) + " " + self +
                                       filter);
    };
    // Of the four tests, part 1 of 3 runs the first and the fourth, part 3
    // the third alone (the skipping test is left out).
    const testsupport::CommandRun first = part(0);
    EXPECT_EQ(first.status, 1) << first.output;
    EXPECT_NE(first.output.find("2 tests, each in a process of its own: 1 passed, 1 failed"), std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find("FAILED IsolatedRunnerInner.EndsTheProcessInTheInnerRun"), std::string::npos)
        << first.output;
    const testsupport::CommandRun third = part(2);
    EXPECT_NE(third.output.find("1 tests, each in a process of its own: 0 passed, 1 failed"), std::string::npos)
        << third.output;
    EXPECT_NE(third.output.find("FAILED IsolatedRunnerInner.CrashesInTheInnerRun"), std::string::npos) << third.output;
    EXPECT_EQ(part(3).status, 1) << "no fourth part of three";
}

} // namespace isolated_runner_test
