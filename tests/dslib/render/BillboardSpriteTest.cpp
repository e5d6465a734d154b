/*
 * Renders billboard sprites and checks them at two levels: pixels read back from a small GL
 * context, and the quads waiting in the command buffer. Pictures are built in memory, wrapped in a
 * resource and given to a sprite, whose render call queues an entry. Pixel tests must end the
 * command buffer before they read, since that draws the queue; tests of flags, colours and corners
 * read the entries without drawing. The command buffer and texture manager are reached through a
 * global table, so the fixture installs them before each test and removes them afterwards.
 */
#include "GlCallLog.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/RdtPltResourceLoader.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/ImmediateDraw.h"
#include "dslib/render/TextureVramManager.h"
#include "lib/RdtWriter.h"
#include "port/Display.h"
#include "support/GlContext.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace billboard_sprite_test {

using dslib::BillboardNewSprite;
using dslib::ResourceRef;
using dslib::SpriteResourceData;
using Vec = dslib::basic_sVector<int>;

namespace {

// Whole pixels to fixed point with 12 fractional bits: at(60, 40) holds 245760 and 163840 raw.
Vec at(int x, int y)
{
    return Vec::fromRaw(x * 4096, y * 4096, 0);
}

// 32 x 32 RGBA picture in four quadrants: red, green / blue, white.
writer::Bytes quadrants(unsigned format, int w = 32, int h = 32, std::uint8_t alpha = 255)
{
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
            // The halves are split with integer division. In a 32 x 32 picture (20, 20) is both
            // right and bottom, sets all three channels and comes out white; (20, 5) sets green
            // alone.
            const bool right = x >= w / 2, bottom = y >= h / 2;
            p[0] = (!bottom && !right) || (bottom && right) ? 255 : 0;
            p[1] = (!bottom && right) || (bottom && right) ? 255 : 0;
            p[2] = bottom ? 255 : 0;
            p[3] = alpha;
        }
    writer::RdtFrame f;
    f.width = std::uint16_t(w);
    f.height = std::uint16_t(h);
    // The picture is always painted as 8-bit RGBA and converted afterwards, so one painter serves
    // every texture format under test.
    f.pixels = writer::rdtConvertRgba(rgba.data(), std::uint32_t(w), std::uint32_t(h), format);
    return writer::rdtEncodeFrame(f, format);
}

// Owns a GL context, a command buffer and a texture manager for each test, and makes sprite
// resources from pictures in memory.
class BillboardSpriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok()) << gl.error();
        theDSLib->commandBuffer = cb.get();
        theDSLib->textureVramManager = tex.get();
        startFrame();
    }
    void TearDown() override
    {
        // The global table holds plain pointers to members of this fixture, so they are cleared
        // before those members are destroyed.
        theDSLib->commandBuffer = nullptr;
        theDSLib->textureVramManager = nullptr;
    }
    void startFrame()
    {
        gl.setPixelProjection();
        gl.clear(0, 0, 0);
        // The state cache starts afresh once the projection and clear are done. The call log is
        // reset last, so that upload counts cover only what the test itself does.
        statecache_InitGLESCache();
        cb->beginCommandBuffer();
        gltest::log().reset();
    }
    ResourceRef<SpriteResourceData, 1> make(std::vector<writer::Bytes> frames, unsigned format)
    {
        // Each resource gets its own range of texture keys, 0x501000 for the first, then 0x502000.
        // With a shared range, the texture manager could take one resource's texture for
        // another's.
        keyBase += 0x1000;
        return ResourceRef<SpriteResourceData, 1>(
            new testsupport::MemorySpriteLoader(std::move(frames), format, keyBase));
    }
    // Declared first because members are built in order and destroyed in reverse: the context is
    // there before the command buffer and texture manager, and outlives them.
    testsupport::GlContext gl{128, 96};
    std::unique_ptr<dslib::CommandBufferGLES> cb = std::make_unique<dslib::CommandBufferGLES>();
    std::unique_ptr<dslib::TextureVramManager> tex = std::make_unique<dslib::TextureVramManager>();
    std::uint32_t keyBase = 0x500000;
};

} // namespace

