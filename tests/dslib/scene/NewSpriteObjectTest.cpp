/*
 * Checks sprite objects on small sprites built in memory: how updates step an animation, how
 * binding holds and releases a resource, how boxes follow frame, pivot and scale, and how settings
 * arrive from a sprite's parameter block or from JSON. Most state hangs on the bound resource, so
 * the tests bind first and then play, scale or query. The frame time and the sound hook are
 * statics shared by all sprite objects, and the tests that depend on them set them themselves.
 */
#include "SceneTestBase.h"

#include "dslib/data/ResourceLoader.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/scene/NewSpriteObject.h"
#include "support/TextFixtures.h"

#include <memory>

namespace new_sprite_object_test {

using dslib::NewSpriteObject;
using testsupport::SpriteFrameSpec;
using namespace scenetest;

namespace {

// Builds one frame per duration and leaves everything else at the spec's defaults, which give a 16
// by 16 picture.
std::vector<SpriteFrameSpec> frames(std::initializer_list<int> durations)
{
    std::vector<SpriteFrameSpec> out;
    for (int d : durations) {
        SpriteFrameSpec f;
        f.duration = std::uint16_t(d);
        out.push_back(f);
    }
    return out;
}

class NewSpriteObjectTest : public SceneTest {};

} // namespace

// Each row plays one sprite from the start and lists the frame expected after every update, then
// the flags left at the end.
TEST_F(NewSpriteObjectTest, SteppingTable)
{
    struct Case {
        const char* name;
        std::vector<int> durations;
        bool loop, reverse;
        int frameTime;
        bool useFrameTime;
        int updates;
        std::vector<int> framesSeen; // after each update
        int flagsAfter;
    };
    // With durations 2, 2, 2 and one tick per update, the first update uses up half of frame 0,
    // the second moves to frame 1, the fourth to frame 2 and the sixth ends the run. A one-shot
    // then stays on its last frame with all flags cleared; a loop returns to frame 0 and gains
    // ANIM_LOOPED. A single frame does not keep playing even when a loop is asked for, and
    // durations of 0 must not trap an update in endless stepping.
    const Case cases[] = {
        {"one-shot 2,2,2", {2, 2, 2}, false, false, 1, true, 6, {0, 1, 1, 2, 2, 2}, 0},
        {"looping 2,2,2",
         {2, 2, 2},
         true,
         false,
         1,
         true,
         6,
         {0, 1, 1, 2, 2, 0},
         NewSpriteObject::ANIM_PLAYING | NewSpriteObject::ANIM_LOOPING | NewSpriteObject::ANIM_LOOPED},
        {"reverse one-shot", {2, 2, 2}, false, true, 1, true, 6, {2, 1, 1, 0, 0, 0}, 0},
        {"frame time 5", {2, 2, 2}, false, false, 5, true, 1, {2}, NewSpriteObject::ANIM_PLAYING},
        {"frame time ignored", {2, 2, 2}, false, false, 5, false, 2, {0, 1}, NewSpriteObject::ANIM_PLAYING},
        {"one frame", {3}, true, false, 1, true, 2, {0, 0}, NewSpriteObject::ANIM_LOOPED},
        {"zero durations looping",
         {0, 0, 0},
         true,
         false,
         1,
         true,
         3,
         {0, 0, 0},
         NewSpriteObject::ANIM_PLAYING | NewSpriteObject::ANIM_LOOPING | NewSpriteObject::ANIM_LOOPED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> d = c.durations;
        std::vector<SpriteFrameSpec> specs;
        for (int v : d) {
            SpriteFrameSpec f;
            f.duration = std::uint16_t(v);
            specs.push_back(f);
        }
        NewSpriteObject o(testsupport::makeSprite(specs));
        o.setUseFrameTime(c.useFrameTime);
        o.playAnim(c.loop, c.reverse);
        // The frame time is one static for all objects, so every row sets its own and none runs
        // with the value of the row before.
        dslib::RootObject::ms_frameTime = std::uint8_t(c.frameTime);
        for (int i = 0; i < c.updates; ++i) {
            o.update();
            EXPECT_EQ(int(o.getFrame()), c.framesSeen[std::size_t(i)]) << "update " << i + 1;
        }
        EXPECT_EQ(o.getAnimFlags(), c.flagsAfter);
        if (std::string(c.name) == "frame time 5") {
            // Five ticks use up frame 0 (2) and frame 1 (2) and one tick of frame 2, which leaves
            // 1 of its 2.
            EXPECT_EQ(o.getTimeLeft(), 1);
        }
    }
}

TEST_F(NewSpriteObjectTest, ReversePlayAfterAForwardEndHoldsTheLastFrameFirst)
{
    NewSpriteObject o(testsupport::makeSprite(frames({2, 2, 2})));
    o.playAnim(false, false);
    for (int i = 0; i < 6; ++i)
        o.update();
    // The second run is only a fair test if the first has really ended, on frame 2.
    ASSERT_FALSE(o.isAnimPlaying());
    o.playAnim(false, true);
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        o.update();
        seen.push_back(int(o.getFrame()));
    }
    // The reverse run gives frame 2 its full two ticks again: one update stays on it, the second
    // steps to 1, the fourth to 0.
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 1, 0, 0, 0}));
    EXPECT_FALSE(o.isAnimPlaying());
    // Paused: no stepping; stop clears every flag but keeps the frame.
    o.playAnim(true, false);
    o.pauseAnim();
    o.update();
    EXPECT_EQ(o.getFrame(), 0u);
    // Still the full duration of frame 0: the paused update took nothing from it.
    EXPECT_EQ(o.getTimeLeft(), 2);
    o.stopAnim();
    EXPECT_EQ(o.getAnimFlags(), 0);
}

