// The 3D model's bookkeeping: construction and reset flags, opacity, the tick
// accumulator with its odd-frame skip, the texture-swap animation, sub-model
// ownership, animations through the resource manager, and palette copies.

#include "dslib/threed/Model3D.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/RootObject.h"
#include "dslib/data/ResourceManager.h"

#include "dslib/data/DataFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace model3_d_test {

using namespace dslib;

namespace {

// Frame counter and frame time as the root object leaves them, restored after.
class FrameClock {
public:
    FrameClock() : m_count(RootObject::ms_frameCount), m_time(RootObject::ms_frameTime) {}
    // The frame values return to what they were, but the animation speed and the skip flag are set
    // to the fixed values 2048 and true. That undoes use60Hz() in the tests that call it, even
    // when an assertion ends the test early.
    ~FrameClock()
    {
        RootObject::ms_frameCount = m_count;
        RootObject::ms_frameTime = m_time;
        Model3D::ms_animSpeed = 2048;
        Model3D::ms_skipEveryOtherFrame = true;
    }
    // Stands in for the root object's loop: an update reads the frame number for its odd or even
    // test and the ticks as the time that has passed.
    void set(std::uint32_t frame, std::uint8_t ticks)
    {
        RootObject::ms_frameCount = frame;
        RootObject::ms_frameTime = ticks;
    }

private:
    std::uint32_t m_count;
    std::uint8_t m_time;
};

} // namespace

TEST(Model3D, ConstructionFlagsAndTheResetThatKeepsThem)
{
    struct Case {
        bool f1, f2, f3;
        std::uint16_t flags;
    };
    // Bit 0x0001 is set in every case. The three arguments add 0x0002, 0x0100 and 0x0200
    // independently, so all together give 0x0303.
    const Case cases[] = {{false, false, false, 0x0001},
                          {true, false, false, 0x0003},
                          {false, true, false, 0x0101},
                          {false, false, true, 0x0201},
                          {true, true, true, 0x0303}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f1 << c.f2 << c.f3);
        Model3D model(c.f1, c.f2, c.f3);
        EXPECT_EQ(model.getFlags(), c.flags);
        // The cast picks the pointer overload instead of the one taking a std::string.
        model.setAnimation(static_cast<std::uint32_t*>(nullptr)); // clears the play-state bits
        model.reset();
        EXPECT_EQ(model.getFlags(), c.flags);
        EXPECT_EQ(model.getAlpha(), 31);
    }
}

TEST(Model3D, AnUnnamedModelHasNoScaleAndANamedOneIsResetToUnitScale)
{
    Model3D unnamed(false, false, false);
    // Without a name the scale stays at the zero vector, so a caller has to set one before relying
    // on it.
    EXPECT_EQ(unnamed.getScale(), basic_sVector<int>());

    Model3D named("any/model", false, false, false);
    EXPECT_EQ(named.getScale(), VECTOR_ONES);
    EXPECT_EQ(named.getPosition(), basic_uVector<int>());
    EXPECT_EQ(named.getRotation(), basic_sVector<int>());
    // Rows 0 to 2 hold the axes and row 3 the translation, so a fresh named model has its whole
    // matrix at identity.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(named.getTransform().m[r][c], Matrix43::IDENTITY.m[r][c]) << r << "," << c;
}

TEST(Model3D, OnlyTheTranslationRowFollowsThePositionWhenTheTransformIsDirty)
{
    Model3D model("m", false, false, false);
    model.setPosition(basic_uVector<int>(3, -2, 7));
    // The rotation is written through the returned reference, not through a setter.
    model.getRotation() = basic_sVector<int>(90, 45, 10);
    model.setupTransform(); // dirty after reset
    // The extra parentheses keep the macro from splitting its argument at the comma in X<int,
    // 12u>.
    EXPECT_EQ(model.getTransform().m[3][0], (X<int, 12u>(3)));
    EXPECT_EQ(model.getTransform().m[3][1], (X<int, 12u>(-2)));
    EXPECT_EQ(model.getTransform().m[3][2], (X<int, 12u>(7)));
    EXPECT_EQ(model.getFlags() & Model3D::FLAG_TRANSFORM_DIRTY, 0);

    // Setting the position does not mark the transform dirty by itself. The matrix therefore keeps
    // 3 while the position already reads 9, until something else raises the flag.
    model.setPosition(basic_uVector<int>(9, 9, 9));
    model.setupTransform(); // clean: no recomputation
    EXPECT_EQ(model.getTransform().m[3][0], (X<int, 12u>(3)));
}

