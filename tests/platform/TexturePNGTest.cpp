/*
 * Checks that CTexturePNG decodes well-formed pictures to exact bytes, and refuses broken,
 * oversized or wrongly ordered ones with an error text and no pixels. The pictures are built in
 * memory, by makePNG through libpng or by writeRawPng where a test needs palettes, low depths,
 * 16-bit samples or interlacing; withChunk then splices in a further chunk. For the memory limits,
 * resetPeak must run first, and peakKiB is read before and after the decode, so that the
 * difference bounds what the decoder took.
 */
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "app/CGraphics2D.h"
#include "app/CTexturePNG.h"
#include "support/Mutations.h"
#include "support/RawPng.h"

namespace texture_png_test {

using platformtest::readFile;
using platformtest::TempDir;
using platformtest::writeFile;
using testsupport::RawPng;
using testsupport::writeRawPng;

namespace {

// A PNG of the given libpng format with pixel (x, y) = x * 16 + y in every channel.
std::vector<std::uint8_t> makePNG(int width, int height, png_uint_32 format)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format;
    std::size_t channels = PNG_IMAGE_PIXEL_CHANNELS(format);
    // The values stay distinct only while both sides are at most 16: (15, 15) gives 15 * 16 + 15 =
    // 255, the largest a byte holds.
    std::vector<std::uint8_t> pixels(std::size_t(width * height) * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (std::size_t c = 0; c < channels; ++c)
                pixels[(std::size_t(y * width + x)) * channels + c] = std::uint8_t(x * 16 + y);
    png_alloc_size_t size = 0;
    // With no buffer this call just works out the size. The second call writes the picture and
    // sets size to the bytes used, to which the vector is then cut.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

TEST(TexturePNG, DecodesEachLayoutWithPackedRows)
{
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
        // Rows carry no padding: the 5 x 3 RGB picture has rows of 15 bytes, 45 in all, where rows
        // aligned to 4 bytes would give 48.
        ASSERT_EQ(png.GetDataSize(), std::size_t(5 * 3 * c.bytes));
        // Pixel (4, 2), top row first.
        EXPECT_EQ(png.GetData()[(2 * 5 + 4) * c.bytes], 4 * 16 + 2);
        // With the third argument set, the last row comes first, so pixel (4, 2) with its value 66
        // moves to row 0.
        CTexturePNG flipped(file.data(), file.size(), true);
        EXPECT_EQ(flipped.GetData()[(0 * 5 + 4) * c.bytes], 4 * 16 + 2) << "bottom row first";
    }
}

TEST(TexturePNG, ReadsFilesAndWritePNGRoundTrips)
{
    TempDir dir;
    std::vector<std::uint8_t> rgba(4 * 2 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = std::uint8_t(i * 7);
    ASSERT_TRUE(WritePNG(dir / "p.png", 4, 2, rgba.data()));
    CTexturePNG png(dir / "p.png", false, true, true);
    ASSERT_TRUE(png.IsValid());
    EXPECT_EQ(png.GetFormat(), CTexturePNG::kFormatRGBA);
    EXPECT_EQ(std::vector<std::uint8_t>(png.GetData(), png.GetData() + png.GetDataSize()), rgba);
}

TEST(TexturePNG, MissingCorruptAndTruncatedPicturesAreRefused)
{
    TempDir dir;
    std::vector<std::uint8_t> good = makePNG(16, 16, PNG_FORMAT_RGBA);
    std::string goodText(good.begin(), good.end());
    std::string badCrc = goodText;
    badCrc[40] ^= 0x55; // inside the image data
    writeFile(dir / "truncated.png", goodText.substr(0, goodText.size() / 2));
    writeFile(dir / "crc.png", badCrc);
    writeFile(dir / "text.png", "not a picture at all");
    writeFile(dir / "empty.png", "");
    // missing.png is the one name not written above. Whatever the cause, a refused picture must
    // have null data, the format kFormatNone and an error text.
    for (std::string name : {"missing.png", "truncated.png", "crc.png", "text.png", "empty.png"}) {
        CTexturePNG png(dir / name, false, true, true);
        EXPECT_FALSE(png.IsValid()) << name;
        EXPECT_EQ(png.GetData(), nullptr) << name;
        EXPECT_EQ(png.GetFormat(), CTexturePNG::kFormatNone) << name;
        EXPECT_FALSE(png.GetError().empty()) << name;
    }
}

TEST(TexturePNG, GivesTheStoredSamplesWhateverTheGammaChunkSays)
{
    for (double gamma : {0.0, 1.0, 0.45455, 2.2}) {
        SCOPED_TRACE(gamma);
        RawPng p;
        p.gamma = gamma;
        // Applying a gamma would leave 0 and 255 alone but shift 64 and 127, so the middle samples
        // are the ones that tell.
        p.rows.assign(3, {0, 64, 127, 255});
        const std::vector<std::uint8_t> file = writeRawPng(p);
        CTexturePNG png(file.data(), file.size());
        ASSERT_TRUE(png.IsValid()) << png.GetError();
        EXPECT_EQ(png.GetFormat(), CTexturePNG::kFormatGrey);
        EXPECT_EQ(std::vector<std::uint8_t>(png.GetData(), png.GetData() + 4),
                  (std::vector<std::uint8_t>{0, 64, 127, 255}));
    }
}

TEST(TexturePNG, SixteenBitSamplesKeepTheirHighByteInterlacedOrNot)
{
    for (int colourType :
         {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA})
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << "colour type " << colourType << (interlaced ? " interlaced" : ""));
            RawPng p;
            p.width = 9;
            p.height = 9;
            p.depth = 16;
            p.colourType = colourType;
            p.interlaced = interlaced;
            p.gamma = 1.0;
            const int channels = colourType == PNG_COLOR_TYPE_GRAY         ? 1
                                 : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                 : colourType == PNG_COLOR_TYPE_RGB        ? 3
                                                                           : 4;
            // Sample high byte x * 20 + y + channel, low byte 0xFF.
            for (int y = 0; y < p.height; ++y) {
                std::vector<png_byte> row;
                for (int x = 0; x < p.width; ++x)
                    for (int c = 0; c < channels; ++c) {
                        // Samples are stored high byte first. The low byte of 0xFF tells cutting
                        // from rounding: 0x14FF cut to its high byte is 20, whereas scaling it to
                        // 8 bits gives 5375 / 257, about 20.9, which rounds to 21. The high byte
                        // is at most 8 * 20 + 8 + 3 = 171, so it does not wrap.
                        row.push_back(png_byte(x * 20 + y + c));
                        row.push_back(0xFF);
                    }
                p.rows.push_back(row);
            }
            const std::vector<std::uint8_t> file = writeRawPng(p);
            CTexturePNG png(file.data(), file.size());
            ASSERT_TRUE(png.IsValid()) << png.GetError();
            ASSERT_EQ(png.GetBytesPerPixel(), channels);
            ASSERT_EQ(png.GetDataSize(), std::size_t(9 * 9 * channels));
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 9; ++x)
                    for (int c = 0; c < channels; ++c)
                        ASSERT_EQ(png.GetData()[(y * 9 + x) * channels + c], x * 20 + y + c) << x << "," << y;
        }
}

