#pragma once
// Runs of apphost for the end-to-end tests: the command line, its output, an
// input script written beside the run, the pictures it took and the logs it
// wrote.
#include "support/AssemblyLineScript.h"
#include "support/GlContext.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

using HostRun = testsupport::CommandRun;
using testsupport::quote;
using testsupport::runCommand;

inline std::string appHostCommand(const std::vector<std::string>& args)
{
    std::string command = quote(APPHOST_PATH);
    for (const std::string& a : args)
        command += " " + quote(a);
    return command;
}

inline std::vector<std::string> readLines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

inline int count(const std::vector<std::string>& lines, const std::string& text)
{
    int n = 0;
    for (const std::string& l : lines)
        n += l.find(text) != std::string::npos;
    return n;
}

// The index of the first line holding the text, from `from` on; -1 if none.
inline int find(const std::vector<std::string>& lines, const std::string& text, int from = 0)
{
    for (int i = std::max(0, from); i < int(lines.size()); ++i)
        if (lines[i].find(text) != std::string::npos) return i;
    return -1;
}

// The usage log's records of one kind, in order.
inline std::vector<std::string> records(const std::vector<std::string>& usage, const std::string& record)
{
    std::vector<std::string> found;
    for (const std::string& line : usage)
        if (line.find("\"record\":\"" + record + "\"") != std::string::npos) found.push_back(line);
    return found;
}

// A record without its time: everything after the time field.
inline std::string withoutTime(const std::string& line)
{
    const std::size_t at = line.find(",\"record\"");
    return at == std::string::npos ? line : "{" + line.substr(at + 1);
}

// The usage log's records of one kind, in order, without their time.
inline std::vector<std::string> timelessRecords(const std::vector<std::string>& usage, const std::string& record)
{
    std::vector<std::string> found = records(usage, record);
    for (std::string& line : found)
        line = withoutTime(line);
    return found;
}

// The line of the sound log that first started the named sound, from `from`
// on; -1 if none.
inline int firstStart(const std::vector<std::string>& audio, const std::string& sound, int from = 0)
{
    for (int i = std::max(0, from); i < int(audio.size()); ++i)
        if (audio[i].find("\"event\":\"start\"") != std::string::npos &&
            audio[i].find("/" + sound + ".") != std::string::npos)
            return i;
    return -1;
}

// The refresh on which a log line's event happened: a run on the refresh
// clock logs the first refresh's update at time 0 and 60 refreshes a second.
inline int refreshOf(const std::string& line)
{
    const std::size_t at = line.find("\"time\":");
    return at == std::string::npos ? -1 : int(std::lround(std::atof(line.c_str() + at + 7) * 60)) + 1;
}

// Both sounds started, the first one earlier.
inline bool startsBefore(const std::vector<std::string>& audio, const std::string& first, const std::string& second)
{
    const int a = firstStart(audio, first), b = firstStart(audio, second);
    return a != -1 && b != -1 && a < b;
}

// One scripted headless run in a folder of its own: <dir>/data is the
// player's folder, <dir>/shots the pictures, usage.log and audio.log the logs.
// A run may branch: at refresh branchAt apphost plays on in a copy of the
// title for each of branchScripts in turn (--branch), each from that very
// moment with its own input script from there on, its pictures and its logs
// (which start with the run's up to the branch) in a folder of its own:
// branch(i) reads them as a run of its own.
struct ScriptedRun {
    fs::path dir;
    int frames = 0;
    int every = 10;
    std::string script;  // the input script's lines
    std::string profile; // the profile's lines (none: the defaults)
    std::vector<std::string> extra;
    std::string as; // words the command starts with (to run as another user), or none
    int branchAt = 0;
    std::vector<std::string> branchScripts;
    fs::path sharedData; // a branch's: the player's folder of the run it branched from
    HostRun result;

    fs::path data() const { return sharedData.empty() ? dir / "data" : sharedData; }
    fs::path shots() const { return dir / "shots"; }
    fs::path branchDir(std::size_t i) const { return dir / ("branch" + std::to_string(i)); }

    // The i-th branch, read as a run of its own; its result is the run's.
    ScriptedRun branch(std::size_t i) const
    {
        ScriptedRun b = *this;
        b.dir = branchDir(i);
        b.script = i < branchScripts.size() ? branchScripts[i] : "";
        b.branchAt = 0;
        b.branchScripts.clear();
        b.sharedData = data();
        return b;
    }

    // The branch's copy of the title ended with status 0; else what it printed.
    ::testing::AssertionResult branchEnded(std::size_t i) const
    {
        const std::vector<std::string> status = readLines(branchDir(i) / "status");
        if (status.size() == 1 && status[0] == "exited 0") return ::testing::AssertionSuccess();
        std::ifstream in(branchDir(i) / "output.txt");
        const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return ::testing::AssertionFailure()
               << "branch " << i << ": " << (status.empty() ? "no status" : status[0]) << "\n"
               << output;
    }

