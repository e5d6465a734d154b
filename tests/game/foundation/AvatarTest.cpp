// The companion as the child's avatar, owned by the player object: spawned
// once from the hub's record onto the top screen, asked for its place and
// facing, and given back to its parent for deletion.

#include <gtest/gtest.h>

#include "HudFixture.h"
#include "dslib/world/LevelData.h"
#include "game/foundation/Klomper.h"

namespace avatar_test {

namespace {

using hudtest::px;

// Checks the calls that the player object forwards to its avatar, first with none present and then
// through one full life. The avatar's address is kept beside the player's own pointer, because the
// player lets go of it before its parent screen deletes it. Art for every animation row and both
// poof effects is made in SetUp(), after the base fixture is ready.
class Avatar : public hudtest::HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        for (const auto& row : game::KlomperAnimationData)
            art(std::string("characters/klomper/") + row.suffix, 0x20A040FF, 16, 24);
        art(game::KLOMPER_POOF_EFFECT, 0xFFFFFFFF);
        art(game::KLOMPER_POOF_EFFECT_SPECIAL, 0xFFFFFFFF);
    }
};

// Getters return zero positions, an empty box or false, and the other calls must return without
// creating an avatar.
TEST_F(Avatar, EveryCallIsNeutralWithoutAnAvatar)
{
    EXPECT_EQ(player->getAbsPosition(), px(0, 0));
    EXPECT_EQ(player->getPlayerAbsBoundingBox(), dslib::basic_sBox<int>());
    EXPECT_FALSE(player->getFlipX());
    EXPECT_FALSE(player->onGround());
    player->setPosition(px(5, 5));
    player->disableMovement();
    player->enableMovement();
    player->cleanUpAvatar();
    EXPECT_EQ(player->m_avatar, nullptr);
}

TEST_F(Avatar, SpawnedOnceOnTheTopScreenAndHandedToItsParentToDelete)
{
    dslib::SpawnObject spawn;
    spawn.x = 40;
    spawn.y = 100;
    player->spawnKlomper(&spawn, 1000);
    game::Klomper* avatar = player->m_avatar;
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->getParent(), &topScreen());
    EXPECT_EQ(avatar->getCameraIndex(), 1);
    EXPECT_EQ(player->getAbsPosition(), px(40, 100));

    // The changed x makes this a different request, yet the existing avatar must be kept rather
    // than replaced.
    spawn.x = 70;
    player->spawnKlomper(&spawn, 1000);
    EXPECT_EQ(player->m_avatar, avatar) << "a second spawn keeps the avatar";

    player->setPosition(px(60, 90));
    EXPECT_EQ(player->getAbsPosition(), px(60, 90));
    player->disableMovement();
    EXPECT_TRUE(avatar->isMovementDisabled());
    player->enableMovement();
    EXPECT_FALSE(avatar->isMovementDisabled());

    // The player's pointer is cleared at once, but the object only gets marked, so its flags can
    // still be read. After updateTree() the local pointer must not be used.
    player->destroyKlomper();
    EXPECT_EQ(player->m_avatar, nullptr);
    EXPECT_TRUE(avatar->getFlags() & dslib::Object::FLAG_REMOVE_PENDING);
    EXPECT_TRUE(avatar->getFlags() & dslib::Object::FLAG_OWNED);
    topScreen().updateTree();
    EXPECT_TRUE(topScreen().getChildren().empty()) << "the screen removed and deleted it";
}

} // namespace

} // namespace avatar_test
