// Bitmap background layers on real GL, under the frame's queued quads.

#include "BgTestUtil.h"

#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/IbitFile.h"
#include "dslib/render/TextureVramManager.h"
#include "lib/IbitWriter.h"
#include "port/Display.h"
#include "support/GlContext.h"

#include <cstdlib>
#include <cstring>

namespace bg_layer_draw_test {

using dslib::BGSpec;

namespace {

// A 320 x 240 picture of four coloured quarters with a white frame column at x = 0.
writer::RgbaImage quarters()
{
    writer::RgbaImage p(320, 240);
    for (unsigned y = 0; y < 240; ++y)
        for (unsigned x = 0; x < 320; ++x) {
            std::uint8_t* px = p.at(x, y);
            const bool right = x >= 160, bottom = y >= 120;
            px[0] = right ? 255 : 0;
            px[1] = bottom ? 255 : 0;
            // Blue is set in just two quarters, so all four differ: black and magenta on top, cyan
            // and yellow below.
            px[2] = (right != bottom) ? 255 : 0;
            px[3] = 255;
            if (x == 0) std::memset(px, 255, 4);
        }
    return p;
}

class BGLayerDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = std::make_unique<testsupport::GlContext>(320, 240);
        // The skip leaves SetUp before services exists, which is why TearDown tests for null.
        if (!context->ok()) GTEST_SKIP() << "no GL ES 1.1 context: " << context->error();
        services = std::make_unique<bgtest::BgServices>();
        services->scope.make(&dslib::GlobalTable::textureVramManager);
        services->scope.make(&dslib::GlobalTable::commandBuffer);
        DSLIBI_SetupGraphicsView();
        // Every test makes a new context, so GL state cached for the previous one would no longer
        // be true.
        statecache_InitGLESCache();
        context->clear(0, 0, 0);
    }
    void TearDown() override
    {
        if (!services) return;
        services->manager().clear();
    }
    // Declared before services so that it is destroyed after them, and GL objects can still be
    // released while the context exists.
    std::unique_ptr<testsupport::GlContext> context;
    std::unique_ptr<bgtest::BgServices> services;
};

} // namespace

TEST_F(BGLayerDraw, AnIbitLayerFillsTheScreenUnderTheQueuedQuads)
{
    services->addFile("bg/quarters.ibit", writer::buildIbit(quarters()));
    dslib::BGManager& m = services->manager();
    BGSpec spec(dslib::SCREEN_CHOICE_1, BGSpec::PRESET_TILED);
    ASSERT_TRUE(m.init(spec));
    m.setBg(0, "bg/quarters", false);
    const dslib::BGLayer* layer = m.getLayer(0);
    // Mode 5 shows that the bitmap was accepted; a refused one leaves the layer in mode 1.
    ASSERT_EQ(layer->getMode(), 5u);
    ASSERT_NE(layer->getTextureID(), 0u);
    // The quad: 320 x 240 with the picture's share of its 512 x 256 texture.
    const float* v = layer->getVertices();
    // Six vertices of x, y, u, v form two triangles. The picture ends at u = 320 / 512 = 0.625 and
    // v = 240 / 256 = 0.9375. Screen y grows upwards, so y = 240 goes with v = 0, the top row of
    // the picture.
    const float expected[24] = {0, 240, 0, 0, 0,   0,   0,      0.9375f, 320, 0, 0.625f, 0.9375f,
                                0, 240, 0, 0, 320, 240, 0.625f, 0,       320, 0, 0.625f, 0.9375f};
    for (int i = 0; i < 24; ++i)
        EXPECT_FLOAT_EQ(v[i], expected[i]) << i;

    // A sprite-like quad queued in the frame covers the layer.
    dslib::CommandBufferGLES& buffer = *services->table.commandBuffer;
    buffer.beginCommandBuffer();
    dslib::CommandVertex* quad = buffer.allocVertices(4);
    dslib::CommandEntry* entry = buffer.allocCommandEntry();
    entry->flags = dslib::CommandBufferGLES::FLAG_VERTEX_COLOURS;
    entry->vertices = quad;
    // Six indices make two triangles out of the four vertices.
    entry->indexCount = 6;
    // A 20 x 20 square centred on (160, 120), the pixel that is read back below.
    const float corners[4][2] = {{150, 130}, {170, 130}, {150, 110}, {170, 110}};
    for (int k = 0; k < 4; ++k)
        quad[k] = dslib::CommandVertex{corners[k][0], corners[k][1], 0, 0, 0, 128, 128, 128, 255};

    // The layer is drawn before the command buffer is ended. In the opposite order it would cover
    // the queued quad.
    m.vblank();
    buffer.endCommandBuffer();
    const testsupport::Image image = context->readPixels();
    // Pixels are addressed from the top left and read as red, green, blue, alpha from the highest
    // byte down.
    EXPECT_EQ(image.pixel(0, 5), 0xFFFFFFFFu);    // the white column, top left
    EXPECT_EQ(image.pixel(10, 10), 0x000000FFu);  // top left: black
    EXPECT_EQ(image.pixel(310, 10), 0xFF00FFFFu); // top right: red + blue
    EXPECT_EQ(image.pixel(10, 230), 0x00FFFFFFu); // bottom left: green + blue
    EXPECT_EQ(image.pixel(310, 230), 0xFFFF00FFu);
    EXPECT_EQ(image.pixel(160, 120), 0x808080FFu); // the queued quad on top
    EXPECT_TRUE(testsupport::matchesGolden(image, testsupport::sourcePath("dslib/render/bg/golden/ibit_layer.png"), 8));

    // A second picture replaces the texture under the same key.
    writer::RgbaImage red(64, 32);
    for (unsigned i = 0; i < 64 * 32; ++i) {
        red.pixels[i * 4] = 255;
        red.pixels[i * 4 + 3] = 255;
    }
    services->addFile("bg/red.ibit", writer::buildIbit(red));
    m.setBg(0, "bg/red", false);
    EXPECT_EQ(layer->getImageWidth(), 64u);
    EXPECT_EQ(services->table.textureVramManager->textureLoadedGLES(dslib::BGLayer::TEXTURE_KEY_BASE),
              layer->getTextureID());
    // The new picture covers only a corner, so without this clear the old quarters would still
    // show at (100, 100).
    context->clear(0, 0, 0);
    m.vblank();
    EXPECT_EQ(context->pixel(10, 20), 0xFF0000FFu); // a 64 x 32 picture at the top left
    EXPECT_EQ(context->pixel(100, 100), 0x000000FFu);
}