    void run()
    {
        fs::create_directories(data());
        std::vector<std::string> args = {"--fast",
                                         "--frames",
                                         std::to_string(frames),
                                         "--data-dir",
                                         data().string(),
                                         "--usage-log",
                                         (dir / "usage.log").string(),
                                         "--audio-log",
                                         (dir / "audio.log").string(),
                                         "--screenshot-every",
                                         std::to_string(every),
                                         "--screenshot-dir",
                                         shots().string()};
        if (!script.empty()) {
            std::ofstream(dir / "input.txt") << script;
            args.push_back("--input");
            args.push_back((dir / "input.txt").string());
        }
        if (!profile.empty()) {
            std::ofstream(dir / "profile.txt") << profile;
            args.push_back("--profile");
            args.push_back((dir / "profile.txt").string());
        }
        if (branchAt > 0) {
            args.push_back("--branch-at");
            args.push_back(std::to_string(branchAt));
        }
        for (std::size_t i = 0; i < branchScripts.size(); ++i) {
            fs::create_directories(branchDir(i));
            std::ofstream(branchDir(i) / "input.txt") << branchScripts[i];
            args.push_back("--branch");
            args.push_back(branchDir(i).string());
        }
        args.insert(args.end(), extra.begin(), extra.end());
        result = runCommand(as + appHostCommand(args));
    }

    std::vector<std::string> usage() const { return readLines(dir / "usage.log"); }
    std::vector<std::string> audio() const { return readLines(dir / "audio.log"); }

    // The picture of the refresh, or of the next one that took a picture and
    // presented a frame.
    fs::path shot(int refresh) const
    {
        for (int r = (refresh + every - 1) / every * every; r <= frames; r += every) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%06d.png", r);
            if (fs::exists(shots() / name)) return shots() / name;
        }
        return {};
    }
};

// A part of the screen left out of a comparison (a button that pulses).
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Copies the rectangle (scaled by `factor`) of `from` into `into`.
inline void copyRect(const testsupport::Image& from, testsupport::Image& into, const Rect& r, int factor = 1)
{
    for (int y = r.y * factor; y < (r.y + r.height) * factor && y < into.height && y < from.height; ++y)
        for (int x = r.x * factor; x < (r.x + r.width) * factor && x < into.width && x < from.width; ++x)
            for (int c = 0; c < 4; ++c)
                into.at(x, y)[c] = from.at(x, y)[c];
}

// The title menu's Play button grows and shrinks all the time.
constexpr Rect kPlayButton{92, 84, 136, 62};

// The most pixels of one square block of the screen (blocks of kBlock by
// kBlock, on a grid) that have no match in the golden within kReach pixels
// (each channel within the tolerance), and where that block starts. A thing
// drawn a pixel or two away from where the golden has it still finds its
// match; a thing drawn otherwise does not.
struct WorstBlock {
    int bad = 0, x = 0, y = 0;
};
constexpr int kBlock = 16;
constexpr int kReach = 2;
inline bool matchesNear(const testsupport::Image& actual, const testsupport::Image& expected, int x, int y,
                        int tolerance)
{
    const std::uint8_t* a = actual.at(x, y);
    for (int ny = std::max(0, y - kReach); ny <= std::min(expected.height - 1, y + kReach); ++ny)
        for (int nx = std::max(0, x - kReach); nx <= std::min(expected.width - 1, x + kReach); ++nx) {
            const std::uint8_t* e = expected.at(nx, ny);
            bool same = true;
            for (int c = 0; c < 4 && same; ++c)
                same = std::abs(int(a[c]) - int(e[c])) <= tolerance;
            if (same) return true;
        }
    return false;
}
inline WorstBlock worstBlock(const testsupport::Image& actual, const testsupport::Image& expected, int tolerance)
{
    WorstBlock worst;
    if (actual.width != expected.width || actual.height != expected.height) return worst;
    for (int by = 0; by < actual.height; by += kBlock)
        for (int bx = 0; bx < actual.width; bx += kBlock) {
            int bad = 0;
            for (int y = by; y < std::min(by + kBlock, actual.height); ++y)
                for (int x = bx; x < std::min(bx + kBlock, actual.width); ++x)
                    bad += !matchesNear(actual, expected, x, y, tolerance);
            if (bad > worst.bad) worst = {bad, bx, by};
        }
    return worst;
}

// How many of a block's 256 pixels may find no match. A character or a toy
// a frame early or late moves a few pixels or changes its glow (up to about
// 110 of a block, a pulsing knob in the hub); a card, a letter or a button
// drawn otherwise leaves most of the blocks it covers unmatched (a 46x46 card
// holds four whole blocks). Shots of things in free flight (letters blown
// about, a puff of smoke) pass their own limit.
constexpr int kMaxBadInBlock = 128;