TEST_F(NewSpriteObjectTest, BindingHoldsExactlyOneLoadAndUnbindsOnRebindAndDestruction)
{
    auto first = library.add("sprites/a", frames({1, 1}));
    auto second = library.add("sprites/b", frames({4}));
    {
        // The inner block ends the object's life before the test does, so the count read after it
        // shows what destruction released.
        NewSpriteObject o(first);
        EXPECT_EQ(first.getLoader()->getLoadCount(), 1);
        // Binding the same resource again must not add a second load, which a single unbind would
        // leave behind.
        o.setResource(first, false); // the same resource: nothing changes
        EXPECT_EQ(first.getLoader()->getLoadCount(), 1);
        o.playAnim(true, false);
        o.setResource("sprites/b", false);
        EXPECT_EQ(first.getLoader()->getLoadCount(), 0);
        EXPECT_EQ(second.getLoader()->getLoadCount(), 1);
        EXPECT_TRUE(o.isAnimPlaying()) << "binding keeps the animation state";
        // The playing flag survives the rebind, but the timer now holds the duration of the new
        // sprite's first frame.
        EXPECT_EQ(o.getTimeLeft(), 4);
    }
    EXPECT_EQ(second.getLoader()->getLoadCount(), 0);

    // A missing name binds the placeholder; an empty handle binds nothing.
    NewSpriteObject missing{dslib::ResourceRef<dslib::ResourceData, 0>()};
    missing.setResource("sprites/none", true);
    // The object holds the library's placeholder itself, so an unknown name still gives it
    // something to draw.
    EXPECT_EQ(missing.getResourceLoader(), library.broken().getLoader());
    missing.setResource(dslib::ResourceRef<dslib::ResourceData, 0>(), true);
    EXPECT_EQ(missing.getResourceLoader(), nullptr);
    // With nothing bound there is no frame to play: the request to play is dropped, the update
    // does nothing and the box is empty.
    missing.playAnim(true, false);
    missing.update();
    EXPECT_FALSE(missing.isAnimPlaying());
    EXPECT_EQ(missing.getBoundingBox(), dslib::basic_sBox<int>());

    // A resource that is not a sprite is refused and not left loaded.
    dslib::ResourceRef<dslib::ResourceData, 0> font(testsupport::binaryResource(testsupport::makeTestFont()));
    NewSpriteObject wrongKind(font);
    EXPECT_EQ(wrongKind.getResourceLoader(), nullptr);
    // A refused resource has to be back at a count of 0, or it would stay loaded with no object
    // left to release it.
    EXPECT_EQ(font.getLoader()->getLoadCount(), 0);
}

