// apphost driving the test title: frames, screenshots, input script, logs and
// the clear failures of bad start-ups.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <elf.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "SoundFixture.h"
#include "app/CTexturePNG.h"
#include "devices/SoundLengths.h"
#include "support/RunCommand.h"

namespace app_host_test {

using platformtest::readFile;
using platformtest::readLines;
using platformtest::TempDir;
using platformtest::writeFile;

namespace {

testsupport::CommandRun runAppHost(const std::vector<std::string>& args)
{
    std::string command = testsupport::quote(APPHOST_PATH);
    for (const std::string& a : args)
        command += " " + testsupport::quote(a);
    return testsupport::runCommand(command);
}

std::vector<std::string> linesWith(const std::vector<std::string>& lines, const std::string& text)
{
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
}

std::vector<std::uint8_t> pixel(const CTexturePNG& png, int x, int y)
{
    const std::uint8_t* p = png.GetData() + (std::size_t(y) * png.GetWidth() + std::size_t(x)) * 4;
    return {p, p + 4};
}

// Where the last byte the loader maps of a library lies: its debugging
// information and symbol tables follow, unmapped.
std::uintmax_t loadedBytes(const std::string& library)
{
    const std::string bytes = readFile(library);
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    std::uintmax_t end = 0;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD) end = std::max<std::uintmax_t>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

class AppHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_dir / "install/audio");
        ASSERT_TRUE(platformtest::writeTone(m_dir / "install/audio/beep.wav", 0.25));
        writeFile(m_dir / "install/meta.inf",
                  "product_id = 4242\npart_number = 555-123456\npackage_version = 1.2.3.4\n");
    }
    std::vector<std::string> baseArgs()
    {
        return {"--headless",   "--title",     TEST_TITLE_PATH,     "--install-dir", m_dir / "install",  "--data-dir",
                m_dir / "data", "--usage-log", m_dir / "usage.log", "--audio-log",   m_dir / "audio.log"};
    }
    TempDir m_dir;
};

// A title that asks for the handheld's 320x240 on a wider screen gets a frame
// of the whole screen, and the screenshots show all of it.
TEST_F(AppHost, OnAWideScreenTheFrameAndItsScreenshotsAreTheWholeScreen)
{
    std::vector<std::string> args = baseArgs();
    for (const char* a : {"--screen", "480x272", "--frames", "2", "--screenshot-every", "2", "--screenshot-dir"})
        args.push_back(a);
    args.push_back(m_dir / "shots");
    testsupport::CommandRun run = runAppHost(args);
    ASSERT_EQ(run.status, 0) << run.output;
    CTexturePNG png(m_dir / "shots/frame_000002.png", false, true, true);
    ASSERT_TRUE(png.IsValid()) << png.GetError();
    EXPECT_EQ(png.GetWidth(), 480u);
    EXPECT_EQ(png.GetHeight(), 272u);
    // The test title clears the frame dark blue: its far corner too.
    EXPECT_EQ(pixel(png, 475, 268), (std::vector<std::uint8_t>{0, 0, 128, 255}));
}

