// Animset sprites read from their two binary resources, the scene object
// that owns one, and the hardware-sprite frame sprite's palette rules.

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Memory.h"
#include "dslib/core/Ref.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/data/PltResourceData.h"
#include "dslib/data/RamFile.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/render/BillBoardSprite.h"
#include "dslib/render/OamNewSprite.h"
#include "dslib/render/SpriteObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace console_sprite_test {

using namespace dslib;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Box = Sprite::Box;

// Whole-pixel box in the x-y plane.
Box box(int x0, int y0, int x1, int y1)
{
    // Raw coordinates are fixed point with 4096 to the pixel, so box(-4, -10, 4, 2) has a minimum
    // of raw (-16384, -40960). The z values are left to fromRaw's default.
    return Box(basic_sVector<int>::fromRaw(x0 * 4096, y0 * 4096), basic_sVector<int>::fromRaw(x1 * 4096, y1 * 4096));
}

// Low byte first. The buffer must already be large enough, because operator[] does not grow it.
// Bits above the sixteenth are dropped, so the damage tests can pass any value.
void put16(Bytes& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// A stored box takes 24 bytes: the minimum's x, y and z, then the maximum's, each a 32-bit raw
// value. Negative coordinates go through the unsigned cast and keep their two's complement bits.
void putBox(Bytes& b, std::size_t at, const Box& x)
{
    const int v[6] = {x.min.x.raw(), x.min.y.raw(), x.min.z.raw(), x.max.x.raw(), x.max.y.raw(), x.max.z.raw()};
    for (int i = 0; i < 6; ++i)
        put32(b, at + 4 * i, static_cast<std::uint32_t>(v[i]));
}

// One frame as the tests describe it. The delay is counted in sprite updates, and image is an
// index into the separate image table, which is why the two resources have to agree with each
// other.
struct FrameDef {
    unsigned image, delay, trigger;
    std::vector<Box> attack, vulnerable;
};
// The absent flag marks a record that still takes its place in the table, so later animations keep
// their index, but that hasAnimation denies.
struct AnimDef {
    bool loop, absent;
    Box bounds;
    std::vector<FrameDef> frames;
};
// The first four values are a rectangle in pixels, corner and then size. The last four are the
// centre and the centre used when mirrored, with one value for each axis.
struct ImageDef {
    int x, y, w, h, cx, cy, mcx, mcy;
};

// The animation table: records, then every animation's frame records, then
// the box lists, so that the last bytes are always in use.
Bytes writeAnimations(const std::vector<AnimDef>& anims)
{
    // Frames and boxes are counted before anything is written, so that the buffer gets its exact
    // size and both later sections have a known start. No slack is left at the end that could hide
    // a read that goes too far.
    std::size_t frameCount = 0, boxCount = 0;
    for (const AnimDef& a : anims)
        for (const FrameDef& f : a.frames) {
            ++frameCount;
            boxCount += f.attack.size() + f.vulnerable.size();
        }
    // The sizes are 4 bytes for the count, 36 for each animation, 16 for each frame and 24 for
    // each box. The walk fixture has 3 animations, 6 frames and 5 boxes: 4 + 108 + 96 + 120 = 328
    // bytes, with frames from 112 and boxes from 208.
    Bytes b(4 + 36 * anims.size() + 16 * frameCount + 24 * boxCount);
    put32(b, 0, static_cast<std::uint32_t>(anims.size()));
    std::size_t frameAt = 4 + 36 * anims.size();
    std::size_t boxAt = frameAt + 16 * frameCount;
    // Appends a list at the shared boxAt cursor and returns the offset where it began. An empty
    // list writes nothing and gets offset 0, so a reader has to go by the count and not by the
    // offset.
    auto boxes = [&](const std::vector<Box>& list) {
        const std::size_t at = boxAt;
        for (const Box& x : list) {
            putBox(b, boxAt, x);
            boxAt += 24;
        }
        return static_cast<std::uint32_t>(list.empty() ? 0 : at);
    };
    // Within a record, the loop byte is at 0, the absent byte at 1, the bounds at 4, the frame
    // count at 28 and the offset of the first frame at 32. The bytes between them stay zero from
    // the buffer's construction.
    for (std::size_t i = 0; i < anims.size(); ++i) {
        const AnimDef& a = anims[i];
        const std::size_t r = 4 + 36 * i;
        b[r] = a.loop;
        b[r + 1] = a.absent;
        putBox(b, r + 4, a.bounds);
        put16(b, r + 28, static_cast<unsigned>(a.frames.size()));
        // Has to be stored before the loop below, which moves frameAt on past this animation's
        // frames and leaves it at the start of the next animation's.
        put32(b, r + 32, static_cast<std::uint32_t>(frameAt));
        for (const FrameDef& f : a.frames) {
            put16(b, frameAt, f.image);
            b[frameAt + 2] = static_cast<std::uint8_t>(f.delay);
            b[frameAt + 3] = static_cast<std::uint8_t>(f.trigger);
            put16(b, frameAt + 4, static_cast<unsigned>(f.attack.size()));
            put16(b, frameAt + 6, static_cast<unsigned>(f.vulnerable.size()));
            // The attack list goes in before the vulnerable list, in two separate statements, so
            // the order of the boxes in the buffer is fixed. The damage tests work with offsets
            // that depend on this layout.
            put32(b, frameAt + 8, boxes(f.attack));
            put32(b, frameAt + 12, boxes(f.vulnerable));
            frameAt += 16;
        }
    }
    return b;
}

// A 4-byte count followed by 16-byte records of eight 16-bit values, so the two walk images take
// 36 bytes.
Bytes writeImages(const std::vector<ImageDef>& images)
{
    Bytes b(4 + 16 * images.size());
    put32(b, 0, static_cast<std::uint32_t>(images.size()));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const ImageDef& m = images[i];
        const int v[8] = {m.x, m.y, m.w, m.h, m.cx, m.cy, m.mcx, m.mcy};
        // The mask keeps the low sixteen bits of a negative value: -4 is stored as 0xFFFC, which
        // reads back as -4 only if the reader treats the field as signed.
        for (int k = 0; k < 8; ++k)
            put16(b, 4 + 16 * i + 2 * k, static_cast<unsigned>(v[k]) & 0xFFFF);
    }
    return b;
}

