/*
 * Checks the decoding, loading and cloning of sprites against data built in memory. The decoding
 * tests encode a frame with the writer and hand its bytes straight to decodeFrame. The loading and
 * cloning tests go through ArchiveFixture, which builds an archive, puts its own file manager into
 * the global table and creates a factory on it. Those tests declare the fixture ahead of their
 * resource references, so the references are destroyed first, while the factory still exists.
 * Pixels follow a byte pattern or a few chosen colours, from which the expected image is worked
 * out.
 */
#include "dslib/data/SpriteResourceData.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/RamFile.h"
#include "dslib/data/RdtResourceFactory.h"
#include "lib/RdtWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

namespace sprite_resource_data_test {

using dslib::SpriteResourceData;
using writer::Bytes;
using writer::RdtFrame;

namespace {

// Pixels whose every byte is distinct from the zero padding: byte i of the
// packed rows is (i % 251) + 1.
Bytes patternPixels(std::uint32_t w, std::uint32_t h, unsigned bytesPerPixel)
{
    // The period of 251 is prime, so rows do not start alike: with 80-byte rows the first three
    // begin with 1, 81 and 161, and a row put in the wrong place is noticed.
    Bytes px(std::size_t(w) * h * bytesPerPixel);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = std::uint8_t(i % 251 + 1);
    return px;
}

// Up to format 3 the pixels are packed rows of the frame's own size, with whole bytes per pixel.
// From format 4 on they already cover the whole texture, so a 9 x 20 frame gets data for 16 x 32;
// that byte count is passed as a width, with height 1 and one byte per pixel.
RdtFrame frameOf(std::uint16_t w, std::uint16_t h, unsigned format, bool compress)
{
    RdtFrame f;
    f.width = w;
    f.height = h;
    f.compress = compress;
    const unsigned bpp = writer::rdtBitsPerPixel(format);
    if (format <= 3)
        f.pixels = patternPixels(w, h, bpp / 8);
    else
        f.pixels = patternPixels(writer::rdtTextureSide(w) * writer::rdtTextureSide(h) * bpp / 8, 1, 1);
    return f;
}

// Clears info first, so that nothing from an earlier frame can pass for a result of this one. The
// image is an array owned by the caller, hence the array form of unique_ptr; a rejected frame
// gives null.
std::unique_ptr<std::uint8_t[]> decode(const Bytes& stored, unsigned format, SpriteResourceData::FrameInfo& info)
{
    info = {};
    return std::unique_ptr<std::uint8_t[]>(
        SpriteResourceData::decodeFrame(stored.data(), std::uint32_t(stored.size()), format, info));
}

} // namespace

// Runs each case stored and compressed, and expects the same image from both.
TEST(SpriteFrameDecoding, EveryFormatStoredAndCompressedLandsAtTextureLayout)
{
    // W and H are the expected texture sides: the frame's sides rounded up to a power of two, and
    // at least 8. So 20 x 10 gives 32 x 16, 33 x 2 gives 64 x 8, and an empty frame still gives 8
    // x 8. They are written out rather than computed with the writer's own rounding.
    struct Case {
        unsigned format;
        std::uint16_t w, h;
        std::uint32_t W, H;
    };
    const Case cases[] = {
        {3, 20, 10, 32, 16}, {1, 8, 8, 8, 8},    {1, 5, 3, 8, 8}, {2, 12, 4, 16, 8},
        {1, 7, 9, 8, 16},    {2, 33, 2, 64, 8},  {3, 1, 1, 8, 8}, {4, 16, 8, 16, 8},
        {5, 3, 3, 8, 8},     {6, 9, 20, 16, 32}, {7, 8, 8, 8, 8}, {3, 0, 0, 8, 8},
    };
    for (const Case& c : cases)
        for (bool compress : {false, true}) {
            SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.w << "x" << c.h
                                            << (compress ? " compressed" : " stored"));
            RdtFrame f = frameOf(c.w, c.h, c.format, compress);
            // One negative and one positive origin, so that a lost sign shows: -7 must come back
            // as -28672.
            f.originX = -7;
            f.originY = 300;
            SpriteResourceData::FrameInfo info;
            auto image = decode(writer::rdtEncodeFrame(f, c.format), c.format, info);
            ASSERT_TRUE(image);
            // Sizes are fixed point with 12 fraction bits, so a side of 32 reads as 131072.
            EXPECT_EQ(info.textureSize.x.raw(), int(c.W) << 12);
            EXPECT_EQ(info.textureSize.y.raw(), int(c.H) << 12);
            EXPECT_EQ(info.displaySize.x.raw(), int(c.w) << 12);
            EXPECT_EQ(info.displaySize.y.raw(), int(c.h) << 12);
            EXPECT_EQ(info.origin.x.raw(), -7 * 4096);
            EXPECT_EQ(info.origin.y.raw(), 300 * 4096);
            EXPECT_TRUE(info.flags & SpriteResourceData::FRAME_GEOMETRY);
            const unsigned bpp = writer::rdtBitsPerPixel(c.format);
            const std::size_t imageBytes = std::size_t(c.W) * c.H * bpp / 8;
            // These formats have no rows of the frame's own width to compare, so the whole texture
            // is matched at once.
            if (c.format >= 4) {
                EXPECT_EQ(std::memcmp(image.get(), f.pixels.data(), imageBytes), 0);
                continue;
            }
            // Byte-exact rows, zero padding to the right and below.
            const std::size_t row = std::size_t(c.w) * bpp / 8, texRow = std::size_t(c.W) * bpp / 8;
            for (std::uint32_t r = 0; r < c.H; ++r)
                for (std::size_t b = 0; b < texRow; ++b) {
                    // For the 20 x 10 frame in format 3 a row has 80 bytes and a texture row 128:
                    // bytes 80 to 127 of rows 0 to 9, and all of rows 10 to 15, must be zero. The
                    // pattern itself contains no zero, so padding cannot be mistaken for pixels.
                    const std::uint8_t want = (r < c.h && b < row) ? f.pixels[r * row + b] : 0;
                    ASSERT_EQ(image[r * texRow + b], want) << "row " << r << " byte " << b;
                }
        }
}

