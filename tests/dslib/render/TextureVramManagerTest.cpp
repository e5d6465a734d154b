/*
 * Tests the table that maps texture keys to GL textures: where a key is stored, when its pixels
 * are uploaded again, when it is thrown out, and what is learned of the texels on upload. The
 * manager's GL calls pass through the counting wrappers, so a test can check uploads, new names
 * and deletions as well as the table itself. A frame is preFrame, which evicts, then the uses,
 * then postFrame, which ages the entries; the ageing tests depend on that order. The last test
 * stands apart and covers a block allocator that uses no GL.
 */
#include "GlCallLog.h"

#include "dslib/render/GLStateCache.h"
#include "dslib/render/TextureVramManager.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace texture_vram_manager_test {

using dslib::TextureVramManager;

namespace {

class TextureVramManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok()) << gl.error();
        statecache_InitGLESCache();
        // The log is shared by the whole program. Emptying it last drops both the calls of earlier
        // tests and those made by the set-up above.
        gltest::log().reset();
    }
    std::uint32_t add(std::uint32_t key, const void* data = kPixels)
    {
        // The default pixels have the same address on each call, so adding a key again with them
        // counts as a use and not as new data.
        return tex->addGLES(key, data, 8 * 8 * 4, nullptr, GL_UNSIGNED_BYTE, 8, 8, 0);
    }
    // Declared before the manager, so the context still exists when the manager is destroyed.
    testsupport::GlContext gl{16, 16};
    std::unique_ptr<TextureVramManager> tex = std::make_unique<TextureVramManager>();
    static std::uint8_t kPixels[8 * 8 * 4];
};

std::uint8_t TextureVramManagerTest::kPixels[8 * 8 * 4] = {};

} // namespace

TEST(TextureFormats, SizesAndGlTypes)
{
    // 64 x 32 is 2048 texels, so the sizes stand for 2 bytes, 4 bytes, half a byte and a quarter
    // of a byte for each texel. An unknown format gives 0.
    EXPECT_EQ(TextureVramManager::calcTexSize(1, 64, 32), 4096u);
    EXPECT_EQ(TextureVramManager::calcTexSize(3, 64, 32), 8192u);
    EXPECT_EQ(TextureVramManager::calcTexSize(6, 64, 32), 1024u);
    EXPECT_EQ(TextureVramManager::calcTexSize(4, 64, 32), 512u);
    EXPECT_EQ(TextureVramManager::calcTexSize(9, 64, 32), 0u);
    EXPECT_EQ(TextureVramManager::convertToNativeTextureFormat(1), unsigned(GL_UNSIGNED_SHORT_5_5_5_1));
    EXPECT_EQ(TextureVramManager::convertToNativeTextureFormat(2), unsigned(GL_UNSIGNED_SHORT_4_4_4_4));
    EXPECT_EQ(TextureVramManager::convertToNativeTextureFormat(3), unsigned(GL_UNSIGNED_BYTE));
    EXPECT_EQ(TextureVramManager::convertToNativeTextureFormat(5), 0u);
}

