// The glyph sprites as the data build rendered them, before packing: every
// frame of every strip, cut where the resource archive's source cuts it,
// beside each dressed sprite the same frames of its letter alone, and every
// frame of the glyphs and the characters again unclipped, in a cell of its
// own with room around it.

#include "BuiltData.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace glyph_strip_test {

namespace {

using testsupport::Image;

const std::string kGlyphDir = GLYPHMILL_GLYPH_BUILD_DIR;
const std::string kCharacterDir = GLYPHMILL_CHARACTER_BUILD_DIR;

struct Frame {
    std::string png;
    int x = 0, y = 0, w = 0, h = 0;
};

struct Strip {
    std::string sprite;
    std::vector<Frame> frames;
};

// The sprites and frame cuts of the resource archive's glyph source.
std::vector<Strip> readStrips()
{
    std::vector<Strip> strips;
    std::ifstream in(kGlyphDir + "/glyphs.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "sprite") {
            strips.push_back({});
            words >> strips.back().sprite;
        } else if (kind == "frame" && !strips.empty()) {
            Frame f;
            std::string part;
            words >> f.png >> part >> f.x >> f.y >> f.w >> f.h;
            strips.back().frames.push_back(f);
        }
    }
    return strips;
}

// A frame drawn unclipped: its shape lies in the loose picture, the frame's
// box at (x, y), with room all round it.
struct LooseFrame {
    std::string png, sprite;
    int stripX = 0, x = 0, y = 0, w = 0, h = 0;
};

std::vector<LooseFrame> readLooseFrames(const std::string& list)
{
    std::vector<LooseFrame> frames;
    std::ifstream in(list);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        LooseFrame f;
        if (words >> kind >> f.png >> f.sprite >> f.stripX >> f.x >> f.y >> f.w >> f.h && kind == "loose")
            frames.push_back(f);
    }
    return frames;
}

// The transparent regions of a frame that do not reach its edge (pixels of
// alpha below 128, joined side to side), largest first.
std::vector<int> enclosedHoles(const Image& image, int x0, int y0, int w, int h)
{
    std::vector<int> label(static_cast<std::size_t>(w) * h, 0);
    std::vector<int> holes;
    auto clear = [&](int x, int y) { return image.at(x0 + x, y0 + y)[3] < 128; };
    for (int sy = 0; sy < h; ++sy)
        for (int sx = 0; sx < w; ++sx) {
            if (label[sy * w + sx] || !clear(sx, sy)) continue;
            std::vector<std::pair<int, int>> stack{{sx, sy}};
            label[sy * w + sx] = 1;
            int area = 0;
            bool edge = false;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                ++area;
                edge = edge || x == 0 || y == 0 || x == w - 1 || y == h - 1;
                const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
                for (const auto& n : next)
                    if (n[0] >= 0 && n[1] >= 0 && n[0] < w && n[1] < h && !label[n[1] * w + n[0]] &&
                        clear(n[0], n[1])) {
                        label[n[1] * w + n[0]] = 1;
                        stack.push_back({n[0], n[1]});
                    }
            }
            if (!edge) holes.push_back(area);
        }
    std::sort(holes.rbegin(), holes.rend());
    return holes;
}

class GlyphStrips : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(datatest::builtData());
        strips = readStrips();
        ASSERT_GT(strips.size(), 500u) << "no glyph source in " << kGlyphDir;
    }
    const Image* picture(const std::string& path)
    {
        auto it = pictures.find(path);
        if (it == pictures.end()) {
            Image image;
            if (!testsupport::readPng(path, image)) return nullptr;
            it = pictures.emplace(path, std::move(image)).first;
        }
        return &it->second;
    }
    static std::string barePath(const std::string& png) { return png.substr(0, png.size() - 4) + ".bare.png"; }

    std::vector<Strip> strips;
    std::map<std::string, Image> pictures;
};