const Box ATTACK_1 = box(1, 2, 3, 4);
const Box ATTACK_2 = box(-5, -6, 7, 8);
const Box VULNERABLE = box(-2, -2, 2, 2);
const Box WALK_BOUNDS = box(-8, -16, 8, 0);

// Animation 0 loops over three frames (delays 2, 3, 1); animation 1 is
// absent; animation 2 plays two frames (delays 1, 2) once.
std::vector<AnimDef> walkAnimations()
{
    // The last frame has both box lists, which makes its vulnerable box the final 24 bytes of the
    // table. Keep a box there when changing this data, or the truncation test would cut bytes that
    // nothing uses.
    return {
        {true,
         false,
         WALK_BOUNDS,
         {{0, 2, 5, {ATTACK_1, ATTACK_2}, {}}, {1, 3, 0, {}, {VULNERABLE}}, {0, 1, 7, {}, {}}}},
        {false, true, box(0, 0, 1, 1), {{1, 1, 0, {}, {}}}},
        {false, false, box(-1, -1, 1, 1), {{1, 1, 0, {}, {}}, {0, 2, 9, {ATTACK_2}, {VULNERABLE}}}},
    };
}

std::vector<ImageDef> walkImages()
{
    // Image 0 covers (-4, -10) to (4, 2), with centre (3, 5) and mirrored centre (-3, 6). The
    // mirrored y is not simply -5, so a sprite that negated the centre instead of reading the
    // stored value would be caught. Image 1 covers (2, 1) to (7, 7).
    return {{-4, -10, 8, 12, 3, 5, -3, 6}, {2, 1, 5, 6, 0, 0, 0, 0}};
}

// Serves named byte blocks as binary resources, each over its own exactly
// sized copy so that the sanitizer sees every read past the end.
class MemoryFactory : public ResourceFactory {
public:
    MemoryFactory() : ResourceFactory("Memory") {}
    // Stores a private copy under the name. Replacing a block frees the bytes that earlier
    // RamFiles were built over, so the manager should be cleared first, as serve does.
    void set(const std::string& name, const Bytes& bytes)
    {
        // An empty resource still gets a one-byte allocation while its size stays 0, so it exists
        // as a file of no length rather than being missing.
        Block block{std::make_unique<std::uint8_t[]>(bytes.size() ? bytes.size() : 1), bytes.size()};
        // An empty vector's data() may be null, which memcpy does not allow even for a length of
        // zero.
        if (!bytes.empty()) std::memcpy(block.data.get(), bytes.data(), bytes.size());
        m_blocks[name] = std::move(block);
    }
    void erase(const std::string& name) { m_blocks.erase(name); }
    // A name that was not set gives an empty reference, which is how a missing resource is played.
    // The keys begin with a slash although WALK's names do not, so the fixture relies on the
    // manager asking for names in the slashed form.
    ResourceRef<ResourceData, 0> create(const std::string& name) override
    {
        auto it = m_blocks.find(name);
        if (it == m_blocks.end()) return {};
        Ref<File> file(new RamFile(it->second.data.get(), static_cast<std::uint32_t>(it->second.size)));
        return ResourceRef<ResourceData, 0>(new BinaryResourceLoader(file, 4, -1));
    }

private:
    // Owns the bytes. Moving a Block into the map hands over the pointer and leaves the array at
    // its address.
    struct Block {
        std::unique_ptr<std::uint8_t[]> data;
        std::size_t size;
    };
    std::map<std::string, Block> m_blocks;
};