TEST(TexturePNG, PalettesTransparencyAndLowDepthsAreExpanded)
{
    RawPng palette;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.depth = 4;
    palette.gamma = 1.0;
    palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    palette.rows.assign(3, {0, 1, 2, 1});
    std::vector<std::uint8_t> file = writeRawPng(palette);
    CTexturePNG rgb(file.data(), file.size());
    ASSERT_TRUE(rgb.IsValid()) << rgb.GetError();
    EXPECT_EQ(rgb.GetFormat(), CTexturePNG::kFormatRGB);
    EXPECT_EQ(std::vector<std::uint8_t>(rgb.GetData(), rgb.GetData() + 6),
              (std::vector<std::uint8_t>{10, 20, 30, 40, 50, 60}));

    // Two alphas for three colours: by the PNG standard, colours past the end of the list are
    // opaque, so index 2 gets 255. Having alpha at all also turns the output from RGB into RGBA.
    palette.paletteAlpha = {0, 128};
    file = writeRawPng(palette);
    CTexturePNG rgba(file.data(), file.size());
    ASSERT_TRUE(rgba.IsValid()) << rgba.GetError();
    EXPECT_EQ(rgba.GetFormat(), CTexturePNG::kFormatRGBA);
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.GetData(), rgba.GetData() + 12),
              (std::vector<std::uint8_t>{10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255}));

    RawPng grey;
    grey.depth = 2;
    // Two bits hold 0 to 3 and are stretched to the full range by 255 / 3 = 85, so 2 becomes 170.
    grey.rows.assign(3, {0, 1, 2, 3});
    file = writeRawPng(grey);
    CTexturePNG expanded(file.data(), file.size());
    ASSERT_TRUE(expanded.IsValid()) << expanded.GetError();
    EXPECT_EQ(std::vector<std::uint8_t>(expanded.GetData(), expanded.GetData() + 4),
              (std::vector<std::uint8_t>{0, 85, 170, 255}));
}

