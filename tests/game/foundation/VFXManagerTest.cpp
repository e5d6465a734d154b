// The level's effects manager: sprite effects started, moved, killed and
// ended (also with the actor they follow), and particle bursts that stay
// within their room.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "CutsceneFixture.h"
#include "dslib/core/RootObject.h"
#include "dslib/particle/ParticleObject.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/foundation/VFXManager.h"

namespace vfx_manager_test {

namespace {

using actortest::px;
using game::VFXEvent;
using game::VFXManager;

// Drives the effects manager both ways it can be reached, by broadcast events and by direct calls,
// then reads its effect list and sprite pool to see what was started or ended. The manager is
// built fresh for each test, so sprite ids count up from 0 and tests can name them outright.
// Animations and particle systems are stepped by hand, while manager->update() is what moves
// followers and drops finished effects. The engine's global frame count is saved and put back,
// because the burst test overwrites it.
class VFXManagerTest : public cutscenetest::CutsceneTest {
protected:
    void SetUp() override
    {
        CutsceneTest::SetUp();
        savedFrameCount = dslib::RootObject::ms_frameCount;
        sprite("fx/long", {1, 1, 1, 1, 1, 1, 1, 1});
        sprite("fx/one", {1});
        manager = std::make_unique<VFXManager>();
    }
    void TearDown() override
    {
        // The manager goes before the base fixture is torn down, the reverse of SetUp, since its
        // sprites hang from the fixture's top root.
        manager.reset();
        dslib::RootObject::ms_frameCount = savedFrameCount;
        CutsceneTest::TearDown();
    }
    // The index is a place in the effect list, not a sprite id: once an earlier effect has ended,
    // index 0 may hold sprite id 1. std::advance checks no bounds, so callers assert the list's
    // size first.
    dslib::NewSpriteObject* effectSprite(std::size_t index) const
    {
        auto it = manager->getEffects().begin();
        std::advance(it, index);
        return manager->getSpritePool().getFactorySprite(it->spriteId);
    }
    dslib::Object* top() const { return table.screens->getTopRoot(); }