TEST_F(TextureVramManagerTest, KeysSharingAHomeSlotProbeAndRepairOnRemoval)
{
    // The home slot comes from the 11 bits above the lowest five: 0x20 >> 5 is 1, and the upper
    // half of the key plays no part. The first key takes slot 1 and the other two the next free
    // slots.
    const std::uint32_t a = 0x00010020, b = 0x00020020, c = 0x00030020; // all home to slot 1
    ASSERT_EQ(TextureVramManager::homeSlot(a), 1u);
    const std::uint32_t na = add(a), nb = add(b), nc = add(c);
    EXPECT_NE(na, 0u);
    EXPECT_EQ(tex->slot(1).key, a);
    EXPECT_EQ(tex->slot(2).key, b);
    EXPECT_EQ(tex->slot(3).key, c);
    EXPECT_EQ(tex->getUsedSlots(), 3);
    tex->removeGLES(a, true);
    // A search starts at the home slot and ends at an empty one. A hole left in slot 1 would hide
    // the other two keys, so they move down, and their textures keep their names.
    EXPECT_EQ(tex->slot(1).key, b);
    EXPECT_EQ(tex->slot(2).key, c);
    EXPECT_EQ(tex->slot(3).key, 0u);
    EXPECT_EQ(tex->textureLoadedGLES(a), 0u);
    EXPECT_EQ(tex->textureLoadedGLES(b), nb);
    EXPECT_EQ(tex->textureLoadedGLES(c), nc);
    ASSERT_EQ(gltest::log().deleted.size(), 1u);
    EXPECT_EQ(gltest::log().deleted[0], na);
    // An entry whose home is the hole's own slot is moved, one that sits at
    // its home is not.
    const std::uint32_t d = 0x00000040; // home slot 2, pushed to 3 by c
    // Slot 2 is taken by c, so d goes on to slot 3. When b leaves slot 1, c moves there and d gets
    // its home slot.
    add(d);
    EXPECT_EQ(tex->slot(3).key, d);
    tex->removeGLES(b, false);
    EXPECT_EQ(tex->slot(1).key, c);
    EXPECT_EQ(tex->slot(2).key, d);
    EXPECT_EQ(gltest::log().deleted.size(), 1u); // not asked to delete b's texture
    // Key 0 marks an empty slot, so it cannot be removed; like an absent key it is ignored.
    tex->removeGLES(0, true);
    tex->removeGLES(0x12345678, true);
    EXPECT_EQ(tex->getUsedSlots(), 2);
}

TEST_F(TextureVramManagerTest, ProbeWrapsAfterTheLastSlot)
{
    const std::uint32_t last = 2047u << 5;
    // Bit 16 lies just above the home slot bits, so this key also starts at slot 2047 and, finding
    // it taken, goes on to slot 0.
    const std::uint32_t wrapped = last | 0x10000;
    add(last);
    add(wrapped);
    EXPECT_EQ(tex->slot(2047).key, last);
    EXPECT_EQ(tex->slot(0).key, wrapped);
    tex->removeGLES(last, true);
    // The repair has to follow the run past the end of the table: the entry comes back from slot 0
    // to slot 2047.
    EXPECT_EQ(tex->slot(2047).key, wrapped);
    EXPECT_NE(tex->textureLoadedGLES(wrapped), 0u);
}

TEST_F(TextureVramManagerTest, UploadsAgainOnlyForNewDataOrPixelsMarkedChanged)
{
    std::vector<std::uint8_t> pixels(8 * 8 * 4, 0x40);
    const std::uint32_t name = add(0x100, pixels.data());
    EXPECT_EQ(gltest::log().count("glTexImage2D"), 1);
    EXPECT_EQ(add(0x100, pixels.data()), name);
    EXPECT_EQ(gltest::log().count("glTexImage2D"), 1);
    std::vector<std::uint8_t> other(8 * 8 * 4, 0x40);
    // The bytes are equal but the address is new, and that alone causes an upload: pixels are told
    // apart by address and not by content.
    EXPECT_EQ(add(0x100, other.data()), name);
    EXPECT_EQ(gltest::log().count("glTexImage2D"), 2);
    // Pixels rewritten at the same address are not read again until the key
    // is marked changed; then they are uploaded once.
    other[5] = 0x41;
    EXPECT_EQ(add(0x100, other.data()), name);
    EXPECT_EQ(gltest::log().count("glTexImage2D"), 2);
    tex->markChanged(0x100);
    tex->markChanged(0x200); // absent: ignored
    tex->markChanged(0);
    EXPECT_EQ(add(0x100, other.data()), name);
    EXPECT_EQ(gltest::log().count("glTexImage2D"), 3);
    // The upload has used up the mark, so a further add does nothing more.
    EXPECT_EQ(add(0x100, other.data()), name);
    EXPECT_EQ(gltest::log().count("glTexImage2D"), 3);
    EXPECT_EQ(tex->getUsedSlots(), 1);
    // Three uploads went into the same texture. The name is made once for a key and kept, so
    // callers may hold on to it.
    EXPECT_EQ(gltest::log().count("glGenTextures"), 1);
    // Key 0 is refused, and 0 is also the name that means no texture.
    EXPECT_EQ(add(0, pixels.data()), 0u);
    EXPECT_EQ(tex->textureLoadedGLES(0), 0u);
}

