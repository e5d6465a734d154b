// The particle scene object and the sparkle presets: sizes, lifetimes, how the
// object follows its parent, and what a burst looks like on screen.

#include "ParticleFixture.h"

#include "dslib/core/Object.h"
#include "dslib/particle/AnimSpriteRenderer.h"
#include "dslib/particle/Domains.h"
#include "dslib/particle/ParticleActions.h"
#include "dslib/particle/ParticleObject.h"
#include "dslib/particle/SparkleEffects.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/world/NewSpriteGameObject.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

namespace sparkle_test {

using namespace dslib::particle;
using namespace particletest;
using SVec = dslib::basic_sVector<int>;
using SBox = dslib::basic_sBox<int>;

namespace {

// Positions are fixed point with 12 fractional bits, so one pixel is 4096 raw units: spx(60, 50)
// holds 245760 and 204800.
SVec spx(int x, int y)
{
    return SVec::fromRaw(x * 4096, y * 4096, 0);
}

// A scene object with a box, as a sprite object would have.
struct Boxed : dslib::Object {
    Boxed(int x0, int y0, int x1, int y1) { setBoundingBox(SBox(spx(x0, y0), spx(x1, y1))); }
};

// The newest child (children of equal priority go first).
ParticleObject* sparklesOf(const dslib::Object& object)
{
    // Gives null both for an object without children and for one whose first child is of another
    // type. Tests that dereference the result directly rely on an effect having just been applied.
    return object.getChildren().empty() ? nullptr : dynamic_cast<ParticleObject*>(object.getChildren().front());
}

// A particle object its parent deletes.
ParticleObject* owned(ParticleObject* o)
{
    // The flag belongs on objects made with new and handed to a parent through add(); the tests
    // that use this helper never delete the object themselves.
    o->setFlag(dslib::Object::FLAG_OWNED, true);
    return o;
}

// Every live particle lies in [lo, hi] pixels on both axes.
void expectAllWithin(ParticleObject& o, int lo, int hi)
{
    // Both limits are inclusive, and an empty list passes without checking anything, so callers
    // first assert that some particle is alive.
    for (const Particle& p : o.m_particleSystem.m_particles) {
        EXPECT_GE(p.position.x.raw(), lo * 4096);
        EXPECT_LE(p.position.x.raw(), hi * 4096);
        EXPECT_GE(p.position.y.raw(), lo * 4096);
        EXPECT_LE(p.position.y.raw(), hi * 4096);
    }
}

// Adds a frame step to the particle scene fixture. Tests drive a particle object by hand with it
// instead of running a whole scene, which makes the number of updates exact.
class SparkleTest : public ParticleSceneTest {
protected:
    // One update and one render pass of the particle object, as the frame runs them.
    void frame(ParticleObject& o)
    {
        // Restarting the command buffer first leaves only this frame's commands to inspect
        // afterwards. Updating before rendering means a sparkle is drawn in the same frame in
        // which it is born.
        cb->beginCommandBuffer();
        o.update();
        o.render();
    }
};

} // namespace

// The capacity comes from the signed area of the bounding box divided by 256, rounded down to
// whole sparkles, and a negative area counts as none.
TEST_F(SparkleTest, CapacityIsOneSparklePer256SquarePixels)
{
    struct Case {
        const char* name;
        SBox box;
        unsigned capacity;
    };
    // Worked through: 64 * 64 / 256 = 16; 15 * 16 = 240 is short of one sparkle; 64 * 32 / 256 = 8
    // wherever the box lies. One inverted axis makes the area negative and gives 0, while two
    // inverted axes cancel out and give 16 again.
    const Case cases[] = {
        {"64 x 64", SBox(spx(0, 0), spx(64, 64)), 16},
        {"15 x 16", SBox(spx(0, 0), spx(15, 16)), 0},
        {"off the origin", SBox(spx(-32, -16), spx(32, 16)), 8},
        {"inverted on one axis", SBox(spx(64, 0), spx(0, 64)), 0},
        {"inverted on both", SBox(spx(64, 64), spx(0, 0)), 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dslib::Object object;
        object.setBoundingBox(c.box);
        dslib::visual_effects::applySparklyEffect(&object, SVec());
        ParticleObject* sparkles = sparklesOf(object);
        // A box too small for a single sparkle still gets its particle object, only with capacity
        // 0.
        ASSERT_NE(sparkles, nullptr);
        EXPECT_EQ(sparkles->m_particleSystem.m_capacity, c.capacity);
    }
}

// Two presets are applied to one object and compared action by action. They share the recipe and
// differ in how they follow the parent.
TEST_F(SparkleTest, PresetsBuildTheSameRecipeWithTheirOwnFollowFlags)
{
    Boxed object(0, 0, 64, 64);
    dslib::visual_effects::applySuperSparklyEffect(&object, SVec());
    dslib::visual_effects::applyBoundSparklyEffect(&object);
    // The null calls must do nothing. The casts are there to pick an overload, since a bare
    // nullptr would fit several pointer types.
    dslib::visual_effects::applySparklyEffect(nullptr, SVec());
    dslib::visual_effects::applyBoundSparklyEffect(static_cast<dslib::Object*>(nullptr));
    dslib::visual_effects::applySparklyEffect(static_cast<dslib::NewSpriteObject*>(nullptr));
    ASSERT_EQ(object.getChildren().size(), 2u);
    // New children go to the front, so the preset applied first is now at the back and the bound
    // one is first.
    auto* basic = dynamic_cast<ParticleObject*>(object.getChildren().back());
    auto* bound = sparklesOf(object);
    ASSERT_TRUE(basic && bound);
    EXPECT_EQ(basic->m_followFlags,
              ParticleObject::FOLLOW_PARENT | ParticleObject::MIRROR_VISIBLE | ParticleObject::HIDE_WHEN_DISABLED);
    // The bound preset leaves out FOLLOW_PARENT because its birth area is already in absolute
    // coordinates; following as well would add the parent's position twice.
    EXPECT_EQ(bound->m_followFlags, ParticleObject::MIRROR_VISIBLE);
    for (ParticleObject* o : {basic, bound}) {
        EXPECT_TRUE(o->hasFlag(dslib::Object::FLAG_OWNED));
        EXPECT_TRUE(o->isActive() && o->isVisible());
        // The order matters: create, fade, then destroy. A sparkle takes its first fade step in
        // the update that creates it, and is tested against the threshold right after each step.
        const auto& actions = o->m_particleSystem.m_actions;
        ASSERT_EQ(actions.size(), 3u);
        EXPECT_NE(dynamic_cast<RandomCreate*>(actions[0].get()), nullptr);
        auto* fade = dynamic_cast<StepAlpha*>(actions[1].get());
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->m_step, 68);
        auto* destroy = dynamic_cast<DestroyAlpha*>(actions[2].get());
        ASSERT_NE(destroy, nullptr);
        EXPECT_EQ(destroy->m_threshold, 128);
        // False selects the side below the threshold: sparkles die once their alpha is under 128,
        // not when they reach it from above.
        EXPECT_FALSE(destroy->m_atOrAbove);
        auto* renderer = static_cast<AnimSpriteRenderer*>(o->m_particleSystem.m_renderer.get());
        EXPECT_EQ(renderer->getNumResources(), 3u);
        EXPECT_EQ(renderer->getAnim(2).frames.size(), 4u);
    }
}

// Pins the lifetime that follows from a fade step of 68 and a threshold of 128, with a scripted
// random source so that exactly one sparkle is ever born.
TEST_F(SparkleTest, ASparkleIsDrawnForFiftyEightUpdatesAndGoneInItsFiftyNinth)
{
    // Delay 0 and count 1 at first, then counts of 0 for ever.
    ScriptedRandom random({0, 8189});
    Boxed object(0, 0, 64, 64);
    dslib::visual_effects::applySuperSparklyEffect(&object, SVec());
    ParticleObject& sparkles = *sparklesOf(object);
    const auto& list = sparkles.m_particleSystem.m_particles;
    // The cast is unchecked and relies on the presets installing an AnimSpriteRenderer.
    auto* renderer = static_cast<AnimSpriteRenderer*>(sparkles.m_particleSystem.m_renderer.get());
    // Alpha starts at 4096 and loses 68 per update. After 58 updates it is 4096 - 3944 = 152,
    // still at or above 128, so the sparkle is alive and drawn each time.
    for (int update = 1; update <= 58; ++update) {
        frame(sparkles);
        ASSERT_EQ(list.size(), 1u) << "update " << update;
        EXPECT_EQ(list[0].alpha, 4096 - 68 * update);
        const dslib::CommandEntry* e = renderer->getAnim(list[0].animation).command;
        ASSERT_NE(e, nullptr);
        // Six indices are the two triangles of one quad, so exactly one sparkle was drawn.
        ASSERT_EQ(e->indexCount, 6) << "drawn in update " << update;
    }
    EXPECT_EQ(renderer->getAnim(0).command->vertices[0].a, eightBit(1)) << "alpha 152 is 1 of 31";
    // The next step gives 152 - 68 = 84, which is under 128, so the sparkle goes in this update.
    frame(sparkles);
    EXPECT_TRUE(list.empty());
    // The presets do not set REMOVE_WHEN_EMPTY, so the object stays attached with an empty list
    // and can give birth again later.
    EXPECT_FALSE(sparkles.hasFlag(dslib::Object::FLAG_REMOVE_PENDING)) << "sparkles never remove themselves";
}

// Separates the two coordinate systems: particles keep positions relative to the parent, and the
// parent's position is added only when drawing.
TEST_F(SparkleTest, SparklesAreBornInTheShiftedBoxAndDrawnAtTheParent)
{
    SeededRandom seeded(99);
    Boxed sprite(0, 0, 64, 64);
    sprite.setPosition(spx(60, 50));
    // A sprite centred at (32, 32) passes its negated centre.
    dslib::visual_effects::applySuperSparklyEffect(&sprite, spx(-32, -32));
    ParticleObject& sparkles = *sparklesOf(sprite);
    for (int i = 0; i < 60; ++i)
        frame(sparkles);
    ASSERT_FALSE(sparkles.m_particleSystem.m_particles.empty());
    // The box 0..64 moved by -32 gives -32..32. The parent's position of (60, 50) must not show up
    // in the particles themselves.
    expectAllWithin(sparkles, -32, 32);
    EXPECT_EQ(sparkles.getPosition(), spx(60, 50)) << "follows the parent";
    auto* renderer = static_cast<AnimSpriteRenderer*>(sparkles.m_particleSystem.m_renderer.get());
    for (unsigned a = 0; a < 3; ++a)
        if (const dslib::CommandEntry* e = renderer->getAnim(a).command)
            for (unsigned k = 0; k < e->indexCount; ++k) {
                // Going through the index list checks only corners that are really drawn, not
                // vertices left in the entry beyond them.
                const dslib::CommandVertex& v = e->vertices[e->indices[k]];
                // Born in -32..32 and drawn about x = 60, the centres lie in 28..92; the further 8
                // pixels leave room for the picture around its centre.
                EXPECT_GE(v.x, 60 - 32 - 8);
                EXPECT_LE(v.x, 60 + 32 + 8);
            }
    // Rendering moves the global translation to the parent. If it stayed there, whatever is drawn
    // next would be shifted too.
    EXPECT_EQ(cb->getGlobalModelviewTranslate()[0], 0) << "the translation is put back";
}

TEST_F(SparkleTest, BoundSparklesTrackTheAbsoluteBox)
{
    SeededRandom seeded(5);
    Boxed object(0, 0, 32, 32);
    object.setPosition(spx(100, 10));
    dslib::visual_effects::applyBoundSparklyEffect(&object);
    ParticleObject& sparkles = *sparklesOf(object);
    for (int i = 0; i < 40; ++i)
        frame(sparkles);
    // Here the offset is in the particles instead: the object stays at the origin, and the box
    // 0..32 of a parent at x = 100 gives births in 100..132.
    EXPECT_EQ(sparkles.getPosition(), SVec());
    ASSERT_FALSE(sparkles.m_particleSystem.m_particles.empty());
    for (const Particle& p : sparkles.m_particleSystem.m_particles) {
        EXPECT_GE(p.position.x.raw(), 100 * 4096);
        EXPECT_LE(p.position.x.raw(), 132 * 4096);
    }
}

// Each case takes one state away from the parent, checks what the particle system does, then gives
// the state back. The last case has no follow flags and shows that the parent is then ignored.
TEST_F(SparkleTest, TheObjectMirrorsItsParentsStates)
{
    struct Case {
        const char* name;
        std::uint8_t follow;
        void (*takeAway)(dslib::Object&);
        void (*giveBack)(dslib::Object&);
        // The system flags expected while the state is taken away; they must be back to 0 once it
        // is returned.
        std::uint8_t systemFlag;
        bool emptied;
    };
    const Case cases[] = {
        {"disabled", ParticleObject::HIDE_WHEN_DISABLED, [](dslib::Object& o) { o.setEnabled(false); },
         [](dslib::Object& o) { o.setEnabled(true); }, ParticleSystem::HIDDEN, false},
        {"invisible", ParticleObject::MIRROR_VISIBLE, [](dslib::Object& o) { o.setVisible(false); },
         [](dslib::Object& o) { o.setVisible(true); }, ParticleSystem::HIDDEN, false},
        {"inactive", ParticleObject::MIRROR_ACTIVE, [](dslib::Object& o) { o.setActive(false); },
         [](dslib::Object& o) { o.setActive(true); }, ParticleSystem::INACTIVE, true},
        {"not mirrored", 0, [](dslib::Object& o) { o.setVisible(false); }, [](dslib::Object& o) { o.setVisible(true); },
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dslib::Object parent;
        auto* o = owned(new ParticleObject(8, Ref<Renderer>(new AnimSpriteRenderer(sprite(), 0)), 0, c.follow));
        // Creates one particle per update, so the particle count tells how many updates the system
        // has really run.
        o->m_particleSystem.m_actions.push_back(
            Ref<Action>(new Create(Source({}, {}, {}, {}, {}, {}, {}, {}, {}), &o->m_particleSystem, 1, 1)));
        parent.add(o);
        frame(*o);
        frame(*o);
        // Two particles exist by now. The frame after the change makes a third if the system is
        // merely hidden, whereas going inactive drops them all.
        c.takeAway(parent);
        frame(*o);
        EXPECT_EQ(o->m_particleSystem.m_flags, c.systemFlag);
        const std::size_t during = o->m_particleSystem.m_particles.size();
        if (c.emptied)
            EXPECT_EQ(during, 0u);
        else
            EXPECT_EQ(during, 3u) << "keeps updating while hidden";
        c.giveBack(parent);
        frame(*o);
        EXPECT_EQ(o->m_particleSystem.m_flags, 0);
    }
}

// Calling the setters on the particle object itself reaches its system and leaves the object's own
// flags alone, so isVisible() and isActive() do not report what the system is doing.
TEST_F(SparkleTest, SetActiveAndSetVisibleActOnTheSystem)
{
    auto o = std::make_unique<ParticleObject>(8, Ref<Renderer>(), 0, 0);
    for (int i = 0; i < 3; ++i)
        o->m_particleSystem.m_particles.push_back(particle());
    o->setVisible(false);
    EXPECT_EQ(o->m_particleSystem.m_flags, ParticleSystem::HIDDEN);
    EXPECT_TRUE(o->isVisible()) << "the object's own flag is untouched";
    o->setActive(false);
    // Deactivating clears the live particles at once, without waiting for an update; hiding does
    // not.
    EXPECT_TRUE(o->m_particleSystem.m_particles.empty());
    EXPECT_TRUE(o->isActive());
    o->setActive(true);
    o->setVisible(true);
    EXPECT_EQ(o->m_particleSystem.m_flags, 0);
}

TEST_F(SparkleTest, AnEmptyObjectRemovesItselfOnlyAfterItsStartDelay)
{
    dslib::Object parent;
    // No action ever creates a particle, so the system is empty from the start and only the delay
    // of 6 updates holds back the removal.
    auto* o = owned(new ParticleObject(8, Ref<Renderer>(), 6, ParticleObject::REMOVE_WHEN_EMPTY));
    parent.add(o);
    for (int update = 1; update <= 5; ++update) {
        o->update();
        EXPECT_FALSE(o->hasFlag(dslib::Object::FLAG_REMOVE_PENDING)) << "update " << update;
    }
    o->update();
    // The sixth update only marks the object. It is still attached to its parent, which is why it
    // can be inspected here.
    EXPECT_TRUE(o->hasFlag(dslib::Object::FLAG_REMOVE_PENDING));
}

TEST_F(SparkleTest, AMissingSparkleSpriteOnlyCostsThePictures)
{
    // The asset name is a global, so it is put back as soon as the first effect has been applied.
    // The first effect then covers an unknown sprite name, and the second a missing resource
    // manager.
    const char* saved = dslib::visual_effects::g_pParticleAsset1;
    dslib::visual_effects::g_pParticleAsset1 = "particles/nothing";
    Boxed object(0, 0, 64, 64);
    dslib::visual_effects::applySuperSparklyEffect(&object, SVec());
    dslib::visual_effects::g_pParticleAsset1 = saved;
    theDSLib->resourceManager = nullptr;
    dslib::visual_effects::applySuperSparklyEffect(&object, SVec());
    // The newest child is the one built without a resource manager; only this one is run.
    ParticleObject& second = *sparklesOf(object);
    SeededRandom seeded(1);
    for (int i = 0; i < 30; ++i)
        frame(second);
    EXPECT_FALSE(second.m_particleSystem.m_particles.empty()) << "sparkles are born even without art";
    // With no picture there is nothing to queue, although the particles go on living as usual.
    EXPECT_EQ(cb->getCommandCount(), 0u);
    theDSLib->resourceManager = manager.get();
}

// Compares a seeded burst with stored pictures. Any change in the order or number of random draws
// moves the sparkles and shows up here.
TEST_F(SparkleTest, ABurstLooksTheSameEveryRun)
{
    SeededRandom seeded(2024);
    ParticleObject burst(32, Ref<Renderer>(new AnimSpriteRenderer(sprite(), AnimSpriteRenderer::NO_EFFECT)), 0, 0);
    ParticleSystem& system = burst.m_particleSystem;
    Source source(Ref<Domain>(new AABox(Box3(px(16, 16), px(136, 96)))), {}, {}, {}, {}, {}, {}, {}, {});
    system.m_actions.push_back(Ref<Action>(new BurstCreate(source, &system, 24, true)));
    system.m_actions.push_back(Ref<Action>(new StepAlpha(0, 200)));
    system.m_actions.push_back(Ref<Action>(new DestroyAlpha(128, false)));
    // All eight frames must run, though only the first and last are compared, because every update
    // fades the sparkles further. One born in frame 1 is at 4096 - 8 * 200 = 2496 by frame 8, well
    // clear of the threshold of 128.
    for (int f = 1; f <= 8; ++f) {
        startFrame();
        burst.update();
        burst.render();
        testsupport::Image img = endFrame();
        if (f == 1 || f == 8) {
            SCOPED_TRACE(testing::Message() << "frame " << f);
            EXPECT_TRUE(testsupport::matchesGolden(
                img, testsupport::sourcePath("dslib/particle/golden/sparkle_burst_" + std::to_string(f) + ".png"), 3,
                8));
        }
    }
}

namespace {

// A 64 x 64 star sprite centred on (32, 32), next to the sparkle sheet.
writer::RdtSprite star()
{
    writer::RdtSprite s;
    s.name = "sprites/star";
    s.format = writer::kRgba8888;
    writer::RdtFrame f;
    f.width = f.height = 64;
    // Every byte is 0xFF, so the picture is a plain opaque white square; only its size and centre
    // matter to the tests.
    std::vector<std::uint8_t> rgba(64 * 64 * 4, 0xFF);
    f.pixels = writer::rdtConvertRgba(rgba.data(), 64, 64, writer::kRgba8888);
    s.frames.push_back(f);
    s.params.push_back(writer::rdtParamPoint("center", 32, 32, -1, -1));
    return s;
}

// Puts a real sprite beside the sparkle sheet, for tests in which the effect has to find the box
// and centre from the sprite itself.
class SpriteSparkleTest : public SparkleTest {
protected:
    void SetUp() override
    {
        SparkleTest::SetUp();
        writeArchive({sparkleSheet(), star()});
    }
    void TearDown() override
    {
        // The hook is static and would outlast the test, so it is cleared to keep installed
        // presets away from later tests.
        dslib::NewSpriteObject::ms_pApplyVfxFunc = nullptr;
        SparkleTest::TearDown();
    }
};

} // namespace

TEST_F(SpriteSparkleTest, SparklesSitOnTheSpriteAboutItsCentre)
{
    SeededRandom seeded(8);
    dslib::NewSpriteObject sprite(manager->get("sprites/star"), dslib::NewSpriteObject::TYPE_BILLBOARD, true);
    sprite.setPosition(spx(80, 60));
    // This overload takes no offset. Births within -32..32 show that it derived the shift from the
    // sprite's centre of (32, 32).
    dslib::visual_effects::applySuperSparklyEffect(&sprite);
    ParticleObject& sparkles = *sparklesOf(sprite);
    EXPECT_EQ(sparkles.m_particleSystem.m_capacity, 16u);
    for (int i = 0; i < 60; ++i)
        frame(sparkles);
    ASSERT_FALSE(sparkles.m_particleSystem.m_particles.empty());
    expectAllWithin(sparkles, -32, 32);
    EXPECT_EQ(sparkles.getPosition(), spx(80, 60)) << "drawn at the sprite's absolute position";
}

// Values 1 and 2 give presets with the basic follow flags and 3 gives the bound preset; an unknown
// value or none at all attaches nothing.
TEST_F(SpriteSparkleTest, LayoutVfxValuesApplyTheirPresets)
{
    dslib::visual_effects::installSparklePresets();
    struct Case {
        const char* json;
        int children;
        std::uint8_t follow;
    };
    const std::uint8_t basic =
        ParticleObject::FOLLOW_PARENT | ParticleObject::MIRROR_VISIBLE | ParticleObject::HIDE_WHEN_DISABLED;
    const Case cases[] = {
        {R"({"resource": "sprites/star", "loadParams": true, "vfx": 1})", 1, basic},
        {R"({"resource": "sprites/star", "loadParams": true, "vfx": 2})", 1, basic},
        {R"({"resource": "sprites/star", "vfx": 3})", 1, ParticleObject::MIRROR_VISIBLE},
        {R"({"resource": "sprites/star", "vfx": 4})", 0, 0},
        {R"({"resource": "sprites/star"})", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The sprite starts without a resource, so both picture and effect come from the JSON, and
        // the effect must see a box that is already loaded.
        dslib::NewSpriteObject sprite{dslib::ResourceRef<dslib::ResourceData, 0>()};
        const dslib::Json::JsonValue v = testsupport::parseJson(c.json);
        sprite.assignFromJsonData(&v);
        ASSERT_EQ(int(sprite.getChildren().size()), c.children);
        if (c.children) {
            EXPECT_EQ(sparklesOf(sprite)->m_followFlags, c.follow);
        }
    }
}

TEST_F(SpriteSparkleTest, WorldObjectFormsSparkleAboutTheObjectsCentre)
{
    using dslib::NewSpriteGameObject;
    const std::uint8_t basic =
        ParticleObject::FOLLOW_PARENT | ParticleObject::MIRROR_VISIBLE | ParticleObject::HIDE_WHEN_DISABLED;
    struct Case {
        const char* name;
        void (*apply)(NewSpriteGameObject*);
        std::uint8_t follow;
        // The size of the creator's delay domain tells sparkly from super sparkly, whose follow
        // flags are the same: 372705 against 65530.
        int delayRange;
        // Pixels inside and outside the birth area.
        int inX, inY, outX, outY;
    };
    // The star is 64 x 64, centred on (32, 32), placed at (80, 60).
    const Case cases[] = {
        {"sparkly", &dslib::visual_effects::applySparklyEffect, basic, 372735 - 30, -31, -31, 40, 40},
        {"super sparkly", &dslib::visual_effects::applySuperSparklyEffect, basic, 65535 - 5, 31, 31, 40, 40},
        {"bound sparkly", &dslib::visual_effects::applyBoundSparklyEffect, ParticleObject::MIRROR_VISIBLE, 65535 - 5,
         50, 30, -31, -31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewSpriteGameObject object(manager->get("sprites/star"));
        object.setPosition(spx(80, 60));
        ASSERT_EQ(object.getCenter(), spx(32, 32));
        c.apply(&object);
        ParticleObject* sparkles = sparklesOf(object);
        ASSERT_NE(sparkles, nullptr);
        EXPECT_EQ(sparkles->m_followFlags, c.follow);
        EXPECT_EQ(sparkles->m_particleSystem.m_capacity, 16u);
        auto* create = dynamic_cast<RandomCreate*>(sparkles->m_particleSystem.m_actions.front().get());
        ASSERT_NE(create, nullptr);
        EXPECT_EQ(create->m_delayDomain->size(), c.delayRange);
        // The basic presets work relative to the parent, in -32..32, so (-31, -31) and (31, 31)
        // are inside and (40, 40) is not. The bound one works in absolute coordinates: 80 - 32 =
        // 48 to 112 across and 28 to 92 down, which holds (50, 30) but not (-31, -31).
        EXPECT_TRUE(create->m_source.m_position->contains(Vec3::fromRaw(c.inX * 4096, c.inY * 4096, 0)));
        EXPECT_FALSE(create->m_source.m_position->contains(Vec3::fromRaw(c.outX * 4096, c.outY * 4096, 0)));
        // Each overload must also accept null and do nothing.
        c.apply(nullptr);
    }
}

} // namespace sparkle_test
