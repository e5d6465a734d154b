// A small cutscene played by a game state on the engine's real frame loop:
// the whole service table, the input hub fed by a touch script, the touch
// dispatch that presses its button, the wiper, backgrounds and drawing on
// Mesa. The script taps through its texts, presses its button and lets it
// run to its end.

#include "CutsceneFixture.h"

#include "../../world/EngineLoop.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/Sound.h"
#include "dslib/data/FileMan.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/Screens.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/LabelledButtons.h"
#include "dslib/ui/NewLabel.h"
#include "lib/IbitWriter.h"
#include "port/Display.h"
#include "support/TextFixtures.h"

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>
#include <vector>

namespace demo_cutscene_test {

using namespace dslib;
using namespace cutscenetest;

namespace {

// The demo: a white cover lifts off a sky, a hero holds still while a
// speech bubble pages through two taps, a button waits for a press, the screen
// wipes out and back in, and the scene ends.
class DemoCutscene : public CutsceneImpl {
public:
    DemoCutscene() : CutsceneImpl(1, "demo/prompt", 3) {}

    void update() override
    {
        ++frame;
        if (!preUpdate()) return;
        ranAt.emplace(segment(), frame);
        switch (segment()) {
        case 0:
            fadeBg("bg/sky", "ui/coverPixel", SCREEN_CHOICE_1, false, true, 0, 16, 0x7FFF, 20000);
            addNew<NewSpriteObject>("hero", "demo/hero", px(60, 140), SCREEN_CHOICE_1);
            delayAnim("hero", 40);
            advance(20, WAIT_FRAMES);
            break;
        case 1: {
            MenuButton* bubble = addBubble("speech", "demo/bubble", px(150, 50), "fonts/test", SCREEN_CHOICE_1);
            bubble->getLabel().setText(
                L"ONCE UPON A TIME THERE WAS A LETTER THAT LOVED TO DANCE ALL DAY LONG IN THE SUN");
            advance(0, TAP_TO_CONTINUE);
            break;
        }
        case 2:
            delObj("speech");
            addButton("ok", "demo/ok", px(200, 150), &onOk, SCREEN_CHOICE_1, DROP_DURING_DELAY);
            advance(30, WAIT_FOR_EVENT);
            break;
        case 3:
            wipeOutScreen(SCREEN_CHOICE_1, Wiper::FADE_BLACK);
            advance(0, WAIT_FOR_WIPE);
            break;
        case 4:
            clearObjs();
            wipeInScreen(SCREEN_CHOICE_1, Wiper::FADE_BLACK);
            advance(0, WAIT_FOR_WIPE);
            break;
        case 5: advance(0, NO_DELAY); break;
        default: break; // the end: nothing more to run
        }
        postUpdate();
    }

    // A press runs the waiting segment 10 frames later.
    static void onOk(ButtonState::Type state, CutsceneImpl* cutscene)
    {
        if (state == ButtonState::GO_DOWN) cutscene->jumpToSegment(cutscene->segment(), 10, WAIT_FRAMES);
    }

    int frame = 0;
    std::map<unsigned, int> ranAt; // first run of each segment
};

DemoCutscene* g_demo = nullptr;

struct DemoState : GameState {
    static const GameStateID ID;
    DemoState()
    {
        theDSLib->screens->init(SCREENS_ONE_FULL, 0);
        theDSLib->bgManager->init(BGSpec(SCREEN_CHOICE_1, BGSpec::PRESET_TILED),
                                  BGSpec(SCREEN_CHOICE_0, BGSpec::PRESET_TILED));
        m_cutscene = std::make_unique<DemoCutscene>();
        g_demo = m_cutscene.get();
    }
    ~DemoState() override { g_demo = nullptr; }
    void update() override { m_cutscene->update(); }
    GameStateID getId() const override { return ID; }

private:
    std::unique_ptr<DemoCutscene> m_cutscene;
};
const GameStateID DemoState::ID = GameState::initAndGetId<DemoState>(false, "DemoCutsceneState");

struct AfterState : GameState {
    static const GameStateID ID;
    AfterState() { theDSLib->screens->init(SCREENS_ONE_FULL, 0); }
    GameStateID getId() const override { return ID; }
};
const GameStateID AfterState::ID = GameState::initAndGetId<AfterState>(false, "AfterCutsceneState");

writer::RgbaImage sky()
{
    writer::RgbaImage p(320, 240);
    for (unsigned y = 0; y < 240; ++y)
        for (unsigned x = 0; x < 320; ++x) {
            std::uint8_t* c = p.at(x, y);
            c[0] = 90;
            c[1] = std::uint8_t(150 + y / 4);
            c[2] = 230;
            c[3] = 255;
        }
    return p;
}

class DemoCutsceneLoop : public worldtest::EngineLoop<DemoState> {
protected:
    void beforeGame() override
    {
        pen = new ScriptedPen();
        table.input->registerInputSource(Ref<InputSource>(pen));
        picture = writer::buildIbit(sky());
        ASSERT_TRUE(table.fileMan->registerRamFile("bg/sky.ibit", picture.data(), std::uint32_t(picture.size())));
    }
    void SetUp() override
    {
        // A screen left faded out by an earlier test would skip the wipes.
        DSLIBI_SetScreenBrightness(0);
        EngineLoop::SetUp();
        if (!services) return;
        library = std::make_unique<testsupport::SpriteLibrary>();
        library->addFont("fonts/test", testsupport::makeTestFont());
        testsupport::SpriteFrameSpec f;
        f.width = f.height = 1;
        library->add("ui/coverPixel", {f});
        f.width = 24;
        f.height = 40;
        f.rgba = 0xF08020FF;
        f.duration = 8;
        testsupport::SpriteFrameSpec g = f;
        g.rgba = 0xC04010FF;
        library->add("demo/hero", {f, g});
        f.width = 112; // 18 letters a line
        f.height = 24; // two lines a page
        f.rgba = 0xF8F4E8FF;
        f.duration = 1;
        library->add("demo/bubble_up", {f}, {writer::rdtParamPoint("center", 56, 12, -1, -1)});
        f.width = 40;
        f.height = 20;
        f.rgba = 0x30C050FF;
        library->add("demo/ok_up", {f});
        f.rgba = 0x208030FF;
        library->add("demo/ok_down", {f});
        f.width = f.height = 12;
        f.rgba = 0xFFFFFFFF;
        library->add("demo/prompt", {f});
    }
    void TearDown() override
    {
        if (game) {
            game->exitGame();
            game = nullptr;
        }
        library.reset();
        EngineLoop::TearDown();
        DSLIBI_SetScreenBrightness(0);
    }
    // A frame with the pen at (x, y), or up.
    void step(int x = -1, int y = -1)
    {
        pen->next = {x, y};
        frame();
    }
    // A tap: one frame down, one up.
    void tap(int x, int y)
    {
        step(x, y);
        step();
    }