TEST_F(TextureVramManagerTest, UnusedTexturesAreEvictedAfter181Frames)
{
    // The keys have different home slots, 16 and 17, so each sits at its home and can be looked up
    // there directly below.
    const std::uint32_t kept = 0x200, dropped = 0x220;
    add(kept);
    add(dropped);
    // Frame order: pre-frame eviction, drawing, post-frame ageing.
    for (int frame = 1; frame <= 180; ++frame) {
        tex->preFrame();
        if (frame == 100) tex->textureLoadedGLES(kept); // asking once resets the age
        tex->postFrame();
    }
    tex->preFrame();
    // The age is read from the slot, because asking for the texture would set it back to 0.
    EXPECT_EQ(tex->slot(TextureVramManager::homeSlot(dropped)).age, 180u);
    EXPECT_EQ(tex->slot(TextureVramManager::homeSlot(dropped)).key, dropped) << "age 180 is kept";
    tex->postFrame();
    // Eviction needs an age above 180. The other key was asked for in frame 100, so its age is
    // just 82 here.
    tex->preFrame(); // dropped has age 181 now
    int index = 0;
    EXPECT_FALSE(tex->findBlock(dropped, index));
    EXPECT_TRUE(tex->findBlock(kept, index));
    EXPECT_EQ(gltest::log().deleted.size(), 1u);
}

TEST_F(TextureVramManagerTest, AgeingAndEvictionFollowEveryKeyThroughChurn)
{
    // Keys crowd a few home slots, so removals move entries along their runs.
    std::mt19937 rng(5);
    // A plain model of the table, changed in step with the real one. It knows nothing of slots, so
    // a difference points to an entry lost or mixed up while being moved.
    std::map<std::uint32_t, std::uint32_t> ages; // the expected table: key -> age
    for (int frame = 0; frame < 400; ++frame) {
        tex->preFrame();
        for (auto it = ages.begin(); it != ages.end();)
            it = it->second > TextureVramManager::AGE_LIMIT ? ages.erase(it) : std::next(it);
        for (int step = 0; step < 6; ++step) {
            // Four home slots and 40 upper halves give 160 keys, 0x30040 for example. The upper
            // half starts at 1, so key 0 does not occur.
            const std::uint32_t key = ((rng() % 4) << 5) | ((1 + rng() % 40) << 16);
            switch (rng() % 6) {
            case 0:
                tex->removeGLES(key, true);
                ages.erase(key);
                break;
            case 1:
            case 2:
                ASSERT_NE(add(key), 0u);
                ages[key] = 0;
                break;
            default:
                // Asking for an absent key adds nothing, so the model resets an age only when a
                // texture was found.
                if (tex->textureLoadedGLES(key) != 0) ages[key] = 0;
                break;
            }
        }
        if (frame % 150 == 149) { // quiet spells let everything age out
            // An entry used in this very frame has age 0. It reaches 181 after 181 rounds and goes
            // in the next preFrame, so 182 rounds are enough to empty the table.
            for (int idle = 0; idle < 182; ++idle) {
                tex->postFrame();
                tex->preFrame();
            }
            ages.clear();
        }
        tex->postFrame();
        for (auto& [key, age] : ages)
            ++age;
        ASSERT_EQ(tex->getUsedSlots(), ages.size()) << "frame " << frame;
        for (const auto& [key, age] : ages) {
            int index = 0;
            // This search must leave the age alone, or the next line would not match the model.
            ASSERT_TRUE(tex->findBlock(key, index)) << std::hex << key << " frame " << std::dec << frame;
            ASSERT_EQ(tex->slot(unsigned(index)).age, age) << std::hex << key;
        }
    }
}