TEST_F(AppHost, RunsTheTitleWithScreenshotsInputAndLogs)
{
    writeFile(m_dir / "input.txt", "# touches, buttons, a suspension\n"
                                   "5 down 100 50\n"
                                   "6 move 110 60\n"
                                   "8 up\n"
                                   "10 buttons a+left\n"
                                   "12 buttons none\n"
                                   "20 suspend\n"
                                   "25 resume\n");
    std::vector<std::string> args = baseArgs();
    for (const char* a : {"--frames", "120", "--screenshot-every", "60", "--screenshot-dir"})
        args.push_back(a);
    args.push_back(m_dir / "shots");
    args.push_back("--input");
    args.push_back(m_dir / "input.txt");
    testsupport::CommandRun run = runAppHost(args);
    ASSERT_EQ(run.status, 0) << run.output;

    // The screenshots show what the title drew: a red quad on dark blue.
    for (const char* name : {"shots/frame_000060.png", "shots/frame_000120.png"}) {
        CTexturePNG png(m_dir / name, false, true, true);
        ASSERT_TRUE(png.IsValid()) << name << ": " << png.GetError();
        ASSERT_EQ(png.GetFormat(), CTexturePNG::kFormatRGBA);
        ASSERT_EQ(png.GetWidth(), 320u);
        EXPECT_EQ(pixel(png, 80, 120), (std::vector<std::uint8_t>{255, 0, 0, 255})) << name;
        EXPECT_EQ(pixel(png, 200, 200), (std::vector<std::uint8_t>{0, 0, 128, 255})) << name;
        EXPECT_EQ(pixel(png, 80, 30), (std::vector<std::uint8_t>{0, 0, 128, 255})) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir / "shots/frame_000059.png"));

    std::vector<std::string> usage = readLines(m_dir / "usage.log");
    ASSERT_GE(usage.size(), 2u);
    EXPECT_NE(usage.front().find("\"record\":\"TitleStart\",\"productId\":4242,\"partNumber\":\"555-123456\","
                                 "\"packageVersion\":\"1.2.3.4\",\"logDataVersion\":1}"),
              std::string::npos)
        << usage.front();
    EXPECT_NE(usage.back().find("\"record\":\"TitleExit\",\"exitCode\":3}"), std::string::npos) << usage.back();

    // Touches arrive in the frame the script names (the title counts its
    // updates, which equal the frames before the suspension).
    std::vector<std::string> touches = linesWith(usage, "CorrectAnswer");
    ASSERT_EQ(touches.size(), 3u) << readFile(m_dir / "usage.log");
    EXPECT_NE(touches[0].find("\"questionId\":5,\"question\":\"100,50\",\"answer\":\"down\""), std::string::npos);
    EXPECT_NE(touches[1].find("\"questionId\":6,\"question\":\"110,60\",\"answer\":\"down\""), std::string::npos);
    EXPECT_NE(touches[2].find("\"questionId\":8,\"question\":\"110,60\",\"answer\":\"up\""), std::string::npos);
    std::vector<std::string> buttons = linesWith(usage, "LevelUp");
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_NE(buttons[0].find("\"level\":\"10:24\""), std::string::npos) << buttons[0];
    EXPECT_NE(buttons[1].find("\"level\":\"12:0\""), std::string::npos) << buttons[1];
    // Suspended for frames 20 to 24: no updates then.
    ASSERT_EQ(linesWith(usage, "GameAreaExit").size(), 1u);
    std::vector<std::string> resumed = linesWith(usage, "GameAreaStart");
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_NE(resumed[0].find("\"area\":\"19\""), std::string::npos) << resumed[0];

    // The sound played for its length: it ended after about 15 frames.
    std::vector<std::string> ended = linesWith(usage, "AchievementEarned");
    ASSERT_EQ(ended.size(), 1u);
    std::vector<std::string> audio = readLines(m_dir / "audio.log");
    ASSERT_EQ(audio.size(), 2u) << readFile(m_dir / "audio.log");
    EXPECT_NE(audio[0].find("\"event\":\"start\",\"id\":1,"), std::string::npos) << audio[0];
    EXPECT_NE(audio[0].find("beep.wav\",\"volume\":100,\"priority\":255,\"pan\":0,\"loop\":false,\"length\":0.250"),
              std::string::npos)
        << audio[0];
    EXPECT_NE(audio[1].find("\"event\":\"end\",\"id\":1,"), std::string::npos) << audio[1];
}