    ScriptedPen* pen = nullptr;
    std::vector<std::uint8_t> picture;
    std::unique_ptr<testsupport::SpriteLibrary> library;
};

} // namespace

TEST_F(DemoCutsceneLoop, ATouchScriptPlaysTheCutsceneToItsEnd)
{
    step();
    ASSERT_NE(g_demo, nullptr);
    DemoCutscene& demo = *g_demo;
    EXPECT_EQ(table.bgManager->getLayer(0)->getImageWidth(), 320u) << "the sky is set at once under the cover";
    const int soundsBefore = table.sound->getPlayRequests();

    // The touch script: frame number -> pen position for that frame.
    std::map<int, std::pair<int, int>> script;
    for (int f : {10, 30, 34, 38}) // too early, then three taps through the bubble
        script[f] = {150, 100};
    for (int f : {45, 46, 75, 76, 77}) // the button during its guard time, then a press
        script[f] = {215, 160};
    NewSpriteObject* hero = demo.getNSO("hero");
    ASSERT_NE(hero, nullptr);
    for (int f = demo.frame + 1; f <= 130; ++f) {
        const auto it = script.find(f);
        if (it == script.end())
            step();
        else
            step(it->second.first, it->second.second);
        if (f == 25) {
            EXPECT_FALSE(hero->isActive()) << "the hero holds still for 40 frames";
            EXPECT_TRUE(testsupport::matchesGolden(
                context->readPixels(), testsupport::sourcePath("dslib/ui/cutscene/golden/demo_bubble.png"), 8));
        }
        if (f == 45) {
            EXPECT_TRUE(hero->isAnimPlaying());
        }
    }
    // Segment 3 waits for the button: its press runs it 10 frames later; the
    // wipe-out and the wipe-in each hold the next segment until they end.
    const std::map<unsigned, int> expected = {{0, 1}, {1, 22}, {2, 39}, {3, 85}, {4, 101}, {5, 117}, {6, 118}};
    EXPECT_EQ(demo.ranAt, expected);
    EXPECT_EQ(table.sound->getPlayRequests() - soundsBefore, 3) << "one tap sound per tap on the prompt";
    EXPECT_FALSE(demo.hasObj("hero"));
    EXPECT_TRUE(table.wiper->isReady(true));
}

TEST_F(DemoCutsceneLoop, ALeavingStateFreezesEveryDelay)
{
    step();
    ASSERT_NE(g_demo, nullptr);
    for (int f = 0; f < 4; ++f)
        step();
    const int count = g_demo->delayCount();
    game->setGameState(AfterState::ID, boost::shared_ptr<GameStateParameters>(), true);
    int frozenFrames = 0;
    while (g_demo && frozenFrames < 200) {
        step();
        if (!g_demo) break;
        ASSERT_TRUE(game->getTransitionStep() == BaseGame::STEP_START_WIPE_OUT ||
                    game->getTransitionStep() == BaseGame::STEP_WAIT_AND_SWITCH);
        EXPECT_EQ(g_demo->delayCount(), count);
        EXPECT_FALSE(g_demo->getNSO("hero")->isActive()) << "the animation delay is held too";
        ++frozenFrames;
    }
    EXPECT_GT(frozenFrames, 5) << "the wipe-out takes frames";
    EXPECT_EQ(g_demo, nullptr) << "the state and its cutscene are gone";
}

} // namespace demo_cutscene_test
