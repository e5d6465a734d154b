#include <cstring>
#include <random>

#include <png.h>

#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "app/CGraphics2D.h"
#include "app/CTexturePNG.h"

using platformtest::readFile;
using platformtest::TempDir;
using platformtest::writeFile;

namespace {

// A PNG of the given libpng format with pixel (x, y) = x * 16 + y in every channel.
std::vector<std::uint8_t> makePNG(int width, int height, png_uint_32 format) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format;
    std::size_t channels = PNG_IMAGE_PIXEL_CHANNELS(format);
    std::vector<std::uint8_t> pixels(std::size_t(width * height) * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (std::size_t c = 0; c < channels; ++c) pixels[(std::size_t(y * width + x)) * channels + c] = std::uint8_t(x * 16 + y);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

TEST(TexturePNG, DecodesEachLayoutWithPackedRows) {
    struct Case {
        png_uint_32 format;
        int layout;
        int bytes;
    } cases[] = {
        {PNG_FORMAT_RGBA, CTexturePNG::kFormatRGBA, 4},
        {PNG_FORMAT_RGB, CTexturePNG::kFormatRGB, 3},
        {PNG_FORMAT_GRAY, CTexturePNG::kFormatGrey, 1},
        {PNG_FORMAT_GA, CTexturePNG::kFormatGreyAlpha, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file = makePNG(5, 3, c.format);
        CTexturePNG png(file.data(), file.size());
        ASSERT_TRUE(png.IsValid()) << png.GetError();
        EXPECT_EQ(png.GetFormat(), c.layout);
        EXPECT_EQ(png.GetBytesPerPixel(), c.bytes);
        EXPECT_EQ(png.GetWidth(), 5u);
        EXPECT_EQ(png.GetHeight(), 3u);
        ASSERT_EQ(png.GetDataSize(), std::size_t(5 * 3 * c.bytes));
        // Pixel (4, 2), top row first.
        EXPECT_EQ(png.GetData()[(2 * 5 + 4) * c.bytes], 4 * 16 + 2);
        CTexturePNG flipped(file.data(), file.size(), true);
        EXPECT_EQ(flipped.GetData()[(0 * 5 + 4) * c.bytes], 4 * 16 + 2) << "bottom row first";
    }
}

TEST(TexturePNG, ReadsFilesAndWritePNGRoundTrips) {
    TempDir dir;
    std::vector<std::uint8_t> rgba(4 * 2 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = std::uint8_t(i * 7);
    ASSERT_TRUE(WritePNG(dir / "p.png", 4, 2, rgba.data()));
    CTexturePNG png(dir / "p.png", false, true, true);
    ASSERT_TRUE(png.IsValid());
    EXPECT_EQ(png.GetFormat(), CTexturePNG::kFormatRGBA);
    EXPECT_EQ(std::vector<std::uint8_t>(png.GetData(), png.GetData() + png.GetDataSize()), rgba);
}

TEST(TexturePNG, MissingCorruptAndTruncatedPicturesAreRefused) {
    TempDir dir;
    std::vector<std::uint8_t> good = makePNG(16, 16, PNG_FORMAT_RGBA);
    std::string goodText(good.begin(), good.end());
    std::string badCrc = goodText;
    badCrc[40] ^= 0x55;  // inside the image data
    writeFile(dir / "truncated.png", goodText.substr(0, goodText.size() / 2));
    writeFile(dir / "crc.png", badCrc);
    writeFile(dir / "text.png", "not a picture at all");
    writeFile(dir / "empty.png", "");
    for (std::string name : {"missing.png", "truncated.png", "crc.png", "text.png", "empty.png"}) {
        CTexturePNG png(dir / name, false, true, true);
        EXPECT_FALSE(png.IsValid()) << name;
        EXPECT_EQ(png.GetData(), nullptr) << name;
        EXPECT_EQ(png.GetFormat(), CTexturePNG::kFormatNone) << name;
        EXPECT_FALSE(png.GetError().empty()) << name;
    }
}

TEST(TexturePNG, SurvivesRandomDamage) {
    std::vector<std::uint8_t> good = makePNG(8, 8, PNG_FORMAT_RGB);
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> bad = good;
        int flips = 1 + int(rng() % 4);
        for (int i = 0; i < flips; ++i) bad[8 + rng() % (bad.size() - 8)] = std::uint8_t(rng());
        if (round % 3 == 0) bad.resize(8 + rng() % (bad.size() - 8));
        CTexturePNG png(bad.data(), bad.size());
        if (png.IsValid()) {
            EXPECT_EQ(png.GetDataSize(), std::size_t(png.GetWidth()) * png.GetHeight() * png.GetBytesPerPixel());
        }
    }
}

} // namespace