// The trims come off the displayed size only: 20 - 1 = 19 and 10 - 3 = 7, while the texture keeps
// its width of 32.
TEST(SpriteFrameDecoding, TrimsShrinkTheDisplaySize)
{
    RdtFrame f = frameOf(20, 10, 3, true);
    f.trimX = 1;
    f.trimY = 3;
    SpriteResourceData::FrameInfo info;
    ASSERT_TRUE(decode(writer::rdtEncodeFrame(f, 3), 3, info));
    EXPECT_EQ(info.displaySize.x.raw(), 19 * 4096);
    EXPECT_EQ(info.displaySize.y.raw(), 7 * 4096);
    EXPECT_EQ(info.textureSize.x.raw(), 32 * 4096);
}

// Each case damages one thing in a frame that is otherwise valid. The intact compressed frame is
// decoded first, since the rejections would mean nothing if that one failed as well.
TEST(SpriteFrameDecoding, DamagedFramesAreRejected)
{
    const Bytes good = writer::rdtEncodeFrame(frameOf(12, 6, 1, true), 1);
    const Bytes stored = writer::rdtEncodeFrame(frameOf(12, 6, 1, false), 1);
    SpriteResourceData::FrameInfo info;
    ASSERT_TRUE(decode(good, 1, info));
    struct Case {
        const char* what;
        Bytes bytes;
        unsigned format;
    };
    std::vector<Case> cases;
    cases.push_back({"unknown format", good, 9});
    cases.push_back({"format 0", good, 0});
    // Three bytes are not even enough for the 32-bit header word at the start.
    cases.push_back({"too short", Bytes(good.begin(), good.begin() + 3), 1});
    cases.push_back({"truncated zlib stream", Bytes(good.begin(), good.end() - 6), 1});
    cases.push_back({"truncated stored pixels", Bytes(stored.begin(), stored.end() - 1), 1});
    Bytes bigger = good; // header claims more than the stream holds
    // The claimed size sits above the low byte of the header word, so adding 2 << 8 raises it by
    // two and leaves the low byte alone.
    writer::setU32(bigger, 0, writer::getU32(good, 0) + (2u << 8));
    cases.push_back({"header larger than stream", bigger, 1});
    Bytes smaller = stored; // header disagrees with the sub-header's size
    writer::setU32(smaller, 0, writer::getU32(stored, 0) - (2u << 8));
    cases.push_back({"header smaller than image", smaller, 1});
    Bytes wider = stored; // the sub-header claims a wider frame than the pixels hold
    // The width follows directly after the 32-bit header. At two bytes per pixel, 13 x 6 needs 156
    // bytes while the frame holds 144.
    writer::setU16(wider, 4, 13);
    cases.push_back({"wider than pixels", wider, 1});
    Bytes corrupt = good;
    // The first eight bytes stay as they are, so the header still claims the right size and the
    // rejection has to come from the data. XOR with a nonzero value changes every byte it touches.
    for (std::size_t i = 8; i < corrupt.size(); i += 3)
        corrupt[i] ^= 0x5A;
    cases.push_back({"corrupt zlib data", corrupt, 1});
    // Format 3 takes four bytes per pixel, so 12 x 6 would need 288 bytes instead of the 144
    // present.
    cases.push_back({"wrong format for pixels", good, 3});
    for (const Case& c : cases)
        EXPECT_FALSE(decode(c.bytes, c.format, info)) << c.what;
}