TEST_F(NewSpriteObjectTest, BoxesFollowFramesPivotAndScale)
{
    std::vector<SpriteFrameSpec> specs(2);
    specs[0].width = 16;
    specs[0].height = 16;
    specs[1].width = 24;
    specs[1].height = 8;
    specs[1].originX = 2;
    specs[1].originY = 3;
    NewSpriteObject o(testsupport::makeSprite(specs));
    const dslib::basic_sBox<int> first(px(0, 0), px(16, 16));
    // The const reference picks the const overload of getBoundingBox, which works the box out from
    // the current frame on each call. The non-const overload remembers its first answer.
    const NewSpriteObject& c = o;
    EXPECT_EQ(c.getBoundingBox(), first);
    o.setFrame(1);
    EXPECT_EQ(c.getBoundingBox(), dslib::basic_sBox<int>(px(2, 3), px(26, 11))) << "const follows the frame";
    // Back to frame 0 before the first non-const query, because that query fixes the box that
    // later ones return.
    o.setFrame(0);
    EXPECT_EQ(o.getBoundingBox(), first);
    o.setFrame(1);
    EXPECT_EQ(o.getBoundingBox(), first) << "non-const keeps the first query's frame";

    o.setFrame(0);
    o.getSprite()->m_pivot = px(8, 8);
    o.setScale(raw(8192, 8192, 4096));
    o.setPosition(px(100, 50));
    // Corners are taken relative to the pivot, scaled and then moved: x runs from 100 + (0 - 8) *
    // 2 = 84 to 100 + (16 - 8) * 2 = 116, y from 50 - 16 = 34 to 50 + 16 = 66.
    EXPECT_EQ(o.getAbsBoundingBox(), dslib::basic_sBox<int>(px(84, 34), px(116, 66)));
    EXPECT_EQ(o.getTouchBox(), o.getAbsBoundingBox());
    o.setScale(raw(-4096, 4096, 4096));
    const auto flipped = o.getAbsBoundingBox();
    // A negative scale mirrors the corners without sorting them: min.x is 100 + (0 - 8) * -1 = 108
    // and max.x is 92. Code that reads this box cannot rely on min being the smaller.
    EXPECT_GT(flipped.min.x.raw(), flipped.max.x.raw());
    EXPECT_EQ(flipped.min.x.raw(), px(108, 0).x.raw());

    // Scale and rotation flags follow what was set.
    EXPECT_TRUE(o.getSprite()->m_flags & dslib::BillboardNewSprite::APPLY_SCALE);
    // Only x and y decide whether scaling is applied; with both at 4096, a z of 9999 does not
    // count.
    o.setScale(raw(4096, 4096, 9999));
    EXPECT_FALSE(o.getSprite()->m_flags & dslib::BillboardNewSprite::APPLY_SCALE);
    o.setRotation(raw(0, 0, 1));
    EXPECT_TRUE(o.getSprite()->m_flags & dslib::BillboardNewSprite::APPLY_ROTATION);

    struct Pivot {
        NewSpriteObject::PivotType type;
        Vec expected;
    };
    // Expected pivots follow from frame 0, which is 16 by 16 and was selected above.
    const Pivot pivots[] = {{NewSpriteObject::PIVOT_ORIGIN, px(0, 0)},
                            {NewSpriteObject::PIVOT_RIGHT, px(16, 0)},
                            {NewSpriteObject::PIVOT_BOTTOM, px(0, 16)},
                            {NewSpriteObject::PIVOT_BOTTOM_RIGHT, px(16, 16)},
                            {NewSpriteObject::PIVOT_CENTRE, px(8, 8)}};
    for (const Pivot& p : pivots) {
        SCOPED_TRACE(int(p.type));
        o.setCenter(p.type);
        EXPECT_EQ(o.getSprite()->m_pivot, p.expected);
    }
}

