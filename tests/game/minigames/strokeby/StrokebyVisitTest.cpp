// A free-play visit to the tracing machine on the built demo data, driven
// through the engine's input like a child's stylus: every letter is traced
// along the points its art gives, every belt letter is tapped, and the visit
// ends in the hub.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "StrokebyChild.h"
#include "TitleLoop.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/BillboardNewSprite.h"
#include "game/flow/MainGameState.h"
#include "game/foundation/BadgeRuleBook.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/StarEvent.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/minigames/strokeby/StrokebyState.h"
#include "port/Display.h"
#include "port/Files.h"
#include "support/GlContext.h"
#include "support/ScriptedPen.h"
#include "support/SoundFiles.h"

namespace strokeby_visit_test {

namespace {

using game::the;

class StrokebyVisit : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        TitleLoop::SetUp();
        if (IsSkipped()) return;
        // Every visit draws its letters from the C library's sequence as a
        // fresh process starts it, whichever test ran before in the process.
        std::srand(1);
        const std::filesystem::path install = GLYPHMILL_INSTALL_DATA_DIR;
        if (!std::filesystem::exists(install / "game.rdt")) GTEST_SKIP() << "the demo data is not built";
        for (const char* name : {"SB_SFX_CorrectStroke.wav", "h_KROM_DefaultClickSfx_6.ogg"})
            testsupport::writeSilentWav(m_dir / (std::string("install/audio/") + name), 5000);
        DSLIBI_InitFS(GLYPHMILL_INSTALL_DATA_DIR "/");
        ASSERT_TRUE(the.fileMan->registerArchive("/fs.arc", true));
        the.resourceManager->addRdtLoader("/Game.rdt");
        // Layouts are plain files: they reach the resource manager as on the device.
        const auto& loaders = the.resourceManager->getLoaders();
        if (std::find(loaders.begin(), loaders.end(), the.fileResourceFactory) == loaders.end())
            the.resourceManager->appendLoader(the.fileResourceFactory);
        pen = new testsupport::ScriptedPen();
        the.input->registerInputSource(Ref<dslib::InputSource>(pen));
    }
    void TearDown() override
    {
        DSLIBI_InitFS(nullptr);
        TitleLoop::TearDown();
    }

    game::StrokebyState* machineState() { return dynamic_cast<game::StrokebyState*>(game().getCurrentGameState()); }

    // One frame of the child's play: trace along the letter's points, lift
    // between strokes, tap the belt letters.
    void play(game::Strokeby& m) { flowtest::playStrokebyFrame(m, *pen); }

    // Enters the machine in free play, its opening lines cut short (they and
    // their callbacks would start a letter).
    game::Strokeby& enterMachine()
    {
        frame();
        game().setGameState(
            game::StrokebyState::ID,
            boost::shared_ptr<dslib::GameStateParameters>(new game::MinigameStateParameters(true, false)), false);
        frame();
        game::StrokebyState* state = machineState();
        EXPECT_NE(state, nullptr);
        game::Strokeby& m = state->getMachine();
        the.cutscene->terminate();
        return m;
    }

    // Enters the machine and starts its belt at once.
    game::Strokeby& enterBelt()
    {
        game::Strokeby& m = enterMachine();
        m.enterTappingMode();
        frame();
        return m;
    }

    static dslib::basic_sVector<int> centre(const dslib::NewSpriteObject* letter)
    {
        const dslib::basic_sBox<int> box = letter->getAbsBoundingBox();
        return dslib::basic_sVector<int>((box.min.x.toInt() + box.max.x.toInt()) / 2,
                                         (box.min.y.toInt() + box.max.y.toInt()) / 2);
    }

    void touchFor(const dslib::basic_sVector<int>& at, int frames)
    {
        pen->next = {at.x.toInt(), at.y.toInt()};
        for (int i = 0; i < frames; ++i)
            frame();
        pen->next = {-1, -1};
        frame();
    }

    testsupport::ScriptedPen* pen = nullptr;
};

// One edition of the title on its screen, as the device reports it (the
// frame's view sets the engine's screen size from that); what was set before
// comes back afterwards.
struct Edition {
    Edition(bool tablet, int width, int height)
    {
        g_isKvadra = tablet;
        dslib::LCD_WIDTH = g_backingScreenWidth = width;
        dslib::LCD_HEIGHT = g_backingScreenHeight = height;
    }
    ~Edition()
    {
        g_isKvadra = edition;
        dslib::LCD_WIDTH = screenWidth;
        dslib::LCD_HEIGHT = screenHeight;
        g_backingScreenWidth = backingWidth;
        g_backingScreenHeight = backingHeight;
    }
    Edition(const Edition&) = delete;
    Edition& operator=(const Edition&) = delete;

