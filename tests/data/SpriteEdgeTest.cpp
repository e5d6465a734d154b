// The hub's toys as the data build drew them, before packing: a toy stands
// whole in the hub, so no frame of an animation may reach an edge of its
// frame that the toy at rest (its first frame) stands clear of: there the
// drawing would be cut off (the robot's lid opening above its frame, the
// clean-up cart driving out of its frame). A toy standing on its frame's
// floor may go on doing so.

#include "BuiltData.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace sprite_edge_test {

namespace {

using testsupport::Image;

// The mkrdt sources of the toys' art, as the data build copied them beside
// their pictures.
const char* const kSources[] = {"hub/hub.txt", "toys/toys.txt"};
// The animations that must stand whole: the robot cleaner's and the cart's.
const char* const kWhole[] = {"objects/clickables/robot/", "objects/interactables/cleanUp/cart_"};

struct Frame {
    std::string sprite, png;
    int index = 0, x = 0, y = 0, w = -1, h = -1;
};

std::vector<Frame> readFrames(const std::string& source)
{
    std::vector<Frame> frames;
    const std::string dir = std::filesystem::path(source).parent_path().string();
    std::ifstream in(source);
    std::string line, sprite;
    int index = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "sprite") {
            words >> sprite;
            index = 0;
        } else if (key == "frame") {
            Frame f;
            f.sprite = sprite;
            f.index = index++;
            words >> f.png;
            f.png = dir + "/" + f.png;
            std::string word;
            if (words >> word && word == "part") words >> f.x >> f.y >> f.w >> f.h;
            frames.push_back(f);
        }
    }
    return frames;
}

bool wanted(const std::string& sprite)
{
    for (const char* prefix : kWhole)
        if (sprite.rfind(prefix, 0) == 0) return true;
    return false;
}

// The edges of a frame its drawing reaches ("top", "right"...), empty when
// it stands clear of all four.
std::string touchedEdges(const Image& image, const Frame& f)
{
    const int w = f.w < 0 ? image.width : f.w, h = f.h < 0 ? image.height : f.h;
    const auto opaque = [&](int x, int y) { return image.at(f.x + x, f.y + y)[3] >= 64; };
    bool top = false, bottom = false, left = false, right = false;
    for (int x = 0; x < w; ++x) {
        top |= opaque(x, 0);
        bottom |= opaque(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        left |= opaque(0, y);
        right |= opaque(w - 1, y);
    }
    std::string edges;
    for (auto [hit, name] : {std::pair{top, "top "}, {bottom, "bottom "}, {left, "left "}, {right, "right "}})
        if (hit) edges += name;
    return edges;
}

TEST(SpriteEdge, EveryFrameOfTheHubsToysStandsClearOfItsFramesEdges)
{
    ASSERT_TRUE(datatest::builtData());
    std::map<std::string, Image> pictures;
    std::string resting;
    int checked = 0;
    for (const char* source : kSources) {
        const std::vector<Frame> frames = readFrames(GLYPHMILL_DATA_BUILD_DIR "/data/art/" + std::string(source));
        ASSERT_FALSE(frames.empty()) << source;
        for (const Frame& f : frames) {
            if (!wanted(f.sprite)) continue;
            SCOPED_TRACE(f.sprite + " frame " + std::to_string(f.index));
            auto it = pictures.find(f.png);
            if (it == pictures.end()) {
                Image image;
                ASSERT_TRUE(testsupport::readPng(f.png, image)) << f.png;
                it = pictures.emplace(f.png, std::move(image)).first;
            }
            const Image& image = it->second;
            ASSERT_LE(f.x + (f.w < 0 ? image.width : f.w), image.width);
            ASSERT_LE(f.y + (f.h < 0 ? image.height : f.h), image.height);
            const std::string edges = touchedEdges(image, f);
            if (f.index == 0) resting = edges;
            std::string cut;
            for (const char* edge : {"top ", "bottom ", "left ", "right "})
                if (edges.find(edge) != std::string::npos && resting.find(edge) == std::string::npos) cut += edge;
            EXPECT_EQ(cut, "") << "the drawing is cut at its frame's edge (at rest it touches: " << resting << ")";
            ++checked;
        }
    }
    EXPECT_GT(checked, 70) << "the toys' frames were found";
}

} // namespace

} // namespace sprite_edge_test
