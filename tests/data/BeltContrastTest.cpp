// The tracing machine's belt as the data build rendered it: the letters that
// ride it (the medium coloured glyphs) must stand out from the belt and from
// the wall behind them, at least 3:1 by the WCAG contrast ratio in every frame
// of their riding animation, so that a child sees every letter there is to
// tap. (A tapped letter then fades away: that is the tap's answer.)
//
// A letter is told from its ground by its edge: the opaque pixels next to
// transparent ones (the outline, or the fill where a letter has none). The
// belt's colour is the commonest colour of its first frame; the wall's is the
// commonest colour of the room picture in the band where the letters stand,
// between the tracing board and the belt.

#include "BuiltData.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace belt_contrast_test {

namespace {

using testsupport::Image;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

// WCAG relative luminance of an sRGB colour, and the contrast of two.
double luminance(Rgb c)
{
    const auto channel = [](std::uint8_t v8) {
        const double v = v8 / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(double la, double lb)
{
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string hex(Rgb c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// The commonest opaque colour of a box of a picture.
Rgb commonest(const Image& image, int x0, int y0, int x1, int y1)
{
    std::map<std::uint32_t, int> counts;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = image.at(x, y);
            if (p[3] >= 250) ++counts[std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]];
        }
    std::uint32_t best = 0;
    int most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            most = n;
            best = colour;
        }
    return {std::uint8_t(best >> 16), std::uint8_t(best >> 8), std::uint8_t(best)};
}

// The median luminance of a frame's edge pixels, and how many there are.
std::pair<double, int> edgeLuminance(const Image& image, int fx, int fy, int fw, int fh)
{
    const auto opaque = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < fw && y < fh && image.at(fx + x, fy + y)[3] >= 128;
    };
    std::vector<double> edge;
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x)
            if (opaque(x, y) && (!opaque(x - 1, y) || !opaque(x + 1, y) || !opaque(x, y - 1) || !opaque(x, y + 1))) {
                const std::uint8_t* p = image.at(fx + x, fy + y);
                edge.push_back(luminance({p[0], p[1], p[2]}));
            }
    if (edge.empty()) return {0.0, 0};
    std::nth_element(edge.begin(), edge.begin() + edge.size() / 2, edge.end());
    return {edge[edge.size() / 2], int(edge.size())};
}

struct BeltLetter {
    std::string sprite, png;
    int frame = 0, x = 0, y = 0, w = 0, h = 0;
};

// Every frame of every belt letter, from the glyph sprites' mkrdt source.
std::vector<BeltLetter> readBeltLetters()
{
    std::vector<BeltLetter> letters;
    std::ifstream in(GLYPHMILL_GLYPH_BUILD_DIR "/glyphs.txt");
    std::string line, sprite;
    bool wanted = false;
    int frame = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "sprite") {
            words >> sprite;
            wanted = sprite.rfind("objects/letters/mediumColoredLetters/", 0) == 0 && sprite.size() > 8 &&
                     sprite.compare(sprite.size() - 8, 8, "_idle_up") == 0;
            frame = 0;
        } else if (kind == "frame" && wanted) {
            BeltLetter l;
            l.sprite = sprite;
            l.frame = frame++;
            std::string part;
            words >> l.png >> part >> l.x >> l.y >> l.w >> l.h;
            letters.push_back(l);
        }
    }
    return letters;
}

TEST(BeltContrast, EveryBeltLetterStandsOutFromTheBeltAndTheWallBehindIt)
{
    ASSERT_TRUE(datatest::builtData());
    Image belt, room;
    ASSERT_TRUE(testsupport::readPng(GLYPHMILL_STROKEBY_UI_BUILD_DIR "/ConveyorRight.png", belt));
    ASSERT_TRUE(testsupport::readPng(GLYPHMILL_EMBLEM_BUILD_DIR "/strokeby_backdrop.png", room));
    ASSERT_EQ(room.width, 320);
    ASSERT_EQ(room.height, 240);
    // The belt's first frame is one screen wide; the letters stand on the
    // wall between the board (down to y 152) and the belt (from y 178).
    const Rgb beltColour = commonest(belt, 0, 0, std::min(belt.width, 320), belt.height);
    const Rgb wallColour = commonest(room, 0, 154, 320, 178);
    const double beltL = luminance(beltColour), wallL = luminance(wallColour);

    const std::vector<BeltLetter> letters = readBeltLetters();
    std::map<std::string, int> frames;
    for (const BeltLetter& l : letters)
        ++frames[l.sprite];
    ASSERT_EQ(frames.size(), 52u) << "every capital and small letter rides the belt";
    std::map<std::string, Image> pictures;
    double worst = 100.0;
    std::string worstName;
    for (const BeltLetter& l : letters) {
        SCOPED_TRACE(l.sprite + " frame " + std::to_string(l.frame));
        auto it = pictures.find(l.png);
        if (it == pictures.end()) {
            Image image;
            ASSERT_TRUE(testsupport::readPng(l.png, image)) << l.png;
            it = pictures.emplace(l.png, std::move(image)).first;
        }
        const auto [edge, pixels] = edgeLuminance(it->second, l.x, l.y, l.w, l.h);
        ASSERT_GT(pixels, 20) << "the letter is drawn";
        const double onBelt = contrast(edge, beltL), onWall = contrast(edge, wallL);
        EXPECT_GE(onBelt, 3.0) << "against the belt " << hex(beltColour);
        EXPECT_GE(onWall, 3.0) << "against the wall " << hex(wallColour);
        if (std::min(onBelt, onWall) < worst) {
            worst = std::min(onBelt, onWall);
            worstName = l.sprite + " frame " + std::to_string(l.frame);
        }
    }
    RecordProperty("worst_contrast", std::to_string(worst) + " " + worstName);
    std::printf("belt %s, wall %s, lowest letter contrast %.2f:1 (%s)\n", hex(beltColour).c_str(),
                hex(wallColour).c_str(), worst, worstName.c_str());
}

} // namespace

} // namespace belt_contrast_test