TEST(Model3D, OpacityBecomesAFiveBitAlphaAndReachesCarriedModels)
{
    Model3D model(false, false, false);
    // This model is handed over with ownership, so it must come from new. The one on the bone
    // lives on the stack and stays with the test.
    auto* sub = new Model3D(false, false, false);
    Model3D onBone(false, false, false);
    model.addModel(sub, true);
    model.addModelToBone(3u, &onBone);
    // Alpha is opacity * 31 / 4096 rounded down. 2048 gives 15.5 and so 15, 132 gives 4092 / 4096
    // and so 0, and 133 gives 4123 / 4096 and so 1.
    const std::pair<int, int> cases[] = {{4096, 31}, {2048, 15}, {0, 0}, {132, 0}, {133, 1}};
    for (auto [opacity, alpha] : cases) {
        SCOPED_TRACE(opacity);
        model.setOpacity(opacity);
        EXPECT_EQ(model.getAlpha(), alpha);
        EXPECT_EQ(sub->getAlpha(), alpha);
        EXPECT_EQ(onBone.getAlpha(), alpha);
    }
}

TEST(Model3D, TicksGatherOverTheSkippedOddFrameAndCarriedModelsStepWithTheirCarrier)
{
    FrameClock clock;
    Model3D model(false, false, false);
    Model3D onBone(false, false, false);
    model.addModelToBone(1u, &onBone);

    clock.set(1, 1); // odd frame: both only gather
    // Only the carrier is updated here. The bone model's accumulator moves because the carrier
    // passes the update on, so a caller should not update it a second time.
    model.update();
    EXPECT_EQ(model.getTickAccumulator(), 1);
    EXPECT_EQ(onBone.getTickAccumulator(), 1);

    clock.set(2, 1); // even frame: one step over two ticks
    model.update();
    EXPECT_EQ(model.getTickAccumulator(), 0);
    EXPECT_EQ(onBone.getTickAccumulator(), 0);

    // This switch is static and reaches every model, which is why the clock guard has to undo it
    // at the end of the test.
    Model3D::use60Hz();
    EXPECT_EQ(Model3D::getAnimSpeed(), 4096);
    clock.set(3, 2); // odd, but no frame is skipped any more
    model.update();
    // With the skip still active the two ticks would stay in the accumulator on this odd frame.
    EXPECT_EQ(model.getTickAccumulator(), 0);
}

TEST(Model3D, TextureAnimationModesWalkTheirFrameLists)
{
    FrameClock clock;
    Model3D::use60Hz();
    const Model3D::TextureAnimFrame frames[3] = {{"tex0", 0}, {"tex1", 0}, {"tex2", 0}};
    const Model3D::TextureAnimList list{3, frames};
    // Animation 0 is found in the second slot, while the first one is null.
    const Model3D::TextureAnimList* const table[2] = {nullptr, &list};
    struct Case {
        std::uint8_t mode;
        std::vector<int> frames;
    };
    // Each list starts with 1 because the countdown begins at 0, so the first update already
    // leaves frame 0. Two passes show one wrap back to 0 before holding on 2, while the loop keeps
    // wrapping.
    const Case cases[] = {
        {Model3D::TEXANIM_HOLD, {1, 2, 2, 2, 2}},
        {Model3D::TEXANIM_TWICE, {1, 2, 0, 1, 2, 2, 2}},
        {Model3D::TEXANIM_LOOP, {1, 2, 0, 1, 2, 0}},
        {7, {1, 2, 2, 2}}, // an unknown mode holds on the last frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Model3D model(false, false, false);
        model.setTextureAnimation(table, 0, c.mode, 0);
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            clock.set(static_cast<std::uint32_t>(i), 1);
            model.update();
            seen.push_back(model.getTextureFrame());
        }
        EXPECT_EQ(seen, c.frames);
        EXPECT_TRUE(model.isTextureLoaded());
    }
}

