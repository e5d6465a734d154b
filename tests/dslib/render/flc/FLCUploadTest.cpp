/*
 * Checks on a real GL context that a decoded FLC frame reaches the texture of the player's
 * background layer and shows the right way up. The fixture swaps its own texture and background
 * managers into the global table; a step() of the player then fills the layer's texture,
 * drawLayer() draws it over an 8 by 4 surface, and the test reads pixels back. A separate test,
 * which needs no context, checks the layer spec for one screen choice.
 */
#include "FlcTestUtil.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/TextureVramManager.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <GLES/gl.h>

namespace flc_upload_test {

using namespace flctest;

namespace {

class FLCUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok()) << gl.error();
        // Each test has a new context, so the state cache is set up again once that context is
        // known to work.
        statecache_InitGLESCache();
        savedTex = theDSLib->textureVramManager;
        savedBg = theDSLib->bgManager;
        theDSLib->textureVramManager = &textures;
        theDSLib->bgManager = &bg;
        // Two layers are needed: the test plays on layer 1 and checks that layer 0 stays without a
        // texture.
        bg.addSpec(dslib::FLCPlayer::getFLCSpec(dslib::SCREEN_CHOICE_1));
        bg.addSpec(dslib::FLCPlayer::getFLCSpec(dslib::SCREEN_CHOICE_0));
    }
    void TearDown() override
    {
        // The managers are members of the fixture, so the table gets its former pointers back
        // before they are destroyed.
        theDSLib->textureVramManager = savedTex;
        theDSLib->bgManager = savedBg;
    }

    // Draws the layer's texture over the surface the way a bitmap layer
    // does: texture row 0 at the bottom.
    void drawLayer(const dslib::BGLayer& layer)
    {
        gl.setPixelProjection();
        gl.clear(0, 0, 0);
        const float w = static_cast<float>(gl.width()), h = static_cast<float>(gl.height());
        // Only the part of the texture that holds the picture is drawn. An 8 by 4 picture in an 8
        // by 8 texture gives u = 1 and v = 0.5.
        const float u = float(layer.getImageWidth()) / float(layer.getTextureWidth());
        const float v = float(layer.getImageHeight()) / float(layer.getTextureHeight());
        const GLfloat xy[] = {0, 0, w, 0, 0, h, w, h};
        const GLfloat uv[] = {0, v, u, v, 0, 0, u, 0};
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        statecache_glBindTexture(GL_TEXTURE_2D, layer.getTextureID());
        // GL's default minifying filter needs mipmaps. Nearest sampling does not, and it keeps the
        // exact texel colours that the pixel checks compare.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        // With a buffer bound, GL would take the two array pointers below as offsets into that
        // buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexPointer(2, GL_FLOAT, 0, xy);
        glTexCoordPointer(2, GL_FLOAT, 0, uv);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
    }

    // Declared first and so destroyed last: the managers go while the context still exists.
    testsupport::GlContext gl{8, 4};
    dslib::TextureVramManager textures;
    dslib::BGManager bg;
    dslib::TextureVramManager* savedTex = nullptr;
    dslib::BGManager* savedBg = nullptr;
};

} // namespace

TEST_F(FLCUploadTest, FramesGoToTheLayerTextureFirstRowAtTheTop)
{
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, white{255, 255, 255};
    std::vector<std::uint8_t> picture(8 * 4, 2);
    for (int x = 0; x < 8; ++x)
        picture[x] = 1; // the first row red, the rest blue
    FlcWriter flc(8, 4);
    // The indices follow the palette order: 0 white, 1 red, 2 blue.
    flc.frame(0).palette(0, {white, red, blue}).literal(picture);
    // A black chunk fills the picture with index 0, which is white here, so its result differs
    // from the black that drawLayer() clears to.
    flc.frame(0).black();
    const auto bytes = flc.build();

    TestPlayer player(1);
    ASSERT_TRUE(player.openFLC(bytes.data(), bytes.size(), 0xFF));
    player.step();
    const dslib::BGLayer* layer = bg.getLayer(1);
    ASSERT_NE(layer->getTextureID(), 0u);
    EXPECT_EQ(textures.textureLoadedGLES(dslib::BGLayer::TEXTURE_KEY_BASE + 1), layer->getTextureID());
    EXPECT_EQ(layer->getTextureWidth(), 8u);
    // The 4 picture rows sit in a texture 8 high, which is why texture and image sizes are checked
    // apart.
    EXPECT_EQ(layer->getTextureHeight(), 8u);
    EXPECT_EQ(layer->getImageWidth(), 8u);
    EXPECT_EQ(layer->getImageHeight(), 4u);
    EXPECT_EQ(bg.getLayer(0)->getTextureID(), 0u) << "the other layer is untouched";

    drawLayer(*layer);
    EXPECT_EQ(gl.pixel(3, 0), 0xFF0000FFu) << "first row at the top";
    EXPECT_EQ(gl.pixel(3, 3), 0x0000FFFFu) << "last row at the bottom";

    // The next frame goes into the same texture.
    const unsigned texture = layer->getTextureID();
    player.step();
    EXPECT_EQ(layer->getTextureID(), texture);
    drawLayer(*layer);
    EXPECT_EQ(gl.pixel(0, 0), 0xFFFFFFFFu) << "black chunk: entry 0, opaque";
    EXPECT_EQ(gl.pixel(7, 3), 0xFFFFFFFFu);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(FLCSpecTest, AnimationLayersAreBitmapsOfTheScreenSizeIn16Bits)
{
    const dslib::BGSpec spec = dslib::FLCPlayer::getFLCSpec(dslib::SCREEN_CHOICE_1);
    EXPECT_EQ(spec.getScreenChoice(), 1u);
    EXPECT_FALSE(spec.isTiled());
    EXPECT_EQ(spec.getWidth(), 256u);
    EXPECT_EQ(spec.getHeight(), 192u);
    EXPECT_EQ(spec.getBpp(), 16u);
}

} // namespace flc_upload_test