    bool edition = g_isKvadra;
    int screenWidth = dslib::LCD_WIDTH, screenHeight = dslib::LCD_HEIGHT;
    std::int32_t backingWidth = g_backingScreenWidth, backingHeight = g_backingScreenHeight;
};

// The belt's ends on the screen, in whole pixels.
struct BeltEnds {
    int left, right;
};

BeltEnds beltEnds(const game::Strokeby& m)
{
    const dslib::Object* belt = m.getObject("ConveyorRight");
    if (!belt) return {0, 0};
    const dslib::basic_sBox<int> box = belt->getAbsBoundingBox();
    return {box.min.x.toInt(), box.max.x.toInt()};
}

struct PointsHeard : dslib::BroadcastMember<game::StarEvent> {
    unsigned points = 0;
    int events = 0;
    void receive(const game::StarEvent& e) override
    {
        points += e.points;
        ++events;
    }
};

TEST_F(StrokebyVisit, EachBeltLetterIsTappedOnceForItsPointsAndAllThreeUnlockTheBadge)
{
    the.save->setStrokebyTutorialComplete();
    game::Strokeby& m = enterBelt();
    ASSERT_EQ(m.getMode(), game::Strokeby::MODE_TAPPING);
    ASSERT_EQ(m.getTapLetters().size(), 3u);
    std::vector<dslib::NewSpriteObject*> letters(m.getTapLetters().begin(), m.getTapLetters().end());
    EXPECT_EQ(letters[0]->getPosition().x.toInt() - letters[1]->getPosition().x.toInt(), 40);
    ASSERT_TRUE(centre(letters[0]).x.toInt() >= 0 && centre(letters[0]).x.toInt() < 320)
        << "the belt glyph's touch box lies off the screen (its art's pivot is read as "
        << centre(letters[0]).toString() << ")";
    PointsHeard heard;

    const dslib::basic_sVector<int> first = centre(letters[0]);
    touchFor(first, 20); // held for 20 frames: one tap
    EXPECT_EQ(m.getTapCount(), 1u);
    EXPECT_EQ(heard.points, game::Strokeby::STROKEBY_TAPLETTER_POINTS[0]);
    EXPECT_FALSE(letters[0]->hasFlag(dslib::Object::FLAG_TOUCHABLE));
    touchFor(centre(letters[0]), 3);
    EXPECT_EQ(m.getTapCount(), 1u) << "a tapped letter cannot be tapped again";
    touchFor({5, 5}, 1);
    EXPECT_EQ(m.getTapCount(), 1u) << "a touch that misses does nothing";
    EXPECT_TRUE(the.save->badgeIsLocked(game::Badges::TAP_LETTERS));
    // The belt carries the other two in from the left edge.
    for (int i = 0; i < 300 && centre(letters[2]).x.toInt() < 16; ++i)
        frame();
    touchFor(centre(letters[1]), 3);
    touchFor(centre(letters[2]), 3);
    EXPECT_EQ(m.getTapCount(), 3u);
    EXPECT_EQ(heard.points, 3 * game::Strokeby::STROKEBY_TAPLETTER_POINTS[0]);
    EXPECT_FALSE(the.save->badgeIsLocked(game::Badges::TAP_LETTERS));

    // Faded letters leave one per input event; the empty belt ends the round
    // (the next letter comes, or the visit ends and the machine goes).
    bool emptied = false;
    for (int i = 0; i < 600 && machineState() && m.getMode() == game::Strokeby::MODE_TAPPING; ++i) {
        emptied = m.getTapLetters().empty();
        frame();
    }
    EXPECT_TRUE(emptied || !machineState() || m.getTapLetters().empty());
    if (machineState()) {
        EXPECT_EQ(m.getMode(), game::Strokeby::MODE_TRACING) << "the next letter comes";
        EXPECT_EQ(m.getTapCount(), 0u);
    }
}