TEST(Model3D, TextureCountdownRunsDownByTheGatheredTicksAndHoldsFrom255)
{
    FrameClock clock;
    Model3D::use60Hz();
    // One duration lies below 255 and the other above it, so the list covers both a frame that
    // runs down and one that is held.
    const Model3D::TextureAnimFrame frames[2] = {{"a", 3}, {"b", 300}};
    const Model3D::TextureAnimList list{2, frames};
    const Model3D::TextureAnimList* const table[2] = {nullptr, &list};
    Model3D model(false, false, false);
    model.setTextureAnimation(table, 0, Model3D::TEXANIM_LOOP, 0);

    clock.set(0, 1);
    model.update(); // steps to frame 1, whose duration is 300: held for ever
    EXPECT_EQ(model.getTextureFrame(), 1);
    EXPECT_EQ(model.getTextureCountdown(), 300);
    // These 49 updates bring 196 ticks. A countdown of 300 that ran at all would show it, so
    // finding the full 300 afterwards proves that it was left alone.
    for (std::uint32_t f = 1; f < 50; ++f) {
        clock.set(f, 4);
        model.update();
    }
    EXPECT_EQ(model.getTextureFrame(), 1);
    EXPECT_EQ(model.getTextureCountdown(), 300);

    // Starting again returns to frame 0, and the 5 passed here replaces that frame's own duration
    // of 3 for the first round.
    model.setTextureAnimation(table, 0, Model3D::TEXANIM_LOOP, 5);
    const std::pair<std::uint8_t, int> steps[] = {{2, 3}, {2, 1}, {2, -1}};
    for (auto [ticks, left] : steps) {
        clock.set(0, ticks);
        model.update();
        EXPECT_EQ(model.getTextureCountdown(), left);
        EXPECT_EQ(model.getTextureFrame(), 0);
    }
    // The frame changes in the update that finds the countdown already used up, not in the one
    // that uses it up. That is why -1 was visible above with frame 0 still showing.
    model.update(); // at or below 0: the next frame
    EXPECT_EQ(model.getTextureFrame(), 1);
}

TEST(Model3D, RemoveAllModelsDeletesOnlyOwnedSubModels)
{
    Model3D parent(false, false, false);
    Model3D notOwned(false, false, false);
    parent.addModel(new Model3D(false, false, false), true);
    parent.addModel(&notOwned, false);
    // Each call adds an entry even for a model already listed, and removing that model takes out
    // one entry at a time: 3 becomes 2.
    parent.addModel(&notOwned, false); // listed twice
    EXPECT_EQ(parent.getSubModels().size(), 3u);
    parent.removeModel(&notOwned);
    EXPECT_EQ(parent.getSubModels().size(), 2u);
    parent.removeAllModels(); // the owned one is freed (the sanitizer sees a leak otherwise)
    EXPECT_TRUE(parent.getSubModels().empty());
    notOwned.setOpacity(0); // still alive
    EXPECT_EQ(notOwned.getAlpha(), 0);
}