const BillBoardSpriteAnimset WALK{"sprites/walk.anm", "sprites/walk.img"};

class ConsoleSpriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The heap is set up once for the whole process. Later tests find it in place and must not
        // initialise it again.
        if (Memory::getHeapCount() == 0) Memory::init(false);
        factory = new MemoryFactory();
        manager.appendLoader(factory);
        // The global pointer is swapped for the fixture's manager and put back in TearDown, which
        // also covers the test that sets it to null midway.
        previous = theDSLib->resourceManager;
        theDSLib->resourceManager = &manager;
        serve(writeAnimations(walkAnimations()), writeImages(walkImages()));
    }
    void TearDown() override { theDSLib->resourceManager = previous; }

    // Replaces both resources; loaders made for earlier bytes are dropped.
    void serve(const Bytes& animations, const Bytes& images)
    {
        // Comes first because set frees the old bytes; a loader kept from an earlier serve would
        // otherwise answer with the previous data.
        manager.clear();
        factory->set("/sprites/walk.anm", animations);
        factory->set("/sprites/walk.img", images);
    }
    // Gives the load count of a resource, or -1 if the manager cannot find it, so 0 means that the
    // resource is known but nobody holds it loaded.
    int loads(const std::string& name)
    {
        ResourceRef<ResourceData, 0> r = manager.getNonSafe(name);
        return r ? r.getLoader()->getLoadCount() : -1;
    }

    ResourceManager manager;
    MemoryFactory* factory = nullptr;
    ResourceManager* previous = nullptr;
};

// Opens the flag byte to the centre test. The setter replaces the whole byte, so flags such as the
// one for playing backwards are lost as well.
class MirrorableSprite : public BillBoardSprite {
public:
    using BillBoardSprite::BillBoardSprite;
    void setFlagBits(std::uint8_t flags) { m_flags = flags; }
};

// The frame is noted after each update, so the first entry is the state after one update and not
// the starting state.
std::vector<unsigned> framesOver(Sprite& s, int updates)
{
    std::vector<unsigned> frames;
    for (int i = 0; i < updates; ++i) {
        s.update();
        frames.push_back(s.getFrame());
    }
    return frames;
}

// What a sprite without usable data has to answer. The four single-box getters are dereferenced
// here, so they must point at an all-zero box even then, while the list getter gives null.
void expectEmpty(const BillBoardSprite& s, const char* what)
{
    EXPECT_EQ(s.getAnimationCount(), 0u) << what;
    EXPECT_FALSE(s.hasAnimation(0)) << what;
    EXPECT_EQ(s.getFrameCount(), 0u) << what;
    EXPECT_EQ(s.getFrameDelay(0), 0) << what;
    EXPECT_EQ(s.getTriggerEvent(), 0u) << what;
    EXPECT_EQ(s.getCenter(), basic_sVector<int>()) << what;
    EXPECT_EQ(*s.getBoundingBox(), Box()) << what;
    EXPECT_EQ(*s.getVisibleBox(), Box()) << what;
    EXPECT_EQ(*s.getAttackBox(), Box()) << what;
    EXPECT_EQ(*s.getVulnerableBox(), Box()) << what;
    EXPECT_EQ(s.getAttackBoxes(), nullptr) << what;
    EXPECT_EQ(s.getVulnerableBoxCount(), 0u) << what;
}

} // namespace

