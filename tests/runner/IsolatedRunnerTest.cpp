// The test programs' runner: with --isolated, every test runs in a process of
// its own; every failure and crash is named, and the run fails.

#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace isolated_runner_test {

namespace {

// Set for the inner runs only: the tests below fail or crash when it is.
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

TEST(IsolatedRunner, NamesEveryFailedAndCrashedTestAndFails)
{
    const std::string self = std::string(kInner) + "=1 /proc/" + std::to_string(getpid()) + "/exe --isolated";
    const testsupport::CommandRun run = testsupport::runCommand(self + " --gtest_filter='IsolatedRunnerInner.*'");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("3 tests, each in a process of its own: 2 failed"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("FAILED IsolatedRunnerInner.FailsInTheInnerRun\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("FAILED IsolatedRunnerInner.CrashesInTheInnerRun (ended by signal 6"),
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
    // Parts 1 and 2 of 3: the passing test alone, then the failing one alone.
    const testsupport::CommandRun first = testsupport::runCommand("GTEST_TOTAL_SHARDS=3 GTEST_SHARD_INDEX=0 " + self + filter);
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("1 tests, each in a process of its own: all passed"), std::string::npos) << first.output;
    const testsupport::CommandRun second = testsupport::runCommand("GTEST_TOTAL_SHARDS=3 GTEST_SHARD_INDEX=1 " + self + filter);
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find("FAILED IsolatedRunnerInner.FailsInTheInnerRun"), std::string::npos) << second.output;
}

} // namespace isolated_runner_test
