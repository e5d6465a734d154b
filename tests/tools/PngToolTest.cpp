// The picture tool: SVGs drawn to PNGs, many in one run, at their own size,
// stretched or scaled; each written whole and only when its bytes changed; a
// picture that cannot be drawn fails the run but not the others.

#include "support/GlContext.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace png_tool_test {

namespace {

namespace fs = std::filesystem;

// Runs the mkpng program on small SVG files in a temporary folder and reads the resulting PNGs
// back to compare sizes and single pixels. The helpers write an SVG, load a picture and quote
// paths for the shell. The tests cover pairs of source and target, the options that change the
// size or take a folder, and runs in which some pictures fail. Exit status 1 means that a picture
// failed, and 2 that the arguments were wrong.
const std::string mkpng = std::string(GLYPHMILL_BINARY_DIR) + "/tools/mkpng/mkpng";

// 4 x 2 pixels: the left half red, the right half transparent.
const char* const kHalfRed =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2"><rect width="2" height="2" fill="#ff0000"/></svg>)";

// The stream is a temporary that closes at the end of its statement, so the file is complete
// before the program starts. Returning the path lets a test write the file and name it in one
// step.
fs::path svgFile(const fs::path& path, const std::string& text = kHalfRed)
{
    std::ofstream(path) << text;
    return path;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// read the test goes on with whatever the image then holds.
testsupport::Image picture(const fs::path& path)
{
    testsupport::Image image;
    EXPECT_TRUE(testsupport::readPng(path.string(), image)) << path;
    return image;
}

// Each path gets a leading space and single quotes, so it can follow an option directly and may
// contain spaces, but not a single quote.
std::string args(std::initializer_list<fs::path> paths)
{
    std::string text;
    for (const fs::path& p : paths)
        text += " '" + p.string() + "'";
    return text;
}

} // namespace

TEST(PngTool, DrawsEachSvgAtItsSizeIntoFoldersItMakes)
{
    testsupport::TempDir dir("glyphmill-mkpng");
    const fs::path a = svgFile(dir.path() / "a.svg");
    const fs::path b =
        svgFile(dir.path() / "b.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="3" height="5"/>)");
    // The paths come in pairs, source then target. The test makes neither "out" nor "out/deeper",
    // so the program must create them.
    const testsupport::CommandRun run =
        testsupport::runCommand(mkpng + args({a, dir.path() / "out/a.png", b, dir.path() / "out/deeper/b.png"}));
    ASSERT_EQ(run.status, 0) << run.output;

    const testsupport::Image red = picture(dir.path() / "out/a.png");
    EXPECT_EQ(red.width, 4);
    EXPECT_EQ(red.height, 2);
    // A pixel is one number with red in the highest byte and alpha in the lowest, which is why the
    // next check masks with 0xff to look at alpha alone.
    EXPECT_EQ(red.pixel(0, 0), 0xff0000ffu);
    EXPECT_EQ(red.pixel(3, 1) & 0xffu, 0u) << "transparent where nothing is drawn";
    const testsupport::Image empty = picture(dir.path() / "out/deeper/b.png");
    EXPECT_EQ(empty.width, 3);
    EXPECT_EQ(empty.height, 5);
    EXPECT_FALSE(fs::exists(dir.path() / "out/a.png.part")) << "written under a temporary name, then renamed";
}

TEST(PngTool, SizeStretchesZoomScalesAndDirDrawsAWholeFolder)
{
    testsupport::TempDir dir("glyphmill-mkpng");
    const fs::path a = svgFile(dir.path() / "a.svg");
    // From 4 x 2 to 8 x 8 the width doubles and the height grows fourfold, ignoring the
    // proportions. The red half then covers columns 0 to 3, so column 3 is the last red one and
    // column 4 the first clear one.
    ASSERT_EQ(testsupport::runCommand(mkpng + " --size 8 8" + args({a, dir.path() / "stretched.png"})).status, 0);
    const testsupport::Image stretched = picture(dir.path() / "stretched.png");
    EXPECT_EQ(stretched.width, 8);
    EXPECT_EQ(stretched.height, 8);
    EXPECT_EQ(stretched.pixel(3, 7), 0xff0000ffu) << "the red half is stretched with the rest";
    EXPECT_EQ(stretched.pixel(4, 0) & 0xffu, 0u);

    // Zoom multiplies both sides: 4 x 2 becomes 12 x 6.
    ASSERT_EQ(testsupport::runCommand(mkpng + " --zoom 3" + args({a, dir.path() / "zoomed.png"})).status, 0);
    EXPECT_EQ(picture(dir.path() / "zoomed.png").width, 12);
    EXPECT_EQ(picture(dir.path() / "zoomed.png").height, 6);

    fs::create_directories(dir.path() / "faces");
    svgFile(dir.path() / "faces/one.svg");
    svgFile(dir.path() / "faces/two.svg");
    // With --dir no targets are given: each PNG appears beside its SVG under the same name.
    ASSERT_EQ(testsupport::runCommand(mkpng + " --dir" + args({dir.path() / "faces"})).status, 0);
    EXPECT_EQ(picture(dir.path() / "faces/one.png").width, 4);
    EXPECT_EQ(picture(dir.path() / "faces/two.png").width, 4);
}

TEST(PngTool, AnUnchangedPictureKeepsItsFileAndABadOneFailsTheRunAlone)
{
    testsupport::TempDir dir("glyphmill-mkpng");
    const fs::path a = svgFile(dir.path() / "a.svg");
    const fs::path png = dir.path() / "a.png";
    ASSERT_EQ(testsupport::runCommand(mkpng + args({a, png})).status, 0);
    // Setting the time back by an hour makes a rewrite visible even when both runs fall within the
    // same tick of the file system's clock.
    const auto old = fs::last_write_time(png) - std::chrono::hours(1);
    fs::last_write_time(png, old);
    ASSERT_EQ(testsupport::runCommand(mkpng + args({a, png})).status, 0);
    EXPECT_EQ(fs::last_write_time(png), old) << "the same bytes are not written again";

    const fs::path bad = svgFile(dir.path() / "bad.svg", "<svg");
    // The good picture stands between a broken one and a missing one, so the run has to carry on
    // after the first failure to reach both the good picture and the second error.
    const testsupport::CommandRun run =
        testsupport::runCommand(mkpng + args({bad, dir.path() / "bad.png", a, dir.path() / "after.png",
                                              dir.path() / "none.svg", dir.path() / "none.png"}));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("bad.svg"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("none.svg"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir.path() / "bad.png"));
    EXPECT_TRUE(fs::exists(dir.path() / "after.png")) << "the pictures after a bad one are still drawn";

    // No arguments, a source without a target, a size of zero and a zoom that is not a number are
    // all errors of usage and give 2, not 1.
    for (const std::string& usage :
         {std::string(""), args({a}), " --size 0 4" + args({a, png}), " --zoom x" + args({a, png})})
        EXPECT_EQ(testsupport::runCommand(mkpng + usage).status, 2) << usage;
}

} // namespace png_tool_test