TEST_F(StrokebyVisit, UntappedLettersRideOffTheBeltForNothingAndTheFirstVisitUnlocksNoBadge)
{
    game::Strokeby& m = enterBelt();
    game::StrokebyState* state = machineState();
    ASSERT_EQ(m.getTapLetters().size(), 3u);
    PointsHeard heard;
    int frames = 0;
    std::size_t last = 3;
    for (; frames < 1000 && m.getMode() == game::Strokeby::MODE_TAPPING && !m.isLeaving(); ++frames) {
        frame();
        ASSERT_EQ(machineState(), state);
        ASSERT_LE(last - m.getTapLetters().size(), 1u) << "at most one letter goes per frame";
        last = m.getTapLetters().size();
    }
    EXPECT_TRUE(m.getTapLetters().empty());
    EXPECT_GT(frames, 400) << "the letters glide about 0.75 px a frame";
    EXPECT_EQ(heard.events, 0);
    EXPECT_TRUE(the.save->badgeIsLocked(game::Badges::TAP_LETTERS));
}

// The belt's letters can be tapped wherever they ride on the screen: no
// letter passes behind the host or the companion, in either edition's
// layout, with a plain letter or one lifted for its tail.
TEST_F(StrokebyVisit, NoBeltLetterPassesBehindACharacter)
{
    the.save->setStrokebyTutorialComplete();
    struct Case {
        const char* name;
        bool tablet;
        int screenWidth, screenHeight;
        int letter; // -1: the machine's own choice
    };
    const auto apart = [](const dslib::basic_sBox<int>& a, const dslib::basic_sBox<int>& b) {
        return a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
    };
    for (const Case& c : {Case{"handheld", false, 320, 240, -1}, Case{"handheld, lower-case g", false, 320, 240, 32},
                          Case{"tablet", true, 480, 272, -1}}) {
        SCOPED_TRACE(c.name);
        const Edition edition(c.tablet, c.screenWidth, c.screenHeight);
        if (c.letter >= 0) the.player->setLetter(std::uint32_t(c.letter));
        game::Strokeby& m = enterBelt();
        the.player->resetLetter();
        if (c.letter >= 0) {
            ASSERT_EQ(m.getLetter(), std::uint32_t(c.letter));
        }
        ASSERT_EQ(m.getTapLetters().size(), 3u);
        // Until every letter is about to be dropped past the belt's end (the
        // round, which ends when the belt is empty, is not played out).
        const int beltEnd = beltEnds(m).right;
        int onScreen = 0, behind = 0;
        std::string firstBehind;
        for (int frames = 0; frames < 1000; ++frames) {
            const dslib::basic_sBox<int> nubbo = m.getNubbo().getAbsBoundingBox();
            const dslib::basic_sBox<int> klomper = m.getKlomper().getAbsBoundingBox();
            bool allGone = true;
            for (const dslib::NewSpriteObject* letter : m.getTapLetters()) {
                const dslib::basic_sBox<int> box = letter->getAbsBoundingBox();
                if (letter->getPosition().x.toInt() <= beltEnd + 10) allGone = false;
                if (box.max.x.toInt() <= 0 || box.min.x.toInt() >= c.screenWidth) continue;
                ++onScreen;
                if (apart(box, nubbo) && apart(box, klomper)) continue;
                if (behind++ == 0)
                    firstBehind =
                        box.min.toString() + (apart(box, nubbo) ? " behind the companion" : " behind the host");
            }
            if (allGone) break;
            frame();
        }
        ASSERT_FALSE(m.getTapLetters().empty()) << "the belt still runs";
        EXPECT_GT(onScreen, 3 * 300) << "the letters rode across the screen";
        EXPECT_EQ(behind, 0) << "letter frames behind a character, the first at " << firstBehind;
    }
}

