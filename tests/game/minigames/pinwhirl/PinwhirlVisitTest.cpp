// A free-play visit of the ball machine on the real title loop with the built
// demo data (layouts from /fs.arc, art from /Game.rdt), driven by a pen
// script that cycles through the pictures, the confirmation button and the
// launcher: the quiz is answered, balls are launched, every round is played
// and the machine hands the child back to the hub.

#include "TitleLoop.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dslib/core/Input.h"
#include "dslib/data/CorvaneSystemResource.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceFactory.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/particle/SparkleEffects.h"
#include "game/flow/MainGameState.h"
#include "game/foundation/Player.h"
#include "game/minigames/pinwhirl/PinwhirlState.h"
#include "port/Display.h"
#include "port/Files.h"
#include "support/GlContext.h"
#include "support/ScriptedPen.h"

#include <cstdlib>

namespace pinwhirl_visit_test {

namespace {

class PinwhirlVisit : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        TitleLoop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The folder as a path: concatenated with the literal's known length,
        // GCC 12 warns of string bounds it cannot reach (-Warray-bounds).
        const std::filesystem::path data = GLYPHMILL_INSTALL_DATA_DIR;
        if (!std::filesystem::exists(data / "fs.arc") || !std::filesystem::exists(data / "game.rdt"))
            GTEST_SKIP() << "the demo data is not built (target demodata)";
        DSLIBI_InitFS((data.string() + "/").c_str());
        ASSERT_TRUE(game::the.fileMan->registerArchive("/fs.arc", false));
        // As the title's start-up asks: platform art first, then plain files
        // (the layouts), then the resource archive.
        if (game::the.systemResourceFactory) game::the.resourceManager->appendLoader(game::the.systemResourceFactory);
        if (game::the.fileResourceFactory) game::the.resourceManager->appendLoader(game::the.fileResourceFactory);
        dslib::RdtiPhoneSpriteResourceLoader::install();
        dslib::visual_effects::installSparklePresets();
        game::the.resourceManager->addRdtLoader("/Game.rdt");
        m_save->setPinwhirlTutorialComplete();
        // The screen the title's graphics start-up sets (the board's border).
        savedWidth = dslib::LCD_WIDTH;
        savedHeight = dslib::LCD_HEIGHT;
        dslib::LCD_WIDTH = 320;
        dslib::LCD_HEIGHT = 240;
        pen = new testsupport::ScriptedPen();
        game::the.input->registerInputSource(Ref<dslib::InputSource>(pen));
    }
    void TearDown() override
    {
        TitleLoop::TearDown();
        if (savedWidth) {
            dslib::LCD_WIDTH = savedWidth;
            dslib::LCD_HEIGHT = savedHeight;
        }
    }
    // Starts the machine and runs until its first quiz stands: the machine,
    // or null when the title never got there.
    game::Pinwhirl* machineAtItsFirstQuiz()
    {
        game().setGameState(game::PinwhirlState::ID, {}, true);
        if (!runUntilState(game::PinwhirlState::ID, 300)) return nullptr;
        auto* state = dynamic_cast<game::PinwhirlState*>(game().getCurrentGameState());
        if (!state) return nullptr;
        game::Pinwhirl& m = state->getMachine();
        for (int f = 0; f < 600 && m.mode != game::Pinwhirl::MODE_QUIZ; ++f)
            frame();
        return m.mode == game::Pinwhirl::MODE_QUIZ ? &m : nullptr;
    }

    testsupport::ScriptedPen* pen = nullptr;
    int savedWidth = 0;
    int savedHeight = 0;
};