TEST_F(TextureVramManagerTest, StateChangeEmptiesTheTable)
{
    add(0x300);
    add(0x320);
    // The textures are deleted and the slots emptied, but the manager stays initialised and takes
    // new keys at once.
    tex->deinit();
    EXPECT_EQ(tex->getUsedSlots(), 0);
    EXPECT_EQ(tex->textureLoadedGLES(0x300), 0u);
    EXPECT_EQ(gltest::log().deleted.size(), 2u);
    EXPECT_TRUE(tex->isInitialized()); // still aged every frame
    EXPECT_NE(add(0x300), 0u);         // uploaded again on its next use
}

TEST_F(TextureVramManagerTest, FullTableRefusesNewKeys)
{
    // Starts at 1 because key 0 is refused. Consecutive keys have consecutive home slots, the last
    // one wrapping to slot 0, so the table fills without probing.
    for (std::uint32_t i = 1; i <= TextureVramManager::SLOT_COUNT; ++i)
        ASSERT_NE(tex->addGLES(i << 5, nullptr, 0, nullptr, GL_UNSIGNED_BYTE, 8, 8, 0), 0u) << i;
    EXPECT_EQ(tex->getUsedSlots(), TextureVramManager::SLOT_COUNT);
    const int gens = gltest::log().count("glGenTextures");
    EXPECT_EQ(tex->addGLES(0x7777777, nullptr, 0, nullptr, GL_UNSIGNED_BYTE, 8, 8, 0), 0u);
    // The refusal comes before a GL name is made, so no texture is left without an entry.
    EXPECT_EQ(gltest::log().count("glGenTextures"), gens);
    int index = 0;
    // With no empty slot to stop at, the search must end by itself after going once round the
    // table.
    EXPECT_FALSE(tex->findBlock(0x7777777, index));
    EXPECT_EQ(index, -1);
    // Keys already present still work.
    EXPECT_NE(tex->textureLoadedGLES(5u << 5), 0u);
}

TEST_F(TextureVramManagerTest, UploadedPixelsDraw)
{
    std::vector<std::uint8_t> pixels(8 * 8 * 4);
    // One colour throughout, so stretching 8 x 8 texels over 16 x 16 pixels gives the same value
    // whatever the filter.
    for (int i = 0; i < 64; ++i) {
        pixels[i * 4] = 0x20;
        pixels[i * 4 + 1] = 0x80;
        pixels[i * 4 + 2] = 0xE0;
        pixels[i * 4 + 3] = 0xFF;
    }
    const std::uint32_t name = add(0x400, pixels.data());
    gl.setPixelProjection();
    statecache_InitGLESCache();
    statecache_glBindTexture(GL_TEXTURE_2D, name);
    statecache_glDisableClientState(GL_COLOR_ARRAY);
    const GLfloat verts[] = {0, 0, 16, 0, 0, 16, 16, 16};
    const GLfloat uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glVertexPointer(2, GL_FLOAT, 0, verts);
    glTexCoordPointer(2, GL_FLOAT, 0, uvs);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(gl.pixel(8, 8), 0x2080E0FFu);
}

