/*
 * Runs a motion player that has no motion data through ten tree updates and checks that its frame
 * stays at 0 and its command callback is not called; the rewind, render and texture calls that
 * follow only have to return.
 */
#include "SceneTestBase.h"

#include "dslib/scene/MotionPlayer.h"

namespace motion_player_test {

using namespace scenetest;

namespace {

TEST(MotionPlayerTest, WithoutMotionDataNothingMovesOrDraws)
{
    dslib::Object root;
    auto* player = new dslib::MotionPlayer;
    player->setFlag(dslib::Object::FLAG_OWNED, true);
    root.add(player);
    player->init();
    player->loadCutscene("intro");
    player->setLooping(true);
    int calls = 0;
    // A lambda without captures can still reach the local counter through a static pointer.
    static int* seen = &calls;
    player->setCommandCallback([](const void*) { ++*seen; });
    for (int i = 0; i < 10; ++i)
        root.updateTree();
    EXPECT_EQ(player->getFrame(), 0u);
    EXPECT_FALSE(player->hasMotion());
    EXPECT_EQ(calls, 0);
    player->rewind();
    player->render();
    dslib::Viewport().render();
    dslib::MotionTexture texture;
    texture.init("frame");
    texture.setFrame(3);
    texture.bind();
    texture.unbind();
    texture.deinit();
}

} // namespace

} // namespace motion_player_test
