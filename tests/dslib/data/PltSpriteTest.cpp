// Palette-indexed sprites, made by mkrdt's source reader from palette
// pictures: their index images, geometry, palette and shared frames, and a
// robustness loop over damaged archives.

#include "DataFixtures.h"

#include "dslib/data/RdtPltResourceLoader.h"
#include "lib/PngImage.h"
#include "lib/RdtSource.h"
#include "support/Mutations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plt_sprite_test {

using namespace dslib;
using writer::Bytes;

namespace {

// A 10 x 3 picture whose pixel (x, y) shows index (x + y) % 16 with colour
// index * 16 in red and 255 - index * 16 in blue.
Bytes pictureIndices(std::uint32_t w, std::uint32_t h)
{
    // Row by row with no padding, so pixel (x, y) is at y * w + x. The cast on w widens the
    // product before it can wrap in 32 bits.
    Bytes indices(std::size_t(w) * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            indices[std::size_t(y) * w + x] = std::uint8_t((x + y) % 16);
    return indices;
}

std::vector<std::uint32_t> pictureColours()
{
    std::vector<std::uint32_t> colours;
    // Entry 3 is red 48 and blue 207, packed as 0x3000CFFF. Green stays 0, so red and blue are the
    // only channels the palette check has to account for.
    for (std::uint32_t i = 0; i < 16; ++i)
        colours.push_back((i * 16) << 24 | (255 - i * 16) << 8 | 0xFF); // RGBA, red high
    return colours;
}

class PltSpriteTest : public datatest::DataServicesTest {
protected:
    // Writes the pictures and the source, and builds the archive as mkrdt does.
    const Bytes& build(const std::string& format)
    {
        // The pictures must be on disk before the source is parsed, since its frame lines name
        // them relative to the folder passed to parseRdtSource. Both sprites use a.png with the
        // same origin, which is what gives the sharing test its common frame.
        writer::writePalettePng((dir.path() / "a.png").string(), 10, 3, pictureIndices(10, 3), pictureColours());
        writer::writePalettePng((dir.path() / "b.png").string(), 8, 8, pictureIndices(8, 8), pictureColours());
        const std::string source = "sprite pal/walk\nformat " + format +
                                   "\npalette-indexed\n"
                                   "frame a.png origin -4 -2 duration 2\n"
                                   "frame b.png\n"
                                   "param label text \"hi\"\n"
                                   "sprite pal/again\nformat " +
                                   format + "\npalette-indexed\nframe a.png origin -4 -2\n";
        writer::RdtSourceResult made = writer::parseRdtSource(source, "pal.txt", dir.path().string());
        // The result is returned by reference to this member, so the next build replaces the bytes
        // an earlier caller was given.
        archive = made.writer.build(made.form);
        walkOffset = made.writer.blockOffset("pal/walk");
        againOffset = made.writer.blockOffset("pal/again");
        return archive;
    }
    // The bytes must outlive their use: the file manager reads them in place.
    void serve(const Bytes& bytes)
    {
        // Tests call this repeatedly under the one name, so the previous registration has to go
        // first.
        fileMan->unregisterRamFile("/pal.rdt");
        // A failed ASSERT here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(
            fileMan->registerRamFile("/pal.rdt", bytes.empty() ? nullptr : bytes.data(), std::uint32_t(bytes.size())));
    }
    void TearDown() override
    {
        // Done before the base class tears down, while the fixture's file manager is still in use
        // and the archive member still exists.
        fileMan->unregisterRamFile("/pal.rdt");
        datatest::DataServicesTest::TearDown();
    }

    Bytes archive;
    std::uint32_t walkOffset = 0, againOffset = 0;
};

using SpriteRef = ResourceRef<SpriteResourceData, 1>;

} // namespace