// The belt's letters come on at its left end and leave at its right end on
// both screens. The handheld's belt spans its screen; the tablet's, the same
// length on a wider screen, has room on either side, where no letter shows
// and no touch finds one, as none does beyond the handheld's edges. Each
// refresh of a whole pass, untapped, every letter stands as far from its
// belt's left end on the tablet as on the handheld, and the pass ends as
// soon.
TEST_F(StrokebyVisit, BeltLettersComeAndGoAtTheBeltsEndsOnBothScreens)
{
    the.save->setStrokebyTutorialComplete();
    struct Case {
        const char* name;
        bool tablet;
        int width, height;
        // Taken as the last letter comes on to the belt, cut at its left
        // end, and once all three ride it whole.
        const char* golden;
        const char* goldenWhole;
    };
    const Case cases[] = {{"handheld", false, 320, 240, nullptr, nullptr},
                          {"tablet", true, 480, 272, "game/minigames/strokeby/golden/belt_tablet.png",
                           "game/minigames/strokeby/golden/belt_tablet_whole.png"}};
    // Where the letters ride: the rows of their boxes.
    constexpr int kTop = 144, kBottom = 200;
    constexpr int kGoldenRefresh = 86, kWholeRefresh = 150;
    std::vector<std::vector<int>> rides[std::size(cases)];
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const Edition edition(c.tablet, c.width, c.height);
        m_gl.reset(); // (the old surface's end would leave the new one not current)
        m_gl = std::make_unique<testsupport::GlContext>(c.width, c.height);
        ASSERT_TRUE(m_gl->ok()) << m_gl->error();
        game::Strokeby& m = enterMachine();
        game::StrokebyState* state = machineState();
        for (int k = 0; k < 100 && game().getTransitionStep() != dslib::BaseGame::STEP_IDLE; ++k)
            frame();
        DSLIBI_SetScreenBrightness(0);
        frame();
        // The screen beside the belt before any letter rides it.
        const testsupport::Image before = m_gl->readPixels();
        ASSERT_EQ(before.width, c.width);
        ASSERT_NE(before.pixel(0, kTop), before.pixel(c.width / 2, kBottom - 10)) << "the machine's room is drawn";
        const BeltEnds belt = beltEnds(m);
        ASSERT_TRUE(belt.left >= 0 && belt.left < belt.right && belt.right <= c.width)
            << belt.left << ".." << belt.right;
        EXPECT_EQ(belt.right - belt.left, 320) << "one belt on both screens";
        m.enterTappingMode();
        ASSERT_EQ(m.getTapLetters().size(), 3u);

        // Where the tablet's belt leaves room, touches there: on the last
        // letter, wholly left of the belt, then on the hidden ends of the
        // first two.
        const std::pair<int, int> touches[] = {{16, 172}, {-1, -1}, {belt.left - 4, 172}, {-1, -1}};
        int beside = 0, refresh = 0;
        std::string firstBeside;
        for (; refresh < 1000; ++refresh) {
            if (belt.left > 0 && refresh < int(std::size(touches))) pen->next = touches[refresh];
            frame();
            if (refresh == int(std::size(touches))) {
                EXPECT_EQ(m.getTapCount(), 0u) << "a touch beside the belt tapped a letter";
            }
            // The pass is over when the belt is empty (the round ends then).
            if (machineState() != state || m.getMode() != game::Strokeby::MODE_TAPPING || m.getTapLetters().empty())
                break;
            std::vector<int>& at = rides[i].emplace_back();
            for (const dslib::NewSpriteObject* letter : m.getTapLetters())
                at.push_back(letter->getPosition().x.toInt() - belt.left);
            const testsupport::Image now = m_gl->readPixels();
            for (int y = kTop; y < kBottom; ++y)
                for (int x = 0; x < c.width; ++x) {
                    if (x == belt.left) x = belt.right;
                    if (x >= c.width || now.pixel(x, y) == before.pixel(x, y)) continue;
                    if (beside++ == 0)
                        firstBeside = "refresh " + std::to_string(refresh) + " at " + std::to_string(x) + ", " +
                                      std::to_string(y);
                }
            if (c.golden && refresh == kGoldenRefresh) {
                EXPECT_TRUE(testsupport::matchesGolden(now, testsupport::sourcePath(c.golden), 8, 60));
            }
            if (c.goldenWhole && refresh == kWholeRefresh) {
                EXPECT_TRUE(testsupport::matchesGolden(now, testsupport::sourcePath(c.goldenWhole), 8, 60));
            }
        }
        EXPECT_LT(refresh, 1000) << "the pass ended";
        EXPECT_GT(refresh, 400) << "the letters rode the whole belt";
        EXPECT_EQ(beside, 0) << "pixels beside the belt changed, the first at " << firstBeside;
    }
    // A frame steps the letters by the 60 Hz periods the clock says have
    // passed, now and then none or two: one run's letters may be a refresh
    // ahead of the other's.
    EXPECT_NEAR(double(rides[0].size()), double(rides[1].size()), 2.0) << "refreshes of the pass";
    const auto apart = [](const std::vector<int>& a, const std::vector<int>& b) {
        if (a.size() != b.size()) return true;
        for (std::size_t k = 0; k < a.size(); ++k)
            if (std::abs(a[k] - b[k]) > 1) return true;
        return false;
    };
    const std::vector<std::vector<int>>&handheld = rides[0], &tablet = rides[1];
    for (std::size_t r = 0; r < tablet.size(); ++r) {
        bool found = false;
        for (std::size_t h = r > 0 ? r - 1 : 0; h <= r + 1 && h < handheld.size(); ++h)
            found = found || !apart(handheld[h], tablet[r]);
        if (!found) {
            ADD_FAILURE() << "at refresh " << r << " the letters stand " << testing::PrintToString(tablet[r])
                          << " from the tablet's belt's start, "
                          << (r < handheld.size() ? testing::PrintToString(handheld[r]) : "none")
                          << " from the handheld's";
            break;
        }
    }
}