TEST_F(NewSpriteObjectTest, ParameterBlockKeys)
{
    using writer::rdtParamBox;
    using writer::rdtParamByte;
    using writer::rdtParamPoint;
    // The last two numbers of an entry are its keys: the frame, then an order within that frame.
    // Bounds keyed -1 apply to the whole sprite, but an attack box keyed -1 shows up on no frame.
    // "Center" is matched here and "center" in the JSON test, so the case of the name does not
    // matter.
    const std::vector<writer::RdtParam> params = {
        rdtParamPoint("Center", 5, 6, -1, -1),
        rdtParamBox("bounds", 1, 2, 10, 20, -1, -1),
        rdtParamByte("looping", 1, -1, -1),
        rdtParamBox("attackbox", 0, 0, 4, 4, 1, 7),
        rdtParamBox("attackbox", 1, 1, 2, 2, 1, 3),
        rdtParamBox("attackbox", 9, 9, 9, 9, -1, -1),
        rdtParamBox("vulnerablebox", 2, 2, 6, 6, 0, 0),
    };
    // The final true makes the constructor read the block, so pivot, bounds and looping are in
    // place without another call.
    NewSpriteObject o(testsupport::makeSprite(frames({1, 1}), params), NewSpriteObject::TYPE_BILLBOARD, true);
    EXPECT_EQ(o.getSprite()->m_pivot, px(5, 6));
    EXPECT_EQ(o.getObjectFlags(),
              NewSpriteObject::OBJ_USE_FRAME_TIME | NewSpriteObject::OBJ_BOX_VALID | NewSpriteObject::OBJ_CENTRE_SET);
    o.setFrame(1);
    // Boxes in the block are a corner and a size: (1, 2) with 10 by 20 ends at (11, 22).
    EXPECT_EQ(o.getBoundingBox(), dslib::basic_sBox<int>(px(1, 2), px(11, 22))) << "bounds hold on every frame";
    EXPECT_TRUE(o.getAnimFlags() & NewSpriteObject::ANIM_LOOPING);

    // Frame 0 has no attack box, frame 1 two, ordered by their second key.
    o.setFrame(0);
    EXPECT_EQ(o.getAttackBoxCount(), 0u);
    EXPECT_EQ(o.getAttackBox(), dslib::basic_sBox<int>());
    EXPECT_EQ(o.getVulnerableBoxCount(), 1u);
    o.setFrame(1);
    EXPECT_EQ(o.getAttackBoxCount(), 2u);
    o.setPosition(px(10, 10));
    // Box (1,1)-(3,3) moved by the pivot (5,6) and the position.
    EXPECT_EQ(o.getAttackBox(), dslib::basic_sBox<int>(px(6, 5), px(8, 7)));
    EXPECT_EQ(o.getVulnerableBoxCount(), 0u);
    // Frame 7 lies past the two frames of the sprite, and the box queries must answer with
    // nothing.
    o.setFrame(7);
    EXPECT_EQ(o.getAttackBoxCount(), 0u);
    EXPECT_EQ(o.getAttackSelBox(), dslib::basic_sBox<int>());

    // playAnimUsingDefaults follows "looping".
    o.playAnimUsingDefaults(false);
    EXPECT_TRUE(o.getAnimFlags() & NewSpriteObject::ANIM_LOOPING);

    // Damaged values: wrong kinds and negative sizes leave the defaults.
    const std::vector<writer::RdtParam> damaged = {
        rdtParamByte("center", 5, -1, -1),
        rdtParamBox("bounds", 0, 0, -4, 8, -1, -1),
        rdtParamPoint("looping", 1, 1, -1, -1),
        rdtParamPoint("attackbox", 1, 1, 0, 0),
    };
    NewSpriteObject bad(testsupport::makeSprite(frames({1}), damaged), NewSpriteObject::TYPE_BILLBOARD, true);
    EXPECT_EQ(bad.getSprite()->m_pivot, Vec());
    EXPECT_EQ(bad.getObjectFlags(), NewSpriteObject::OBJ_USE_FRAME_TIME);
    // Bounds with a width of -4 are dropped, so the box falls back to the frame's own 16 by 16.
    EXPECT_EQ(bad.getBoundingBox(), dslib::basic_sBox<int>(px(0, 0), px(16, 16)));
    EXPECT_FALSE(bad.getAnimFlags() & NewSpriteObject::ANIM_LOOPING);
    EXPECT_EQ(bad.getAttackBoxCount(), 0u);
}