// A run branched at a refresh plays on in a copy for each branch, one after
// another: each copy hears, logs and draws from there on exactly as a run
// with its input from the start would (its logs begin with the run's), the
// second copy as the first, and the run itself plays on with its own input.
// A copy that cannot start is named, and fails the run.
TEST_F(AppHost, ABranchPlaysOnFromItsRefreshAsARunOfItsInputFromTheStart)
{
    const std::string before = "5 down 100 50\n8 up\n", after = "20 down 30 30\n22 up\n";
    for (const char* dir : {"plain", "run/first", "run/second", "run/broken"})
        std::filesystem::create_directories(m_dir / dir);
    const auto args = [&](const std::string& name, const std::string& input) {
        const std::string dir = m_dir / name;
        writeFile(dir + "/input.txt", input);
        std::vector<std::string> a = {"--headless",
                                      "--fast",
                                      "--title",
                                      TEST_TITLE_PATH,
                                      "--install-dir",
                                      m_dir / "install",
                                      "--data-dir",
                                      dir + "/data",
                                      "--usage-log",
                                      dir + "/usage.log",
                                      "--audio-log",
                                      dir + "/audio.log",
                                      "--frames",
                                      "40",
                                      "--screenshot-every",
                                      "15",
                                      "--screenshot-dir",
                                      dir + "/shots",
                                      "--input",
                                      dir + "/input.txt"};
        return a;
    };
    const testsupport::CommandRun plain = runAppHost(args("plain", before + after));
    ASSERT_EQ(plain.status, 0) << plain.output;

    // No picture is taken before the branches: a copy's first one is its own.
    std::vector<std::string> branched = args("run", before + "12 buttons a\n13 buttons none\n");
    for (const char* a : {"--branch-at", "12", "--branch"})
        branched.push_back(a);
    branched.push_back(m_dir / "run/first");
    branched.push_back("--branch");
    branched.push_back(m_dir / "run/second");
    branched.push_back("--branch");
    branched.push_back(m_dir / "run/broken");
    writeFile(m_dir / "run/first/input.txt", after);
    writeFile(m_dir / "run/second/input.txt", after);
    writeFile(m_dir / "run/broken/input.txt", "20 jump\n");
    const testsupport::CommandRun run = runAppHost(branched);
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(run.output.find("apphost: the branch " + (m_dir / "run/broken") + " exited 1"), std::string::npos)
        << run.output;
    EXPECT_EQ(readFile(m_dir / "run/broken/status"), "exited 1\n");
    EXPECT_NE(readFile(m_dir / "run/broken/output.txt").find("input.txt:1: unknown action \"jump\""), std::string::npos)
        << readFile(m_dir / "run/broken/output.txt");

    for (const char* branch : {"run/first", "run/second"}) {
        SCOPED_TRACE(branch);
        const std::string dir = m_dir / branch;
        EXPECT_EQ(readFile(dir + "/status"), "exited 0\n") << readFile(dir + "/output.txt");
        EXPECT_EQ(readFile(dir + "/usage.log"), readFile(m_dir / "plain/usage.log"));
        EXPECT_EQ(readFile(dir + "/audio.log"), readFile(m_dir / "plain/audio.log"));
        for (const std::string shot : {"/shots/frame_000015.png", "/shots/frame_000030.png"}) {
            CTexturePNG png(dir + shot, false, true, true);
            ASSERT_TRUE(png.IsValid()) << shot << ": " << png.GetError();
            EXPECT_EQ(pixel(png, 80, 120), (std::vector<std::uint8_t>{255, 0, 0, 255})) << shot;
            EXPECT_EQ(readFile(dir + shot), readFile((m_dir / "plain") + shot)) << shot;
        }
    }
    // The run played on with its own input, and took the pictures after the
    // branch point in its own folder.
    const std::vector<std::string> usage = readLines(m_dir / "run/usage.log");
    EXPECT_EQ(linesWith(usage, "\"question\":\"30,30\"").size(), 0u) << readFile(m_dir / "run/usage.log");
    ASSERT_EQ(linesWith(usage, "LevelUp").size(), 2u) << readFile(m_dir / "run/usage.log");
    EXPECT_TRUE(std::filesystem::exists(m_dir / "run/shots/frame_000015.png"));
}