TEST(Model3D, PaletteCopiesNeverWritePastTheirEvenSize)
{
    const std::uint8_t palette[5] = {1, 2, 3, 4, 5};
    Model3D model(false, false, false);
    // The size is odd on purpose. Rounded down to even it covers 4 bytes, so index 3 is the last
    // one that the copy has to hold.
    model.setSuppliedPalette(palette, 5);
    model.changePalette();
    const auto* copy = static_cast<const std::uint8_t*>(model.getCurrentPalette());
    // The current palette must now be a separate buffer, because the supplied one is const and
    // stays the caller's.
    ASSERT_NE(copy, palette);
    EXPECT_EQ(copy[0], 1);
    EXPECT_EQ(copy[3], 4);
    model.changeOriginalPalette();
    EXPECT_EQ(static_cast<const std::uint8_t*>(model.getCurrentPalette())[1], 2);
    model.restorePalette();
    // Restoring brings back the supplied pointer itself, not a copy with equal bytes, so the
    // caller's palette has to stay alive.
    EXPECT_EQ(model.getCurrentPalette(), palette);
}

TEST(Model3D, TheSameDataAlwaysHasTheSameVideoMemoryKey)
{
    // Both integers hold 0, so the differing keys show that the address decides and not the
    // content. Key 0 is left for null.
    int a = 0, b = 0;
    const std::uint32_t keyA = Model3D::vramKeyOf(&a);
    EXPECT_NE(keyA, 0u);
    EXPECT_EQ(Model3D::vramKeyOf(&a), keyA);
    EXPECT_NE(Model3D::vramKeyOf(&b), keyA);
    EXPECT_EQ(Model3D::vramKeyOf(nullptr), 0u);
}

class Model3DFiles : public datatest::DataServicesTest {
protected:
    // The base fixture comes up first, then the loader is added, and only then does the global
    // pointer switch to this manager, so code reaching it finds the loader in place.
    void SetUp() override
    {
        datatest::DataServicesTest::SetUp();
        manager.appendLoader(new FileResourceFactory());
        m_saved = theDSLib->resourceManager;
        theDSLib->resourceManager = &manager;
    }
    // The global pointer goes back before the manager is cleared, so nothing can reach the emptied
    // manager through it.
    void TearDown() override
    {
        theDSLib->resourceManager = m_saved;
        manager.clear();
        datatest::DataServicesTest::TearDown();
    }
    ResourceManager manager;

private:
    ResourceManager* m_saved = nullptr;
};

TEST_F(Model3DFiles, SetAnimationAsksForTheNsbcaFileAndLeavesNoDataWhenItIsMissing)
{
    dir.write("anims/walk.nsbca", datatest::bytesOf("WALK"));
    Model3D model("m", false, false, false);
    // The name goes in without its extension and the file is found with .nsbca added. The playing
    // check compares against the short name as well.
    model.setAnimation(std::string("anims/walk"));
    ASSERT_TRUE(model.hasAnimation());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(model.getAnimationData()), 4), "WALK");
    EXPECT_TRUE(model.isPlayingAnimation("anims/walk"));
    EXPECT_FALSE(model.isPlayingAnimation("anims/run"));

    // A failed load does not fall back to the walk data: the old animation is gone too, so callers
    // must check hasAnimation() after switching.
    model.setAnimation(std::string("anims/run"));
    EXPECT_FALSE(model.hasAnimation());
    EXPECT_FALSE(model.addAnimation("anims/walk.nsbca", 0));
    EXPECT_FALSE(model.hasAnimation("anims/walk.nsbca"));
    EXPECT_FALSE(model.removeAnimation("anims/walk.nsbca"));
}

TEST_F(Model3DFiles, CallerOwnedAnimationDataGoesBackThroughTheReleaseCallback)
{
    // Being static, the list can be used by a lambda without captures. It also outlives the test
    // body, so it has to be cleared before each run.
    static std::vector<std::uint32_t*> released;
    released.clear();
    std::uint32_t data[2] = {1, 2};
    {
        Model3D model(false, false, true);
        model.setAnimReleaseCallback([](std::uint32_t* d) { released.push_back(d); });
        model.setAnimation(data);
        EXPECT_TRUE(model.hasAnimation());
        model.unloadAnimationData();
        EXPECT_FALSE(model.hasAnimation());
    }
    // Counted after the model is destroyed, so a second release from the destructor would show up
    // as 2.
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0], data);
}

} // namespace model3_d_test