// A picture matches the golden beside this test, within a small tolerance:
// characters idle, and a voice line of another length or a change of the
// title's timing since the golden was taken shows one a frame early or late.
// So that a changed card, letter or button is
// never lost among those, no block of the screen may differ much either.
// `ignore` is left out.
inline ::testing::AssertionResult shotMatches(const ScriptedRun& run, int refresh, const std::string& golden,
                                              int maxBadPixels = 320 * 240 / 50, Rect ignore = {},
                                              int maxBadInBlock = kMaxBadInBlock)
{
    constexpr int kChannelTolerance = 12; // a colour channel's difference that still matches
    const fs::path path = run.shot(refresh);
    if (path.empty()) return ::testing::AssertionFailure() << "no picture at or after refresh " << refresh;
    testsupport::Image image;
    if (!testsupport::readPng(path.string(), image)) return ::testing::AssertionFailure() << "cannot read " << path;
    const std::string goldenPath = testsupport::sourcePath("e2e/golden/" + golden);
    testsupport::Image expected;
    const bool haveGolden = testsupport::readPng(goldenPath, expected);
    if (ignore.width > 0 && haveGolden) copyRect(expected, image, ignore);
    ::testing::AssertionResult result = testsupport::matchesGolden(image, goldenPath, kChannelTolerance, maxBadPixels);
    const char* update = std::getenv("GLYPHMILL_UPDATE_GOLDEN");
    if (!result || !haveGolden || (update && std::string(update) == "1")) return result;
    const WorstBlock worst = worstBlock(image, expected, kChannelTolerance);
    if (worst.bad <= maxBadInBlock) return result;
    const std::string out = golden + ".actual.png";
    testsupport::writePng(out, image);
    return ::testing::AssertionFailure() << worst.bad << " of the " << kBlock << "x" << kBlock << " block at "
                                         << worst.x << "," << worst.y << " differ (at most " << maxBadInBlock
                                         << ") [golden " << goldenPath << ", actual written to " << out << "]";
}

// A picture under an even wash: its four corners (where the screens' pages
// show their surround) are one colour.
inline ::testing::AssertionResult evenlyWashed(const testsupport::Image& image)
{
    const int xs[] = {2, image.width - 3}, ys[] = {2, image.height - 3};
    const std::uint8_t* first = image.at(2, 2);
    for (int x : xs)
        for (int y : ys)
            for (int c = 0; c < 3; ++c)
                if (std::abs(image.at(x, y)[c] - first[c]) > 2)
                    return ::testing::AssertionFailure()
                           << "the corner " << x << ", " << y << " is " << int(image.at(x, y)[c]) << " in channel " << c
                           << ", the top left one " << int(first[c]);
    return ::testing::AssertionSuccess();
}

// Rows at the bottom of a picture and columns at its right that are black
// from one edge to the other: the clear colour showing where a layout or a
// background made for a smaller screen ends. A picture black all over (a wipe
// passing through black) has none.
struct BlackBands {
    int rows = 0, columns = 0;
};
inline BlackBands blackBands(const testsupport::Image& image)
{
    const auto black = [&](int x, int y) {
        const std::uint8_t* p = image.at(x, y);
        return p[0] <= 8 && p[1] <= 8 && p[2] <= 8;
    };
    BlackBands bands;
    for (bool whole = true; whole && bands.rows < image.height; bands.rows += whole)
        for (int x = 0; x < image.width && whole; ++x)
            whole = black(x, image.height - 1 - bands.rows);
    for (bool whole = true; whole && bands.columns < image.width; bands.columns += whole)
        for (int y = 0; y < image.height && whole; ++y)
            whole = black(image.width - 1 - bands.columns, y);
    if (bands.rows == image.height) return {};
    return bands;
}

// No picture the run took has a black band at its bottom or right.
inline ::testing::AssertionResult noBlackBands(const ScriptedRun& run)
{
    std::vector<fs::path> shots;
    for (const fs::directory_entry& e : fs::directory_iterator(run.shots()))
        shots.push_back(e.path());
    std::sort(shots.begin(), shots.end());
    int banded = 0;
    std::string first;
    for (const fs::path& shot : shots) {
        testsupport::Image image;
        if (!testsupport::readPng(shot.string(), image)) return ::testing::AssertionFailure() << "cannot read " << shot;
        const BlackBands bands = blackBands(image);
        if (bands.rows == 0 && bands.columns == 0) continue;
        if (banded++ == 0)
            first = shot.filename().string() + ": " + std::to_string(bands.rows) + " black rows at the bottom, " +
                    std::to_string(bands.columns) + " black columns at the right";
    }
    if (shots.empty()) return ::testing::AssertionFailure() << "no pictures in " << run.shots();
    if (banded == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << banded << " of " << shots.size()
                                         << " pictures have a black band, the first " << first;
}

// The letter reveal's glow, the lighter disc of its stage behind the
// companion: how many of its pixels show, and how many of them lie on the
// screen's edge, where a glow that does not fit the screen is cut.
struct Glow {
    int pixels = 0, onTheEdge = 0;
};
inline Glow revealGlow(const testsupport::Image& image)
{
    constexpr int glow[3] = {0xeb, 0xf8, 0xff};
    Glow found;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.at(x, y);
            bool same = true;
            for (int c = 0; c < 3 && same; ++c)
                same = std::abs(p[c] - glow[c]) <= 3;
            if (!same) continue;
            ++found.pixels;
            found.onTheEdge += x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1;
        }
    return found;
}