TEST_F(AppHost, HomeButtonPopsTheTitleAndHintLaunchIsRecorded)
{
    writeFile(m_dir / "input.txt", "3 buttons hint\n4 buttons none\n6 buttons home\n");
    std::vector<std::string> args = baseArgs();
    for (const char* a : {"--frames", "600", "--input"})
        args.push_back(a);
    args.push_back(m_dir / "input.txt");
    testsupport::CommandRun run = runAppHost(args);
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> usage = readLines(m_dir / "usage.log");
    std::vector<std::string> push = linesWith(usage, "\"record\":\"PushApp\"");
    ASSERT_EQ(push.size(), 1u);
    EXPECT_NE(push[0].find("tutorials/TZV_Tutorials.swf\",\"query\":\"tutorialId=TZV.1.0&myLetter=b\""),
              std::string::npos)
        << push[0];
    EXPECT_EQ(linesWith(usage, "\"record\":\"PopApp\"").size(), 1u);
    // The title left at once (frame 6), long before the 600 frames.
    EXPECT_NE(usage.back().find("\"record\":\"TitleExit\",\"exitCode\":1}"), std::string::npos) << usage.back();
    EXPECT_EQ(linesWith(usage, "LevelUp").size(), 3u);
}

// A fast run keeps time by refreshes: the logs read one display period per
// refresh, and the sound still lasts its length. The wall time the run takes
// is not judged: it hangs on how busy the machine is.
TEST_F(AppHost, AFastRunKeepsTimeByRefreshesOnTheScreenAskedFor)
{
    writeFile(m_dir / "input.txt", "5 down 100 50\n8 up\n");
    std::vector<std::string> args = baseArgs();
    for (const char* a : {"--fast", "--frames", "600", "--input"})
        args.push_back(a);
    args.push_back(m_dir / "input.txt");
    testsupport::CommandRun run = runAppHost(args);
    ASSERT_EQ(run.status, 0) << run.output;

    auto timeOf = [](const std::string& line) {
        const std::size_t at = line.find("\"time\":");
        return at == std::string::npos ? -1.0 : std::atof(line.c_str() + at + 7);
    };
    const std::vector<std::string> usage = readLines(m_dir / "usage.log");
    ASSERT_FALSE(usage.empty());
    const double period = 1 / 60.0;
    EXPECT_NEAR(timeOf(usage.back()), 600 * period, 2 * period) << usage.back();
    const std::vector<std::string> audio = readLines(m_dir / "audio.log");
    ASSERT_EQ(audio.size(), 2u) << readFile(m_dir / "audio.log");
    EXPECT_NEAR(timeOf(audio[1]) - timeOf(audio[0]), 0.25, period) << audio[0] << "\n" << audio[1];
}

// The sound decoder and its codec libraries are loaded only when a sound is
// decoded: a run whose sound the length table holds never loads them (each
// library loaded makes every later symbol look-up slower), and a run that must
// measure the sound loads them then and hears its length all the same.
TEST_F(AppHost, TheSoundDecoderIsLoadedOnlyWhenASoundIsDecoded)
{
    struct stat st {};
    ASSERT_EQ(::stat((m_dir / "install/audio/beep.wav").c_str(), &st), 0);
    soundlengths::Entry beep;
    beep.name = "beep.wav";
    beep.size = st.st_size;
    beep.modifiedSeconds = st.st_mtim.tv_sec;
    beep.modifiedNanoseconds = st.st_mtim.tv_nsec;
    beep.lengthNs = 250000000;
    const std::string table = soundlengths::TableText({beep});
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "beep.wav in the length table" : "no length table");
        if (listed)
            writeFile(m_dir / "install/audio/sound-lengths.txt", table);
        else
            std::filesystem::remove(m_dir / "install/audio/sound-lengths.txt");
        std::filesystem::remove(m_dir / "audio.log");
        std::string command = "LD_DEBUG=files " + testsupport::quote(APPHOST_PATH);
        std::vector<std::string> args = baseArgs();
        args.push_back("--frames");
        args.push_back("30");
        for (const std::string& a : args)
            command += " " + testsupport::quote(a);
        const testsupport::CommandRun run = testsupport::runCommand(command);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("file=libsndfile") != std::string::npos, !listed);
        const std::vector<std::string> audio = readLines(m_dir / "audio.log");
        ASSERT_FALSE(audio.empty());
        EXPECT_NE(audio[0].find("beep.wav\",\"volume\":100,\"priority\":255,\"pan\":0,\"loop\":false,\"length\":0.250"),
                  std::string::npos)
            << audio[0];
    }
}

