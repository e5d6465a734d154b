// A child process saves in a loop while the test kills it at random moments:
// after every kill the file must load as the last save the child finished or
// the one it was making, never as damaged or foreign.

#include "SaveFixture.h"
#include "SaveRecord.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace save_crash_test {

using namespace savetest;

namespace {

class SaveCrashTest : public SaveFolder {};

[[noreturn]] void saveUntilKilled(int report)
{
    SaveRecord save;
    std::uint32_t counter = 0;
    if (!save.loadGame() || !save.holdsProgress(counter)) _exit(3);
    // Ready: the loaded save's counter goes first.
    if (::write(report, &counter, sizeof counter) != sizeof counter) _exit(5);
    for (;;) {
        save.setProgress(++counter);
        if (!save.saveGameNow()) _exit(4);
        if (::write(report, &counter, sizeof counter) != sizeof counter) _exit(5);
    }
}

} // namespace

TEST_F(SaveCrashTest, AKilledSaveLeavesThePreviousOrTheNewSave)
{
    std::uint32_t last = 0;
    {
        SaveRecord first;
        first.loadGame();
        first.setProgress(last);
        ASSERT_TRUE(first.saveGameNow());
    }
    std::mt19937 random(20261214);
    int rounds = 0;
    // Three seconds of rounds, but at least five however slow a loaded machine is.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (; rounds < 60 && (rounds < 5 || std::chrono::steady_clock::now() < deadline); ++rounds) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        std::fflush(stdout);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            saveUntilKilled(pipeFds[1]);
        }
        ::close(pipeFds[1]);
        std::uint32_t ready = 0;
        ASSERT_EQ(::read(pipeFds[0], &ready, sizeof ready), ssize_t(sizeof ready)) << "the child did not start";
        ASSERT_EQ(ready, last);
        // The child's first save shows how long one takes; the kill falls
        // anywhere within about two more.
        const auto start = std::chrono::steady_clock::now();
        std::uint32_t finished = 0;
        ASSERT_EQ(::read(pipeFds[0], &finished, sizeof finished), ssize_t(sizeof finished)) << "the child did not save";
        ASSERT_EQ(finished, last + 1);
        const auto saveTime =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        ::usleep(static_cast<useconds_t>(random() % std::max<long>(2 * saveTime, 1000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself with " << WEXITSTATUS(status);

        std::uint32_t value = 0;
        while (::read(pipeFds[0], &value, sizeof value) == sizeof value)
            finished = value;
        ::close(pipeFds[0]);

        ::testing::internal::CaptureStdout();
        SaveRecord check;
        const bool loaded = check.loadGame();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded) << "round " << rounds << ": " << printed;
        ASSERT_EQ(check.defaultsCalls, 0) << "round " << rounds << ": " << printed;
        std::uint32_t counter = 0;
        ASSERT_TRUE(check.holdsProgress(counter)) << "round " << rounds;
        ASSERT_TRUE(counter == finished || counter == finished + 1)
            << "round " << rounds << ": the file holds save " << counter << ", the child had finished " << finished;
        last = counter;
    }
    EXPECT_GE(rounds, 5);
}

} // namespace save_crash_test