namespace {

// A resource archive in memory, served through the file manager.
struct ArchiveFixture {
    // The order matters: block offsets are asked for after the build that lays the blocks out, and
    // the file manager is in place with the file registered before the factory is created by path.
    explicit ArchiveFixture(std::vector<writer::RdtSprite> sprites)
    {
        dslib::RdtiPhoneSpriteResourceLoader::install(); // other tests may have swapped the maker
        writer::RdtWriter w;
        for (auto& s : sprites)
            w.addSprite(s);
        bytes = w.build(writer::RdtIndexForm::HashTable);
        for (auto& s : sprites)
            offsets.push_back(w.blockOffset(s.name));
        previous = theDSLib->fileMan;
        theDSLib->fileMan = &fileMan;
        fileMan.registerRamFile("/test.rdt", bytes.data(), std::uint32_t(bytes.size()));
        factory = std::make_unique<dslib::RdtResourceFactory>("/test.rdt");
    }
    // The factory goes first, while the fixture's file manager is still the global one; only then
    // is the earlier manager put back. The archive bytes and the file manager are members and
    // outlast both steps.
    ~ArchiveFixture()
    {
        factory.reset();
        theDSLib->fileMan = previous;
    }
    // Names start with a slash here, unlike those given to the writer. The loader is wrapped in a
    // reference with argument 1, the form through which these tests reach loaded data.
    dslib::ResourceRef<dslib::ResourceData, 1> load(const std::string& name)
    {
        return dslib::ResourceRef<dslib::ResourceData, 1>(factory->create(name).getLoader());
    }
    Bytes bytes;
    // File offsets of the sprite blocks, in the order in which the sprites were passed in.
    std::vector<std::uint32_t> offsets;
    dslib::FileMan fileMan;
    dslib::FileMan* previous;
    std::unique_ptr<dslib::RdtResourceFactory> factory;
};

writer::RdtSprite spriteOf(const std::string& name, unsigned format, std::vector<RdtFrame> frames)
{
    writer::RdtSprite s;
    s.name = name;
    s.format = std::uint16_t(format);
    s.frames = std::move(frames);
    return s;
}

} // namespace