// libpng likewise is loaded only when a picture is read or written: a run
// that takes no screenshot (and whose title draws no PNG file) never loads it,
// and a run that does writes its pictures all the same.
TEST_F(AppHost, ThePngLibraryIsLoadedOnlyWhenAPictureIsWritten)
{
    for (const bool shots : {false, true}) {
        SCOPED_TRACE(shots ? "a screenshot" : "no screenshot");
        std::string command = "LD_DEBUG=files " + testsupport::quote(APPHOST_PATH);
        std::vector<std::string> args = baseArgs();
        for (const char* a : {"--frames", "2"})
            args.push_back(a);
        if (shots)
            for (const std::string& a : {std::string("--screenshot-every"), std::string("2"),
                                         std::string("--screenshot-dir"), m_dir / "shots"})
                args.push_back(a);
        for (const std::string& a : args)
            command += " " + testsupport::quote(a);
        const testsupport::CommandRun run = testsupport::runCommand(command);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("file=libpng") != std::string::npos, shots);
        if (shots) {
            CTexturePNG png(m_dir / "shots/frame_000002.png", false, true, true);
            EXPECT_TRUE(png.IsValid()) << png.GetError();
        }
    }
}

// The program links no more than the C library (and, when sanitized, the
// sanitizers' runtimes) and opens the application manager beside it with
// everything the manager needs kept out of the global scope, which every
// symbol look-up of the GL driver walks first. Alone in a folder, it says
// what it could not load.
TEST_F(AppHost, TheProgramKeepsTheManagersLibrariesOutOfTheGlobalScope)
{
    const testsupport::CommandRun run =
        testsupport::runCommand("LD_DEBUG=scopes " + testsupport::quote(APPHOST_PATH) + " --help");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("usage: apphost"), std::string::npos) << run.output;
    const std::size_t initial = run.output.find("Initial object scopes");
    const std::size_t scope = run.output.find("scope 0:", initial);
    ASSERT_TRUE(initial != std::string::npos && scope != std::string::npos) << run.output;
    const std::string global = run.output.substr(scope, run.output.find('\n', scope) - scope);
    EXPECT_NE(global.find("libc.so"), std::string::npos) << global;
    for (const char* library : {"libapphost", "libplatform", "libglibmm", "libEGL", "libGLES", "libpng"})
        EXPECT_EQ(global.find(library), std::string::npos) << library << " in " << global;
    EXPECT_NE(run.output.find("libapphost.so"), std::string::npos) << "the manager was opened:\n" << run.output;

    std::filesystem::create_directories(m_dir / "alone");
    std::filesystem::copy_file(APPHOST_PATH, m_dir / "alone/apphost");
    const testsupport::CommandRun alone = testsupport::runCommand(testsupport::quote(m_dir / "alone/apphost"));
    EXPECT_EQ(alone.status, 1) << alone.output;
    EXPECT_NE(alone.output.find("apphost: cannot load the application manager: " + (m_dir / "alone/libapphost.so")),
              std::string::npos)
        << alone.output;
}