TEST_F(PinwhirlVisit, FreePlayAnswersLaunchesAndReturnsToTheHub)
{
    game().setGameState(game::PinwhirlState::ID, {}, true);
    ASSERT_TRUE(runUntilState(game::PinwhirlState::ID, 300));
    auto* state = dynamic_cast<game::PinwhirlState*>(game().getCurrentGameState());
    ASSERT_NE(state, nullptr);
    game::Pinwhirl& machine = state->getMachine();
    ASSERT_TRUE(machine.isFreePlay);

    // One cycle of the script every 120 frames: a picture (the next one each
    // cycle), the confirmation button, then the launcher twice. Touches that
    // meet nothing touchable do nothing.
    struct Tap {
        int at, x, y;
    };
    int mostInFlight = 0;
    int lastInFlight = 0;
    int launches = 0;
    int ballPlays = 0;
    int lastMode = machine.mode;
    bool backAtHub = false;
    for (int f = 0; f < 20000 && !backAtHub; ++f) {
        const int cycle = f / 120;
        const int k = cycle % 3;
        const Tap taps[] = {{0, 8 + 44 * k + 16, 96}, {30, 72, 136}, {60, 228, 12}, {90, 228, 12}};
        pen->next = {-1, -1};
        for (const Tap& t : taps)
            if (f % 120 >= t.at && f % 120 < t.at + 2) pen->next = {t.x, t.y};
        frame();
        auto* current = game().getCurrentGameState();
        if (current && current->getId() == game::MainGameState::ID) {
            backAtHub = true;
            break;
        }
        if (current != state) continue;
        if (machine.physicsWorld) {
            const int inFlight = machine.physicsWorld->getNumBallsInPlay();
            if (inFlight > lastInFlight) launches += inFlight - lastInFlight;
            lastInFlight = inFlight;
            mostInFlight = std::max(mostInFlight, inFlight);
        }
        if (machine.mode == game::Pinwhirl::MODE_BALL_PLAY && lastMode != game::Pinwhirl::MODE_BALL_PLAY) ++ballPlays;
        lastMode = machine.mode;
    }
    EXPECT_TRUE(backAtHub);
    EXPECT_GE(ballPlays, 1);
    EXPECT_GE(mostInFlight, 1);
    // Every right answer loads balls, and at least one was fired each time.
    EXPECT_GE(launches, ballPlays);
}

// The machine's rules on the real layout, once the first quiz stands.
TEST_F(PinwhirlVisit, StoreLauncherDeadZoneQuizAndHintRules)
{
    game::Pinwhirl* machine = machineAtItsFirstQuiz();
    ASSERT_NE(machine, nullptr) << "the ball machine's first quiz";
    game::Pinwhirl& m = *machine;

    // The store: +3 per right answer, at most 4; a deficit gives 0.
    struct StoreCase {
        const char* name;
        int before, delta, after;
    };
    for (const StoreCase& c : {StoreCase{"empty plus three", 0, 3, 3}, StoreCase{"two plus three", 2, 3, 4},
                               StoreCase{"one minus one", 1, -1, 0}, StoreCase{"none minus one", 0, -1, 0},
                               StoreCase{"emptied by the last pin", 3, -4, 0}}) {
        SCOPED_TRACE(c.name);
        m.storedBalls = std::uint16_t(c.before);
        m.adjustStoredBallsBy(c.delta);
        EXPECT_EQ(m.storedBalls, c.after);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m.lights[i]->getResourceLoader(), game::the.resourceManager
                                                            ->get(i < c.after ? game::Pinwhirl::LIGHT_ON_RESOURCE_NAME
                                                                              : game::Pinwhirl::LIGHT_OFF_RESOURCE_NAME)
                                                            .getLoader());
    }

    // The launcher swings 205 units a frame between -4100 and 4100, rests 5
    // frames at each end, and one full swing takes 90 frames.
    m.launchHold = 0;
    m.swingPause = 0;
    m.swingDirection = true;
    m.launcher->setRotation(dslib::basic_sVector<int>::fromRaw(0, 0, 0));
    std::vector<int> angles;
    for (int i = 0; i < 400; ++i) {
        m.updateLauncher();
        angles.push_back(m.launcher->getRotation().z.toInt());
    }
    EXPECT_EQ(angles[0], -205);
    EXPECT_EQ(*std::min_element(angles.begin(), angles.end()), -4100);
    EXPECT_EQ(*std::max_element(angles.begin(), angles.end()), 4100);
    for (int i = 60; i + 90 < 400; ++i)
        EXPECT_EQ(angles[i], angles[i + 90]) << i;
    m.launchHold = 20;
    const int held = m.launcher->getRotation().z.toInt();
    m.updateLauncher();
    EXPECT_EQ(m.launcher->getRotation().z.toInt(), held);

    // A new quiz never puts the right picture where the last one had it.
    for (int i = 0; i < 30; ++i) {
        const int before = m.correctIndex;
        m.startNewQuiz();
        EXPECT_NE(int(m.correctIndex), before);
        game::the.cutscene->terminate();
    }

    // Hints with nothing chosen alternate: the spoken help, then the
    // letter-sound tutorial, then the spoken help again.
    m.pictureSelected = false;
    ASSERT_FALSE(m.hintStage);
    m.handleHint();
    EXPECT_TRUE(m.hintStage);
    m.pictureSelected = true; // choosing a picture in between keeps the turn
    m.handleHint();
    EXPECT_TRUE(m.hintStage);
    m.pictureSelected = false;
    m.handleHint();
    EXPECT_FALSE(m.hintStage);
    m.handleHint();
    EXPECT_TRUE(m.hintStage);

    // Ball play: a touch 3 pixels beside the catcher does not move it, 4 do.
    m.mode = game::Pinwhirl::MODE_BALL_PLAY;
    m.physicsWorld->setCatcherEnabled(true);
    const int catcherX = m.catcherBack->getPosition().x.toInt();
    const float bodyX = m.physicsWorld->getCatcherBase()->GetPosition().x;
    auto touch = [&](int x) {
        dslib::InputEvent input;
        input.touching = 1;
        input.x = std::uint16_t(x);
        input.y = 200;
        dslib::Event<dslib::InputEvent> event{nullptr, &input, nullptr, 0};
        m.receive(event);
    };
    touch(catcherX + 3);
    EXPECT_FLOAT_EQ(m.physicsWorld->getCatcherBase()->GetPosition().x, bodyX);
    touch(catcherX - 3);
    EXPECT_FLOAT_EQ(m.physicsWorld->getCatcherBase()->GetPosition().x, bodyX);
    touch(catcherX + 4);
    EXPECT_NEAR(m.physicsWorld->getCatcherBase()->GetPosition().x, bodyX + 0.5f, 1e-4);
}