// The handheld's belt spans its screen, so there its letters are cut only by
// the screen's edges and leave 20 px past its right edge, whatever the belt's
// art measures: a belt object narrower than the screen, or standing off to
// one side, drops no letter while it is still on the screen for the child.
TEST_F(StrokebyVisit, OnTheHandheldBeltLettersLeaveOnlyPastTheScreensEdgeWhateverTheBeltMeasures)
{
    the.save->setStrokebyTutorialComplete();
    struct Case {
        const char* name;
        int scalePercent; // of the belt's art, about its pivot
        int shiftPx;      // of its position, in x
    };
    const Case cases[] = {{"a belt a third of the screen", 33, 0},
                          {"a belt standing right of the screen's middle", 100, 200},
                          {"a belt ending left of the screen's middle", 100, -200}};
    const Edition edition(false, 320, 240);
    const int leaveAfter = dslib::LCD_WIDTH + 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Strokeby& m = enterMachine();
        auto* belt = dynamic_cast<dslib::NewSpriteObject*>(m.getObject("ConveyorRight"));
        ASSERT_NE(belt, nullptr);
        belt->setScale(
            dslib::basic_sVector<int>(dslib::basic_sVector<int>::value_type::fromRaw(fx::ONE * c.scalePercent / 100),
                                      dslib::basic_sVector<int>::value_type::fromRaw(fx::ONE),
                                      dslib::basic_sVector<int>::value_type::fromRaw(fx::ONE)));
        dslib::basic_sVector<int> at = belt->getPosition();
        at.x += dslib::basic_sVector<int>::value_type(c.shiftPx);
        belt->setPosition(at);
        const BeltEnds ends = beltEnds(m);
        ASSERT_TRUE(ends.left > 0 || ends.right < dslib::LCD_WIDTH)
            << "the belt no longer spans the screen: " << ends.left << ".." << ends.right;
        m.enterTappingMode();
        ASSERT_EQ(m.getTapLetters().size(), 3u);

        // Each letter's x at the last refresh it rode, until it left.
        std::vector<std::pair<const dslib::NewSpriteObject*, int>> riding;
        for (const dslib::NewSpriteObject* letter : m.getTapLetters())
            riding.emplace_back(letter, letter->getPosition().x.toInt());
        int refresh = 0, left = 0, cut = 0;
        for (; refresh < 1200 && !riding.empty(); ++refresh) {
            frame();
            const std::list<dslib::NewSpriteObject*>& now = m.getTapLetters();
            for (auto it = riding.begin(); it != riding.end();) {
                const auto found = std::find(now.begin(), now.end(), it->first);
                if (found == now.end()) {
                    // It leaves on the refresh after it passed the mark: at
                    // under a pixel a refresh it stood within one of it.
                    EXPECT_GE(it->second, leaveAfter - 1) << "a letter left the belt on the screen";
                    ++left;
                    it = riding.erase(it);
                    continue;
                }
                const dslib::BillboardNewSprite* drawn = (*found)->getSprite();
                ASSERT_NE(drawn, nullptr);
                cut += drawn->getClipLeft() != INT_MIN || drawn->getClipRight() != INT_MAX;
                it->second = (*found)->getPosition().x.toInt();
                ++it;
            }
        }
        EXPECT_EQ(left, 3) << "every letter rode off within " << refresh << " refreshes";
        EXPECT_EQ(cut, 0) << "refreshes of a letter cut short of the screen's edges";
        game().setGameState(game::MainGameState::ID, {}, false);
        frame();
    }
}