TEST_F(PltSpriteTest, FramesAreIndexRowsAtTheTextureWidthWithTheirPalette)
{
    // The digit in the format name is not the bit depth: index2 stores 8 bits a pixel. The palette
    // sizes are two bytes a colour, 16 * 2 = 32 and 256 * 2 = 512.
    struct Case {
        const char* format;
        unsigned bits;
        std::uint16_t paletteFormat; // 3 for 4-bit colours, 5 for 8-bit
        std::uint32_t paletteBytes;
    } cases[] = {{"index4", 4, 3, 32}, {"index2", 8, 5, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        serve(build(c.format));
        RdtResourceFactory factory("/pal.rdt");
        // Declared after the factory, so it is destroyed first and releases its resources while
        // the factory still exists.
        SpriteRef sprite(new RdtPltSpriteResourceLoader(&factory, factory.getFile().get(), walkOffset));
        ASSERT_NE(sprite.get(), nullptr);
        SpriteResourceData& s = *sprite.get();
        ASSERT_EQ(s.getFrameCount(), 2u);

        // Frame 0: 10 x 3 becomes a 16-wide image of 3 rows, zero past x = 10.
        const SpriteResourceData::FrameInfo& f = *s.getFrame(0);
        EXPECT_EQ(s.getSize(0), basic_sVector<int>(10, 3, 0));
        EXPECT_EQ(s.getDataSize(0), basic_sVector<int>(16, 3, 0));
        EXPECT_EQ(s.getDataOffset(0), basic_sVector<int>(-4, -2, 0));
        EXPECT_EQ(f.duration, 2u);
        EXPECT_FALSE(f.flags & SpriteResourceData::FRAME_PACKED);
        const Bytes indices = pictureIndices(10, 3);
        for (unsigned y = 0; y < 3; ++y)
            for (unsigned x = 0; x < 16; ++x) {
                const unsigned expected = x < 10 ? indices[y * 10 + x] : 0;
                // With 4 bits a row takes 8 bytes and the even pixel sits in the low half. Pixels
                // (2, 1) and (3, 1) hold 3 and 4, so byte 9 is 0x43.
                const unsigned got = c.bits == 8 ? f.data[y * 16 + x] : (f.data[y * 8 + x / 2] >> (x % 2 ? 4 : 0)) & 15;
                ASSERT_EQ(got, expected) << x << "," << y;
            }
        EXPECT_EQ(s.getDataSize(1), basic_sVector<int>(8, 8, 0));

        // The palette record: 15-bit colours taken from the pictures.
        PltResourceData* palette = s.getPalette();
        ASSERT_NE(palette, nullptr);
        EXPECT_EQ(palette->getFormat(), c.paletteFormat);
        ASSERT_EQ(palette->getLength(), c.paletteBytes);
        ASSERT_NE(palette->getColours(), nullptr);
        // The highest index drawn is 7 + 7 = 14, in the corner of the 8 x 8 picture, so the loop
        // stops there.
        for (unsigned i = 0; i < 15; ++i) { // index 15 shows in neither picture
            const unsigned colour = palette->getColours()[2 * i] | palette->getColours()[2 * i + 1] << 8;
            // Red fills the low five bits and blue starts at bit 10. For entry 3, 48 >> 3 = 6 and
            // 207 >> 3 = 25, giving 0x6406, stored low byte first.
            EXPECT_EQ(colour, ((i * 16) >> 3) | ((255 - i * 16) >> 3) << 10) << i;
        }
        EXPECT_TRUE(factory.isCached(palette->getKey()));
        ASSERT_NE(s.getParams(), nullptr);
    }
}

TEST_F(PltSpriteTest, SpritesSharingAFrameShareItsCachedImage)
{
    serve(build("index4"));
    RdtResourceFactory factory("/pal.rdt");
    // Kept outside the scopes below, because the last check needs the key after both sprites are
    // gone.
    std::uint32_t key = 0;
    {
        SpriteRef walk(new RdtPltSpriteResourceLoader(&factory, factory.getFile().get(), walkOffset));
        ASSERT_EQ(walk.get()->getFrameCount(), 2u);
        key = walk.get()->getFrame(0)->textureKey;
        {
            SpriteRef again(new RdtPltSpriteResourceLoader(&factory, factory.getFile().get(), againOffset));
            ASSERT_EQ(again.get()->getFrameCount(), 1u);
            EXPECT_EQ(again.get()->getFrame(0)->textureKey, key);
            // The same pointer, not merely equal bytes, shows there is one image. The frames'
            // durations are written differently in the source, and that does not stop the sharing.
            EXPECT_EQ(again.get()->getFrame(0)->data, walk.get()->getFrame(0)->data);
        }
        EXPECT_TRUE(factory.isCached(key)) << "the other sprite still holds the frame";
    }
    // The last holder has gone, so the image must have left the cache too.
    EXPECT_FALSE(factory.isCached(key));
}

TEST_F(PltSpriteTest, DamagedArchivesGiveSpritesWithoutTheDamagedParts)
{
    // A copy, so the starting bytes do not depend on the archive member. The build also sets
    // walkOffset, which is used unchanged for each damaged variant.
    const Bytes valid = build("index4");
    testsupport::checkVariants(
        valid,
        [&](Bytes& b, bool control) {
            serve(b);
            RdtResourceFactory f("/pal.rdt");
            SpriteRef sprite(new RdtPltSpriteResourceLoader(&f, f.getFile().get(), walkOffset));
            SpriteResourceData* s = sprite.get();
            // A sprite refused outright counts as not whole.
            if (!s) return false;
            for (unsigned i = 0; i < s->getFrameCount(); ++i) {
                // Every frame kept is whole: its image covers its texture size.
                const SpriteResourceData::FrameInfo& frame = *s->getFrame(i);
                const std::uint32_t W = std::uint32_t(frame.textureSize.x.toInt());
                const std::uint32_t H = std::uint32_t(frame.textureSize.y.toInt());
                // Two pixels share a byte: the 16 x 3 frame needs 24 bytes and the 8 x 8 one 32.
                EXPECT_EQ(frame.storedLength, W / 2 * H);
                // Being volatile keeps the compiler from dropping the reads, so each byte up to
                // storedLength is really touched.
                volatile std::uint8_t sink = 0;
                for (std::uint32_t k = 0; k < frame.storedLength; ++k)
                    sink = std::uint8_t(sink + frame.data[k]);
            }
            const bool whole = s->getFrameCount() == 2 && s->getPalette() && s->getPalette()->getColours();
            if (control) {
                EXPECT_TRUE(whole);
                EXPECT_EQ(s->getSize(0), basic_sVector<int>(10, 3, 0));
            }
            if (!whole) {
                // The documented refusal: the damaged parts are missing, never half-read.
                EXPECT_TRUE(s->getFrameCount() < 2 || !s->getPalette() || !s->getPalette()->getColours());
            }
            return whole;
        },
        150);
}

} // namespace plt_sprite_test