TEST(TexturePNG, APictureTooLargeToDrawIsRefusedFromItsHeader)
{
    // Sides up to 2048 are drawn. A header of 8192 x 8192 with a few bytes of image data: refused for
    // its size, not after allocating the picture and failing to fill it.
    for (int side : {2049, 8192}) {
        SCOPED_TRACE(side);
        RawPng small;
        small.rows.assign(3, {1, 2, 3, 4});
        std::vector<std::uint8_t> header = writeRawPng(small);
        // Patch the size into the small picture's header (and its CRC).
        for (int k = 0; k < 4; ++k) {
            // The width sits at byte 16, after the 8-byte signature and the chunk's length and
            // kind, and the height at 20, both high byte first: 2049 is 0, 0, 8, 1.
            header[16 + k] = std::uint8_t(side >> (24 - 8 * k));
            header[20 + k] = std::uint8_t(side >> (24 - 8 * k));
        }
        // The CRC covers the 4 kind bytes and the 13 data bytes, from byte 12 up to 29, where it
        // is stored. It has to be right, or the picture could be refused for its CRC and not for
        // its size.
        const png_uint_32 crc = png_uint_32(crc32(0, header.data() + 12, 17));
        for (int k = 0; k < 4; ++k)
            header[29 + k] = std::uint8_t(crc >> (24 - 8 * k));
        CTexturePNG png(header.data(), header.size());
        EXPECT_FALSE(png.IsValid());
        // The reason matters as well, since a picture with so little image data would fail later
        // on anyway.
        EXPECT_NE(png.GetError().find("size"), std::string::npos) << png.GetError();
    }
    RawPng largest;
    largest.width = 2048;
    largest.height = 1;
    largest.rows.assign(1, std::vector<png_byte>(std::size_t(largest.width), 7));
    const std::vector<std::uint8_t> file = writeRawPng(largest);
    CTexturePNG png(file.data(), file.size());
    EXPECT_TRUE(png.IsValid()) << png.GetError();
}

// The process's peak resident memory in KiB since the last reset.
long peakKiB()
{
    // Linux gives the peak in the VmHWM line, in kB. atol skips the blanks after the 6 characters
    // of the label and stops at the unit. The result is -1 where the file or the line is absent.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

void resetPeak()
{
    // Writing 5 sets the peak back to the memory resident now. The temporary stream is closed at
    // the end of the statement, which flushes the write before the caller goes on.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// `picture` with a chunk of the given kind and bytes after its header chunk
// (or at byte `at`).
std::vector<std::uint8_t> withChunk(std::vector<std::uint8_t> picture, const char* kind,
                                    const std::vector<std::uint8_t>& bytes, std::size_t at = 33)
{
    // Built in the order PNG stores a chunk: length, kind, data, CRC. The length counts the data
    // alone, so 3 bytes of data make a chunk of 3 + 12 = 15 bytes. The default place, 33, is the
    // 8-byte signature plus the 25-byte header chunk.
    std::vector<std::uint8_t> chunk;
    const auto put32 = [&chunk](std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            chunk.push_back(std::uint8_t(v >> (24 - 8 * k)));
    };
    put32(std::uint32_t(bytes.size()));
    chunk.insert(chunk.end(), kind, kind + 4);
    chunk.insert(chunk.end(), bytes.begin(), bytes.end());
    // Skips the 4 length bytes, which the CRC does not cover. With a correct CRC, a refusal cannot
    // be put down to a damaged chunk.
    put32(std::uint32_t(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4))));
    picture.insert(picture.begin() + std::ptrdiff_t(at), chunk.begin(), chunk.end());
    return picture;
}

