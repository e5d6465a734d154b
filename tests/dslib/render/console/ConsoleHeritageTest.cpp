/*
 * Exercises the sprite attribute tables, their palette counterparts and the frame stepping of
 * sprites. Entries go through a manager into a main or sub table, and the end of a frame hides the
 * unused ones and starts the count again. The animation tests supply frame delays through a small
 * sprite subclass, start playing, and read the frame after each update. The first test replaces
 * the global transfer list and has to put it back at its end.
 */
#include "dslib/core/GlobalTable.h"
#include "dslib/render/DmaList.h"
#include "dslib/render/OamManager.h"
#include "dslib/render/OamPaletteManager.h"
#include "dslib/render/Sprite.h"

#include <gtest/gtest.h>

#include <vector>

namespace console_heritage_test {

using namespace dslib;

TEST(OamTableTest, PostFrameHidesTheUnusedEntriesAndStartsAFreshFrame)
{
    DmaList dma;
    // The replacement is a local object, so the global pointer would dangle after the test if the
    // old one were not restored.
    DmaList* previous = theDSLib->dmaList;
    theDSLib->dmaList = &dma;
    OamManager oam;
    EXPECT_FALSE(oam.isInitialized());
    oam.initMain();
    EXPECT_TRUE(oam.isInitialized());
    EXPECT_EQ(oam.getMain().getAddress(), 0x07000000u);
    EXPECT_FALSE(oam.getSub().isInitialized());
    // The first member packs two attributes, attr0 in the low half and attr1 in the high half:
    // 0x00400010 is read back as 0x10 and 0x40.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(oam.addToMain(OamEntry{0x00400010u + static_cast<unsigned>(i), static_cast<std::uint16_t>(7 + i)}));
    EXPECT_EQ(oam.getMain().getUsed(), 3u);
    oam.postFrame();
    const OamTable& t = oam.getMain();
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(t.getEntry(i).attr0, 0x10 + i);
        EXPECT_EQ(t.getEntry(i).attr1, 0x40);
        EXPECT_EQ(t.getEntry(i).attr2, 7 + i);
    }
    // The value 2 in bits 8 and 9 of attr0 hides an entry. Each slot past the three used ones must
    // have it, or stale sprites would show.
    for (unsigned i = 3; i < 128; ++i)
        EXPECT_EQ(t.getEntry(i).attr0 & 0x300, 0x200) << i;
    // Only the count starts again; the entries written in this frame can still be read, as the
    // checks above do after postFrame.
    EXPECT_EQ(t.getUsed(), 0u);
    EXPECT_EQ(t.getHideLimit(), 128u);
    EXPECT_TRUE(dma.isEmpty(DmaList::TRANSFER_OAM_MAIN)) << "the copy does nothing";
    oam.deinitMain();
    EXPECT_FALSE(oam.getMain().isInitialized());
    EXPECT_EQ(oam.getMain().getAddress(), 0u);
    EXPECT_TRUE(oam.isInitialized()) << "the manager's flag stays set";
    oam.initSub();
    // The sub table starts 0x400 bytes after the main one, the room for 128 entries of 8 bytes.
    EXPECT_EQ(oam.getSub().getAddress(), 0x07000400u);
    theDSLib->dmaList = previous;
}

TEST(OamTableTest, RefusesEntriesBeyondItsHundredAndTwentyEight)
{
    OamTable t;
    t.init(0x07000000);
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE(t.add(OamEntry{static_cast<std::uint32_t>(i), 0}));
    // The refused entry is all ones, so the check of entry 127 would reveal it if it had
    // overwritten the last slot.
    EXPECT_FALSE(t.add(OamEntry{0xFFFFFFFFu, 0xFFFF}));
    EXPECT_EQ(t.getUsed(), 128u);
    EXPECT_EQ(t.getEntry(127).attr0, 127u);
}

TEST(OamTableTest, AffineGroupsAreHandedOutLowestFirst)
{
    OamTable t;
    t.init(0x07000000);
    for (unsigned g = 0; g < 32; ++g)
        EXPECT_EQ(t.getFreeAffineEntry(), g);
    // 32 is one past the last group and means that none is free, so callers have to test for it
    // before using the result.
    EXPECT_EQ(t.getFreeAffineEntry(), 32u) << "all in use";
    t.freeAffineEntry(1);
    t.freeAffineEntry(40); // outside the groups: ignored
    EXPECT_EQ(t.getFreeAffineEntry(), 1u);
    t.clear();
    EXPECT_EQ(t.getAffineMask(), 0u);

    // The parameters behave as reciprocals: 2^28 / 8192 = 0x8000 and 2^28 / 16384 = 0x4000, so
    // twice the scale gives half the value. 0x8000 exceeds the signed 16-bit range, so the check
    // compares it as -32768.
    t.scale(2, X<int, 12u>::fromRaw(8192), X<int, 12u>::fromRaw(16384));
    EXPECT_EQ(t.getAffineParam(2, 0), static_cast<std::int16_t>(0x8000));
    EXPECT_EQ(t.getAffineParam(2, 1), 0);
    EXPECT_EQ(t.getAffineParam(2, 2), 0);
    EXPECT_EQ(t.getAffineParam(2, 3), 0x4000);
}