// The alphabet book's letters measured in pixels: BOOK is the open book,
// PAGE the same book under a letter's page (the letter card over a veil), and
// `back` the book's back button, left out. A pixel of a letter (or a crown) is
// one of the open page that is neither its paper nor its fold's line, nor a
// mix of the two. `onFold` counts those within 3 pixels of the fold down the
// middle of the spread; `besideCard` those that show beside the letter card:
// outside the card's paper (and its 3-pixel rim), as under its see-through
// shadow, or where PAGE has the veiled colour of BOOK's pixel (the veil
// measured on the book's border and on its paper at the left margin, both
// outside the card).
struct BookInk {
    int ink = 0, onFold = 0, besideCard = 0;
    int firstX = -1, firstY = -1; // the first pixel on the fold or beside the card
};
inline BookInk bookInk(const testsupport::Image& book, const testsupport::Image& page, const Rect& back)
{
    constexpr int paper[3] = {0xfd, 0xf6, 0xe3}, fold[3] = {0xd8, 0xc9, 0xa8};
    const auto letterPixel = [&](const std::uint8_t* p) {
        // Distance from the line between the paper and the fold's colour.
        double along = 0, length = 0;
        for (int c = 0; c < 3; ++c) {
            along += double(p[c] - paper[c]) * (fold[c] - paper[c]);
            length += double(fold[c] - paper[c]) * (fold[c] - paper[c]);
        }
        const double t = std::clamp(along / length, 0.0, 1.0);
        double distance = 0;
        for (int c = 0; c < 3; ++c) {
            const double d = p[c] - (paper[c] + t * (fold[c] - paper[c]));
            distance += d * d;
        }
        return distance > 30.0 * 30.0;
    };
    // The veil: PAGE = scale * BOOK + offset in each channel.
    const int borderX = 2, borderY = book.height / 2, paperX = 9, paperY = book.height / 2;
    double scale[3], offset[3];
    for (int c = 0; c < 3; ++c) {
        const double b0 = book.at(borderX, borderY)[c], b1 = book.at(paperX, paperY)[c];
        const double p0 = page.at(borderX, borderY)[c], p1 = page.at(paperX, paperY)[c];
        scale[c] = b1 == b0 ? 0 : (p1 - p0) / (b1 - b0);
        offset[c] = p0 - scale[c] * b0;
    }
    // The card's paper.
    int left = page.width, top = page.height, right = -1, bottom = -1;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const std::uint8_t* p = page.at(x, y);
            if (std::abs(p[0] - 0xff) <= 6 && std::abs(p[1] - 0xfa) <= 6 && std::abs(p[2] - 0xf0) <= 6)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
        }
    left -= 3, top -= 3, right += 3, bottom += 3;
    BookInk ink;
    const int middle = book.width / 2;
    for (int y = 10; y < book.height - 10; ++y)
        for (int x = 10; x < book.width - 10; ++x) {
            if (x >= back.x && x < back.x + back.width && y >= back.y && y < back.y + back.height) continue;
            const std::uint8_t* b = book.at(x, y);
            if (!letterPixel(b)) continue;
            ++ink.ink;
            bool shows = true;
            for (int c = 0; c < 3 && shows; ++c)
                shows = std::abs(page.at(x, y)[c] - (scale[c] * b[c] + offset[c])) <= 6;
            shows = shows || x < left || x > right || y < top || y > bottom;
            const bool folded = std::abs(x - middle) <= 3;
            ink.onFold += folded;
            ink.besideCard += shows;
            if ((folded || shows) && ink.firstX < 0) ink.firstX = x, ink.firstY = y;
        }
    return ink;
}

// The title menu, its Play button left out.
inline ::testing::AssertionResult titleMenuMatches(const ScriptedRun& run, int refresh,
                                                   const std::string& golden = "title_menu.png")
{
    return shotMatches(run, refresh, golden, 320 * 240 / 50, kPlayButton);
}

} // namespace e2e

namespace e2e {

// An input-script tap (support/AssemblyLineScript.h).
using testsupport::tap;

} // namespace e2e