TEST(SpriteLoading, FramesDurationsKeysAndLazyGeometry)
{
    RdtFrame a = frameOf(20, 10, 3, true);
    a.duration = 0x0010;
    RdtFrame b = frameOf(5, 3, 3, false);
    b.duration = 0x0025;
    ArchiveFixture fx({spriteOf("sprites/walk", 3, {a, b})});
    auto ref = fx.load("/sprites/walk");
    auto* sprite = static_cast<SpriteResourceData*>(ref.get());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getType(), 1u);
    ASSERT_EQ(sprite->getFrameCount(), 2);
    EXPECT_EQ(sprite->getFormat(), 3u);
    // The stored duration is divided by 16 and the fraction dropped: 0x0010 is 16 and gives 1,
    // 0x0025 is 37 and gives 2.
    EXPECT_EQ(sprite->getFrame(0)->duration, 1);
    EXPECT_EQ(sprite->getFrame(1)->duration, 2);
    for (unsigned i = 0; i < 2; ++i) {
        const auto* f = sprite->getFrame(i);
        EXPECT_TRUE(f->flags & SpriteResourceData::FRAME_PACKED);
        EXPECT_GE(f->textureKey, 0x10000000u);
        // The key is the archive's base plus the file offset of the stored form.
        const std::uint32_t offset = f->textureKey - fx.factory->getTexKeyBase();
        // Must hold before the comparison below, which would otherwise read past the end of the
        // archive bytes.
        ASSERT_LE(offset + f->storedLength, fx.bytes.size());
        EXPECT_EQ(std::memcmp(fx.bytes.data() + offset, f->data, f->storedLength), 0);
    }
    // Geometry comes with the first decoding, and only once.
    EXPECT_FALSE(sprite->getFrame(1)->flags & SpriteResourceData::FRAME_GEOMETRY);
    // Asking for a size is what decodes the frame and sets the flag, so the check for its absence
    // has to come before this call. The 5 x 3 frame has a texture 8 wide, while getSize reports
    // the 3 rows displayed.
    EXPECT_EQ(sprite->getDataSize(1).x.raw(), 8 * 4096);
    EXPECT_TRUE(sprite->getFrame(1)->flags & SpriteResourceData::FRAME_GEOMETRY);
    EXPECT_EQ(sprite->getSize(1).y.raw(), 3 * 4096);
    EXPECT_EQ(sprite->getSize(0).x.raw(), 20 * 4096);
    EXPECT_EQ(sprite->getSize(7).x.raw(), 0); // no such frame
    EXPECT_GT(sprite->getTotalSize(), sizeof(SpriteResourceData));
}

// The two sprites differ only in their name and number of parameter records. With one record the
// set is loaded together with the sprite; with two the sprite still loads, but has no parameter
// set.
TEST(SpriteLoading, OneParameterRecordGivesALoadedParameterSet)
{
    writer::RdtSprite one = spriteOf("one", 1, {frameOf(4, 4, 1, true)});
    one.params.push_back(writer::rdtParamPoint("center", 3 * 4096, 5 * 4096, -1, -1));
    writer::RdtSprite two = one;
    two.name = "two";
    two.paramRecords = 2;
    ArchiveFixture fx({one, two});
    auto a = fx.load("/one");
    auto* sa = static_cast<SpriteResourceData*>(a.get());
    ASSERT_NE(sa, nullptr);
    ASSERT_NE(sa->getParams(), nullptr);
    EXPECT_EQ(sa->getParamsRef().getLoader()->getLoadCount(), 1);
    // The record was written as "center", so finding it as "Center" also shows that the lookup
    // ignores case.
    EXPECT_NE(sa->getParams()->find("Center", -1, -1), nullptr);
    auto b = fx.load("/two");
    ASSERT_NE(b.get(), nullptr);
    EXPECT_EQ(static_cast<SpriteResourceData*>(b.get())->getParams(), nullptr);
}