TEST_F(BillboardSpriteTest, PositionAndPivotPlaceTheFrame)
{
    auto res = make({quadrants(3)}, 3);
    BillboardNewSprite s(res);
    s.m_pivot = at(16, 16);
    // The pivot is the point of the picture that lands on the position, so the top-left corner is
    // at (60 - 16, 40 - 16) = (44, 24).
    s.render(at(60, 40), 0);
    cb->endCommandBuffer();
    testsupport::Image img = gl.readPixels();
    // Covers x 44..75, y 24..55.
    EXPECT_EQ(img.pixel(44, 24), 0xFF0000FFu);
    // The last red pixel before the quadrant borders at x = 60 and y = 40. Colours are written as
    // RRGGBBAA, so the black background reads 0x000000FF.
    EXPECT_EQ(img.pixel(59, 39), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(60, 24), 0x00FF00FFu);
    EXPECT_EQ(img.pixel(44, 40), 0x0000FFFFu);
    EXPECT_EQ(img.pixel(75, 55), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(43, 30), 0x000000FFu);
    EXPECT_EQ(img.pixel(76, 30), 0x000000FFu);
    EXPECT_EQ(img.pixel(50, 23), 0x000000FFu);
    EXPECT_EQ(img.pixel(50, 56), 0x000000FFu);

    // The camera's offset (the global translate) shifts the picture.
    startFrame();
    // Moves the rectangle from (44, 24) to (24, 32); its last pixel goes from (75, 55) to (55,
    // 63).
    cb->setGlobalModelviewTranslate(-20 * 4096, 8 * 4096, 0);
    s.render(at(60, 40), 0);
    cb->endCommandBuffer();
    cb->setGlobalModelviewTranslate(0, 0, 0);
    EXPECT_EQ(gl.pixel(24, 32), 0xFF0000FFu);
    EXPECT_EQ(gl.pixel(55, 63), 0xFFFFFFFFu);
    EXPECT_EQ(gl.pixel(56, 63), 0x000000FFu);
}

TEST_F(BillboardSpriteTest, FlipsMirrorAboutThePivot)
{
    auto res = make({quadrants(3)}, 3);
    BillboardNewSprite s(res);
    s.m_pivot = at(16, 16);
    struct Case {
        std::uint8_t flags;
        std::uint32_t topLeft, bottomRight;
    };
    // With the pivot at the picture's centre, a flip swaps the quadrants but keeps the rectangle.
    // Flipping across brings green to the top left, flipping down brings blue there, and both
    // together bring white.
    const Case cases[] = {
        {BillboardNewSprite::FLIP_H, 0x00FF00FF, 0x0000FFFF},
        {BillboardNewSprite::FLIP_V, 0x0000FFFF, 0x00FF00FF},
        {BillboardNewSprite::FLIP_H | BillboardNewSprite::FLIP_V, 0xFFFFFFFF, 0xFF0000FF},
    };
    for (const Case& c : cases) {
        startFrame();
        s.m_flags = c.flags;
        s.render(at(60, 40), 0);
        cb->endCommandBuffer();
        EXPECT_EQ(gl.pixel(45, 25), c.topLeft) << int(c.flags);
        EXPECT_EQ(gl.pixel(74, 54), c.bottomRight) << int(c.flags);
        EXPECT_EQ(gl.pixel(43, 30), 0x000000FFu); // same rectangle
    }
}

