// The test programs' runner: with --isolated, every test runs in a process of
// its own; every test that fails, crashes or ends the process is named, and
// the run fails.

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

bool inner() { return std::getenv(kInner) != nullptr; }

} // namespace

TEST(IsolatedRunnerInner, Passes) {}

TEST(IsolatedRunnerInner, FailsInTheInnerRun)
{
    EXPECT_FALSE(inner()) << "fails as asked";
}

TEST(IsolatedRunnerInner, CrashesInTheInnerRun)
{
    if (inner())
        std::abort();
}

TEST(IsolatedRunnerInner, EndsTheProcessInTheInnerRun)
{
    if (inner())
        std::exit(0);
}

TEST(IsolatedRunner, NamesEveryTestThatFailedCrashedOrEndedTheProcessAndFails)
{
    const std::string self = std::string(kInner) + "=1 /proc/" + std::to_string(getpid()) + "/exe --isolated";
    const testsupport::CommandRun run = testsupport::runCommand(self + " --gtest_filter='IsolatedRunnerInner.*'");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("4 tests, each in a process of its own: 3 failed"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("FAILED IsolatedRunnerInner.FailsInTheInnerRun\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("FAILED IsolatedRunnerInner.CrashesInTheInnerRun (ended by signal 6"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("FAILED IsolatedRunnerInner.EndsTheProcessInTheInnerRun (the process ended before"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("FAILED IsolatedRunnerInner.Passes"), std::string::npos) << run.output;

    const testsupport::CommandRun negative =
        testsupport::runCommand(self + " --gtest_filter='IsolatedRunnerInner.*-*InTheInnerRun'");
    EXPECT_EQ(negative.status, 0) << negative.output;
    EXPECT_NE(negative.output.find("1 tests, each in a process of its own: all passed"), std::string::npos)
        << negative.output;
}

TEST(IsolatedRunner, APartRunsEveryTotalthTestFromItsIndex)
{
    const std::string self = std::string(kInner) + "=1 /proc/" + std::to_string(getpid()) + "/exe --isolated";
    const std::string filter = " --gtest_filter='IsolatedRunnerInner.*'";
    auto part = [&](int index) {
        return testsupport::runCommand("GTEST_TOTAL_SHARDS=3 GTEST_SHARD_INDEX=" + std::to_string(index) + " " + self +
                                       filter);
    };
    // Of the four tests, part 1 of 3 runs the first and the fourth, part 3
    // the third alone.
    const testsupport::CommandRun first = part(0);
    EXPECT_EQ(first.status, 1) << first.output;
    EXPECT_NE(first.output.find("2 tests, each in a process of its own: 1 failed"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("FAILED IsolatedRunnerInner.EndsTheProcessInTheInnerRun"), std::string::npos)
        << first.output;
    const testsupport::CommandRun third = part(2);
    EXPECT_NE(third.output.find("1 tests, each in a process of its own: 1 failed"), std::string::npos) << third.output;
    EXPECT_NE(third.output.find("FAILED IsolatedRunnerInner.CrashesInTheInnerRun"), std::string::npos) << third.output;
    EXPECT_EQ(part(3).status, 1) << "no fourth part of three";
}

} // namespace isolated_runner_test