// The draw pass asks for a large opaque rectangle inside a quad's texels
// (work under it that a later quad would paint over is left out): the
// largest rectangle of wholly opaque 8 x 8 blocks wholly inside the asked
// rectangle, a block at the texture's right edge ending there.
TEST_F(TextureVramManagerTest, OpaqueInsideFindsTheLargestRectangleOfOpaqueBlocks)
{
    // 36 x 24 texels, blocks of 8 (the last column of blocks 4 wide); one
    // texel not quite opaque in each block marked '.':
    //   # # # . #
    //   # # # # #
    //   . # # # #
    constexpr int kW = 36, kH = 24;
    std::vector<std::uint8_t> texels(kW * kH * 4, 255);
    // Texel (27, 3) lies in the fourth block of the top row and (5, 20) in the first block of the
    // bottom row. An alpha of 254 is enough to spoil a block.
    for (const auto& [x, y] : {std::pair{27, 3}, std::pair{5, 20}})
        texels[std::size_t(y * kW + x) * 4 + 3] = 254;
    const std::uint32_t name = tex->addGLES(0x400, texels.data(), kW * kH * 4, nullptr, GL_UNSIGNED_BYTE, kW, kH, 0);
    struct Case {
        const char* what;
        std::uint32_t asked[4];
        bool found;
        std::uint32_t box[4];
    };
    // For the whole texture the answer is 28 x 16 = 448 texels. The two upper rows without the
    // spoilt column, or the second and third columns over the full height, give just 384.
    const Case cases[] = {
        {"the whole texture", {0, 0, kW, kH}, true, {8, 8, kW, kH}},
        {"blocks partly outside are left out", {3, 0, 30, 24}, true, {8, 0, 24, 24}},
        {"only see-through blocks", {24, 0, 32, 8}, false, {}},
        {"less than a block", {1, 1, 7, 7}, false, {}},
        {"past the texture", {0, 0, kW + 4, kH}, false, {}},
    };
    for (const Case& c : cases) {
        // The four numbers go in as the rectangle asked about and come out as the one found, so
        // each case works on a copy.
        std::uint32_t box[4] = {c.asked[0], c.asked[1], c.asked[2], c.asked[3]};
        ASSERT_EQ(TextureVramManager::opaqueInside(name, box[0], box[1], box[2], box[3]), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(std::vector<std::uint32_t>(box, box + 4), std::vector<std::uint32_t>(c.box, c.box + 4)) << c.what;
        }
    }
    std::uint32_t box[4] = {0, 0, 8, 8};
    // A name the manager does not know has no opaque blocks.
    EXPECT_FALSE(TextureVramManager::opaqueInside(name + 1000, box[0], box[1], box[2], box[3]));
    // New pixels for the key: the answer is the new texels', not the last one.
    std::uint32_t before[4] = {0, 0, kW, kH};
    ASSERT_TRUE(TextureVramManager::opaqueInside(name, before[0], before[1], before[2], before[3]));
    const std::vector<std::uint8_t> opaque(kW * kH * 4, 255);
    // Same key and same texture name, but pixels at a new address, so they are uploaded and what
    // was learned before must be replaced.
    ASSERT_EQ(tex->addGLES(0x400, opaque.data(), kW * kH * 4, nullptr, GL_UNSIGNED_BYTE, kW, kH, 0), name);
    std::uint32_t whole[4] = {0, 0, kW, kH};
    ASSERT_TRUE(TextureVramManager::opaqueInside(name, whole[0], whole[1], whole[2], whole[3]));
    EXPECT_EQ(std::vector<std::uint32_t>(whole, whole + 4), (std::vector<std::uint32_t>{0, 0, kW, kH}));
}