    std::unique_ptr<VFXManager> manager;
    std::uint32_t savedFrameCount = 0;
};

TEST_F(VFXManagerTest, TheFlagsChooseMirrorPriorityOpacityAndFollowing)
{
    struct Case {
        const char* name;
        std::uint32_t flags;
        bool mirrored;
        int priority;
        int opacity;
        bool follows;
    } cases[] = {
        {"what an actor sends", VFXEvent::TRANSLUCENT, false, 99, 3277, true},
        {"mirrored and in front", VFXEvent::TRANSLUCENT | VFXEvent::IN_FRONT | VFXEvent::MIRRORED, true, 101, 3277,
         true},
        {"fixed", VFXEvent::FIXED, false, 99, 4096, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dslib::basic_sVector<int> where = px(10, 20);
        // The event carries the address of the vector, not its value. That is why changing it
        // below moves the following effect at the next update, while the FIXED one stays at (10,
        // 20).
        dslib::BroadcastMember<VFXEvent>::broadcast(VFXEvent{&where, "fx/long", c.flags, 5});
        ASSERT_EQ(manager->getEffects().size(), 1u);
        dslib::NewSpriteObject* s = effectSprite(0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getParent(), top());
        EXPECT_EQ((s->getSprite()->m_flags & dslib::NewSprite::FLIP_H) != 0, c.mirrored);
        EXPECT_EQ(s->getPriority(), c.priority);
        EXPECT_EQ(s->getOpacity(), c.opacity);
        EXPECT_TRUE(s->isAnimPlaying());

        where = px(30, 40);
        manager->update();
        EXPECT_EQ(s->getPosition(), c.follows ? px(30, 40) : px(10, 20));
        // Ended by its kill id before the vector goes.
        dslib::BroadcastMember<game::VFXKillEvent>::broadcast(game::VFXKillEvent{5});
        EXPECT_TRUE(manager->getEffects().empty());
    }
}

TEST_F(VFXManagerTest, AKillEndsEveryEffectWithItsIdAndNoOther)
{
    const dslib::basic_sVector<int> where = px(0, 0);
    // The four effects get sprite ids 0 to 3 in this order, so the two with kill id 2 own sprites
    // 1 and 2, the ones that must be gone from the pool below.
    for (std::uint32_t id : {1u, 2u, 2u, 3u})
        manager->spawnSpriteVFX(where, "fx/long", VFXEvent::FIXED, id);
    manager->receive(game::VFXKillEvent{2});
    ASSERT_EQ(manager->getEffects().size(), 2u);
    EXPECT_EQ(manager->getEffects().front().killId, 1u);
    EXPECT_EQ(manager->getEffects().back().killId, 3u);
    EXPECT_FALSE(manager->getSpritePool().spriteExists(1));
    EXPECT_FALSE(manager->getSpritePool().spriteExists(2));
}

TEST_F(VFXManagerTest, AnEffectEndsWhenItsAnimationHasRunOut)
{
    const dslib::basic_sVector<int> where = px(0, 0);
    manager->spawnSpriteVFX(where, "fx/one", VFXEvent::FIXED, 0);
    manager->spawnSpriteVFX(where, "fx/long", VFXEvent::FIXED, 0);
    // Each sprite is stepped once by hand: that uses up the one-frame animation and leaves the
    // eight-frame one running. The manager's update then drops the first, so the survivor is
    // sprite id 1.
    effectSprite(0)->update();
    effectSprite(1)->update();
    manager->update();
    ASSERT_EQ(manager->getEffects().size(), 1u) << "the one-frame effect is over";
    EXPECT_EQ(manager->getEffects().front().spriteId, 1u);
}

TEST_F(VFXManagerTest, AnEffectFollowingAnActorEndsWithTheActor)
{
    auto actor = std::make_unique<actortest::Actor>(sprite("actor", {4}));
    actor->setPosition(px(50, 60));
    dslib::BroadcastMember<VFXEvent>::broadcast(
        VFXEvent{&actor->getPosition(), "fx/long", VFXEvent::TRANSLUCENT, actor->getUniqueId()});
    const dslib::basic_sVector<int> fixedSpot = px(1, 1);
    // This effect shares the actor's id but stands on its own spot. It must outlive the actor,
    // which shows that an actor's end is matched by the position followed and not by the kill id.
    manager->spawnSpriteVFX(fixedSpot, "fx/long", VFXEvent::FIXED, actor->getUniqueId());
    actor->setPosition(px(70, 80));
    manager->update();
    ASSERT_EQ(manager->getEffects().size(), 2u);
    EXPECT_EQ(effectSprite(0)->getPosition(), px(70, 80));

    actor.reset();
    ASSERT_EQ(manager->getEffects().size(), 1u) << "only the effect on the actor's position ends";
    EXPECT_FALSE(manager->getSpritePool().spriteExists(0));
    manager->update(); // reads no freed position (the address sanitizer watches)
}

TEST_F(VFXManagerTest, ABurstEmitsSixParticlesFourTimesAndNeverHoldsMoreThanItsRoom)
{
    dslib::RootObject::ms_frameCount = 1000;
    const dslib::basic_sVector<int> centre = px(100, 100);
    manager->spawnParticleVFX(centre, "fx/long");
    manager->spawnParticleVFX(centre, "fx/long"); // a second burst has its own room
    std::vector<dslib::particle::ParticleObject*> bursts;
    for (dslib::Object* child : top()->getChildren())
        if (auto* b = dynamic_cast<dslib::particle::ParticleObject*>(child)) bursts.push_back(b);
    ASSERT_EQ(bursts.size(), 2u);
    dslib::particle::ParticleObject* burst = bursts.front();
    EXPECT_EQ(burst->m_particleSystem.m_capacity, VFXManager::BURST_CAPACITY);

    std::vector<std::size_t> alive;
    std::size_t most = 0;
    // The frame count rises before each update, so update n runs at frame 1000 + n and alive[n -
    // 1] holds its result. The second burst is thus seen in alive[10], at frame 1011, the first
    // frame past 1010.
    for (int update = 1; update <= 80; ++update) {
        ++dslib::RootObject::ms_frameCount;
        burst->m_particleSystem.update();
        alive.push_back(burst->m_particleSystem.m_particles.size());
        most = std::max(most, alive.back());
    }
    EXPECT_EQ(alive[4], 0u) << "nothing before the system's 6th update";
    EXPECT_EQ(alive[5], 6u) << "the first burst in its 6th update";
    EXPECT_EQ(alive[10], 12u) << "the second once frame f + 10 has passed";
    EXPECT_EQ(alive[20], 18u);
    EXPECT_EQ(alive[30], 24u);
    EXPECT_LE(most, std::size_t(VFXManager::BURST_CAPACITY));
    EXPECT_EQ(alive.back(), 6u) << "the first bursts have faded away";
}

} // namespace

} // namespace vfx_manager_test
