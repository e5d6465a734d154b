/*
 * Checks how PNG pictures in the install folder's art directory become sprites with padded RGBA
 * textures. A test writes a picture of predictable bytes, asks the factory for it by a name
 * starting with "/corvanesys", and compares the frame's sizes, pixels and texture key with what
 * the byte formula gives. The fixture must have a GL context, a configured platform and a texture
 * manager published in theDSLib before a sprite is loaded, because loading uploads the texture at
 * once. TearDown withdraws that manager before the fixture's members are destroyed.
 */
#include "app/PlatformHost.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/CorvaneSystemResource.h"
#include "dslib/data/ParamsResource.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/TextureVramManager.h"
#include "support/GlContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

namespace system_art_test {

using dslib::CorvaneSystemResourceFactory;
using dslib::SpriteResourceData;

namespace {

// The format and the channel count must agree, since the buffer is sized from the count and libpng
// reads it by the format. A failed ASSERT here only leaves this helper, and the calling test runs
// on.
void writePicture(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h, std::uint32_t format,
                  int channels)
{
    std::filesystem::create_directories(path.parent_path());
    std::vector<std::uint8_t> px(std::size_t(w) * h * channels);
    // The values run from 1 to 251 and are never 0, so picture bytes cannot be mistaken for zero
    // padding. Byte 0 is 1, byte 1 is 8, and byte 36 wraps round to 2.
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = std::uint8_t(i * 7 % 251 + 1);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = w;
    png.height = h;
    png.format = format;
    // The row stride of 0 tells libpng that the rows are tightly packed.
    ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, px.data(), 0, nullptr));
}

class SystemArtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok()) << gl.error();
        dir = m_folder.path();
        std::filesystem::remove_all(dir);
        platform::Config config;
        config.installDir = (dir / "install").string();
        config.dataDir = (dir / "data").string();
        std::string error;
        ASSERT_TRUE(platform::Configure(config, error)) << error;
        art = dir / "install" / "art";
        // The global only borrows the manager; the fixture's unique_ptr still owns it, so TearDown
        // must clear the pointer first.
        theDSLib->textureVramManager = tex.get();
    }
    void TearDown() override
    {
        theDSLib->textureVramManager = nullptr;
        platform::Shutdown();
        std::filesystem::remove_all(dir);
    }
    dslib::ResourceRef<SpriteResourceData, 1> load(const std::string& name)
    {
        return dslib::ResourceRef<SpriteResourceData, 1>(factory.create(name));
    }
    // Declared before the texture manager and therefore destroyed after it, so the context still
    // exists while the manager is torn down.
    testsupport::GlContext gl{16, 16};
    std::unique_ptr<dslib::TextureVramManager> tex = std::make_unique<dslib::TextureVramManager>();
    CorvaneSystemResourceFactory factory;
    testsupport::TempDir m_folder{"sysart"};
    std::filesystem::path dir, art;
};

} // namespace

TEST_F(SystemArtTest, RgbPictureBecomesOpaqueRgbaFrameWithZeroPadding)
{
    // Sizes are rounded up to powers of two, 100 by 50 to 128 by 64, and held in fixed point with
    // 4096 as one: a width of 100 reads 409600.
    writePicture(art / "ui" / "home.png", 100, 50, PNG_FORMAT_RGB, 3);
    auto ref = load("/corvanesys/ui/home");
    SpriteResourceData* s = ref.get();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->getFrameCount(), 1);
    EXPECT_EQ(s->getFormat(), 3u);
    const SpriteResourceData::FrameInfo* f = s->getFrame(0);
    EXPECT_EQ(f->flags, SpriteResourceData::FRAME_GEOMETRY);
    EXPECT_EQ(f->displaySize.x.raw(), 100 * 4096);
    EXPECT_EQ(f->displaySize.y.raw(), 50 * 4096);
    EXPECT_EQ(f->textureSize.x.raw(), 128 * 4096);
    EXPECT_EQ(f->textureSize.y.raw(), 64 * 4096);
    EXPECT_EQ(f->origin.x.raw(), 0);
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 128; ++x) {
            // Rows are 128 pixels apart, the padded width, while the source index below steps by
            // the picture's own 100. Pixel (1, 0) comes from source byte 3 and so has red 22.
            const std::uint8_t* p = f->data + (y * 128 + x) * 4;
            if (x < 100 && y < 50) {
                const std::size_t i = (std::size_t(y) * 100 + x) * 3;
                ASSERT_EQ(p[0], std::uint8_t(i * 7 % 251 + 1));
                ASSERT_EQ(p[2], std::uint8_t((i + 2) * 7 % 251 + 1));
                ASSERT_EQ(p[3], 255);
            } else {
                ASSERT_EQ(p[0] | p[1] | p[2] | p[3], 0) << x << "," << y;
            }
        }
    // Uploaded at once under a key of the factory's range.
    EXPECT_GE(f->textureKey, factory.getTexKeyBase());
    EXPECT_LT(f->textureKey, factory.getTexKeyBase() + CorvaneSystemResourceFactory::KEY_RANGE);
    EXPECT_NE(tex->textureLoadedGLES(f->textureKey), 0u);
    // Made-up parameters: centre (0, 0) and bounds (0, 0, width, height).
    ASSERT_NE(s->getParams(), nullptr);
    const dslib::Param* bounds = s->getParams()->find("bounds", 0, 1);
    ASSERT_NE(bounds, nullptr);
    // The value is copied out as four raw integers, so nothing is assumed about its type or
    // alignment. Width and height are the last two.
    std::int32_t box[4];
    std::memcpy(box, bounds->getValue(), sizeof box);
    EXPECT_EQ(box[2], 100 * 4096);
    EXPECT_EQ(box[3], 50 * 4096);
    EXPECT_NE(s->getParams()->find("center", 0, 0), nullptr);
}