TEST_F(ConsoleSpriteTest, SetAnimationStartsPausedOnTheFirstFrame)
{
    {
        // Kept in its own scope so that the destructor has run before the load counts are checked
        // for 0 below.
        BillBoardSprite s(WALK, 0, false);
        EXPECT_EQ(s.getType(), Sprite::TYPE_BILLBOARD);
        EXPECT_EQ(s.getAnimationCount(), 3u);
        EXPECT_EQ(s.getAnimation(), 0u);
        EXPECT_EQ(s.getFrame(), 0u);
        EXPECT_EQ(s.getFrameTimer(), 2) << "the first frame's delay";
        EXPECT_EQ(s.getPlayState(), Sprite::PLAY_PAUSED | Sprite::PLAY_LOOP);
        EXPECT_EQ(s.getFrameCount(), 3u);
        EXPECT_EQ(s.getFrameDelay(1), 3);
        EXPECT_EQ(s.getFrameDelay(3), 0) << "beyond the animation";
        EXPECT_EQ(s.getTriggerEvent(), 5u);
        // Image 0 starts at (-4, -10) and measures 8 by 12, so its far corner is (-4 + 8, -10 +
        // 12) = (4, 2).
        EXPECT_EQ(*s.getVisibleBox(), box(-4, -10, 4, 2)) << "the image rectangle";
        EXPECT_EQ(*s.getBoundingBox(), WALK_BOUNDS) << "the animation's own box";
        ASSERT_EQ(s.getAttackBoxCount(), 2u);
        EXPECT_EQ(s.getAttackBoxes()[1], ATTACK_2);
        EXPECT_EQ(*s.getAttackBox(), ATTACK_1);
        EXPECT_EQ(s.getVulnerableBoxCount(), 0u);
        EXPECT_EQ(s.getVulnerableBoxes(), nullptr);
        EXPECT_EQ(*s.getVulnerableBox(), Box()) << "an empty list answers an all-zero box";

        s.setAnimation(2);
        EXPECT_EQ(s.getAnimation(), 2u);
        EXPECT_EQ(s.getPlayState(), Sprite::PLAY_PAUSED) << "no loop byte";
        EXPECT_EQ(s.getFrameTimer(), 1);
        // Animation 2 begins with image 1, whose 5 by 6 rectangle at (2, 1) ends at (7, 7).
        EXPECT_EQ(*s.getVisibleBox(), box(2, 1, 7, 7));
        EXPECT_EQ(s.getAttackBoxCount(), 0u);

        s.setAnimation(3); // beyond the table: nothing changes
        s.setFrame(2);     // beyond the animation: nothing changes
        EXPECT_EQ(s.getAnimation(), 2u);
        EXPECT_EQ(s.getFrame(), 0u);
        // A valid frame brings its whole record with it: the trigger, the boxes and image 0 all
        // change together.
        s.setFrame(1);
        EXPECT_EQ(s.getTriggerEvent(), 9u);
        EXPECT_EQ(*s.getVulnerableBox(), VULNERABLE);
        EXPECT_EQ(*s.getVisibleBox(), box(-4, -10, 4, 2));

        EXPECT_EQ(loads("sprites/walk.anm"), 1);
        EXPECT_EQ(loads("sprites/walk.img"), 1);
    }
    EXPECT_EQ(loads("sprites/walk.anm"), 0) << "the destructor unloads both resources";
    EXPECT_EQ(loads("sprites/walk.img"), 0);

    // The constructor's last argument makes getBoundingBox answer with the current image's
    // rectangle instead of the bounds (-1, -1) to (1, 1) stored with animation 2.
    BillBoardSprite visible(WALK, 2, true);
    EXPECT_EQ(*visible.getBoundingBox(), box(2, 1, 7, 7)) << "the visible box when asked for";
}

TEST_F(ConsoleSpriteTest, HasAnimationSkipsAbsentAndMissingRecords)
{
    BillBoardSprite s(WALK, 0, false);
    // Index 1 is refused for its absent byte, 3 and 4 because the table has only three records.
    const bool expected[] = {true, false, true, false, false};
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(s.hasAnimation(i), expected[i]) << i;
}