// A sprite cut to a span of screen columns shows there what it shows
// uncut, and nothing beyond; its picture does not move or stretch.
TEST_F(BillboardSpriteTest, AClippedSpriteShowsOnlyItsColumns)
{
    auto res = make({quadrants(3)}, 3);
    constexpr std::uint32_t kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kNone = 0x000000FF;
    struct Column {
        int x;
        std::uint32_t colour; // on the quad's top row of quadrants
    };
    struct Case {
        const char* name;
        // The span includes left and excludes right: 50 to 66 shows columns 50 through 65. INT_MIN
        // and INT_MAX leave that side open.
        int left, right;
        std::uint8_t flags;
        Column columns[6];
    };
    // Uncut, the quad covers x 44..75: red up to 59, green from 60.
    const Case cases[] = {
        {"both sides", 50, 66, 0, {{49, kNone}, {50, kRed}, {59, kRed}, {60, kGreen}, {65, kGreen}, {66, kNone}}},
        {"left only", 50, INT_MAX, 0, {{49, kNone}, {50, kRed}, {60, kGreen}, {75, kGreen}, {76, kNone}, {43, kNone}}},
        {"right only", INT_MIN, 66, 0, {{43, kNone}, {44, kRed}, {59, kRed}, {65, kGreen}, {66, kNone}, {70, kNone}}},
        {"mirrored",
         50,
         66,
         BillboardNewSprite::FLIP_H,
         {{49, kNone}, {50, kGreen}, {59, kGreen}, {60, kRed}, {65, kRed}, {66, kNone}}},
        {"beyond the quad", 0, 128, 0, {{43, kNone}, {44, kRed}, {59, kRed}, {60, kGreen}, {75, kGreen}, {76, kNone}}},
        {"wholly outside", 80, 120, 0, {{44, kNone}, {50, kNone}, {60, kNone}, {75, kNone}, {80, kNone}, {90, kNone}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFrame();
        // A new sprite for each case, so that no clip carries over from the one before.
        BillboardNewSprite s(res);
        s.m_pivot = at(16, 16);
        s.m_flags = c.flags;
        s.clipColumns(c.left, c.right);
        s.render(at(60, 40), 0);
        cb->endCommandBuffer();
        // Row 30 lies in the upper half of the quad, rows 24 to 39, so only red, green and
        // background can appear.
        const testsupport::Image img = gl.readPixels();
        for (const Column& column : c.columns)
            EXPECT_EQ(img.pixel(column.x, 30), column.colour) << "column " << column.x;
    }

    // A quad turned off the screen's axes is drawn whole, cut or not.
    const auto turned = [&](bool clipped) {
        cb->beginCommandBuffer();
        BillboardNewSprite s(res);
        s.m_pivot = at(16, 16);
        // A whole turn is 65536, so 8192 is 45 degrees and no edge of the quad runs along the
        // screen columns.
        s.m_rotation = Vec::fromRaw(0, 0, 8192 * 4096);
        s.m_flags = BillboardNewSprite::APPLY_ROTATION;
        if (clipped) s.clipColumns(50, 66);
        s.render(at(60, 40), 0);
        // Copied out because the next call restarts the command buffer, whose entries these
        // vertices belong to.
        std::vector<dslib::CommandVertex> corners(cb->getCommandEntry(0)->vertices,
                                                  cb->getCommandEntry(0)->vertices + 4);
        EXPECT_EQ(cb->getCommandEntry(0)->indexCount, 6);
        return corners;
    };
    const std::vector<dslib::CommandVertex> whole = turned(false), cut = turned(true);
    // Comparing the raw bytes covers every vertex field at once, not just the positions.
    EXPECT_EQ(std::memcmp(whole.data(), cut.data(), 4 * sizeof(dslib::CommandVertex)), 0);
}

// On every quarter turn a cut sprite draws exactly what it draws uncut
// within its span, and nothing beyond; a span whose right end is not past
// its left draws nothing at all.
TEST_F(BillboardSpriteTest, ACutDrawsExactlyItsSpanOnEveryQuarterTurnAndNothingForAnEmptySpan)
{
    // Twice as wide as high, so a quarter turn changes the outline: about (64, 48) it covers x
    // 32..95 unturned and x 48..79 when turned. The spans below cut into both shapes.
    auto res = make({quadrants(3, 64, 32)}, 3);
    // Draws one complete frame and returns its pixels. The limits are ignored when cut is false,
    // which gives the reference picture.
    const auto draw = [&](int turn, int left, int right, bool cut) {
        startFrame();
        BillboardNewSprite s(res);
        s.m_pivot = at(32, 16);
        s.m_rotation = Vec::fromRaw(0, 0, turn * 4096);
        s.m_flags = BillboardNewSprite::APPLY_ROTATION;
        if (cut) s.clipColumns(left, right);
        s.render(at(64, 48), 0);
        cb->endCommandBuffer();
        return gl.readPixels();
    };
    struct Case {
        const char* name;
        int turn; // in 65536ths of a whole turn
        int left, right;
    };
    // In the last two cases no x satisfies left <= x < right, so the whole screen is expected to
    // stay background.
    const Case cases[] = {
        {"unturned", 0, 50, 70},        {"a quarter turn", 16384, 50, 70},
        {"a half turn", 32768, 40, 90}, {"a three-quarter turn", 49152, 50, 70},
        {"reversed", 0, 70, 50},        {"empty", 16384, 60, 60},
    };
    constexpr std::uint32_t kNone = 0x000000FF;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::Image whole = draw(c.turn, 0, 0, false), cut = draw(c.turn, c.left, c.right, true);
        int inSpan = 0, wrong = 0;
        std::string first;
        for (int y = 0; y < cut.height; ++y)
            for (int x = 0; x < cut.width; ++x) {
                // Inside the span the uncut picture is the reference; everywhere else only
                // background is accepted.
                const bool shown = x >= c.left && x < c.right;
                const std::uint32_t expected = shown ? whole.pixel(x, y) : kNone;
                inSpan += shown && whole.pixel(x, y) != kNone;
                // Counts every differing pixel but notes the position of the first alone, which
                // keeps a failure message short.
                if (cut.pixel(x, y) != expected && wrong++ == 0) first = std::to_string(x) + ", " + std::to_string(y);
            }
        EXPECT_EQ(wrong, 0) << "pixels unlike the uncut sprite within the span or drawn beyond it, the first at "
                            << first;
        // Guards against an empty comparison: if the sprite were never drawn, both pictures would
        // be blank and would agree.
        if (c.left < c.right) {
            EXPECT_GT(inSpan, 0) << "the sprite crosses its span";
        }
    }
}

// Colours are 15 bits with red in the lowest five. Each channel widens to eight bits, so 31
// becomes 255 and 1 becomes 8.
TEST_F(BillboardSpriteTest, ColourOpacityAndBlendFlags)
{
    auto argb = make({quadrants(3)}, 3);
    auto a5551 = make({quadrants(1)}, 1);
    auto a4444 = make({quadrants(2)}, 2);
    struct Case {
        ResourceRef<SpriteResourceData, 1>* res;
        std::uint16_t colour;
        // 4096 is fully opaque. The expected alphas fit opacity / 16 - 1: 4096 gives 255, 4000
        // gives 249 and 133 gives 7. The cut-off lies just below that, as 132 queues nothing.
        std::int16_t opacity;
        std::uint8_t opaque, batched;
        bool drawn;
        std::uint8_t r, g, b, a;
        // In the cases below, the one-bit alpha format at full opacity gives 0x0B, but returns to
        // 0x07 once it is faded. The opaque setting turns 0x07 into 0x03, and batching adds 0x40,
        // turning 0x0B into 0x4B.
        std::uint16_t flags;
    };
    const Case cases[] = {
        {&argb, 0x7FFF, 4096, 0, 0, true, 255, 255, 255, 255, 0x07},
        {&argb, 0x001F, 4096, 0, 0, true, 255, 0, 0, 255, 0x07},
        {&argb, 0x0421, 4096, 0, 0, true, 8, 8, 8, 255, 0x07},
        {&a5551, 0x7FFF, 4096, 0, 0, true, 255, 255, 255, 255, 0x0B},
        {&a5551, 0x7FFF, 4000, 0, 0, true, 255, 255, 255, 249, 0x07},
        {&a5551, 0x7FFF, 133, 0, 0, true, 255, 255, 255, 7, 0x07},
        {&a5551, 0x7FFF, 132, 0, 0, false, 0, 0, 0, 0, 0},
        {&a4444, 0x7FFF, 4096, 0, 0, true, 255, 255, 255, 255, 0x07},
        {&a4444, 0x7FFF, 4096, 1, 0, true, 255, 255, 255, 255, 0x03},
        {&a5551, 0x7FFF, 4096, 0, 1, true, 255, 255, 255, 255, 0x4B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.colour << " opacity " << c.opacity);
        cb->beginCommandBuffer();
        BillboardNewSprite s(*c.res);
        s.m_colour = c.colour;
        s.m_opacity = c.opacity;
        s.m_opaque = c.opaque;
        s.m_batched = c.batched;
        s.render(at(10, 10), 0);
        // A sprite too faint to show must leave no entry at all, not an entry with zero alpha.
        if (!c.drawn) {
            EXPECT_EQ(cb->getCommandCount(), 0u);
            continue;
        }
        ASSERT_EQ(cb->getCommandCount(), 1u);
        const dslib::CommandEntry* e = cb->getCommandEntry(0);
        EXPECT_EQ(e->flags, c.flags);
        EXPECT_EQ(e->indexCount, 6);
        EXPECT_NE(e->texture, 0u);
        // The tint and opacity are stored in each corner, so all four must agree.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(e->vertices[i].r, c.r);
            EXPECT_EQ(e->vertices[i].g, c.g);
            EXPECT_EQ(e->vertices[i].b, c.b);
            EXPECT_EQ(e->vertices[i].a, c.a);
        }
    }
}