// The quiz's three cards stand side by side on the tray the board draws for
// them, left of the board's wall and between the monitor and the
// confirmation button: no card (its button, its picture and its glow)
// reaches into another or out of the tray.
TEST_F(PinwhirlVisit, TheQuizLaysItsThreeCardsApartOnTheirTray)
{
    // The pictures are drawn at random: the title seeds the generator with 0 at start-up.
    std::srand(0);
    game::Pinwhirl* machine = machineAtItsFirstQuiz();
    ASSERT_NE(machine, nullptr) << "the ball machine's first quiz";
    game::Pinwhirl& m = *machine;
    // The three words are said while each picture glows in turn.
    for (int f = 0; f < 1200 && game::the.cutscene->getQueueLength() != 0; ++f)
        frame();
    for (int f = 0; f < 20; ++f)
        frame();
    DSLIBI_SetScreenBrightness(0); // the title starts on white, which only the splash fades in
    frame();

    struct Box {
        int x0, y0, x1, y1; // x1, y1 exclusive
    };
    const auto boxOf = [](const dslib::Object* o) {
        const dslib::basic_sBox<int> b = o->getAbsBoundingBox();
        return Box{b.min.x.toInt(), b.min.y.toInt(), b.max.x.toInt(), b.max.y.toInt()};
    };
    const auto join = [](const Box& a, const Box& b) {
        return Box{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    };
    const Box tray{0, 72, 146, 124};
    Box cards[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const game::Pinwhirl::QuizButton& q = m.quizButtons[i];
        ASSERT_TRUE(q.button && q.picture && q.glow);
        EXPECT_FALSE(q.pictureName.empty());
        EXPECT_TRUE(q.picture->isVisible());
        const Box picture = boxOf(q.picture);
        EXPECT_EQ(picture.x1 - picture.x0, 46) << "a whole picture, not the empty pixel";
        cards[i] = join(join(boxOf(q.button), picture), boxOf(q.glow));
        EXPECT_TRUE(cards[i].x0 >= tray.x0 && cards[i].y0 >= tray.y0 && cards[i].x1 <= tray.x1 &&
                    cards[i].y1 <= tray.y1)
            << "card " << cards[i].x0 << "," << cards[i].y0 << " to " << cards[i].x1 << "," << cards[i].y1;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            const bool apart = cards[i].x1 <= cards[j].x0 || cards[j].x1 <= cards[i].x0 || cards[i].y1 <= cards[j].y0 ||
                               cards[j].y1 <= cards[i].y0;
            EXPECT_TRUE(apart) << "cards " << i << " and " << j << " overlap";
        }
    // The monitor that shows the quiz's letter and the ball lights stand
    // clear of the HUD's meters, in free play and on the assembly line.
    std::vector<std::pair<std::string, Box>> above = {{"monitor", boxOf(m.getObject("monitorButton"))}};
    for (int i = 0; i < 4; ++i)
        above.push_back({"light" + std::to_string(i), boxOf(m.lights[i])});
    for (const char* meter : {"letter_meter", "assembly_meter"}) {
        const Box hud = boxOf(m.hud.getObject(meter));
        for (const auto& [name, box] : above)
            EXPECT_TRUE(box.x1 <= hud.x0 || hud.x1 <= box.x0 || box.y1 <= hud.y0 || hud.y1 <= box.y0)
                << meter << " covers " << name;
    }
    // The picture of the quiz's side of the screen: which board stands on the
    // right depends on the levels that the program's earlier tests reached.
    const testsupport::Image screen = m_gl->readPixels();
    testsupport::Image quizSide(tray.x1, screen.height);
    for (int y = 0; y < quizSide.height; ++y)
        for (int x = 0; x < quizSide.width; ++x)
            std::copy_n(screen.at(x, y), 4, quizSide.at(x, y));
    EXPECT_TRUE(testsupport::matchesGolden(quizSide, testsupport::sourcePath("game/minigames/pinwhirl/golden/quiz.png"),
                                           6, 40));
}

// The three cards of a quiz are three different pictures, and only the right
// one's word begins with the quiz's letter or its sound (no cat or queen in a
// quiz for K, no kite in one for C). The third level's wrong letters
// mix the cases, whose pictures are the same (I and i both show the igloo);
// with a letter forced, the wrong letters come from the whole alphabet,
// whose pictures include the box and the fox that X shows.
TEST_F(PinwhirlVisit, TheQuizCardsAreThreePicturesOnlyOneOfThemForTheLetter)
{
    std::srand(0);
    game::Pinwhirl* machine = machineAtItsFirstQuiz();
    ASSERT_NE(machine, nullptr) << "the ball machine's first quiz";
    game::Pinwhirl& m = *machine;
    std::vector<std::string> clashes;
    const auto quizzes = [&](int count) {
        for (int q = 0; q < count; ++q) {
            m.startNewQuiz();
            game::the.cutscene->terminate();
            const char target = char('a' + m.letter % 26);
            std::set<std::string> pictures;
            std::string cards;
            bool trap = false;
            for (int i = 0; i < 3; ++i) {
                const std::string& name = m.quizButtons[i].pictureName;
                pictures.insert(name);
                cards += " " + name;
                trap =
                    trap || name.empty() || (i != int(m.correctIndex) && !m.quizCards.fitsAsWrongCard(name, m.letter));
            }
            if (trap || pictures.size() != 3) clashes.push_back(std::string(1, target) + ":" + cards);
        }
    };
    m_save->setMinigameLevel(game::Pinwhirl::MINIGAME, 2, 4); // every letter, in both cases
    quizzes(400);
    for (std::uint32_t letter = 0; letter < 26; ++letter) {
        game::the.player->setLetter(letter);
        quizzes(60);
    }
    game::the.player->resetLetter();
    std::string some;
    for (std::size_t i = 0; i < clashes.size() && i < 8; ++i)
        some += "\n  " + clashes[i];
    EXPECT_TRUE(clashes.empty()) << clashes.size() << " quizzes, among them:" << some;
}

} // namespace

} // namespace pinwhirl_visit_test