// What the manager learns of a texture at upload (the texels that show,
// which 8 x 8 blocks are opaque, whether it is of one colour) must be what
// its texels say, as the rasteriser widens them, for any size and format.
TEST_F(TextureVramManagerTest, WhatUploadLearnsOfTexelsMatchesTheTexels)
{
    std::mt19937 random(7);
    // Gives 0 to n - 1, so widths run from 1 to 40 and heights from 1 to 20; many of them leave
    // part blocks at the right and bottom edges.
    const auto below = [&](unsigned n) { return unsigned(std::uniform_int_distribution<unsigned>(0, n - 1)(random)); };
    const std::uint32_t types[3] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT_4_4_4_4, GL_UNSIGNED_SHORT_5_5_5_1};
    for (int round = 0; round < 60; ++round) {
        const std::uint32_t type = types[round % 3], w = 1 + below(40), h = 1 + below(20);
        // Mostly opaque or clear texels in patches, some of one colour
        // throughout, and a few rounds with nothing that shows.
        const bool oneColour = round % 7 == 0, nothingShows = round % 11 == 0;
        // rgba holds the expected texels for all three formats, while packed holds the 16-bit data
        // uploaded for the two short ones.
        std::vector<std::uint8_t> rgba(w * h * 4);
        std::vector<std::uint16_t> packed(w * h);
        for (unsigned i = 0; i < w * h; ++i) {
            const unsigned x = i % w, y = i / w;
            // The low byte is the alpha. In the 4-4-4-4 format the fixed colour 0x9A5E packs to
            // 0x009E, which widens to 0, 0, 0x99, 0xEE.
            unsigned c = oneColour ? 0x9A5Eu : unsigned(random());
            // Patches are 5 x 3 texels and shift with the round, so they do not line up with the 8
            // x 8 blocks and many blocks come out mixed.
            const unsigned patch = ((x / 5) * 7 + (y / 3) * 3 + unsigned(round)) % 4;
            if (!oneColour) c = patch == 0 ? c & ~0xFFu : patch == 1 ? c | 0xFFu : c; // clear, opaque, any
            if (nothingShows) c &= ~0xFFu;
            std::uint8_t* t = &rgba[i * 4];
            if (type == GL_UNSIGNED_BYTE) {
                t[0] = std::uint8_t(c >> 24), t[1] = std::uint8_t(c >> 16), t[2] = std::uint8_t(c >> 8);
                t[3] = std::uint8_t(c);
            } else if (type == GL_UNSIGNED_SHORT_4_4_4_4) {
                // Alpha 0 and 255 go to the ends of the 4-bit range, so clear and opaque patches
                // stay so after packing; other values keep their low four bits.
                const unsigned a = (c & 0xFF) == 0 ? 0 : (c & 0xFF) == 0xFF ? 15 : c & 15;
                packed[i] = std::uint16_t((c >> 8 & 0xFFF0) | a);
                for (int k = 0; k < 4; ++k)
                    t[k] = std::uint8_t(((packed[i] >> (12 - 4 * k)) & 15) * 17);
            } else {
                // With one bit of alpha there is no in-between, so the mixed patches end up clear
                // or opaque texel by texel.
                const unsigned a = (c & 0xFF) == 0xFF ? 1 : (c & 0xFF) == 0 ? 0 : c & 1;
                packed[i] = std::uint16_t((c >> 8 & 0xFFFE) | a);
                for (int k = 0; k < 3; ++k) {
                    const unsigned v = (packed[i] >> (11 - 5 * k)) & 31;
                    // Five bits widen to eight by repeating the top three at the bottom: 31
                    // becomes 255 and 16 becomes 132.
                    t[k] = std::uint8_t(v << 3 | v >> 2);
                }
                t[3] = a ? 255 : 0;
            }
        }
        const void* data = type == GL_UNSIGNED_BYTE ? static_cast<const void*>(rgba.data()) : packed.data();
        const std::uint32_t texture =
            tex->addGLES(0x00010040 + 0x20 * std::uint32_t(round), data, w * h * 4, nullptr, type, w, h, 0);
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << ", " << w << " x " << h << ", type 0x" << std::hex << type);
        // Starts inside out, so the first texel that shows sets all four sides. The right and
        // bottom sides are one past the last such texel.
        unsigned shown[4] = {w, h, 0, 0};
        bool uniform = true;
        for (unsigned i = 0; i < w * h; ++i) {
            // Runs before the skip below, so clear texels count too: two of them with different
            // colours make the texture not uniform.
            uniform = uniform && std::equal(&rgba[i * 4], &rgba[i * 4] + 4, &rgba[0]);
            if (rgba[i * 4 + 3] == 0) continue;
            shown[0] = std::min(shown[0], i % w), shown[1] = std::min(shown[1], i / w);
            shown[2] = std::max(shown[2], i % w + 1), shown[3] = std::max(shown[3], i / w + 1);
        }
        // Still inside out means that nothing shows, for which the expected answer is four zeros.
        if (shown[0] >= shown[2]) std::fill(shown, shown + 4, 0u);
        // The nines make sure that the zeros for an invisible texture were really written.
        std::uint32_t got[4] = {9, 9, 9, 9};
        ASSERT_TRUE(TextureVramManager::shownTexels(texture, got[0], got[1], got[2], got[3]));
        EXPECT_EQ(std::vector<std::uint32_t>(got, got + 4), std::vector<std::uint32_t>(shown, shown + 4));
        EXPECT_EQ(TextureVramManager::isUniform(texture), uniform);
        for (unsigned by = 0; by * 8 < h; ++by)
            for (unsigned bx = 0; bx * 8 < w; ++bx) {
                bool opaque = true;
                // Edge blocks end at the texture's side, so a part block counts as opaque by the
                // texels it has.
                for (unsigned y = by * 8; y < std::min(h, by * 8 + 8); ++y)
                    for (unsigned x = bx * 8; x < std::min(w, bx * 8 + 8); ++x)
                        opaque = opaque && rgba[(y * w + x) * 4 + 3] == 255;
                EXPECT_EQ(TextureVramManager::isOpaque(texture, bx * 8, by * 8, std::min(w, bx * 8 + 8),
                                                       std::min(h, by * 8 + 8)),
                          opaque)
                    << "block " << bx << ", " << by;
            }
    }
}