// Both sprites contain an identical frame, which ends up at one place in the archive. As the key
// is derived from that place, both get the same key and the same data pointer.
TEST(SpriteLoading, SpritesSharingAFrameRecordShareOneCachedBlock)
{
    RdtFrame shared = frameOf(8, 8, 1, true);
    ArchiveFixture fx({spriteOf("a", 1, {shared}), spriteOf("b", 1, {shared, frameOf(4, 4, 1, true)})});
    auto a = fx.load("/a");
    auto b = fx.load("/b");
    auto* sa = static_cast<SpriteResourceData*>(a.get());
    auto* sb = static_cast<SpriteResourceData*>(b.get());
    ASSERT_TRUE(sa && sb);
    // Copied out while the sprite is still held, because the key is needed after both references
    // are gone.
    const std::uint32_t key = sa->getFrame(0)->textureKey;
    EXPECT_EQ(sb->getFrame(0)->textureKey, key);
    EXPECT_EQ(sb->getFrame(0)->data, sa->getFrame(0)->data);
    // Sprite b still uses the block, so it has to stay cached; only the release of the last user
    // removes it.
    a.reset();
    EXPECT_TRUE(fx.factory->isCached(key));
    b.reset();
    EXPECT_FALSE(fx.factory->isCached(key));
}

TEST(SpriteLoading, EmptyAndDamagedBlocksGiveSpritesWithoutFramesOrFewerFrames)
{
    ArchiveFixture fx({spriteOf("empty", 3, {}), spriteOf("two", 1, {frameOf(4, 4, 1, true), frameOf(4, 4, 1, true)})});
    auto e = fx.load("/empty");
    ASSERT_TRUE(e.get());
    EXPECT_EQ(static_cast<SpriteResourceData*>(e.get())->getFrameCount(), 0);

    // The header claims more frames than there are records: bounded by the records.
    Bytes bytes = fx.bytes;
    // Works on a copy of the archive, so the file served by the fixture keeps its valid header.
    const std::uint32_t block = fx.offsets[1];
    // The count is the 16-bit value at block + 10; the mask drops the two bytes read beyond it.
    const std::uint32_t paramCount = writer::getU32(bytes, block + 10) & 0xFFFF;
    // The frame records come after 12 bytes of block head and four bytes for each parameter
    // record. The 32-bit value two bytes into the first of them is the offset of the sprite
    // header's record.
    const std::uint32_t recordsAt = block + 12 + 4 * paramCount;
    const std::uint32_t headerRecord = writer::getU32(bytes, recordsAt + 2);
    // The sprite header member is stored: u32 member header, then u16 frame count.
    writer::setU16(bytes, headerRecord + 6 + 4, 500);
    dslib::RamFile file(bytes.data(), std::uint32_t(bytes.size()));
    // The loader gets no factory and reads the changed copy directly through its own RamFile.
    dslib::RdtiPhoneSpriteResourceLoader loader(nullptr, &file, block);
    std::unique_ptr<dslib::ResourceData> data(loader.loadData());
    EXPECT_EQ(static_cast<SpriteResourceData*>(data.get())->getFrameCount(), 2);
}

// The generator has a fixed seed, so a failing round can be repeated. The bytes in front of the
// block are never changed; damage starts at the block and may fall anywhere up to the end of the
// file.
TEST(SpriteLoading, RandomAndTruncatedBlocksNeverCrash)
{
    std::vector<RdtFrame> frames = {frameOf(9, 5, 1, true), frameOf(16, 16, 1, false), frameOf(3, 7, 1, true)};
    ArchiveFixture fx({spriteOf("s", 1, frames)});
    const Bytes original = fx.bytes;
    const std::uint32_t block = fx.offsets[0];
    std::mt19937 rng(1234);
    int loaded = 0;
    for (int round = 0; round < 1500; ++round) {
        Bytes bytes = original;
        if (round % 3 == 0) {
            // The new length lies between block and one byte less than the full size, so at least
            // one byte is always missing and the block itself may be cut off entirely.
            bytes.resize(block + rng() % (bytes.size() - block)); // truncated
        } else {
            const int flips = 1 + int(rng() % 8);
            for (int i = 0; i < flips; ++i) // random bytes over the block
                bytes[block + rng() % (bytes.size() - block)] = std::uint8_t(rng());
        }
        dslib::RamFile file(bytes.data(), std::uint32_t(bytes.size()));
        // Every fiftieth round, 30 in all, starts from a random 32-bit offset, which nearly always
        // lies far beyond the end of the file.
        dslib::RdtiPhoneSpriteResourceLoader loader(nullptr, &file, round % 50 == 0 ? rng() : block);
        std::unique_ptr<dslib::ResourceData> data(loader.loadData());
        // Even a block that cannot be read gives a sprite object, possibly without frames, rather
        // than null.
        ASSERT_TRUE(data);
        auto* sprite = static_cast<SpriteResourceData*>(data.get());
        for (unsigned i = 0; i < sprite->getFrameCount(); ++i) {
            // The decoded image belongs to the caller. A frame that fails to decode may give null,
            // which delete[] accepts.
            delete[] sprite->getDecompressedData(i);
            sprite->getSize(i);
        }
        loaded += sprite->getFrameCount();
    }
    // If the damage had made every block lose all its frames, the inner loop would never have run
    // and the test would show nothing.
    EXPECT_GT(loaded, 0);
}