TEST_F(AppHost, BadStartUpsFailWithOneClearLine)
{
    writeFile(m_dir / "bad-input.txt", "1 down 5 5\n2 jump\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"--title", m_dir / "missing.so"}, 1, "cannot load the title"},
        {{"--title", PLATFORM_LIBRARY_PATH}, 1, "has no CreateApp"},
        {{"--input", m_dir / "bad-input.txt"}, 1, "bad-input.txt:2: unknown action \"jump\""},
        {{"--input", m_dir / "no-such-input.txt"}, 1, "no-such-input.txt:0: cannot open"},
        {{"--frames", "many"}, 2, "--frames needs a number"},
        {{"--bogus"}, 2, "unknown option --bogus"},
        {{"--screen", "480"}, 2, "--screen needs a size such as 480x272"},
        {{"--screen", "0x272"}, 2, "--screen needs a size such as 480x272"},
        {{"--fast", "--window"}, 2, "--fast runs headless only"},
        {{"--branch", m_dir / "b"}, 2, "--branch-at and --branch go together"},
        {{"--branch-at", "3"}, 2, "--branch-at and --branch go together"},
        {{"--branch-at", "0", "--branch", m_dir / "b"}, 2, "--branch-at needs a refresh from 1"},
        {{"--branch-at", "9", "--branch", m_dir / "b"}, 2, "--branch-at 9 lies after the last refresh"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = baseArgs();
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("--frames");
        args.push_back("5");
        testsupport::CommandRun run = runAppHost(args);
        EXPECT_EQ(run.status, c.status) << c.message << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

// A data folder and logs that cannot be written (here beneath a regular file,
// which stops even the superuser) do not stop the title: each log is named
// once on the way in, and the frames run.
TEST_F(AppHost, LogsThatCannotBeWrittenAreNamedOnceAndTheTitleRunsWithoutThem)
{
    writeFile(m_dir / "blocked", "a file, not a folder\n");
    std::vector<std::string> args = {"--headless", "--title", TEST_TITLE_PATH, "--install-dir", m_dir / "install"};
    for (const std::string& a :
         {std::string("--data-dir"), m_dir / "blocked/data", std::string("--usage-log"), m_dir / "blocked/usage.log",
          std::string("--audio-log"), m_dir / "blocked/audio.log", std::string("--frames"), std::string("4"),
          std::string("--screenshot-every"), std::string("4"), std::string("--screenshot-dir"), m_dir / "shots"})
        args.push_back(a);
    testsupport::CommandRun run = runAppHost(args);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(m_dir / "shots/frame_000004.png")) << run.output;
    for (const std::string& line : {"apphost: cannot write the debug log " + (m_dir / "blocked/data/debug.log"),
                                    "platform: cannot open the usage log " + (m_dir / "blocked/usage.log"),
                                    "platform: cannot open the audio log " + (m_dir / "blocked/audio.log")}) {
        const std::size_t at = run.output.find(line);
        ASSERT_NE(at, std::string::npos) << line << "\n" << run.output;
        EXPECT_EQ(run.output.find(line, at + 1), std::string::npos) << "once: " << run.output;
        EXPECT_NE(run.output.find("the title plays on without it", at), std::string::npos) << run.output;
    }
    EXPECT_EQ(readFile(m_dir / "blocked"), "a file, not a folder\n");
}

// A program library cut short inside what its headers load (a copy or a
// download that stopped part way) would end the process inside dlopen with
// SIGBUS: the launcher names the manager, and the manager the title, in one
// line before loading it, and the player's data is not touched.
TEST_F(AppHost, ALibraryCutShortIsNamedBeforeItIsOpenedAndTheSaveIsLeftAlone)
{
    namespace fs = std::filesystem;
    fs::create_directories(m_dir / "cut");
    fs::copy_file(APPHOST_PATH, m_dir / "cut/apphost");
    const fs::path manager = m_dir / "cut/libapphost.so";
    fs::copy_file(fs::path(APPHOST_PATH).parent_path() / "libapphost.so", manager);
    fs::resize_file(manager, 12288);
    const fs::path title = m_dir / "cut/title.so", headerOnly = m_dir / "cut/header.so";
    fs::copy_file(TEST_TITLE_PATH, title);
    fs::resize_file(title, loadedBytes(title) / 2);
    fs::copy_file(TEST_TITLE_PATH, headerOnly);
    fs::resize_file(headerOnly, 40);
    fs::create_directories(m_dir / "data");
    writeFile(m_dir / "data/SAVE.DAT", "the child's progress");
    // A title named without a folder is found by the loader's search: here
    // through LD_LIBRARY_PATH, ahead of a whole copy of the same name in a
    // later folder of it.
    fs::create_directories(m_dir / "first");
    fs::create_directories(m_dir / "later");
    fs::copy_file(title, m_dir / "first/libcut.so");
    fs::copy_file(TEST_TITLE_PATH, m_dir / "later/libcut.so");
    const std::string searchPath =
        "LD_LIBRARY_PATH=" + testsupport::quote(m_dir / "first" + ":" + m_dir / "later") + " ";
    struct Case {
        std::string program;
        std::string title;
        std::string damaged;
        std::string environment = "";
    } cases[] = {
        {m_dir / "cut/apphost", TEST_TITLE_PATH, manager},
        {APPHOST_PATH, title, title},
        {APPHOST_PATH, headerOnly, headerOnly},
        {APPHOST_PATH, "libcut.so", m_dir / "first/libcut.so", searchPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damaged);
        std::vector<std::string> args = baseArgs();
        args.insert(args.end(), {"--title", c.title, "--frames", "5"});
        std::string command = c.environment + testsupport::quote(c.program);
        for (const std::string& a : args)
            command += " " + testsupport::quote(a);
        const testsupport::CommandRun run = testsupport::runCommand(command);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(run.output.rfind("apphost: the library " + c.damaged + " is damaged: it holds ", 0), 0u)
            << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        std::vector<std::string> left;
        for (const fs::directory_entry& e : fs::directory_iterator(m_dir / "data"))
            left.push_back(e.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{"SAVE.DAT"});
        EXPECT_EQ(readFile(m_dir / "data/SAVE.DAT"), "the child's progress");
    }
}

// GL tools hook a game by preloading a library that wraps the driver's calls
// and finds the real ones with dlsym(RTLD_NEXT, ...), which searches the
// global scope: apphost runs under one, every frame passing through it.
TEST_F(AppHost, AGlToolPreloadedToWrapTheDriverSeesEveryFrame)
{
    // A sanitized apphost wants the sanitizer's run-time first among its
    // libraries, and a preloaded one comes before it.
    std::string command = "LD_PRELOAD=" + testsupport::quote(SWAP_COUNTER_PATH) +
                          " ASAN_OPTIONS=\"${ASAN_OPTIONS}:verify_asan_link_order=0\" " +
                          testsupport::quote(APPHOST_PATH);
    std::vector<std::string> args = baseArgs();
    args.insert(args.end(), {"--frames", "5"});
    for (const std::string& a : args)
        command += " " + testsupport::quote(a);
    const testsupport::CommandRun run = testsupport::runCommand(command);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("swapcounter: frame 5\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("swapcounter: frame 6\n"), std::string::npos) << run.output;
}

TEST_F(AppHost, ADamagedProfileStillStartsTheTitleSaysSoOnceAndIsLeftAsItIs)
{
    const std::string text = "grade = 2\nbadge = lots\n\x1b[2Jgrade = 99\n";
    writeFile(m_dir / "bad-profile.txt", text);
    std::vector<std::string> args = baseArgs();
    for (const std::string& a :
         {std::string("--profile"), m_dir / "bad-profile.txt", std::string("--frames"), std::string("5")})
        args.push_back(a);
    testsupport::CommandRun run = runAppHost(args);
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string line = "profile: " + (m_dir / "bad-profile.txt") +
                             ":2: badge must be a number (and 1 more unreadable line); the defaults stand for what "
                             "could not be read, and the file is left as it is\n";
    EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("profile:", run.output.find(line) + 1), std::string::npos) << "once: " << run.output;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "no raw escape";
    EXPECT_EQ(readFile(m_dir / "bad-profile.txt"), text);
}

} // namespace

} // namespace app_host_test