// The header chunk comes first: a picture with any chunk before it is
// refused by the decoder as by the size reader, so that no reader shows a
// picture another one does not.
TEST(TexturePNG, AChunkBeforeTheHeaderChunkIsRefusedByBothReaders)
{
    RawPng small;
    small.rows.assign(3, {1, 2, 3, 4});
    const std::vector<std::uint8_t> good = writeRawPng(small);
    // Each chunk goes in at byte 8, right after the signature. Text, gamma, a private kind and
    // image data are all tried, as the position alone must decide.
    for (const char* kind : {"tEXt", "gAMA", "prVt", "IDAT"}) {
        SCOPED_TRACE(kind);
        const std::vector<std::uint8_t> bad = withChunk(good, kind, {'k', 0, 'v'}, 8);
        std::uint32_t width = 0, height = 0;
        EXPECT_FALSE(CTexturePNG::ReadSize(bad.data(), bad.size(), width, height));
        CTexturePNG png(bad.data(), bad.size());
        EXPECT_FALSE(png.IsValid());
        EXPECT_EQ(png.GetError(), std::string("the first chunk is ") + kind + ", not the header chunk IHDR");
    }
    std::uint32_t width = 0, height = 0;
    EXPECT_TRUE(CTexturePNG::ReadSize(good.data(), good.size(), width, height));
    EXPECT_TRUE(CTexturePNG(good.data(), good.size()).IsValid());
}

TEST(TexturePNG, TextAndOtherChunksCostNoMemoryWhateverLengthTheyClaim)
{
    RawPng small;
    small.rows.assign(3, {1, 2, 3, 4});
    const std::vector<std::uint8_t> good = writeRawPng(small);
    ASSERT_GT(good.size(), 33u);
    for (const char* kind : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "eXIf"}) {
        SCOPED_TRACE(kind);
        // 45 bytes: the signature, the header chunk, and a chunk that claims
        // 400 MB of which 4 bytes are there.
        std::vector<std::uint8_t> file(good.begin(), good.begin() + 33);
        // Below 2^31 - 1, the largest length PNG allows, so the number itself is legal and has to
        // be judged against the bytes in the file.
        const std::uint32_t claimed = 400000000;
        for (int k = 0; k < 4; ++k)
            file.push_back(std::uint8_t(claimed >> (24 - 8 * k)));
        file.insert(file.end(), kind, kind + 4);
        file.insert(file.end(), {'a', 0, 'b', 'c'});
        ASSERT_EQ(file.size(), 45u);
        resetPeak();
        const long before = peakKiB();
        CTexturePNG png(file.data(), file.size());
        const long grown = peakKiB() - before;
        EXPECT_FALSE(png.IsValid());
        EXPECT_EQ(png.GetError(),
                  std::string("chunk ") + kind + " at byte 33 claims 400000000 bytes, more than the file holds");
        EXPECT_LT(grown, 4096) << "KiB";
    }
    // A picture whose text chunk really holds 9 MB decodes, and the text is
    // not read in: only the file itself is that large.
    std::vector<std::uint8_t> text(9u << 20, 'x');
    text[0] = 'k';
    text[1] = 0;
    // Built before the reset, so that the file's own memory is part of the starting value. A copy
    // of the text would add about 9 * 1024 = 9216 KiB, well over the limit of 4096.
    const std::vector<std::uint8_t> large = withChunk(good, "tEXt", text);
    resetPeak();
    const long before = peakKiB();
    CTexturePNG png(large.data(), large.size());
    const long grown = peakKiB() - before;
    ASSERT_TRUE(png.IsValid()) << png.GetError();
    EXPECT_EQ(std::vector<std::uint8_t>(png.GetData(), png.GetData() + 4), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_LT(grown, 4096) << "KiB";
}

TEST(TexturePNG, DamagedPicturesAreRefusedOrDecodedWhole)
{
    const std::vector<std::uint8_t> good = makePNG(8, 8, PNG_FORMAT_RGB);
    // The callback returns whether the picture decoded. A damaged one may go either way but must
    // not land in between: it is refused with nothing left to read, or it is complete.
    testsupport::checkVariants(good, [](std::vector<std::uint8_t>& bad, bool control) {
        CTexturePNG png(bad.data(), bad.size());
        if (!png.IsValid()) {
            EXPECT_EQ(png.GetData(), nullptr);
            EXPECT_EQ(png.GetFormat(), CTexturePNG::kFormatNone);
            EXPECT_FALSE(png.GetError().empty());
            return false;
        }
        // Reckoned from the picture's own width, height and pixel size, since the damage may have
        // changed the header.
        EXPECT_EQ(png.GetDataSize(), std::size_t(png.GetWidth()) * png.GetHeight() * png.GetBytesPerPixel());
        // Only the control has to match the original picture; a damaged one that still decodes may
        // show other pixels.
        if (control) {
            EXPECT_EQ(png.GetWidth(), 8u);
            EXPECT_EQ(png.GetData()[(2 * 8 + 4) * 3], 4 * 16 + 2);
        }
        return true;
    });
}

} // namespace

} // namespace texture_png_test