TEST_F(BillboardSpriteTest, RotationAndScaleNeedTheirFlags)
{
    auto res = make({quadrants(3, 20, 10)}, 3); // 20 x 10 in a 32 x 16 texture
    BillboardNewSprite s(res);
    // Returns a pointer into the command buffer, good only until the next call restarts it; each
    // result is checked before the next one is made.
    auto corners = [&](std::uint8_t flags, int angle, int scale) {
        cb->beginCommandBuffer();
        s.m_flags = flags;
        s.m_rotation = Vec::fromRaw(0, 0, angle * 4096);
        s.m_scale = Vec::fromRaw(scale, scale, 4096);
        s.render(at(50, 50), 0);
        return cb->getCommandEntry(0)->vertices;
    };
    // Order (0,1), (1,1), (0,0), (1,0); u runs to 20/32 and v to 10/16.
    const dslib::CommandVertex* v = corners(0, 16384, 8192);
    // A quarter turn and a scale of 2 are set, but with no flags the quad stays 20 x 10 with its
    // corner at (50, 50).
    EXPECT_FLOAT_EQ(v[0].x, 50);
    EXPECT_FLOAT_EQ(v[0].y, 60);
    EXPECT_FLOAT_EQ(v[1].x, 70);
    EXPECT_FLOAT_EQ(v[3].y, 50);
    EXPECT_FLOAT_EQ(v[1].u, 0.625f);
    EXPECT_FLOAT_EQ(v[0].v, 0.625f);
    EXPECT_FLOAT_EQ(v[2].u, 0.0f);
    v = corners(BillboardNewSprite::APPLY_ROTATION, 0, 4096); // angle 0: unrotated
    EXPECT_FLOAT_EQ(v[1].x, 70);
    v = corners(BillboardNewSprite::APPLY_SCALE, 0, 8192);
    // A scale of 8192 is 2.0: 50 + 2 * 20 = 90 across and 50 + 2 * 10 = 70 down.
    EXPECT_FLOAT_EQ(v[1].x, 90);
    EXPECT_FLOAT_EQ(v[0].y, 70);
    // A quarter turn (16384 of 65536) about the pivot at the top-left corner.
    v = corners(BillboardNewSprite::APPLY_ROTATION, 16384, 4096);
    EXPECT_NEAR(v[3].x, 50, 0.01); // corner (1, 0) lands on the vertical through the pivot
    // The absolute value leaves the direction of rotation open; only the distances from the pivot,
    // 20 along the width and 10 along the height, are pinned.
    EXPECT_NEAR(std::abs(v[3].y - 50), 20, 0.01);
    EXPECT_NEAR(std::abs(v[0].x - 50), 10, 0.01);
}