TEST_F(StrokebyVisit, TracingEveryLetterAndTappingTheBeltPlaysTheVisitBackToTheHub)
{
    the.save->setStrokebyTutorialComplete();
    frame();
    game().setGameState(game::StrokebyState::ID,
                        boost::shared_ptr<dslib::GameStateParameters>(new game::MinigameStateParameters(true, false)),
                        false);
    frame();
    game::StrokebyState* state = machineState();
    ASSERT_NE(state, nullptr);
    DSLIBI_SetScreenBrightness(0);
    game::Strokeby& m = state->getMachine();
    ASSERT_EQ(m.getMode(), game::Strokeby::MODE_TRACING);
    ASSERT_GT(m.getTracer().refPoints.size(), 4u) << "the reference points come from the art's boxes";
    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_TRUE(testsupport::matchesGolden(
        m_gl->readPixels(), testsupport::sourcePath("game/minigames/strokeby/golden/letter.png"), 8, 40));

    int letters = 0, belts = 0, taps = 0, tappingFrames = 0;
    bool tracedShot = false, beltShot = false;
    std::uint32_t lastMode = m.getMode();
    for (int i = 0; i < 30000 && machineState() == state; ++i) {
        play(m);
        if (!tracedShot && m.getTracer().currentFrame * 2 > m.getTracer().refPoints.size()) {
            EXPECT_TRUE(testsupport::matchesGolden(
                m_gl->readPixels(), testsupport::sourcePath("game/minigames/strokeby/golden/tracing.png"), 8, 60));
            tracedShot = true;
        }
        const std::uint32_t before = m.getTapCount();
        frame();
        if (machineState() != state) break;
        taps += m.getTapCount() > before;
        tappingFrames += m.getMode() == game::Strokeby::MODE_TAPPING;
        if (!beltShot && tappingFrames == 60) {
            EXPECT_TRUE(testsupport::matchesGolden(
                m_gl->readPixels(), testsupport::sourcePath("game/minigames/strokeby/golden/belt.png"), 8, 80));
            beltShot = true;
        }
        if (lastMode == game::Strokeby::MODE_TRACING && m.getMode() != game::Strokeby::MODE_TRACING) ++letters;
        if (lastMode != game::Strokeby::MODE_TAPPING && m.getMode() == game::Strokeby::MODE_TAPPING) ++belts;
        lastMode = m.getMode();
    }
    for (int i = 0; i < 200 && !game().getCurrentGameState(); ++i)
        frame();
    ASSERT_NE(game().getCurrentGameState(), nullptr);
    EXPECT_EQ(game().getCurrentGameState()->getId(), game::MainGameState::ID) << "the visit ends in the hub";
    EXPECT_GE(letters, 1);
    EXPECT_GE(belts, 1);
    EXPECT_GE(taps, 3) << "a whole belt was tapped";
    const std::vector<std::string> audio = audioLog();
    const auto heard = [&](const std::string& name) {
        return std::count_if(audio.begin(), audio.end(),
                             [&](const std::string& l) { return l.find(name) != std::string::npos; });
    };
    EXPECT_GE(heard("SB_SFX_CorrectStroke.wav"), letters);
    // Each belt's three letters click once each; frames that see a tap counted
    // above may hold more than one.
    const auto clicks = heard("h_KROM_DefaultClickSfx_6.ogg");
    EXPECT_GE(clicks, taps);
    EXPECT_EQ(clicks % 3, 0) << "every belt letter was tapped";
}