TEST(VramManagerConsole, FreeRangesBestFitAndMerge)
{
    // Space is handed out in blocks of 16 bytes. A handle holds the block count in its upper half
    // and twice the first block in its lower: 4 blocks from 20 give 0x40028. A result of 0 means
    // there was no room.
    dslib::VramManager vram;
    EXPECT_EQ(vram.allocVram(16), 0u); // no ranges on this device
    EXPECT_EQ(vram.add(0x20, nullptr, 16, nullptr), 0u);
    vram.postFrame();
    EXPECT_EQ(vram.getFailingFrames(), 1);
    vram.addFreeVram(0, 10);
    vram.addFreeVram(20, 4);
    vram.addFreeVram(30, 6);
    // 10 + 4 + 6 blocks, counted over three separate ranges.
    EXPECT_EQ(vram.getFreeBytes(), 20u * 16);
    // Best fit: 64 bytes = 4 blocks takes the exact range at 20.
    EXPECT_EQ(vram.allocVram(64), (4u << 16) | (20u << 1));
    // 5 blocks: smallest larger range is the one at 30.
    EXPECT_EQ(vram.allocVram(80), (5u << 16) | (30u << 1));
    // Give back 20..23: it joins nothing (10..19 is free up to 10, 35 remains).
    vram.addFreeVram(20, 4);
    vram.addFreeVram(10, 10); // closes the gap 0..10 and 20..24
    // 24 blocks fit only if the three ranges have become one, from 0 to 23. After this, block 35
    // is all that is left.
    EXPECT_EQ(vram.allocVram(24 * 16), (24u << 16) | (0u << 1));
    const std::uint32_t h = vram.add(0x40, nullptr, 16, "x");
    EXPECT_EQ(h, (1u << 16) | (35u << 1));
    EXPECT_EQ(vram.getPendingUploads(), 1);
    // Removing the key gives its single block back, hence 16 free bytes.
    vram.remove(0x40);
    EXPECT_EQ(vram.getFreeBytes(), 16u);
}

} // namespace texture_vram_manager_test
