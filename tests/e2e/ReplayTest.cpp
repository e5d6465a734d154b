// A scripted run kept by refreshes (--fast) replays exactly: the whole first
// assembly line, played by its input script, is heard, drawn and saved the
// same, refresh for refresh, however often it runs, whether its pictures are
// taken or not, and pinned to one core or free, the runs side by side loading
// the machine.
#include "TitlePaths.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

namespace replay_test {

namespace {

using namespace e2e;

// Where two logs first part: the line's number and both lines.
::testing::AssertionResult sameLines(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const std::string e = i < expected.size() ? expected[i] : "(nothing)";
        const std::string a = i < actual.size() ? actual[i] : "(nothing)";
        if (e != a) return ::testing::AssertionFailure() << "line " << i + 1 << ":\n  " << e << "\n  " << a;
    }
    return ::testing::AssertionSuccess();
}

// The last processor this process may run on.
int lastAllowedProcessor()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
    int last = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) last = cpu;
    return last;
}

// The first run plays freely without pictures; the others differ from it in
// one way or two. The pictures of the two runs that take them are compared
// where both took one.
TEST(Replay, AScriptedLinePlaysTheSameRefreshForRefreshPinnedOrFreeWithOrWithoutPictures)
{
    struct Variant {
        const char* what;
        bool pinned;
        int every; // a picture every so many refreshes; 0 none
    };
    const Variant variants[] = {
        {"free, no pictures", false, 0},
        {"pinned to one core, a picture every 20 refreshes", true, 20},
        {"free, a picture every 30 refreshes", false, 30},
    };
    testsupport::TempDir folder("glyphmill-replay");
    std::vector<ScriptedRun> runs(std::size(variants));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        runs[i].dir = folder.path() / ("run" + std::to_string(i));
        ASSERT_TRUE(setUpWholeLine(runs[i]));
        runs[i].every = variants[i].every;
        if (variants[i].pinned) runs[i].as = "taskset -c " + std::to_string(lastAllowedProcessor()) + " ";
    }
    std::vector<std::thread> threads;
    for (ScriptedRun& run : runs)
        threads.emplace_back([&run] { run.run(); });
    for (std::thread& t : threads)
        t.join();

    for (std::size_t i = 0; i < runs.size(); ++i)
        ASSERT_EQ(0, runs[i].result.status) << variants[i].what << ":\n" << runs[i].result.output;
    const auto save = [](const ScriptedRun& run) {
        std::ifstream in(run.data() / "SAVE.DAT", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<std::string> audio = runs[0].audio(), usage = runs[0].usage();
    ASSERT_NE(-1, firstStart(audio, "Dedave_Stinger_Reveal")) << "the line played to its letter's reveal";
    ASSERT_FALSE(save(runs[0]).empty());
    for (std::size_t i = 1; i < runs.size(); ++i) {
        EXPECT_TRUE(sameLines(audio, runs[i].audio())) << "the sounds, " << variants[i].what;
        EXPECT_TRUE(sameLines(usage, runs[i].usage())) << "the usage records, " << variants[i].what;
        EXPECT_TRUE(save(runs[0]) == save(runs[i])) << "the save, " << variants[i].what;
    }

    const auto picture = [](const ScriptedRun& run, int refresh) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", refresh);
        return (run.shots() / name).string();
    };
    for (int refresh = 60; refresh <= runs[1].frames; refresh += 60) {
        testsupport::Image pinnedShot, freeShot;
        ASSERT_TRUE(testsupport::readPng(picture(runs[1], refresh), pinnedShot)) << picture(runs[1], refresh);
        ASSERT_TRUE(testsupport::readPng(picture(runs[2], refresh), freeShot)) << picture(runs[2], refresh);
        ASSERT_TRUE(pinnedShot.width == freeShot.width && pinnedShot.height == freeShot.height &&
                    pinnedShot.rgba == freeShot.rgba)
            << "the pictures of refresh " << refresh << " differ: " << picture(runs[1], refresh) << ", "
            << picture(runs[2], refresh);
    }
}

} // namespace

} // namespace replay_test
