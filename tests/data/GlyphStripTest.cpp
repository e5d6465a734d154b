// The glyph sprites as the data build rendered them, before packing: every
// frame of every strip, cut where the resource archive's source cuts it, and
// beside each dressed sprite the same frames of its letter alone.

#include "BuiltData.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::Image;

const std::string kGlyphDir = GLYPHMILL_GLYPH_BUILD_DIR;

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

// The companion's letter is dark green: it stands out from the menu's grass
// and sky at a contrast of at least 3:1 (its body colour, the most common
// opaque colour of each letter, against the menu background's bottom and top).
TEST_F(GlyphStrips, CompanionLetterStandsOutFromTheGrass)
{
    Image background;
    ASSERT_TRUE(testsupport::readPng(GLYPHMILL_MENU_BACKGROUND_PNG, background));
    const std::uint8_t* grass = background.at(background.width / 2, background.height - 1);
    const std::uint8_t* sky = background.at(background.width / 2, 0);
    int letters = 0;
    for (const Strip& s : strips) {
        if (s.sprite.rfind("objects/letters/largeKlomperLetters/", 0) != 0) continue;
        SCOPED_TRACE(s.sprite);
        const Image* image = picture(s.frames.at(0).png);
        ASSERT_NE(image, nullptr);
        std::map<std::uint32_t, int> counts;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                if (image->at(x, y)[3] == 255) counts[image->pixel(x, y)]++;
        ASSERT_FALSE(counts.empty());
        const auto body = std::max_element(counts.begin(), counts.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        const std::uint8_t rgb[3] = {std::uint8_t(body->first >> 24), std::uint8_t(body->first >> 16),
                                     std::uint8_t(body->first >> 8)};
        EXPECT_GT(rgb[1], std::max(rgb[0], rgb[2])) << "green";
        EXPECT_GE(contrast(rgb, grass), 3.0);
        EXPECT_GE(contrast(rgb, sky), 3.0);
        ++letters;
    }
    EXPECT_EQ(letters, 26);
}
