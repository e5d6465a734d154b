// The title in a window on a 1280x800 desktop (a virtual X server): the
// window shows the frame enlarged 3 times, every pixel a sharp 3x3 square.
// The window's pixels are read back from the X server by xwd and compared
// with the frame's own picture enlarged by nearest neighbour.
#include "TitlePaths.h"
#include "support/TempDir.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace window_test {

namespace {

using namespace e2e;

bool haveProgram(const char* name)
{
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// An X window dump (xwd's format): a header of big-endian 32-bit fields, the
// window's name, the colour table and the pixel rows. Only true-colour dumps
// of 24 or 32 bits per pixel are read; every size is checked against the file.
bool readXwd(const fs::path& path, testsupport::Image& image, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto fits = [&](std::uint64_t offset, std::uint64_t size) { return offset + size <= file.size(); };
    auto field = [&](int index) {
        const std::uint8_t* p = file.data() + index * 4;
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    };
    if (!fits(0, 100)) return error = "short header", false;
    const std::uint64_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                        bitsPerPixel = field(11), bytesPerLine = field(12), redMask = field(14), greenMask = field(15),
                        blueMask = field(16), colours = field(19);
    if (field(1) != 7) return error = "not a version 7 dump", false;
    if (bitsPerPixel != 32 && bitsPerPixel != 24) return error = "not 24 or 32 bits per pixel", false;
    if (width == 0 || height == 0 || width > 8192 || height > 8192) return error = "bad size", false;
    if (bytesPerLine < width * bitsPerPixel / 8) return error = "short rows", false;
    const std::uint64_t pixels = headerSize + colours * 12;
    if (!fits(pixels, bytesPerLine * height)) return error = "short pixel data", false;
    auto shift = [](std::uint32_t mask) {
        int s = 0;
        while (mask && !(mask & 1))
            mask >>= 1, ++s;
        return s;
    };
    image = testsupport::Image(int(width), int(height));
    const int bytes = int(bitsPerPixel / 8);
    for (std::uint64_t y = 0; y < height; ++y) {
        for (std::uint64_t x = 0; x < width; ++x) {
            const std::uint8_t* p = file.data() + pixels + y * bytesPerLine + x * bytes;
            std::uint32_t v = 0;
            for (int b = 0; b < bytes; ++b)
                v |= std::uint32_t(p[b]) << (byteOrder == 0 ? 8 * b : 8 * (bytes - 1 - b)); // 0: LSB first
            std::uint8_t* out = image.at(int(x), int(y));
            out[0] = std::uint8_t((v & redMask) >> shift(std::uint32_t(redMask)));
            out[1] = std::uint8_t((v & greenMask) >> shift(std::uint32_t(greenMask)));
            out[2] = std::uint8_t((v & blueMask) >> shift(std::uint32_t(blueMask)));
            out[3] = 255;
        }
    }
    return true;
}

testsupport::Image enlarged(const testsupport::Image& frame, int factor)
{
    testsupport::Image big(frame.width * factor, frame.height * factor);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x) {
            const std::uint8_t* p = frame.at(x / factor, y / factor);
            std::uint8_t* q = big.at(x, y);
            q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255;
        }
    return big;
}

// Each 3x3 square of the window holds one colour: no smoothing between
// the frame's pixels.
int blurredSquares(const testsupport::Image& window)
{
    int blurred = 0;
    for (int y = 0; y + 3 <= window.height; y += 3)
        for (int x = 0; x + 3 <= window.width; x += 3)
            for (int i = 0; i < 9; ++i)
                if (window.pixel(x + i % 3, y + i / 3) != window.pixel(x, y)) {
                    ++blurred;
                    break;
                }
    return blurred;
}

TEST(Window, ShowsTheTitleMenuThreeTimesLargerAndSharpOnA1280By800Desktop)
{
    if (!haveProgram("xvfb-run") || !haveProgram("xwd"))
        GTEST_SKIP() << "xvfb-run or xwd is missing (scripts/setup.sh installs the packages xvfb and x11-apps)";

    testsupport::TempDir folder("glyphmill-window");
    ScriptedRun run;
    run.dir = folder.path();
    withStorySeen(run);

    // In a window a tap skips the story and the title menu stays until the
    // run ends, five seconds after it is shown. xwd dumps the window every two
    // seconds while it runs; the last dump shows the title menu, and the
    // run's own picture of its last refresh is the frame compared.
    constexpr int kFrames = kSkipTitleMenuShown + 300;
    const fs::path shots = folder.path() / "shots";
    const fs::path dumps = folder.path() / "dumps";
    fs::create_directories(dumps);
    std::ofstream(folder.path() / "input.txt") << kSkipIntroScript;
    const std::string host =
        appHostCommand({"--window", "--frames", std::to_string(kFrames), "--data-dir", run.data().string(),
                        "--usage-log", (folder.path() / "usage.log").string(), "--audio-log",
                        (folder.path() / "audio.log").string(), "--input", (folder.path() / "input.txt").string(),
                        "--screenshot-every", std::to_string(kFrames), "--screenshot-dir", shots.string()});
    // The window's system libraries (SDL, D-Bus, the libraries the loader
    // maps for them) keep some memory to the end of the process; the
    // headless runs keep the leak check for the title's own memory.
    const std::string inner = "ASAN_OPTIONS=detect_leaks=0 " + host +
                              " & pid=$!; i=1000; while kill -0 $pid 2>/dev/null; do sleep 2; "
                              "xwd -name Glyphmill -silent -out " +
                              quote(dumps.string()) + "/$i.xwd 2>/dev/null && i=$((i+1)); done; wait $pid";
    const HostRun x = runCommand("xvfb-run -a -s '-screen 0 1280x800x24' sh -c " + quote(inner));
    ASSERT_EQ(0, x.status) << x.output;

    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", kFrames);
    testsupport::Image frame;
    ASSERT_TRUE(testsupport::readPng((shots / name).string(), frame)) << x.output;
    testsupport::Image golden;
    ASSERT_TRUE(testsupport::readPng(testsupport::sourcePath("e2e/golden/title_menu.png"), golden));
    testsupport::Image masked = frame;
    copyRect(golden, masked, kPlayButton);
    ASSERT_TRUE(testsupport::imagesMatch(masked, golden, 12, 320 * 240 / 50)) << "the run ended on the title menu";

    // The last complete dump (one taken as the window closed may be cut).
    testsupport::Image window;
    std::string error = "no dump";
    for (int i = 1100; i >= 1000 && window.width == 0; --i) {
        const fs::path dump = dumps / (std::to_string(i) + ".xwd");
        if (fs::exists(dump) && !readXwd(dump, window, error)) window = testsupport::Image();
    }
    ASSERT_NE(0, window.width) << error << "\n" << x.output;
    ASSERT_EQ(960, window.width) << "3 times 320: the largest whole factor that fits 1280x800";
    ASSERT_EQ(720, window.height);
    EXPECT_EQ(0, blurredSquares(window)) << "every frame pixel a sharp 3x3 square";
    // The frame enlarged by nearest neighbour, the pulsing button left out.
    testsupport::Image expected = enlarged(frame, 3);
    copyRect(window, expected, kPlayButton, 3);
    EXPECT_TRUE(testsupport::imagesMatch(window, expected, 2, 960 * 720 / 100));
}

} // namespace

} // namespace window_test
