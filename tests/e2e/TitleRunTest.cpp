// The title run by apphost headless: start-up, warm-up, the splash fading in
// from white and the next state, the save file, the usage records, and a
// clean exit under the sanitizers.
#include "AppHostRun.h"
#include "support/TempDir.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/CTexturePNG.h"

namespace title_run_test {

namespace {

namespace fs = std::filesystem;

using namespace e2e;

HostRun runAppHost(const std::vector<std::string>& args)
{
    return runCommand(appHostCommand(args));
}

// How far a picture is from all white: the largest channel difference.
int distanceFromWhite(const CTexturePNG& png)
{
    int worst = 0;
    const std::uint8_t* p = png.GetData();
    for (std::size_t i = 0; i < png.GetDataSize(); ++i)
        if (i % 4 != 3) worst = std::max(worst, 255 - int(p[i]));
    return worst;
}

class TitleRun : public ::testing::Test {
protected:
    void SetUp() override { m_dir = m_folder.path(); }

    testsupport::TempDir m_folder{"glyphmill-e2e"};
    fs::path m_dir;
};

TEST_F(TitleRun, StartsFadesInFromWhiteSavesAndExits)
{
    const int frames = 300;
    const int kEvery = 5; // a picture every fifth refresh keeps the run short
    const HostRun run = runAppHost({"--headless", "--frames", std::to_string(frames), "--data-dir", m_dir / "data",
                                    "--usage-log", m_dir / "usage.log", "--screenshot-every", std::to_string(kEvery),
                                    "--screenshot-dir", m_dir / "shots"});
    ASSERT_EQ(0, run.status) << run.output; // the sanitizers fail the run on a leak

    // Start-up in order.
    std::size_t at = 0;
    for (int i = 1; i <= 9; ++i) {
        const std::string mark = "NitroMain" + std::to_string(i) + "\n";
        const std::size_t found = run.output.find(mark, at);
        ASSERT_NE(std::string::npos, found) << mark << "missing or out of order:\n" << run.output;
        at = found + mark.size();
    }

    // One start record, one exit record (the platform closed the title).
    const std::vector<std::string> usage = readLines(m_dir / "usage.log");
    EXPECT_EQ(1, count(usage, "\"record\":\"TitleStart\"")) << run.output;
    EXPECT_EQ(1, count(usage, "\"record\":\"TitleExit\""));
    ASSERT_FALSE(usage.empty());
    EXPECT_NE(std::string::npos, usage.back().find("\"record\":\"TitleExit\",\"exitCode\":3")) << usage.back();
    EXPECT_NE(std::string::npos, usage.front().find("\"partNumber\":\"152-11792\"")) << "the demo data's meta.inf";

    // The save file in the player's data folder.
    EXPECT_TRUE(fs::exists(m_dir / "data" / "SAVE.DAT"));

    // The pictures: the warm-up presents only cleared (white) frames, the
    // start-up state draws nothing on the white screen, then the splash fades
    // monotonically from white to its logo, holds it and the screen fades
    // out to black and into the next state. A refresh that falls inside the running 60 Hz
    // period presents nothing, so its picture may be missing after the
    // warm-up.
    int firstFaded = 0;
    int previousDistance = 0;
    int pictures = 0;
    fs::path lastPicture;
    for (int frame = kEvery; frame <= frames; frame += kEvery) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", frame);
        const fs::path path = m_dir / "shots" / name;
        if (frame > 29 && !fs::exists(path)) continue;
        const CTexturePNG png(path.string(), false, true, true);
        ASSERT_TRUE(png.IsValid()) << name << ": " << png.GetError();
        ASSERT_EQ(320u, png.GetWidth());
        ASSERT_EQ(240u, png.GetHeight());
        ++pictures;
        lastPicture = path;
        const int distance = distanceFromWhite(png);
        if (frame <= 29) {
            EXPECT_EQ(0, distance) << name << " is a warm-up frame";
        }
        // Once the splash has faded out to black, the story fades in.
        if (previousDistance < 255) {
            EXPECT_GE(distance, previousDistance) << name << ": the fade only goes one way";
        }
        if (distance > 0 && !firstFaded) firstFaded = frame;
        previousDistance = std::max(previousDistance, distance);
    }
    EXPECT_GE(pictures, frames / kEvery / 2);
    // The start-up state keeps the screen white for 20 engine frames, which
    // begin after the 29 warm-up calls.
    EXPECT_GT(firstFaded, 29 + 20) << "an engine frame ran during the warm-up";