TEST_F(SystemArtTest, RgbaPictureKeepsItsAlphaInTheTopLeftCorner)
{
    // A side of 4 is already a power of two, yet the texture comes out 8 by 8, so 8 is the
    // smallest side expected here.
    writePicture(art / "dot.png", 4, 4, PNG_FORMAT_RGBA, 4);
    // No slash follows the marker, and the name must still resolve to dot.png directly under the
    // art folder.
    auto ref = load("/corvanesysdot");
    SpriteResourceData* s = ref.get();
    ASSERT_NE(s, nullptr);
    const SpriteResourceData::FrameInfo* f = s->getFrame(0);
    EXPECT_EQ(f->textureSize.x.raw(), 8 * 4096);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) {
            const std::uint8_t* p = f->data + (y * 8 + x) * 4;
            // Inside the picture this is the fourth byte of the source pixel: for (1, 2) that is
            // byte 39, giving 23. Outside it the alpha is 0.
            const std::uint8_t want = (x < 4 && y < 4) ? std::uint8_t(((y * 4 + x) * 4 + 3) * 7 % 251 + 1) : 0;
            EXPECT_EQ(p[3], want) << x << "," << y;
        }
}

TEST_F(SystemArtTest, OnlyMarkedNamesOfRgbOrRgbaPicturesAreServed)
{
    writePicture(art / "grey.png", 8, 8, PNG_FORMAT_GRAY, 1);
    writePicture(art / "ok.png", 8, 8, PNG_FORMAT_RGB, 3);
    EXPECT_FALSE(factory.create("/corvanesys/grey"));
    EXPECT_FALSE(factory.create("/corvanesys/missing"));
    // The picture itself exists and loads under its marked name below, so only the prefix can be
    // the reason for the refusal.
    EXPECT_FALSE(factory.create("/sprites/ok"));
    EXPECT_FALSE(factory.create("/corvanesys/../../etc/passwd"));
    EXPECT_TRUE(factory.create("/corvanesys/ok"));
}

TEST_F(SystemArtTest, EveryLoaderHasItsOwnKeyAndHomeSlot)
{
    writePicture(art / "a.png", 8, 8, PNG_FORMAT_RGB, 3);
    std::vector<dslib::ResourceRef<dslib::ResourceData, 0>> loaders;
    std::set<std::uint32_t> keys, homes;
    for (int i = 0; i < 40; ++i) {
        // All the loaders stay alive in the vector, so no key can be given out again after a
        // release. They share one picture, which shows that keys belong to loaders and not to
        // files.
        loaders.push_back(factory.create("/corvanesys/a"));
        auto* l = static_cast<dslib::CorvaneSystemSpriteResourceLoader*>(loaders.back().getLoader());
        keys.insert(l->getTextureKey());
        // Different keys could still share a home slot in the texture manager, so the slots are
        // counted separately.
        homes.insert(dslib::TextureVramManager::homeSlot(l->getTextureKey()));
    }
    EXPECT_EQ(keys.size(), 40u);
    EXPECT_EQ(homes.size(), 40u);
    // A second factory takes the next key range.
    CorvaneSystemResourceFactory second;
    EXPECT_EQ(second.getTexKeyBase(), factory.getTexKeyBase() + CorvaneSystemResourceFactory::KEY_RANGE);
}

TEST_F(SystemArtTest, ReloadingAfterUnloadRebuildsTheSprite)
{
    writePicture(art / "b.png", 3, 3, PNG_FORMAT_RGB, 3);
    dslib::ResourceRef<dslib::ResourceData, 0> handle = factory.create("/corvanesys/b");
    handle.getLoader()->load();
    // The key is copied out now because the frame it sits in goes away with the unload.
    const std::uint32_t key = static_cast<SpriteResourceData*>(handle.getLoader()->getData())->getFrame(0)->textureKey;
    handle.getLoader()->unload(); // frees the frame image with the sprite
    EXPECT_EQ(handle.getLoader()->getData(), nullptr);
    handle.getLoader()->load();
    auto* again = static_cast<SpriteResourceData*>(handle.getLoader()->getData());
    ASSERT_NE(again, nullptr);
    // The key stays with the loader across loads, so the rebuilt sprite must use the same one.
    EXPECT_EQ(again->getFrame(0)->textureKey, key);
    // This is the alpha of the first pixel, set to 255 for an RGB picture, so it shows that the
    // image was built again and not just the frame record.
    EXPECT_EQ(again->getFrame(0)->data[3], 255);
    handle.getLoader()->unload();
}

} // namespace system_art_test