TEST_F(ConsoleSpriteTest, PlayStepsFramesByTheirDelaysBothWays)
{
    BillBoardSprite s(WALK, 0, false);
    s.play(false);
    EXPECT_FALSE(s.isPaused());
    // A frame stays for as many updates as its delay. With delays 2, 3 and 1, frame 0 is seen
    // twice, frame 1 three times and frame 2 once; the seventh update wraps to frame 0, and the
    // ninth moves on to frame 1.
    EXPECT_EQ(framesOver(s, 9), (std::vector<unsigned>{0, 0, 1, 1, 1, 2, 0, 0, 1})) << "loops";
    EXPECT_EQ(s.getTriggerEvent(), 0u) << "frame 1's record is current";
    EXPECT_EQ(*s.getVisibleBox(), box(2, 1, 7, 7));
    EXPECT_EQ(*s.getVulnerableBox(), VULNERABLE);

    s.setAnimation(2);
    s.play(true);
    // Playing backwards starts from the last frame, although setAnimation had just chosen frame 0.
    EXPECT_EQ(s.getFrame(), 1u);
    EXPECT_TRUE(s.getFlags() & Sprite::FLAG_BACKWARDS);
    // Frame 1 is seen for one update only. That is the length of the timer of 1 which setAnimation
    // took from frame 0, not of frame 1's own delay of 2.
    EXPECT_EQ(framesOver(s, 4), (std::vector<unsigned>{1, 0, 0, 0})) << "stops on frame 0";
    EXPECT_TRUE(s.isPaused());
    EXPECT_EQ(s.getTriggerEvent(), 0u);

    // Forward play goes on from frame 0, where the backward run stopped. Frame 0 lasts one update,
    // then frame 1 is reached and held, because this animation has no loop byte.
    s.play(false);
    EXPECT_EQ(framesOver(s, 5), (std::vector<unsigned>{0, 1, 1, 1, 1})) << "stops on the last frame";
    EXPECT_TRUE(s.isPaused());
}

TEST_F(ConsoleSpriteTest, CenterTakesTheMirroredValuesPerAxis)
{
    MirrorableSprite s(WALK, 0, false);
    struct Case {
        // Each axis picks its own stored value, so a flag for x must leave y at 5 and the other
        // way round. The last case, 0x06, is expected to mirror both axes.
        std::uint8_t flags;
        int x, y;
    } cases[] = {{0, 3, 5}, {Sprite::FLAG_MIRROR_X, -3, 5}, {Sprite::FLAG_MIRROR_Y, 3, 6}, {0x06, -3, 6}};
    for (const Case& c : cases) {
        s.setFlagBits(c.flags);
        EXPECT_EQ(s.getCenter(), basic_sVector<int>::fromRaw(c.x * 4096, c.y * 4096)) << int(c.flags);
    }
}

TEST_F(ConsoleSpriteTest, DamagedOrMissingDataGivesAnEmptySprite)
{
    const Bytes animations = writeAnimations(walkAnimations());
    const Bytes images = writeImages(walkImages());
    // Three animation records end at 4 + 36 * 3 = 112, where the frame records start. Two frames
    // of 16 bytes further on, at 144, is the image index of animation 0's third frame.
    auto withImageIndex = [&](unsigned index) {
        Bytes b = animations;
        put16(b, 4 + 36 * 3 + 16 * 2, index); // animation 0, frame 2
        return b;
    };
    // Overwrites one field of a fresh copy, 32 bits if wide and 16 bits if not, so each case has a
    // single piece of damage.
    auto with = [&](std::size_t at, std::uint32_t value, bool wide) {
        Bytes b = animations;
        wide ? put32(b, at, value) : put16(b, at, value);
        return b;
    };
    // With an animation count of 4 the table itself still fits, as 4 + 4 * 36 = 148 of 328 bytes.
    // The fourth record is then read out of the frame data and asks for 256 frames at offset
    // 0x07010000, far outside. The wrapping offset is chosen so that 0xFFFFFFF8 + 3 * 16 gives 40
    // in 32-bit arithmetic, which a simple end check would accept.
    struct Case {
        const char* what;
        Bytes animations, images;
    } cases[] = {
        {"image index beyond the images", withImageIndex(2), images},
        {"animation count beyond the data", with(0, 4, true), images},
        {"huge animation count", with(0, 0xFFFFFFFFu, true), images},
        {"frames beyond the data", with(4 + 28, 40, false), images},
        {"more than 256 frames", with(4 + 28, 257, false), images},
        {"frame offset wraps", with(4 + 32, 0xFFFFFFF8u, true), images},
        {"box list beyond the data", with(4 + 36 * 3 + 4, 200, false), images},
        {"box offset beyond the data", with(4 + 36 * 3 + 8, static_cast<std::uint32_t>(animations.size()), true),
         images},
        {"image count beyond the data", animations, Bytes{3, 0, 0, 0}},
        {"empty images", animations, Bytes{}},
        {"empty animations", Bytes{}, images},
    };
    // The calls after expectEmpty show that an empty sprite takes commands without touching frame
    // data. The inner scope destroys it before the count is read, so a rejected resource must have
    // been released as well.
    for (const Case& c : cases) {
        serve(c.animations, c.images);
        {
            BillBoardSprite s(WALK, 0, false);
            expectEmpty(s, c.what);
            s.play(false);
            s.update();
            s.setFrame(1);
            s.setAnimation(0);
        }
        EXPECT_EQ(loads(WALK.animationData), 0) << c.what;
    }

    // Starts again from good data and then takes away only the images, so the animation table does
    // load. Its count is 1 because noImages is still alive at the check.
    serve(animations, images);
    factory->erase("/sprites/walk.img");
    manager.clear();
    BillBoardSprite noImages(WALK, 0, false);
    expectEmpty(noImages, "missing frame images");
    EXPECT_EQ(loads(WALK.animationData), 1) << "what was found is still held";

    // noImages still exists here and is destroyed while the pointer is null, since TearDown puts
    // the manager back only after the test body. Its destructor therefore has to work without a
    // manager.
    theDSLib->resourceManager = nullptr;
    BillBoardSprite noManager(WALK, 0, false);
    expectEmpty(noManager, "no resource manager");
}