    // The splash's logo, held from about 16 frames after the start-up state
    // to 120 frames later: a warm light ground and the blue rim of the wheel.
    const fs::path held = m_dir / "shots" / "frame_000130.png";
    if (fs::exists(held)) {
        const CTexturePNG logo(held.string(), false, true, true);
        ASSERT_TRUE(logo.IsValid());
        auto pixel = [&](int x, int y) {
            const std::uint8_t* p = logo.GetData() + (std::size_t(y) * 320 + x) * 4;
            return std::vector<int>{p[0], p[1], p[2]};
        };
        const std::vector<int> ground = pixel(10, 10), rim = pixel(203, 86);
        EXPECT_GT(ground[0], 200) << "light ground";
        EXPECT_GT(ground[0], ground[2]) << "warm ground";
        EXPECT_GT(rim[2], rim[0] + 80) << "blue wheel";
    }

    // Then the opening story, on its warm workshop wall.
    const CTexturePNG last(lastPicture.string(), false, true, true);
    ASSERT_TRUE(last.IsValid());
    const std::uint8_t* corner = last.GetData() + (std::size_t(10) * 320 + 10) * 4;
    EXPECT_GT(corner[0], 200) << lastPicture;
    EXPECT_GT(corner[0], corner[2] + 30) << lastPicture;
}

// A fresh record's starting levels follow the profile's grade and grade range.
// The slot is read here from its documented byte offsets, not through the
// title's own structure.
TEST_F(TitleRun, AFreshRecordStartsAtTheLevelsOfTheProfilesGrade)
{
    struct Case {
        const char* grade;
        const char* range;
        int freeplay, assembly, meter;
    };
    const Case cases[] = {
        {"3", "0 5", 2, 1, 2},
        {"1", "1 3", 0, 0, 2},
        {"-1", "0 2", 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("grade ") + c.grade);
        const fs::path data = m_dir / (std::string("data") + c.grade);
        fs::create_directories(data);
        std::ofstream(data / "profile.txt") << "grade = " << c.grade << "\ngrade_range = " << c.range << "\n";
        const HostRun run = runAppHost({"--headless", "--frames", "60", "--data-dir", data});
        ASSERT_EQ(0, run.status) << run.output;

        std::ifstream in(data / "SAVE.DAT", std::ios::binary);
        const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(file.size(), 1332u);
        const unsigned char* slot = file.data() + 1024;
        auto u32 = [slot](int at) {
            return int(slot[at] | slot[at + 1] << 8 | slot[at + 2] << 16 | slot[at + 3] << 24);
        };
        for (int m = 0; m < 4; ++m) {
            EXPECT_EQ(slot[36 * m + 32], c.freeplay) << "level of minigame " << m;
            EXPECT_EQ(u32(36 * m + 24), c.freeplay) << "starting level of minigame " << m;
        }
        EXPECT_EQ(slot[144], c.assembly);
        EXPECT_EQ(slot[145], c.assembly);
        EXPECT_EQ(u32(252), c.meter);
        EXPECT_EQ(slot[304], std::uint8_t(std::atoi(c.grade)));
    }
}

// The title's debug channels (start-up's folders among them) write to a log in
// the player's folder; the console shows them only when asked.
TEST_F(TitleRun, DebugChannelsWriteToTheDebugLogUnlessTheConsoleIsAskedFor)
{
    const std::string kChannelLine = "[OdApp] Enter()";
    for (const bool console : {false, true}) {
        SCOPED_TRACE(console ? "--console-debug" : "default");
        const fs::path data = m_dir / (console ? "console" : "log");
        std::vector<std::string> args = {"--fast", "--frames", "40", "--data-dir", data};
        if (console) args.push_back("--console-debug");
        const HostRun run = runAppHost(args);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("NitroMain9")) << "the title's own start-up marks stay";
        std::ifstream in(data / "debug.log");
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(console, run.output.find(kChannelLine) != std::string::npos) << run.output;
        EXPECT_EQ(!console, log.find(kChannelLine) != std::string::npos) << log;
    }
}

} // namespace

} // namespace title_run_test
