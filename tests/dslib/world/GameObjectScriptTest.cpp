// The world object's script player: object commands move a world object
// through its own setPosition, so the partition follows the script.

#include "WorldFixture.h"

#include "dslib/ui/script/ScriptData.h"
#include "dslib/world/GameObjectScript.h"
#include "lib/ScriptAssembler.h"

namespace game_object_script_test {

using namespace dslib;
using namespace worldtest;

namespace {

class GameObjectScriptTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        ScriptPlayer::ms_globalVariables.clear();
    }
};

TEST_F(GameObjectScriptTest, ScriptedMovesRefileTheWorldObject)
{
    sp().loadLevel(512, 256);
    Body body(16, 16);
    body.setPosition(px(10, 10));
    const SpacePartition::PositionKey before = body.getPartitionKey();
    ASSERT_TRUE(before.valid);

    const writer::Bytes bytes = writer::assembleScript(
        "program p\n set_x 300\n set_y 140\n set_local x (get_x)\n set_flip_x 1\n set_local f (is_flip_x)\n"
        " hide\n end\n",
        "move.script");
    auto data = ScriptData::load(bytes.data(), bytes.size());
    ASSERT_TRUE(data);
    GameObjectScript script(data->program(0));
    script.update(&body);
    EXPECT_FALSE(script.hasFailed());

    EXPECT_EQ(body.getPosition(), px(300, 140));
    EXPECT_EQ(body.getPartitionKey(), (SpacePartition::PositionKey{2, 1, 0, 1}));
    EXPECT_EQ(sp().getCell(body.getPartitionKey())->count(&body), 1u);
    EXPECT_TRUE(sp().getCell(before)->empty());
    EXPECT_EQ(script.getLocalVar("x"), 300);
    // A world object is no sprite object: sprite commands do nothing and answer 0.
    EXPECT_EQ(script.getLocalVar("f"), 0);
    EXPECT_FALSE(body.isVisible());
    EXPECT_FALSE(body.getWorldFlags() & GameObject::WF_GAME_VISIBLE);
}

} // namespace

} // namespace game_object_script_test