// A first visit opens with Nubbo and Klomper's introduction over an empty
// board: touches and strokes where the letter will stand bring no letter, no
// stroke and no sound, and the first letter comes once the introduction ends.
TEST_F(StrokebyVisit, TouchesOnTheEmptyBoardDuringTheIntroductionAreIgnoredUntilTheFirstLetterComes)
{
    ASSERT_TRUE(provideVoices(false));
    frame();
    const std::size_t mark = audioLog().size();
    game().setGameState(game::StrokebyState::ID,
                        boost::shared_ptr<dslib::GameStateParameters>(new game::MinigameStateParameters(true, false)),
                        false);
    frame();
    game::StrokebyState* state = machineState();
    ASSERT_NE(state, nullptr);
    game::Strokeby& m = state->getMachine();
    ASSERT_EQ(m.getMode(), game::Strokeby::MODE_INTRO);

    // Where the letter will stand, a little off it, and the board's corner.
    const dslib::basic_sVector<int> letterAt = m.getPaintLetter().getAbsPosition();
    const dslib::basic_sVector<int> spots[] = {
        letterAt, letterAt + dslib::basic_sVector<int>(12, 18), letterAt - dslib::basic_sVector<int>(15, 10), {160, 8}};
    int touches = 0;
    for (int i = 0; i < 3000 && m.getMode() == game::Strokeby::MODE_INTRO; ++i) {
        if (i % 4 != 0) {
            frame();
            continue;
        }
        const dslib::basic_sVector<int>& at = spots[std::size_t(touches) % std::size(spots)];
        // Taps, and every other time a stroke dragged across the board.
        if (touches++ % 2 == 0) {
            touchFor(at, 2);
        } else {
            for (int step = 0; step < 6; ++step) {
                pen->next = {at.x.toInt() + 4 * step, at.y.toInt() + 3 * step};
                frame();
            }
            pen->next = {-1, -1};
            frame();
        }
        if (m.getMode() != game::Strokeby::MODE_INTRO) break;
        ASSERT_FALSE(m.getPaintLetter().isVisible()) << "touch " << touches;
        ASSERT_TRUE(m.getTracer().refPoints.empty()) << "touch " << touches;
    }
    ASSERT_EQ(m.getMode(), game::Strokeby::MODE_TRACING) << "the introduction ended";
    EXPECT_GE(touches, 15) << "the child kept touching through the introduction";
    // The introduction, whole, and nothing else until the letter's own sound.
    const std::vector<std::string> heard = soundsStartedSince(mark);
    const std::vector<std::string> introduction = {"SB_Music",
                                                   "SB_Tut_Nubbo_Intro_1",
                                                   "SB_Tut_Klom_Intro_2",
                                                   "SB_Tut_Nubbo_Intro_3",
                                                   "SB_Tut_Klom_Intro_4",
                                                   "SB_Tut_Nubbo_Intro_5",
                                                   "SB_Tut_Klom_Intro_6",
                                                   "SB_Tut_Nubbo_Intro_7",
                                                   "SB_Nubbo_Start_1",
                                                   "SB_SFX_NewLetter"};
    EXPECT_EQ(heard, introduction);
    EXPECT_TRUE(m.getPaintLetter().isVisible()) << "the first letter came";
    EXPECT_FALSE(m.getTracer().refPoints.empty());
}

// A free-play visit announces each letter after its first. The first
// visit's letters are the tutorial's T in both cases, so its next letter is
// the other case of the same letter, though the save record already counts
// the tutorial as done by then; a returning child's is a letter of the level.
struct NextLetterCase {
    const char* name;
    bool tutorialDoneBeforeTheVisit;
    std::vector<std::string> lines; // a name ending in "_": any line of that family
};

void PrintTo(const NextLetterCase& c, std::ostream* out)
{
    *out << c.name;
}

class StrokebyNextLetter : public StrokebyVisit, public testing::WithParamInterface<NextLetterCase> {};

TEST_P(StrokebyNextLetter, IsAnnouncedAsTheOtherCaseInTheTutorialAndAsAnotherLetterAfterIt)
{
    ASSERT_TRUE(provideVoices(false));
    if (GetParam().tutorialDoneBeforeTheVisit) the.save->setStrokebyTutorialComplete();
    // Past the opening's lines, as after the first round's end, which counts
    // the tutorial as done.
    game::Strokeby& m = enterMachine();
    ASSERT_FALSE(HasFailure());
    the.save->setStrokebyTutorialComplete();
    const std::size_t mark = audioLog().size();
    m.startNewLetter(true);
    for (int i = 0; i < 1200 && the.cutscene->isPlaying(); ++i)
        frame();
    std::vector<std::string> said;
    for (const std::string& name : soundsStartedSince(mark)) {
        if (name.rfind("SB_Nubbo_", 0) != 0) continue;
        // Which new-letter line is drawn at random.
        const std::string family = "SB_Nubbo_NewLetter_";
        said.push_back(name.rfind(family, 0) == 0 ? family : name);
    }
    EXPECT_EQ(said, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Visits, StrokebyNextLetter,
    testing::Values(NextLetterCase{"FirstVisit", false, {"SB_Nubbo_NextCase", "SB_Nubbo_NextCase_Lower"}},
                    NextLetterCase{"ReturningChild", true, {"SB_Nubbo_NewLetter_"}}),
    [](const testing::TestParamInfo<NextLetterCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace strokeby_visit_test