TEST_F(NewSpriteObjectTest, SoundTriggersReadThroughTheTitleHook)
{
    const std::vector<writer::RdtParam> params = {
        writer::rdtParamText("sfxtrigger", "boing;3;4", 1, 0),
        writer::rdtParamText("sfxtrigger", "unknown 1 2", 1, 1),
        writer::rdtParamText("sfxtrigger", "boing 1", 0, 0),
    };
    NewSpriteObject o(testsupport::makeSprite(frames({1, 1}), params));
    // Without a hook no name can be turned into a sound, so nothing is stored. The same call is
    // repeated once the hook is there.
    o.loadSFXParams();
    EXPECT_TRUE(o.getSoundTriggers().empty()) << "no hook installed";
    NewSpriteObject::ms_pSFXTableFunc = [](const std::string& name) { return name == "boing" ? 42 : -1; };
    o.loadSFXParams();
    // The hook is cleared before the ASSERT, which returns from the test when it fails and would
    // otherwise leave the hook set for later tests.
    NewSpriteObject::ms_pSFXTableFunc = nullptr;
    // One entry of three remains: "boing;3;4" on frame 1. The hook answers -1 for "unknown", and
    // "boing 1" brings one number instead of two. The count is asserted because element 0 is read
    // next.
    ASSERT_EQ(o.getSoundTriggers().size(), 1u);
    const auto& t = o.getSoundTriggers()[0];
    EXPECT_EQ(t.sound, 42);
    EXPECT_EQ(t.frame, 1);
    EXPECT_EQ(t.first, 3);
    EXPECT_EQ(t.second, 4);
    EXPECT_TRUE(o.getObjectFlags() & NewSpriteObject::OBJ_SOUND_TRIGGERS);
}

TEST_F(NewSpriteObjectTest, JsonKeys)
{
    // Only this sprite has a centre in its block, so a pivot of (3, 3) shows that the parameters
    // were read.
    library.add("sprites/one", frames({2, 2, 2}), {writer::rdtParamPoint("center", 3, 3, -1, -1)});
    library.add("sprites/two", frames({5, 5}));
    struct Case {
        const char* name;
        const char* json;
        const char* bound;
        bool pivotRead;
        bool playing;
        Vec scale;
    };
    // In the template row the inheritable part is applied first: it binds the first sprite and
    // starts it. The object's own key then binds the second, and the animation goes on playing.
    // The row that asks to play with nothing bound stays stopped.
    const Case cases[] = {
        {"resource only", R"({"resource": "sprites/one"})", "sprites/one", false, false, dslib::VECTOR_ONES},
        {"with params", R"({"resource": "sprites/one", "loadParams": true})", "sprites/one", true, false,
         dslib::VECTOR_ONES},
        {"scale", R"({"resource": "sprites/one", "scale": [2, 2, 1]})", "sprites/one", false, false,
         raw(8192, 8192, 4096)},
        {"play before a resource", R"({"playAnim": true})", nullptr, false, false, dslib::VECTOR_ONES},
        {"template first",
         R"({"inheritable": {"resource": "sprites/one", "playAnim": true}, "resource": "sprites/two"})", "sprites/two",
         false, true, dslib::VECTOR_ONES},
        {"unknown name", R"({"resource": "sprites/missing", "vfx": 9})", "tools/broken", false, false,
         dslib::VECTOR_ONES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewSpriteObject o{dslib::ResourceRef<dslib::ResourceData, 0>()};
        const dslib::Json::JsonValue v = testsupport::parseJson(c.json);
        // The result is 1 even when the resource is unknown or a key such as "vfx" is not used;
        // only the null value at the end of the test gives 0.
        EXPECT_EQ(o.assignFromJsonData(&v), 1);
        const dslib::ResourceLoader* expected = c.bound ? library.manager().getNonSafe(c.bound).getLoader() : nullptr;
        EXPECT_EQ(o.getResourceLoader(), expected);
        EXPECT_EQ(o.getSprite()->m_pivot == px(3, 3), c.pivotRead);
        EXPECT_EQ(o.isAnimPlaying(), c.playing);
        EXPECT_EQ(o.getFrame(), 0u);
        EXPECT_EQ(o.getScale(), c.scale);
    }
    NewSpriteObject o{dslib::ResourceRef<dslib::ResourceData, 0>()};
    EXPECT_EQ(o.assignFromJsonData(nullptr), 0);
}

} // namespace new_sprite_object_test
