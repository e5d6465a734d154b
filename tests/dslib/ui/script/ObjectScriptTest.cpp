/*
 * Runs short assembled scripts against plain objects, sprite objects and null, then checks the
 * target's state and the script's local variables. Each script is loaded into a player and gets
 * one update with the target, in which it runs through to its end. Queries are observed by storing
 * their result in a local variable, which can still be read once the program has ended. Some tests
 * reuse one player for several scripts, so a later script meets the target as the earlier ones
 * left it.
 */
#include "ScriptTestBase.h"

#include "dslib/core/Object.h"
#include "dslib/render/Sprite.h"
#include "dslib/render/SpriteObject.h"
#include "dslib/ui/script/ObjectScript.h"

namespace object_script_test {

using namespace scripttest;
using dslib::basic_sVector;

namespace {

using Vec = basic_sVector<int>;

// A two-frame sprite of one tick per frame, recording its animation.
class TwoFrameSprite : public dslib::Sprite {
public:
    TwoFrameSprite() : Sprite(TYPE_BILLBOARD) {}
    unsigned getFrameCount() const override { return 2; }
    int getFrameDelay(unsigned) const override { return 1; }
    // Keeps the index as given, though 3 is more than a two-frame sprite might suggest, so the
    // test sees exactly what the script passed.
    void setAnimation(unsigned index) override { animation = index; }
    void render(const Vec&, int) override {}
    unsigned animation = 0;
};

class ObjectScriptTest : public ScriptTest {};

// Runs a one-program script on the target and answers the player.
template <typename Player>
void runOn(const std::string& source, dslib::Object* target, Player& player)
{
    // The assembled data is freed on return, so the script has to finish within the one update;
    // afterwards callers just read results or load another program.
    auto data = assemble(source);
    // A failed ASSERT leaves this function alone; the calling test still goes on to its own
    // checks.
    ASSERT_TRUE(data);
    player.load(data->program(0));
    player.update(target);
    EXPECT_FALSE(player.hasFailed());
}

TEST_F(ObjectScriptTest, PositionAndVisibilityCommands)
{
    dslib::Object o;
    // (10.5, 20.75, 3) pixels
    o.setPosition(Vec::fromRaw(10 * 4096 + 2048, 20 * 4096 + 3072, 3 * 4096));
    dslib::ObjectScript script;
    runOn("program p\n set_x 40\n end\n", &o, script);
    // One pixel is 4096 raw units. Setting x also rewrites the rest in whole pixels: y goes from
    // 20.75 to 20 and z from 3 to 0.
    EXPECT_EQ(o.getPosition(), Vec::fromRaw(40 * 4096, 20 * 4096, 0));
    runOn("program p\n set_y -7\n end\n", &o, script);
    EXPECT_EQ(o.getPosition(), Vec::fromRaw(40 * 4096, -7 * 4096, 0));

    o.setPosition(Vec::fromRaw(-2048, 5 * 4096 + 1));
    runOn("program p\n set_local x (get_x)\n set_local y (get_y)\n hide\n set_local hidden (is_visible)\n"
          " show\n set_local shown (is_visible)\n set_local one (condition (is_visible) == 1)\n end\n",
          &o, script);
    // Raw -2048 is half a pixel below zero and reads as -1, so the query rounds down; cutting off
    // the fraction would give 0.
    EXPECT_EQ(script.getLocalVar("x"), -1);
    EXPECT_EQ(script.getLocalVar("y"), 5);
    EXPECT_EQ(script.getLocalVar("hidden"), 0);
    // A visible object reads as 2, not 1, so a script has to compare with 0; the comparison with 1
    // below is false even while the object is shown.
    EXPECT_EQ(script.getLocalVar("shown"), 2);
    EXPECT_EQ(script.getLocalVar("one"), 0);
    EXPECT_TRUE(o.isVisible());
}

TEST_F(ObjectScriptTest, SpriteCommandsDriveTheSprite)
{
    dslib::SpriteObject o;
    auto* sprite = new TwoFrameSprite;
    o.adoptSprite(sprite);
    dslib::SpriteObjectScript script;
    // The odd arguments matter: 5 shows that a non-zero flip counts as on and reads back as 1, and
    // flip y is set and then cleared to show that 0 undoes it.
    runOn("program p\n set_animation 3\n play\n set_flip_x 5\n set_flip_y 1\n set_flip_y 0\n"
          " set_rotation_z -3\n set_rotation_x 2\n"
          " set_local fx (is_flip_x)\n set_local fy (is_flip_y)\n set_local rz (get_rotation_z)\n"
          " set_local rx (get_rotation_x)\n set_local playing (is_playing)\n set_local zero (op 47)\n"
          " set_x 12\n end\n",
          &o, script);
    EXPECT_EQ(sprite->animation, 3u);
    EXPECT_EQ(sprite->getFlags() & (dslib::Sprite::FLAG_MIRROR_X | dslib::Sprite::FLAG_MIRROR_Y),
              dslib::Sprite::FLAG_MIRROR_X);
    // One script unit of rotation is 256 raw units, so -3 is stored as -768.
    EXPECT_EQ(sprite->getRotation().z.raw(), -3 * 256);
    EXPECT_EQ(script.getLocalVar("fx"), 1);
    EXPECT_EQ(script.getLocalVar("fy"), 0);
    EXPECT_EQ(script.getLocalVar("rz"), -3);
    EXPECT_EQ(script.getLocalVar("rx"), 2);
    EXPECT_EQ(script.getLocalVar("playing"), 1);
    EXPECT_EQ(script.getLocalVar("zero"), 0);
    EXPECT_EQ(o.getPosition().x.raw(), 12 * 4096); // object commands still work

    // A non-looping animation that has ended reads 0 until played again.
    for (int i = 0; i < 6; ++i)
        sprite->update();
    // The first query comes before play, so it sees the ended animation; the second sees it
    // restarted within the same update.
    runOn("program p\n set_local ended (is_playing)\n play\n set_local again (is_playing)\n end\n", &o, script);
    EXPECT_EQ(script.getLocalVar("ended"), 0);
    EXPECT_EQ(script.getLocalVar("again"), 1);

    // A rotation stored between whole units reads rounded down.
    sprite->setRotation(Vec::fromRaw(0, -1, 0));
    runOn("program p\n set_local ry (get_rotation_y)\n end\n", &o, script);
    EXPECT_EQ(script.getLocalVar("ry"), -1);
}

TEST_F(ObjectScriptTest, SpriteCommandsOnOtherTargetsAreIgnored)
{
    dslib::Object plain;
    dslib::SpriteObject empty; // no sprite
    // r starts at 9 so that the 0 expected later proves that the flip query stored a result,
    // rather than leaving the variable alone.
    const char* source =
        "program p\n set_local r 9\n set_animation 2\n play\n set_flip_x 1\n set_rotation_x 4\n"
        " set_local r (is_flip_x)\n set_local p (is_playing)\n show\n set_local v (is_visible)\n end\n";
    for (dslib::Object* target : {&plain, static_cast<dslib::Object*>(&empty), static_cast<dslib::Object*>(nullptr)}) {
        SCOPED_TRACE(target ? target->toString() : "null");
        dslib::SpriteObjectScript script;
        runOn(source, target, script);
        EXPECT_EQ(script.getLocalVar("r"), 0);
        EXPECT_EQ(script.getLocalVar("p"), 0);
        // Visibility belongs to the plain object, so it works without a sprite; with no target at
        // all the query gives 0.
        EXPECT_EQ(script.getLocalVar("v"), target ? 2 : 0);
        EXPECT_FALSE(script.isRunning());
    }
}

} // namespace

} // namespace object_script_test