TEST_F(BGLayerDraw, TheLayerKeepsItsTextureAliveAndForgetsAPurgedOne)
{
    services->addFile("bg/quarters.ibit", writer::buildIbit(quarters()));
    dslib::BGManager& m = services->manager();
    ASSERT_TRUE(m.init(BGSpec(dslib::SCREEN_CHOICE_1, BGSpec::PRESET_TILED)));
    m.setBg(0, "bg/quarters", false);
    m.preFrame(); // the file blocks go; the texture stays
    dslib::TextureVramManager& textures = *services->table.textureVramManager;
    // In these 200 frames nothing but the layer's own vblank uses the texture, so drawing it has
    // to be enough to keep it loaded.
    for (int frame = 0; frame < 200; ++frame) {
        textures.preFrame();
        m.vblank();
        textures.postFrame();
    }
    EXPECT_NE(textures.textureLoadedGLES(dslib::BGLayer::TEXTURE_KEY_BASE), 0u);
    EXPECT_EQ(context->pixel(310, 10), 0xFF00FFFFu);
    textures.deinit(); // a state change deletes every texture
    context->clear(0, 0, 0);
    // The layer learns here that its texture is gone: it resets its id to 0 and draws nothing, so
    // the cleared black stays.
    m.vblank();
    EXPECT_EQ(m.getLayer(0)->getTextureID(), 0u);
    EXPECT_EQ(context->pixel(310, 10), 0x000000FFu);
}

TEST_F(BGLayerDraw, BadBitmapsAreRefusedBeforeAnyUpload)
{
    const std::vector<std::uint8_t> good = writer::buildIbit(quarters());
    dslib::BGManager& m = services->manager();
    ASSERT_TRUE(m.init(BGSpec(dslib::SCREEN_CHOICE_1, BGSpec::PRESET_TILED)));
    // Each case damages a copy of a good file: value overwrites the four header bytes at offset
    // at, and length cuts the end off. An offset of 0 means that no header field is changed.
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        std::size_t length;
    } cases[] = {
        {"texture width not a power of two", 8, 500, good.size()},
        {"picture wider than its texture", 16, 513, good.size()},
        {"picture taller than its texture", 20, 257, good.size()},
        {"texels cut short", 0, 0, good.size() - 2},
        {"header only", 0, 0, 64},
        {"shorter than a header", 0, 0, 10},
        {"huge texture", 8, 1u << 30, good.size()},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(good.begin(), good.begin() + c.length);
        // memcpy writes the field into the byte buffer without needing it to be aligned for a
        // 32-bit access.
        if (c.at) std::memcpy(&bytes[c.at], &c.value, 4);
        m.loadBitmapData(0, bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
        // Every refusal must leave the layer as it was after init, with no texture made.
        EXPECT_EQ(m.getLayer(0)->getMode(), 1u) << c.what;
        EXPECT_EQ(m.getLayer(0)->getTextureID(), 0u) << c.what;
    }
    m.loadBitmapData(3, const_cast<std::uint8_t*>(good.data()), static_cast<std::uint32_t>(good.size()), 0);

    // A fixed seed makes the random rounds repeat from run to run on the same C library.
    std::srand(7);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> bytes;
        // Odd rounds cut a good file to at most 199 bytes and change up to three of them, which
        // keeps most header fields plausible. Even rounds build 64 to 127 bytes from scratch.
        if (round % 2) {
            // The cut can leave zero bytes, so the loop below checks for that before it takes the
            // remainder by the size.
            bytes.assign(good.begin(), good.begin() + std::rand() % 200);
            for (int k = 0; k < 3; ++k)
                if (!bytes.empty()) bytes[std::rand() % bytes.size()] = static_cast<std::uint8_t>(std::rand());
        } else {
            bytes.resize(64 + std::rand() % 64);
            // About three bytes in four are 0, 1 or 2, so small field values turn up far more
            // often than with evenly spread bytes.
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(std::rand() % 4 ? std::rand() % 3 : std::rand());
        }
        dslib::IbitInfo info;
        // Refusing the data is a valid result. What is accepted must have its texels inside the
        // buffer after the 64-byte header, and a picture no wider than its texture.
        if (info.parse(bytes.data(), bytes.size())) {
            EXPECT_LE(64 + info.texelBytes(), bytes.size());
            EXPECT_LE(info.imageWidth, info.textureWidth);
        }
    }
}

} // namespace bg_layer_draw_test