TEST_F(ConsoleSpriteTest, TruncatedAndMutatedDataNeverReadsOutside)
{
    const Bytes animations = writeAnimations(walkAnimations());
    const Bytes images = writeImages(walkImages());
    // The fixture ends in a box list and an image record: every cut is damage.
    for (std::size_t n = 0; n < animations.size(); ++n) {
        serve(Bytes(animations.begin(), animations.begin() + static_cast<long>(n)), images);
        BillBoardSprite s(WALK, 0, false);
        ASSERT_EQ(s.getAnimationCount(), 0u) << "animations cut at " << n;
    }
    for (std::size_t n = 0; n < images.size(); ++n) {
        serve(animations, Bytes(images.begin(), images.begin() + static_cast<long>(n)));
        BillBoardSprite s(WALK, 0, false);
        ASSERT_EQ(s.getAnimationCount(), 0u) << "images cut at " << n;
    }

    // The fixed seed gives the same mutations on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes a = animations, m = images;
        const int changes = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < changes; ++i) {
            // Three changes in four go to the animation table, which holds the counts and offsets;
            // the rest go to the images.
            Bytes& target = (random() % 4) ? a : m;
            target[random() % target.size()] = static_cast<std::uint8_t>(random());
        }
        serve(a, m);
        // The starting animation may be 3, which is beyond the unmutated table, so the
        // constructor's handling of a bad index is tried too. Odd and even rounds take turns at
        // the source of the bounding box.
        BillBoardSprite s(WALK, random() % 4, round % 2 == 0);
        if (s.getAnimationCount() == 0) {
            expectEmpty(s, "rejected");
            continue;
        }
        ++accepted;
        std::uint32_t sum = 0;
        for (unsigned anim = 0; anim < s.getAnimationCount(); ++anim) {
            s.setAnimation(anim);
            // Goes one past the last frame on purpose. setFrame must ignore that index and
            // getFrameDelay must answer it without reading a record.
            for (unsigned f = 0; f <= s.getFrameCount(); ++f) {
                s.setFrame(f);
                sum += s.getTriggerEvent() + static_cast<std::uint32_t>(s.getFrameDelay(f));
                for (unsigned b = 0; b < s.getAttackBoxCount(); ++b)
                    sum += static_cast<std::uint32_t>(s.getAttackBoxes()[b].max.x.raw());
                for (unsigned b = 0; b < s.getVulnerableBoxCount(); ++b)
                    sum += static_cast<std::uint32_t>(s.getVulnerableBoxes()[b].min.y.raw());
                sum += static_cast<std::uint32_t>(s.getCenter().x.raw() + s.getBoundingBox()->max.y.raw());
            }
            s.play(anim % 2 == 1);
            for (int u = 0; u < 20; ++u)
                s.update();
        }
        (void)sum;
    }
    // Guards the test itself: a reader that refused everything would pass the checks above without
    // having read any mutated frame.
    EXPECT_GT(accepted, 100) << "mutations that keep the data whole are still read";
}