TEST(OamPaletteTest, ManagerKeepsOnlyItsFlagAndBanksHandOutNothing)
{
    OamPaletteManager m;
    PaletteBank main, sub;
    m.init(&main, &sub);
    EXPECT_TRUE(m.isInitialized());
    m.clear();
    m.deinit();
    EXPECT_FALSE(m.isInitialized());
    const std::uint16_t colours[4] = {1, 2, 3, 4};
    EXPECT_EQ(main.addPalette(colours), 0u);
    EXPECT_EQ(main.getAddress(3), 0u);
    EXPECT_EQ(dummyReset(), 0);
}

namespace {

// A sprite whose frames are just a list of delays. setFrame calls the base first, so that getFrame
// stays right, and then records the frame; an empty record proves that no frame was ever set.
class FramesSprite : public Sprite {
public:
    explicit FramesSprite(std::vector<int> delays) : Sprite(TYPE_BILLBOARD), m_delays(std::move(delays)) {}
    unsigned getFrameCount() const override { return static_cast<unsigned>(m_delays.size()); }
    int getFrameDelay(unsigned f) const override { return f < m_delays.size() ? m_delays[f] : 0; }
    void setFrame(unsigned f) override
    {
        Sprite::setFrame(f);
        shown.push_back(static_cast<int>(f));
    }
    void render(const basic_sVector<int>&, int) override {}
    std::vector<int> shown;

private:
    std::vector<int> m_delays;
};

// The frame is read after each update, so the frame that play starts on appears only if it
// outlasts the first update.
std::vector<int> framesOver(FramesSprite& s, int updates)
{
    std::vector<int> frames;
    for (int i = 0; i < updates; ++i) {
        s.update();
        frames.push_back(static_cast<int>(s.getFrame()));
    }
    return frames;
}

} // namespace

TEST(SpriteTest, DefaultsOfANewSprite)
{
    FramesSprite s({1});
    EXPECT_EQ(s.getType(), Sprite::TYPE_BILLBOARD);
    EXPECT_EQ(s.getScale().x.raw(), 4096);
    EXPECT_EQ(s.getOpacity(), 4096);
    EXPECT_EQ(s.getColor(), 0x7FFF);
    s.setMainEngine(true);
    EXPECT_EQ(s.getFlags(), Sprite::FLAG_MAIN_ENGINE);
    s.setUniformScale(X<int, 12u>::fromRaw(2048));
    EXPECT_EQ(s.getScale().z.raw(), 2048);
    EXPECT_EQ(s.getBoundingBox(), nullptr);
    s.play(false); // one frame: nothing to play
    EXPECT_TRUE(s.shown.empty());
}

// With delay 2 the first frame is still there after updates 1 and 2, and the third moves on. With
// delay 0 the first update already shows frame 1. Without looping the sprite pauses itself on its
// last frame, which is frame 0 when playing backwards.
TEST(SpriteTest, FramesShowForTheirDelayAndStopOrLoopAtTheEnd)
{
    struct Case {
        const char* name;
        std::vector<int> delays;
        bool loop, backwards;
        std::vector<int> frames; // after each update
        bool pausedAtEnd;
    } cases[] = {
        {"forwards, stops on the last", {2, 2, 2}, false, false, {0, 0, 1, 1, 2, 2, 2, 2}, true},
        {"forwards, loops", {2, 2, 2}, true, false, {0, 0, 1, 1, 2, 2, 0, 0}, false},
        {"backwards, stops on frame 0", {1, 1, 1}, false, true, {2, 1, 0, 0, 0}, true},
        {"delay 0 shows one update", {0, 0, 0}, true, false, {1, 2, 0, 1}, false},
    };
    for (const Case& c : cases) {
        FramesSprite s(c.delays);
        s.setLooping(c.loop);
        s.play(c.backwards);
        EXPECT_EQ(s.getFrame(), c.backwards ? c.delays.size() - 1 : 0u) << c.name;
        EXPECT_EQ((s.getFlags() & Sprite::FLAG_BACKWARDS) != 0, c.backwards) << c.name;
        EXPECT_EQ(framesOver(s, static_cast<int>(c.frames.size())), c.frames) << c.name;
        EXPECT_EQ(s.isPaused(), c.pausedAtEnd) << c.name;
    }
}

TEST(SpriteTest, PauseHoldsTheFrame)
{
    // With delay 0 each update would move on, so three unchanged frames can only come from the
    // pause. After resume it continues from frame 0 with 1 and 2.
    FramesSprite s({0, 0, 0});
    s.setLooping(true);
    s.play(false);
    s.pause();
    EXPECT_EQ(framesOver(s, 3), (std::vector<int>{0, 0, 0}));
    s.resume();
    EXPECT_EQ(framesOver(s, 2), (std::vector<int>{1, 2}));
}

} // namespace console_heritage_test