// WCAG relative luminance of an sRGB colour and the contrast of two.
double luminance(const std::uint8_t* rgb)
{
    double l[3];
    for (int c = 0; c < 3; ++c) {
        const double v = rgb[c] / 255.0;
        l[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

double contrast(const std::uint8_t* a, const std::uint8_t* b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// A frame drawn up to its edge has been cut off there (the antenna, the hat's
// pompom in a dance, the last "z" of the sleep): every frame keeps a clear
// border of one pixel.
TEST_F(GlyphStrips, NoFrameHasAnOpaquePixelOnItsBorder)
{
    int frames = 0;
    for (const Strip& s : strips)
        for (size_t i = 0; i < s.frames.size(); ++i) {
            const Frame& f = s.frames[i];
            const Image* image = picture(f.png);
            ASSERT_NE(image, nullptr) << f.png;
            ASSERT_LE(f.x + f.w, image->width) << s.sprite;
            ASSERT_LE(f.y + f.h, image->height) << s.sprite;
            int touching = 0, firstX = 0, firstY = 0;
            for (int y = 0; y < f.h; ++y)
                for (int x = 0; x < f.w; ++x) {
                    const bool border = x == 0 || y == 0 || x == f.w - 1 || y == f.h - 1;
                    if (border && image->at(f.x + x, f.y + y)[3] != 0 && touching++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
            EXPECT_EQ(touching, 0) << s.sprite << " frame " << i << ": first at (" << firstX << ", " << firstY << ")";
            ++frames;
        }
    EXPECT_GT(frames, 700);
}

// Nothing the art draws is cut off by its frame: each frame's shape, drawn
// alone from the same source without a clip, lies inside the frame and
// clear of its outer rows and columns (the hammer's strike and the jumps,
// the spring's antenna, the cart's wheels, the mascots' ears and feet).
TEST_F(GlyphStrips, EveryFramesShapeFitsItsFrame)
{
    std::vector<LooseFrame> frames = readLooseFrames(kGlyphDir + "/loose/frames.txt");
    const std::size_t glyphFrames = frames.size();
    const std::vector<LooseFrame> characters = readLooseFrames(kCharacterDir + "/loose.txt");
    frames.insert(frames.end(), characters.begin(), characters.end());
    EXPECT_GT(glyphFrames, 700u);
    EXPECT_GT(characters.size(), 80u);
    for (const LooseFrame& f : frames) {
        const Image* image = picture(f.png);
        ASSERT_NE(image, nullptr) << f.png;
        int outside = 0;
        std::string first;
        for (int y = std::max(0, f.y - f.h); y < std::min(image->height, f.y + 2 * f.h); ++y)
            for (int x = std::max(0, f.x - f.w); x < std::min(image->width, f.x + 2 * f.w); ++x) {
                const bool inside = x > f.x && y > f.y && x < f.x + f.w - 1 && y < f.y + f.h - 1;
                if (!inside && image->at(x, y)[3] != 0 && outside++ == 0)
                    first = std::to_string(x - f.x) + ", " + std::to_string(y - f.y);
            }
        EXPECT_EQ(outside, 0) << f.sprite << " at x " << f.stripX << ": first at (" << first << ") of the frame";
    }
}

// The holes of the letters stay open in every look: each counter of A B D O
// P Q R a b d e g o p q, in every frame of every set that has the letter, is
// an enclosed transparent region of at least (ink height / 8)^2 pixels, at
// least 4 (the edge and the dress must not fill it; a dressed letter is
// looked at alone).
TEST_F(GlyphStrips, EveryCounterIsOpenInEveryLook)
{
    const std::map<std::string, int> counters = {{"upper_a", 1}, {"upper_b", 2}, {"upper_d", 1}, {"upper_o", 1},
                                                 {"upper_p", 1}, {"upper_q", 1}, {"upper_r", 1}, {"lower_a", 1},
                                                 {"lower_b", 1}, {"lower_d", 1}, {"lower_e", 1}, {"lower_g", 1},
                                                 {"lower_o", 1}, {"lower_p", 1}, {"lower_q", 1}};
    std::map<std::string, int> looked;
    for (const Strip& s : strips) {
        const std::string file = s.sprite.substr(s.sprite.rfind('/') + 1);
        const auto counter = std::find_if(counters.begin(), counters.end(), [&](const auto& c) {
            return file.rfind(c.first, 0) == 0 && (file.size() == c.first.size() || file[c.first.size()] == '_');
        });
        if (counter == counters.end() || file.find("_uk") != std::string::npos) continue;
        SCOPED_TRACE(s.sprite);
        looked[s.sprite.substr(0, s.sprite.rfind('/'))]++;
        for (size_t i = 0; i < s.frames.size(); ++i) {
            const Frame& f = s.frames[i];
            const std::string bare = barePath(f.png);
            const Image* image = picture(std::filesystem::exists(bare) ? bare : f.png);
            ASSERT_NE(image, nullptr);
            int top = f.h, bottom = -1;
            for (int y = 0; y < f.h; ++y)
                for (int x = 0; x < f.w; ++x)
                    if (image->at(f.x + x, f.y + y)[3] >= 128) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            ASSERT_GE(bottom, top) << "frame " << i << " is empty";
            const int least = std::max(4, ((bottom - top + 1) / 8) * ((bottom - top + 1) / 8));
            const std::vector<int> holes = enclosedHoles(*image, f.x, f.y, f.w, f.h);
            const auto open = std::count_if(holes.begin(), holes.end(), [&](int a) { return a >= least; });
            EXPECT_EQ(open, counter->second) << "frame " << i << ": holes of at least " << least << " px wanted";
        }
    }
    // Every set with letters: coloured small, medium, large and dressed,
    // black, large black, hint, outline, small, white and the companion's.
    EXPECT_EQ(looked.size(), 11u);
}

// A pre-reader learns the letter's shape: a face, hat or bow tie may sit above
// or beside it but never across a stroke or a counter. Every frame of every
// dressed sprite shows at least 97% of the pixels its letter covers when drawn
// alone exactly as they are (the rest is anti-aliasing where the head rests
// on the letter's outline); the dress itself is there.
TEST_F(GlyphStrips, DressesLeaveTheLetterInSight)
{
    constexpr double kVisibleShare = 0.97;
    std::map<std::string, int> dressedPerFolder;
    for (const Strip& s : strips) {
        if (s.frames.empty() || !std::filesystem::exists(barePath(s.frames[0].png))) continue;
        SCOPED_TRACE(s.sprite);
        dressedPerFolder[s.sprite.substr(0, s.sprite.rfind('/'))]++;
        for (size_t i = 0; i < s.frames.size(); ++i) {
            const Frame& f = s.frames[i];
            const Image* dressed = picture(f.png);
            const Image* bare = picture(barePath(f.png));
            ASSERT_NE(dressed, nullptr);
            ASSERT_NE(bare, nullptr);
            ASSERT_EQ(bare->width, dressed->width);
            int letter = 0, visible = 0, dress = 0;
            for (int y = f.y; y < f.y + f.h; ++y)
                for (int x = f.x; x < f.x + f.w; ++x) {
                    const std::uint8_t* d = dressed->at(x, y);
                    const std::uint8_t* b = bare->at(x, y);
                    if (b[3] >= 128) {
                        ++letter;
                        bool same = true;
                        for (int c = 0; c < 4; ++c)
                            same = same && std::abs(int(d[c]) - int(b[c])) <= 16;
                        visible += same;
                    } else if (d[3] >= 128) {
                        ++dress;
                    }
                }
            ASSERT_GT(letter, 0) << "frame " << i;
            EXPECT_GE(double(visible) / letter, kVisibleShare)
                << "frame " << i << ": " << letter - visible << " of " << letter << " letter pixels covered";
            EXPECT_GT(dress, letter / 10) << "frame " << i << ": no dress drawn";
        }
    }
    // Both dressed looks (the costumes, the companion as a letter) and the
    // sleeping and waking letters, whole alphabets of capitals.
    EXPECT_EQ(dressedPerFolder["objects/letters/dressedColoredLetters"], 52);
    EXPECT_EQ(dressedPerFolder["objects/letters/largeKlomperLetters"], 26);
    EXPECT_EQ(dressedPerFolder["objects/letters/mediumColoredLetters"], 52);
}

// The companion's letter is green with a dark edge: the edge stands out from
// the menu's grass and sky at a contrast of at least 3:1, and the fill from
// its edge as much (the two most common colours of the letter alone).
TEST_F(GlyphStrips, CompanionLetterStandsOutFromTheGrassAndItsEdge)
{
    Image background;
    ASSERT_TRUE(testsupport::readPng(GLYPHMILL_MENU_BACKGROUND_PNG, background));
    const std::uint8_t* grass = background.at(background.width / 2, background.height - 1);
    const std::uint8_t* sky = background.at(background.width / 2, 0);
    int letters = 0;
    for (const Strip& s : strips) {
        if (s.sprite.rfind("objects/letters/largeKlomperLetters/", 0) != 0) continue;
        SCOPED_TRACE(s.sprite);
        const Image* image = picture(barePath(s.frames.at(0).png));
        ASSERT_NE(image, nullptr);
        std::map<std::uint32_t, int> counts;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                if (image->at(x, y)[3] == 255) counts[image->pixel(x, y)]++;
        std::vector<std::pair<int, std::uint32_t>> byCount;
        for (const auto& [colour, count] : counts)
            byCount.push_back({count, colour});
        ASSERT_GE(byCount.size(), 2u);
        std::partial_sort(byCount.begin(), byCount.begin() + 2, byCount.end(), std::greater<>());
        std::uint8_t rgb[2][3];
        for (int k = 0; k < 2; ++k)
            for (int c = 0; c < 3; ++c)
                rgb[k][c] = std::uint8_t(byCount[k].second >> (24 - 8 * c));
        const int edge = luminance(rgb[0]) < luminance(rgb[1]) ? 0 : 1;
        const std::uint8_t* fill = rgb[1 - edge];
        EXPECT_GT(fill[1], std::max(fill[0], fill[2])) << "green";
        EXPECT_GE(contrast(fill, rgb[edge]), 3.0);
        EXPECT_GE(contrast(rgb[edge], grass), 3.0);
        EXPECT_GE(contrast(rgb[edge], sky), 3.0);
        ++letters;
    }
    EXPECT_EQ(letters, 26);
}

} // namespace glyph_strip_test