TEST_F(ConsoleSpriteTest, SpriteObjectHandsItsStateToTheSprite)
{
    SpriteObject object(WALK, 0, false);
    ASSERT_NE(object.getSprite(), nullptr);
    Sprite& sprite = *object.getSprite();
    EXPECT_TRUE(object.instanceOf(0));
    EXPECT_TRUE(object.instanceOf(1));
    EXPECT_FALSE(object.instanceOf(2));

    object.setRotation(basic_sVector<int>::fromRaw(1, -2, 4096));
    // The sprite holds rotation in units 256 times finer than the object's, so 1 becomes 256 and
    // -2 becomes -512. The object's getter has to give back the original values.
    EXPECT_EQ(sprite.getRotation(), basic_sVector<int>::fromRaw(256, -512, 4096 * 256));
    EXPECT_EQ(object.getRotation(), basic_sVector<int>::fromRaw(1, -2, 4096));

    object.setColor(0x001F);
    object.setOpacity(2048);
    EXPECT_EQ(object.getColor(), 0x001F);
    EXPECT_EQ(sprite.getColor(), 0x001F);
    EXPECT_EQ(object.getOpacity(), 2048);
    EXPECT_EQ(sprite.getOpacity(), 2048);

    const basic_sVector<int> half = basic_sVector<int>::fromRaw(2048, 2048, 4096);
    object.setScale(half);
    EXPECT_EQ(sprite.getScale(), half);
    EXPECT_EQ(object.getScale(), half);

    object.setPosition(basic_sVector<int>::fromRaw(10 * 4096, 20 * 4096));
    // The attack box is given relative to the sprite and moved by the object's position: (1, 2) to
    // (3, 4) at (10, 20) becomes (11, 22) to (13, 24). The bounding box below is returned without
    // that shift.
    const basic_sVector<int> at = object.getAbsPosition();
    EXPECT_EQ(object.getAttackBox(), Box(ATTACK_1.min + at, ATTACK_1.max + at));
    EXPECT_EQ(object.getVulnerableBox(), Box(at, at)) << "no vulnerable box: the zero box, moved";
    EXPECT_EQ(object.getBoundingBox(), WALK_BOUNDS);

    sprite.play(false);
    // Frame 0 has a delay of 2, so the third update is the first that shows frame 1.
    object.update();
    object.update();
    object.update();
    EXPECT_EQ(sprite.getFrame(), 1u) << "the object's update steps the sprite";
    object.render(); // draws nothing on this device

    const std::string text = object.toString();
    // Finding the text at position 0 with rfind is a test for a prefix. The ending compared below
    // is 16 characters long, hence the 16 in substr.
    EXPECT_EQ(text.rfind("<Object: ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 16), "::<SpriteObject>") << text;
}

TEST_F(ConsoleSpriteTest, SpriteObjectWithoutASprite)
{
    SpriteAnimset other;
    other.animationData = WALK.animationData;
    other.frameImages = WALK.frameImages;
    // The resource names are good, so the kind alone decides that no sprite is made.
    other.kind = 0;
    SpriteObject none(other);
    EXPECT_EQ(none.getSprite(), nullptr) << "only billboard animsets make sprites";
    SpriteObject empty;
    // Both ways of having no sprite must behave alike. Scale reads as one, 4096 on each axis, and
    // a rotation is lost because only a sprite would hold it, while bounding box and opacity are
    // kept by the object.
    for (SpriteObject* o : {&none, &empty}) {
        EXPECT_EQ(o->getScale(), basic_sVector<int>::fromRaw(4096, 4096, 4096));
        o->setRotation(basic_sVector<int>::fromRaw(7, 7, 7));
        EXPECT_EQ(o->getRotation(), basic_sVector<int>());
        o->setBoundingBox(box(1, 1, 2, 2));
        EXPECT_EQ(o->getBoundingBox(), box(1, 1, 2, 2)) << "the object's own box";
        o->setOpacity(100);
        EXPECT_EQ(o->getOpacity(), 100);
        o->update();
        o->render();
        EXPECT_TRUE(o->instanceOf(1));
    }

    // The same names with the billboard kind now make a sprite, which shows that the kind was what
    // stopped it before.
    other.kind = SpriteAnimset::KIND_BILLBOARD;
    {
        SpriteObject made(other);
        ASSERT_NE(made.getSprite(), nullptr);
        EXPECT_EQ(made.getSprite()->getType(), Sprite::TYPE_BILLBOARD);
        EXPECT_EQ(loads(WALK.frameImages), 1);
    }
    EXPECT_EQ(loads(WALK.frameImages), 0) << "deleting the object deletes its sprite";
}

namespace {

// A loader over ready-made data, freed with the loader.
class DataLoader : public ResourceLoader {
public:
    using Make = ResourceData* (*)(std::uint16_t);
    DataLoader(Make make, std::uint16_t arg) : m_make(make), m_arg(arg) {}
    ~DataLoader() override
    {
        delete m_data;
        dropData();
    }
    ResourceData* loadData() const override { return m_make(m_arg); }

private:
    Make m_make;
    std::uint16_t m_arg;
};

// The tests compare the address of this array with getPaletteData, not its contents, so the
// palette has to refer to these bytes rather than to a copy. Static storage keeps them valid for
// as long as a palette might.
const std::uint8_t COLOURS[32] = {1, 2, 3};

ResourceData* makePalette(std::uint16_t format)
{
    auto* palette = new PltResourceData();
    palette->setFormat(format);
    palette->setColours(nullptr, 0, COLOURS, sizeof COLOURS);
    return palette;
}

// A loaded sprite resource; palette format 0 means no palette. Each loader
// frees its data with itself, so the palette goes with the sprite resource.
struct PalettedSprite {
    // Loads at once, so the data is there before the resource is offered to a sprite.
    explicit PalettedSprite(std::uint16_t paletteFormat) : sprite(new DataLoader(&make, paletteFormat))
    {
        sprite.getLoader()->load();
    }
    static ResourceData* make(std::uint16_t format)
    {
        auto* data = new SpriteResourceData();
        if (format) {
            // This reference ends with the block, so the sprite data must hold one of its own to
            // keep the palette alive.
            ResourceRef<PltResourceData, 0> palette(new DataLoader(&makePalette, format));
            palette.getLoader()->load();
            data->setPalette(palette);
        }
        return data;
    }
    ResourceRef<SpriteResourceData, 0> sprite;
};

} // namespace

TEST(OamNewSpriteTest, TakesOnlyHardwarePaletteFormats)
{
    // Formats 3 and 5 are taken, and so is a resource with no palette at all, which then reports
    // null palette data. Formats 1 and 4 are turned down.
    struct Case {
        std::uint16_t format;
        bool accepted;
        const std::uint8_t* palette;
    } cases[] = {{3, true, COLOURS}, {5, true, COLOURS}, {0, true, nullptr}, {1, false, nullptr}, {4, false, nullptr}};
    for (const Case& c : cases) {
        PalettedSprite held(3);
        PalettedSprite offered(c.format);
        OamNewSprite s;
        EXPECT_EQ(s.getFrame(), -1);
        s.setResource(held.sprite);
        // Moves off frame 0 first, so that the reset to 0 on acceptance and to -1 on refusal can
        // both be seen.
        s.setFrame(4);
        s.setResource(offered.sprite);
        if (c.accepted) {
            EXPECT_EQ(s.getResource().getLoader(), offered.sprite.getLoader()) << c.format;
            EXPECT_EQ(s.getFrame(), 0) << c.format;
            EXPECT_EQ(s.getPaletteData(), c.palette) << c.format;
            // The one reference left is the test's own in held.
            EXPECT_EQ(held.sprite.getLoader()->getRefCount(), 1) << "the old resource is released";
        } else {
            // A refused resource does not leave the old one in place: the sprite ends up empty, as
            // if it had been given null.
            EXPECT_FALSE(s.getResource()) << "cleared: " << c.format;
            EXPECT_EQ(s.getFrame(), -1) << c.format;
            EXPECT_EQ(s.getPaletteData(), nullptr) << c.format;
        }
        EXPECT_TRUE(s.getFrames().empty()) << "frames are never prepared";
        s.render(basic_sVector<int>(), 0);
    }
}

TEST(OamNewSpriteTest, SameResourceKeepsTheFrameAndNullClears)
{
    PalettedSprite held(5);
    OamNewSprite s;
    s.setResource(held.sprite);
    s.setFrame(2);
    // Offering the resource it already has must return early, since a full change would put the
    // frame back to 0.
    s.setResource(held.sprite);
    EXPECT_EQ(s.getFrame(), 2) << "the same resource changes nothing";
    s.setResource(ResourceRef<SpriteResourceData, 0>());
    EXPECT_FALSE(s.getResource());
    EXPECT_EQ(s.getFrame(), -1);
    EXPECT_EQ(s.getPaletteData(), nullptr);
    // Clearing has to give up the sprite's reference, which leaves only the one in held.
    EXPECT_EQ(held.sprite.getLoader()->getRefCount(), 1);
}

} // namespace console_sprite_test
