/*
 * Drives buttons with simulated pen touches and frames and checks the state events they send, the
 * art they show and the boxes they report. The fixture registers sprites named after a button's
 * resource plus a state suffix, and the tests recognise the art shown by comparing resource
 * loaders. A log subscribed to a button collects pairs of new and former state; taking them
 * empties the log, so each check sees just the events since the one before. One test puts its own
 * resource manager in place of the global one to check art that is kept between buttons.
 */
#include "UiTestBase.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/NewButton.h"

#include <map>

namespace button_test {

using namespace dslib;
using namespace uitest;

namespace {

// Offers two sets of art to every test: "full" has sprites for the moves between up and down,
// "plain" has just the two resting states, so its moves have nothing to play.
class ButtonTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        art("full", {{"_up", 0x00FF00FF}, {"_down", 0xFF0000FF}, {"_go_up", 0xFFFF00FF}, {"_go_down", 0x0000FFFF}});
        art("plain", {{"_up", 0x00FF00FF}, {"_down", 0xFF0000FF}});
    }
    // The loader serves as the identity of a sprite: two sprites with the same loader show the
    // same resource.
    ResourceLoader* loaderOf(const char* name) { return library.manager().getNonSafe(name).getLoader(); }
};

// Sprites by name from a factory whose contents hold still, so that the
// resource manager keeps its answers and buttons may keep the art they got.
struct SteadyArt : ResourceFactory {
    SteadyArt() : ResourceFactory("steady art") {}
    // An unknown name gives an empty reference, which is how a miss looks to the manager; a known
    // one gives a single 8 by 8 frame in its colour.
    ResourceRef<ResourceData, 0> create(const std::string& name) override
    {
        const auto colour = colours.find(name);
        if (colour == colours.end()) return {};
        testsupport::SpriteFrameSpec frame;
        frame.width = frame.height = 8;
        frame.rgba = colour->second;
        return testsupport::makeSprite({frame});
    }
    bool hasSteadyContents() const override { return true; }
    // Open to the test, so that names can be added while the manager is already using the factory.
    std::map<std::string, std::uint32_t> colours;
};

} // namespace