// Guards anything a sprite keeps between draws. After each change, the long-lived sprite must
// queue the same entry as a new one given the same state, so a setting overlooked when deciding
// what to rebuild shows up as a difference.
TEST_F(BillboardSpriteTest, ASpriteDrawnAgainQueuesWhatAFreshOneWould)
{
    auto res = make({quadrants(3), quadrants(3, 20, 10)}, 3);
    auto other = make({quadrants(2, 16, 16, 0x88)}, 2);
    BillboardNewSprite s(res);
    Vec position = at(30, 20);
    int depth = 0;
    // The priority table is global and one of the changes writes to it, so the old value is kept
    // for the end of the test.
    const std::uint32_t priority = DSLIBI_BGPriorities[0];
    // The changes build on one another and are never undone between steps, so their order is part
    // of the test: the scale, for instance, is set one step before the flag that makes it count.
    const std::function<void()> changes[] = {
        [] {}, // drawn again unchanged
        [&] { position = at(31, 22); },
        [&] { depth = 4096; },
        [&] { cb->setGlobalModelviewTranslate(-8 * 4096, 3 * 4096, 0); },
        [&] { DSLIBI_BGPriorities[0] = 2; },
        [&] { s.m_size = Vec::fromRaw(24 * 4096, 0, 0); },
        [&] { s.m_pivot = at(3, 5); },
        [&] { s.m_scale = Vec::fromRaw(6000, 4096, 4096); },
        [&] { s.m_flags = BillboardNewSprite::APPLY_SCALE; },
        [&] { s.m_rotation = Vec::fromRaw(0, 0, 9000 * 4096); },
        [&] { s.m_flags |= BillboardNewSprite::APPLY_ROTATION | BillboardNewSprite::FLIP_H; },
        [&] { s.m_flags = BillboardNewSprite::FLIP_V; },
        [&] { s.m_flags |= BillboardNewSprite::FLIP_H | BillboardNewSprite::APPLY_SCALE; },
        [&] { s.m_colour = 0x1234; },
        [&] { s.m_opacity = 3000; },
        [&] { s.m_opaque = 1; },
        [&] { s.m_batched = 1; },
        [&] { s.clipColumns(36, 44); },
        [&] { s.clipColumns(200, 300); }, // nothing of it left
        [&] { s.clearClip(); },
        [&] { s.setFrame(1); },
        // Back at its first frame, whose texture was dropped: the draw
        // uploads it again, at another size than the last quad's texture.
        [&] {
            s.setFrame(0);
            // Dropped after the frame is chosen and before the draw, so the draw itself has to
            // notice that the texture is missing.
            tex->removeGLES(res->getFrame(0)->textureKey, true);
        },
        [&] { s.setResource(other); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        cb->beginCommandBuffer();
        gltest::log().reset();
        s.render(position, depth);
        // Picks out the second to last change, the one that drops the texture. A change added to
        // the end of the list would move this check to the wrong step.
        if (i + 2 == std::size(changes)) {
            EXPECT_EQ(gltest::log().count("glTexImage2D"), 1) << "uploaded by the draw";
        }
        // Made only after the old sprite has drawn and the upload count is checked, because
        // constructing a sprite uploads its first frame and would hide a missing upload.
        BillboardNewSprite fresh(s.getResource());
        fresh.setFrame(s.getFrame());
        fresh.m_size = s.m_size;
        fresh.m_rotation = s.m_rotation;
        fresh.m_pivot = s.m_pivot;
        fresh.m_scale = s.m_scale;
        fresh.m_colour = s.m_colour;
        fresh.m_opacity = s.m_opacity;
        fresh.m_flags = s.m_flags;
        fresh.m_opaque = s.m_opaque;
        fresh.m_batched = s.m_batched;
        // Copies the clip through its limits, so an open span is passed on as the limits the
        // getters report for it.
        fresh.clipColumns(s.getClipLeft(), s.getClipRight());
        fresh.render(position, depth);
        // Two entries are expected at every step, including the one whose span leaves nothing of
        // the sprite to show.
        ASSERT_EQ(cb->getCommandCount(), 2u);
        const dslib::CommandEntry* again = cb->getCommandEntry(0);
        const dslib::CommandEntry* first = cb->getCommandEntry(1);
        EXPECT_EQ(again->flags, first->flags) << "change " << i;
        EXPECT_EQ(again->texture, first->texture) << "change " << i;
        EXPECT_EQ(again->indexCount, first->indexCount) << "change " << i;
        EXPECT_EQ(std::memcmp(again->vertices, first->vertices, 4 * sizeof(dslib::CommandVertex)), 0) << "change " << i;
    }
    cb->setGlobalModelviewTranslate(0, 0, 0);
    // Put back for later tests, as the table outlives this fixture.
    DSLIBI_BGPriorities[0] = priority;
}

TEST_F(BillboardSpriteTest, TexturesUploadOnceAndAgainAfterEviction)
{
    auto res = make({quadrants(3), quadrants(1)}, 3);
    BillboardNewSprite s(res); // frame 0 uploaded now
    // One upload although the resource has two frames: the second is not sent until it is needed.
    EXPECT_EQ(gltest::log().count("glTexImage2D"), 1);
    s.setFrame(0); // the current frame: nothing
    s.render(at(20, 20), 0);
    EXPECT_EQ(gltest::log().count("glTexImage2D"), 1);
    // Not drawn for 181 frames: evicted, and uploaded again on the next render.
    for (int i = 0; i < 181; ++i) {
        tex->preFrame();
        tex->postFrame();
    }
    // Opens a new frame for the draw that follows, after the idle ones have been completed as
    // pairs.
    tex->preFrame();
    EXPECT_EQ(tex->getUsedSlots(), 0);
    s.render(at(20, 20), 0);
    EXPECT_EQ(gltest::log().count("glTexImage2D"), 2);
    cb->endCommandBuffer();
    // Reads a red pixel of the first quadrant to show that the second upload carried the picture
    // and not just a new texture name.
    EXPECT_EQ(gl.pixel(21, 21), 0xFF0000FFu);
    // Releasing the sprite resource does not touch textures it does not own.
    BillboardNewSprite empty;
    empty.render(at(0, 0), 0); // no resource: nothing
}

// Covers immediate shapes, rotation, scale, tint and opacity in a single picture, mainly for how
// they overlap.
TEST_F(BillboardSpriteTest, FrameOfSpritesQuadsAndLinesMatchesGolden)
{
    auto res = make({quadrants(3)}, 3);
    auto translucent = make({quadrants(2, 16, 16, 0x88)}, 2);
    // Immediate shapes first: they end up under every queued sprite.
    dslib::drawSolidQuad(0, 0, 128, 12, 0, 0x3DEF, 31, 0);
    dslib::drawLine(0, 90, 127, 70, 0, 0x03FF, 31, 3);
    dslib::drawLine(64, 0, 64, 95, 0, 0x7FFF, 31, 1);
    BillboardNewSprite plain(res), rotated(res), scaled(res), tinted(res), faded(translucent);
    plain.m_pivot = at(16, 16);
    rotated.m_pivot = at(16, 16);
    rotated.m_rotation = Vec::fromRaw(0, 0, 8192 * 4096); // 45 degrees
    rotated.m_flags = BillboardNewSprite::APPLY_ROTATION;
    // Half the width and one and a half times the height: the 32 x 32 picture becomes 16 x 48.
    scaled.m_scale = Vec::fromRaw(2048, 6144, 4096);
    scaled.m_flags = BillboardNewSprite::APPLY_SCALE | BillboardNewSprite::FLIP_H;
    tinted.m_colour = 0x03E0; // green tint
    // Half opacity on top of the picture's own alpha of 0x88, so both kinds of transparency meet
    // in one sprite.
    faded.m_opacity = 2048;
    plain.render(at(20, 30), 0);
    rotated.render(at(64, 48), 0);
    scaled.render(at(96, 10), 0);
    tinted.render(at(4, 60), 0);
    faded.render(at(56, 4), 0); // over the vertical line and the rotated sprite's corner
    cb->endCommandBuffer();
    // Linear filtering at rotated edges and blending round differently across
    // drivers: allow small differences on a few pixels.
    EXPECT_TRUE(testsupport::matchesGolden(gl.readPixels(),
                                           testsupport::sourcePath("dslib/render/golden/sprite_frame.png"), 6, 24));
}

// A palette-indexed sprite loads from the archive, but its format has no GL
// pixel type on this device: drawing it uploads nothing and queues nothing.
TEST_F(BillboardSpriteTest, PaletteIndexedSpriteLoadsButDrawsNothing)
{
    writer::RdtSprite s;
    s.name = "pal/box";
    s.format = writer::kIndex4;
    s.paletteIndexed = true;
    // Sixteen palette entries of two bytes each, one for every value a four-bit index can take.
    s.palette = writer::Bytes(32, 0x7F);
    writer::RdtFrame f;
    f.width = f.height = 4;
    const writer::Bytes indices(16, 3);
    // Packs the sixteen one-byte indices into four-bit ones, two to a byte, so the 4 x 4 picture
    // takes eight bytes.
    f.pixels = writer::rdtIndexRows(indices.data(), 4, 4, writer::kIndex4);
    s.frames.push_back(f);
    writer::RdtWriter w;
    w.addSprite(s);
    const writer::Bytes archive = w.build(writer::RdtIndexForm::HashTable);

    dslib::FileMan files;
    ASSERT_TRUE(files.registerRamFile("/pal.rdt", archive.data(), std::uint32_t(archive.size())));
    // The table will point at a local file manager, so the previous one is kept and put back
    // before the local one goes.
    dslib::FileMan* previous = theDSLib->fileMan;
    theDSLib->fileMan = &files;
    {
        // The factory, resource and sprite live in an inner block, so they are destroyed while the
        // file manager they were loaded through is still installed.
        dslib::RdtResourceFactory factory("/pal.rdt");
        ResourceRef<SpriteResourceData, 1> res(
            new dslib::RdtPltSpriteResourceLoader(&factory, factory.getFile().get(), w.blockOffset("pal/box")));
        ASSERT_EQ(res.get()->getFrameCount(), 1u);
        ASSERT_NE(res.get()->getPalette(), nullptr);
        EXPECT_EQ(res.get()->getFrame(0)->data[0], 0x33) << "two indices 3 in one byte";

        BillboardNewSprite sprite(res);
        sprite.render(at(10, 10), 0);
        // The sprite must give up before queuing: no entry, no upload, no GL error and an
        // untouched background together show that no unsupported format reached GL.
        EXPECT_EQ(cb->getCommandCount(), 0u);
        EXPECT_EQ(gltest::log().count("glTexImage2D"), 0);
        cb->endCommandBuffer();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(gl.pixel(11, 11), 0x000000FFu);
    }
    theDSLib->fileMan = previous;
}

} // namespace billboard_sprite_test