namespace {

RdtFrame twoColourFrame(std::uint32_t left, std::uint32_t right, std::uint32_t corner)
{
    // 4 x 2, format 3: left half one colour, right half another; the last
    // pixel is the corner colour.
    RdtFrame f;
    f.width = 4;
    f.height = 2;
    for (int i = 0; i < 8; ++i)
        writer::putU32(f.pixels, i == 7 ? corner : (i % 4 < 2 ? left : right));
    return f;
}

// Reads data as plain pixels, so it suits the unpacked frames of clones only. A 4 x 2 frame lies
// in an 8 x 8 texture: pixel (3, 1) is number 11 and starts at byte 44. The bytes are joined low
// byte first, as the colour constants in the test below expect.
std::uint32_t pixelAt(const SpriteResourceData::FrameInfo* f, int x, int y)
{
    const std::uint8_t* p = f->data + (std::size_t(y) * 8 + x) * 4; // texture rows of 8 pixels
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace

TEST(SpriteCloning, CopiesHaveFramesAndKeysOfTheirOwnAndTakeThePaletteColours)
{
    const std::uint32_t red = 0xFF0000FF, green = 0xFF00FF00, clear = 0x00123456;
    const std::uint32_t blue = 0xFFFF0000, white = 0x80FFFFFF;
    ArchiveFixture fx({spriteOf("hero", 3, {twoColourFrame(red, green, clear)}),
                       spriteOf("palette", 3, {twoColourFrame(blue, white, 0xFF000000)})});
    dslib::ResourceRef<SpriteResourceData, 0> hero(fx.factory->create("/hero").getLoader());
    dslib::ResourceRef<SpriteResourceData, 0> palette(fx.factory->create("/palette").getLoader());
    // The sprite is loaded only for as long as it takes to read its key; the reference ends with
    // the lambda.
    const std::uint32_t heroKey = [&] {
        dslib::ResourceRef<SpriteResourceData, 1> loaded(hero);
        return loaded->getFrame(0)->textureKey;
    }();

    dslib::ResourceRef<SpriteResourceData, 1> copy(dslib::RdtiPhoneSpriteResourceLoader::clone(hero));
    ASSERT_NE(copy.get(), nullptr);
    const auto* f = copy->getFrame(0);
    // A clone cannot share the original's cached block, as its pixels are its own, so it takes the
    // next key that is free.
    EXPECT_EQ(f->textureKey, heroKey + 1);
    EXPECT_FALSE(f->flags & SpriteResourceData::FRAME_PACKED);
    EXPECT_TRUE(f->flags & SpriteResourceData::FRAME_GEOMETRY);
    EXPECT_EQ(f->textureSize.x.raw(), 8 * 4096);
    EXPECT_EQ(pixelAt(f, 0, 0), red);
    EXPECT_EQ(pixelAt(f, 3, 0), green);
    EXPECT_TRUE(fx.factory->isCached(heroKey + 1));

    // Colours are paired by position: the palette sprite has blue where hero has red, and white
    // where hero has green.
    dslib::ResourceRef<SpriteResourceData, 1> tinted(
        dslib::RdtiPhoneSpriteResourceLoader::cloneWithPalette(hero, palette));
    ASSERT_NE(tinted.get(), nullptr);
    const auto* t = tinted->getFrame(0);
    EXPECT_EQ(t->textureKey, heroKey + 2);    // +1 is held by the first copy
    EXPECT_EQ(pixelAt(t, 0, 0), 0xFFFF0000u); // red -> blue, alpha kept
    EXPECT_EQ(pixelAt(t, 2, 1), 0xFFFFFFFFu); // green -> white's colour with green's alpha
    EXPECT_EQ(pixelAt(t, 3, 1), clear);       // not opaque: unchanged
    EXPECT_EQ(pixelAt(t, 5, 0), 0u);          // padding

    // The tinted copy is still alive here, yet the key of the first copy is given up at once,
    // since each clone holds a key of its own.
    copy.reset();
    EXPECT_FALSE(fx.factory->isCached(heroKey + 1));
    EXPECT_FALSE(dslib::RdtiPhoneSpriteResourceLoader::cloneNonSafe({}));
}

TEST(SpriteCloning, ColourMapsForEachFormatAndTheirLimit)
{
    // Format 1: bit 0 is alpha; format 2: the low nibble.
    const std::uint16_t src1[3] = {0x0021, 0x0020, 0x0041}, pal1[3] = {0x7C01, 0x1111, 0x03E1};
    auto map1 = dslib::RdtiPhoneSpriteResourceLoader::buildColourMap(reinterpret_cast<const std::uint8_t*>(src1),
                                                                     reinterpret_cast<const std::uint8_t*>(pal1), 3, 1);
    // Only two of the three colours get an entry: 0x0020 has its alpha bit clear and is left out,
    // which is why it comes through unchanged below.
    ASSERT_EQ(map1.size(), 2u);
    std::uint16_t out1[3];
    // The length here is in bytes, 6 for three 16-bit pixels, whereas buildColourMap takes the
    // number of pixels.
    dslib::RdtiPhoneSpriteResourceLoader::applyColourMap(map1, reinterpret_cast<const std::uint8_t*>(src1),
                                                         reinterpret_cast<std::uint8_t*>(out1), 6, 1);
    EXPECT_EQ(out1[0], 0x7C01);
    EXPECT_EQ(out1[1], 0x0020);
    EXPECT_EQ(out1[2], 0x03E1);
    const std::uint16_t src2[2] = {0x1237, 0x4560}, pal2[2] = {0xABC0, 0xFFFF};
    auto map2 = dslib::RdtiPhoneSpriteResourceLoader::buildColourMap(reinterpret_cast<const std::uint8_t*>(src2),
                                                                     reinterpret_cast<const std::uint8_t*>(pal2), 2, 2);
    std::uint16_t out2[2];
    dslib::RdtiPhoneSpriteResourceLoader::applyColourMap(map2, reinterpret_cast<const std::uint8_t*>(src2),
                                                         reinterpret_cast<std::uint8_t*>(out2), 4, 2);
    // The colour digits come from the palette and the alpha digit from the source: 0x1237 with
    // 0xABC0 gives 0xABC7. The second pixel has alpha 0 and keeps its own colour.
    EXPECT_EQ(out2[0], 0xABC7);
    EXPECT_EQ(out2[1], 0x4560);
    // More than 4,096 colours: no map, frames are copied unchanged.
    std::vector<std::uint32_t> many(5000), pal(5000, 0xFF000000);
    // All 5000 colours are different and opaque, so each would need an entry of its own, which
    // exceeds the limit.
    for (std::uint32_t i = 0; i < many.size(); ++i)
        many[i] = 0xFF000000 | i;
    EXPECT_TRUE(dslib::RdtiPhoneSpriteResourceLoader::buildColourMap(reinterpret_cast<const std::uint8_t*>(many.data()),
                                                                     reinterpret_cast<const std::uint8_t*>(pal.data()),
                                                                     5000, 3)
                    .empty());
}

} // namespace sprite_resource_data_test