TEST_F(ButtonTest, EventSequenceOfATap)
{
    struct Case {
        const char* name;
        const char* art;
        // Events expected right after the pen goes down, after two frames, right after the pen
        // goes up, and after two more frames. Each pair is the new state, then the one it
        // replaced.
        std::vector<Pair> down, pressDone, up, releaseDone;
        int finalState;
    };
    // With transition art DOWN and UP arrive only after frames have passed; without it they follow
    // GO_DOWN and GO_UP within the same touch. A button without a sprite also ends in UP, but that
    // last step sends no event.
    const Case cases[] = {
        {"transition art",
         "full",
         {{State::GO_DOWN, State::UP}},
         {{State::DOWN, State::GO_DOWN}},
         {{State::GO_UP, State::DOWN}},
         {{State::UP, State::GO_UP}},
         State::UP},
        {"no transition art",
         "plain",
         {{State::GO_DOWN, State::UP}, {State::DOWN, State::GO_DOWN}},
         {},
         {{State::GO_UP, State::DOWN}, {State::UP, State::GO_UP}},
         {},
         State::UP},
        {"no sprite",
         "",
         {{State::GO_DOWN, State::UP}, {State::DOWN, State::GO_DOWN}},
         {},
         {{State::GO_UP, State::DOWN}},
         {},
         State::UP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewButton b(7, c.art, false);
        EventLog log;
        b.subscribe(&log);
        penDown(b);
        EXPECT_EQ(log.take(), c.down);
        b.update();
        // The log is taken first, so it is emptied whatever the outcome. The button without a
        // sprite is exempt from the check.
        EXPECT_TRUE(log.take().empty() || !*c.art) << "no transition end before the button is drawn";
        frame(b);
        frame(b);
        EXPECT_EQ(log.take(), c.pressDone);
        penUp(b);
        EXPECT_EQ(log.take(), c.up);
        frame(b);
        frame(b);
        EXPECT_EQ(log.take(), c.releaseDone);
        EXPECT_EQ(b.getState(), c.finalState);
        for (std::uint32_t id : log.ids)
            EXPECT_EQ(id, 7u);
    }

    // Pen up while still going down: the press completes first; a pen down
    // during the release first finishes it.
    NewButton b(1, "full", false);
    EventLog log;
    b.subscribe(&log);
    penDown(b);
    penUp(b);
    // The release finds the button in GO_DOWN, so DOWN is reported before GO_UP and a listener
    // never sees a release without its completed press.
    EXPECT_EQ(
        log.take(),
        (std::vector<Pair>{{State::GO_DOWN, State::UP}, {State::DOWN, State::GO_DOWN}, {State::GO_UP, State::DOWN}}));
    b.setId(9);
    penDown(b);
    EXPECT_EQ(log.take(), (std::vector<Pair>{{State::UP, State::GO_UP}, {State::GO_DOWN, State::UP}}));
    // Events carry the id the button has when they are sent, so a change made during the release
    // already shows.
    EXPECT_EQ(log.ids.back(), 9u);
}

TEST_F(ButtonTest, StateArtFallbacksAndRebinding)
{
    art("dis", {{"_up", 0x00FF00FF}, {"_down", 0xFF0000FF}, {"_disabled_up", 0x808080FF}});
    struct Case {
        const char* art;
        State::Type state;
        const char* shown;
    };
    // A disabled state prefers any disabled art over the matching enabled art: "dis" shows its
    // disabled up sprite even when down, though it has a down sprite. "plain" has no disabled art
    // and falls back to up or down.
    const Case cases[] = {
        {"plain", State::DOWN, "plain_down"},          {"plain", State::DISABLED_UP, "plain_up"},
        {"plain", State::DISABLED_DOWN, "plain_down"}, {"dis", State::DISABLED_DOWN, "dis_disabled_up"},
        {"plain", State::GO_DOWN, "plain_down"},       {"missing", State::UP, "tools/broken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.art) + " " + std::to_string(c.state));
        NewButton b(0, c.art, false);
        b.setState(c.state, false);
        ASSERT_NE(b.getSprite(), nullptr);
        EXPECT_EQ(b.getSprite()->getResourceLoader(), loaderOf(c.shown));
    }
    // New art while down shows the new down art at once.
    NewButton b(0, "plain", false);
    b.setState(State::DOWN, false);
    b.setResourceName("dis");
    EXPECT_EQ(b.getSprite()->getResourceLoader(), loaderOf("dis_down"));
    EXPECT_EQ(b.getState(), State::DOWN);
}

TEST_F(ButtonTest, ButtonsTakeKeptArtOnlyWhileTheManagerWouldGiveTheSame)
{
    ResourceManager steady;
    // The pointer is kept so that the test can change the colours after the manager has been given
    // the factory.
    auto* factory = new SteadyArt();
    steady.appendLoader(factory);
    const char* const names[] = {"a", "b", "c", "d", "e"};
    for (const char* name : names) {
        // The factory is asked for names with a leading slash: the button's "a" arrives as
        // "/a_up", and a key without the slash would not be found.
        factory->colours[std::string("/") + name + "_up"] = 0x00FF00FF;
        factory->colours[std::string("/") + name + "_down"] = 0xFF0000FF;
    }
    // Swaps the global resource manager for the length of the test. It is declared after steady,
    // so it is destroyed first and the global pointer is restored before steady goes away, also
    // when an ASSERT leaves the test early.
    struct Installed {
        explicit Installed(ResourceManager* manager) : previous(theDSLib->resourceManager)
        {
            theDSLib->resourceManager = manager;
        }
        ~Installed() { theDSLib->resourceManager = previous; }
        ResourceManager* previous;
    } installed(&steady);
    // Names a new button and compares its art with what the manager answers now. A button without
    // a sprite counts as a null loader, so a name without art must be null on both sides.
    auto shows = [&](const char* name, const char* suffix) {
        NewButton button(0, "", false);
        button.setResourceName(name);
        EXPECT_EQ(button.getSprite() ? button.getSprite()->getResourceLoader() : nullptr,
                  steady.getNonSafe(std::string(name) + suffix).getLoader())
            << name << suffix;
    };
    // Names in turn, more of them than are kept, and each again.
    for (int round = 0; round < 3; ++round)
        for (const char* name : {"a", "b", "c", "a", "d", "e", "b"})
            shows(name, "_up");
    ASSERT_NE(steady.getAnswersStamp(), 0u) << "the manager must keep its answers for this test";

    // Art the manager no longer holds is looked up again: the next button
    // shows the loader made anew, not the one the button before was given.
    shows("a", "_up");
    // Taken before the removal, because the check below sets the old loader against the one made
    // anew.
    const ResourceRef<ResourceData, 0> before = steady.getNonSafe("a_up");
    ASSERT_GE(steady.remove(before.getLoader()->getName(), -1), 0);
    shows("a", "_up");
    EXPECT_NE(steady.getNonSafe("a_up").getLoader(), before.getLoader());
    // And a name whose art a factory gains after it was missed.
    factory->colours["/f_up"] = 0x0000FFFF;
    shows("f", "_up");
}

TEST_F(ButtonTest, DisablingTintsWithoutDisabledArtAndSendsNothing)
{
    art("dis", {{"_up", 0x00FF00FF}, {"_disabled_up", 0x808080FF}});
    for (const char* name : {"plain", "dis"}) {
        SCOPED_TRACE(name);
        NewButton b(0, name, false);
        EventLog log;
        b.subscribe(&log);
        // The button is disabled while pressed. It must drop to DISABLED_UP without reporting it,
        // so the events of the press are taken out of the log first.
        penDown(b);
        log.take();
        b.setEnabled(false);
        EXPECT_EQ(b.getState(), State::DISABLED_UP);
        // With disabled art of its own the sprite keeps the full colour 0x7FFF; without it the
        // ordinary up sprite is tinted 0x4210.
        EXPECT_EQ(b.getSprite()->getColor(), std::string(name) == "dis" ? 0x7FFF : 0x4210);
        penUp(b);
        penDown(b);
        EXPECT_TRUE(log.take().empty()) << "a disabled button ignores the pen";
        b.setEnabled(true);
        // Enabling leads to UP, not back to the press that was cut off.
        EXPECT_EQ(b.getState(), State::UP);
        EXPECT_EQ(b.getSprite()->getColor(), 0x7FFF);
        EXPECT_TRUE(log.take().empty());
    }
}

TEST_F(ButtonTest, BoxesFollowTheSpriteFlippedAndScaled)
{
    testsupport::SpriteFrameSpec f;
    f.width = 40;
    f.height = 10;
    f.originX = -10;
    library.add("wide_up", {f});
    NewButton b(0, "wide", false);
    // An origin of -10 and a width of 40 give -10 to 30. Flipping mirrors the box about x = 0,
    // which gives -30 to 10.
    EXPECT_EQ(b.getBoundingBox(), pxBox(-10, 0, 30, 10));
    b.getSprite()->getSprite()->m_flags |= BillboardNewSprite::FLIP_H;
    EXPECT_EQ(b.getBoundingBox(), pxBox(-30, 0, 10, 10));
    b.setPosition(px(100, 50));
    b.setScale(Vec::fromRaw(8192, 8192, 4096));
    // Raw 8192 is a scale of 2, as 4096 is 1. The flipped box -30 to 10 becomes -60 to 20 and,
    // moved by 100, 40 to 120; the height of 10 becomes 50 to 70.
    EXPECT_EQ(b.getAbsBoundingBox(), pxBox(40, 50, 120, 70));
    b.setBoundingBox(pxBox(0, 0, 5, 5));
    EXPECT_EQ(b.getBoundingBox(), pxBox(0, 0, 5, 5)) << "an explicit box is the button's own";
    // The explicit box is scaled but not flipped: 0 to 5 becomes 100 to 110, where a mirrored one
    // would lie to the left of 100.
    EXPECT_EQ(b.getAbsBoundingBox(), pxBox(100, 50, 110, 60)) << "the object's absolute box, scaled";
}

TEST_F(ButtonTest, IntroHighlightAndJson)
{
    // The intro sprite makes the button start in INTRO, and the target sprite gives it a
    // highlight.
    art("fancy", {{"_up", 0x00FF00FF}, {"_target", 0xFFFFFFFF}, {"_intro", 0x0000FFFF}});
    NewButton b(0, "fancy", false);
    EXPECT_EQ(b.getState(), State::INTRO);
    ASSERT_NE(b.getHighlight(), nullptr);
    frame(b);
    EXPECT_EQ(b.getState(), State::UP) << "a one-frame intro ends at the first update";
    EXPECT_EQ(b.getSprite()->getResourceLoader(), loaderOf("fancy_up"));

    b.target();
    EXPECT_TRUE(b.getHighlight()->isVisible());
    // Ten frames are enough for the fade to reach its full 2048, and below for it to fade out and
    // hide the highlight.
    for (int i = 0; i < 10; ++i)
        frame(b);
    EXPECT_EQ(b.getHighlight()->getOpacity(), 2048);
    b.untarget();
    for (int i = 0; i < 10; ++i)
        frame(b);
    EXPECT_FALSE(b.getHighlight()->isVisible());
    b.setVisible(false);
    b.target();
    EXPECT_FALSE(b.getHighlight()->isVisible()) << "a hidden button hides its highlight";
    EXPECT_TRUE(b.isTarget());
    {
        NewButton other(0, "", false);
        // The focus is one static pointer for all components, so targeting another one takes it
        // from b. The inner scope then destroys the holder while it has the focus.
        other.target();
        EXPECT_FALSE(b.isTarget());
    }
    EXPECT_EQ(Component::ms_pTarget, nullptr) << "a destroyed component leaves no focus behind";

    NewButton j(0, "", false);
    // "fancy" has an intro and a target sprite, yet the button built this way is disabled at once
    // and gets no highlight. It has no disabled art, hence the tint checked below.
    const Json::JsonValue v = testsupport::parseJson(R"({"id": 4, "resource": "fancy", "enabled": false, "vfx": 2})");
    EXPECT_EQ(j.assignFromJsonData(&v), 1);
    EXPECT_EQ(j.getId(), 4u);
    EXPECT_EQ(j.getState(), State::DISABLED_UP);
    EXPECT_EQ(j.getHighlight(), nullptr) << "a button built from JSON has no highlight";
    EXPECT_EQ(j.getSprite()->getColor(), 0x4210);
    EXPECT_NE(j.toString().find("::<Button: [state=DISABLED_UP]>"), std::string::npos);
}

} // namespace button_test
