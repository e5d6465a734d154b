// The machine states as the title registers them, and the word machine's
// state on the real frame loop: entered with states queued, it empties the
// queue, plays free play whatever the record says, and leaves for the hub
// with the machine's code.

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TitleLoop.h"
#include "dslib/core/GameState.h"
#include "dslib/core/Input.h"
#include "dslib/data/CorvaneSystemResource.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceFactory.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "game/flow/CutsceneState.h"
#include "game/flow/MainGameState.h"
#include "game/flow/TitleStates.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Save.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/TitleConstants.h"
#include "game/minigames/thumpwick/ThumpwickState.h"
#include "game/progress/WordInfoTable.h"
#include "port/Display.h"
#include "port/Files.h"
#include "support/GlContext.h"
#include "support/ScriptedPen.h"

namespace thumpwick_state_test {

namespace {

std::string readSource(const std::string& relative)
{
    std::ifstream in(std::string(GLYPHMILL_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MachineStates : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        TitleLoop::SetUp();
        if (IsSkipped()) return;
        for (const char* name : {"Thumpwick", "Hud"}) {
            const std::string& text = m_layouts.emplace_back(readSource(std::string("data/json/") + name + ".json"));
            ASSERT_TRUE(game::the.fileMan->registerRamFile(std::string("json/") + name + ".json",
                                                           reinterpret_cast<const std::uint8_t*>(text.data()),
                                                           std::uint32_t(text.size())));
        }
    }
    std::deque<std::string> m_layouts;
};

TEST_F(MachineStates, TheFourMachinesAreRegisteredByNameAndClearTheQueue)
{
    game::registerTitleStates();
    struct Row {
        const char* name;
        dslib::GameStateID id;
    };
    const Row rows[] = {{"VaultrixState", game::VaultrixState::ID},
                        {"ThumpwickState", game::ThumpwickState::ID},
                        {"PinwhirlState", game::PinwhirlState::ID},
                        {"StrokebyState", game::StrokebyState::ID}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.id, dslib::GameState::INVALID_GAMESTATE_ID);
        EXPECT_STREQ(dslib::GameState::getName(row.id), row.name);
        EXPECT_FALSE(dslib::GameState::expectsQueuedGameStates(row.id));
    }
}

TEST_F(MachineStates, TheWordMachineEmptiesTheQueuePlaysFreelyAndReturnsToTheHubWithCode5)
{
    if (!useBuiltData()) GTEST_SKIP() << "the demo data is not built"; // a screen without its layout goes back
    ASSERT_TRUE(runUntilState(game::CutsceneState::ID, 40));
    game().enqueueGameState(game::StrokebyState::ID, {}, true);
    // An assembly-line record with stars: the word machine takes none of it.
    game().setGameState(game::ThumpwickState::ID,
                        boost::shared_ptr<game::MinigameStateParameters>(
                            new game::MinigameStateParameters(false, true, true, true, false)),
                        false);
    EXPECT_TRUE(game().isGameStateQueueEmpty());
    ASSERT_TRUE(runUntilState(game::ThumpwickState::ID, 10));
    auto* state = dynamic_cast<game::ThumpwickState*>(game().getCurrentGameState());
    ASSERT_NE(state, nullptr);
    game::Thumpwick& machine = state->getMachine();
    EXPECT_EQ(machine.getWord(), "rat") << "a first visit";

    machine.getHud().backPressed = true;
    ASSERT_TRUE(runUntilState(game::MainGameState::ID, 120));
    const auto record = game().getGameStateParameters<game::MainGameStateParameters>();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->lastStateInfo, game::MainGameStateParameters::FROM_THUMPWICK);
}

} // namespace

namespace {

// A first visit on the built data, driven by taps on the real input path:
// the word "rat" comes in, the child picks the "r", confirms, taps the
// hammer, and leaves with the back button for the hub.
class MachineVisit : public flowtest::TitleLoop {};

TEST_F(MachineVisit, AChildForgesRatAndGoesBackToTheHub)
{
    const std::filesystem::path archive = std::filesystem::path(GLYPHMILL_INSTALL_DATA_DIR) / "fs.arc";
    if (!std::filesystem::exists(archive)) GTEST_SKIP() << "the demo data is not built";
    struct Root {
        Root() { DSLIBI_InitFS(GLYPHMILL_INSTALL_DATA_DIR "/"); }
        ~Root() { DSLIBI_InitFS(nullptr); }
    } root;
    ASSERT_TRUE(game::the.fileMan->registerArchive("/fs.arc", true));
    // As the title's start-up wires them: platform art, plain files, then the packed sprites.
    if (game::the.systemResourceFactory) game::the.resourceManager->appendLoader(game::the.systemResourceFactory);
    if (game::the.fileResourceFactory) game::the.resourceManager->appendLoader(game::the.fileResourceFactory);
    dslib::RdtiPhoneSpriteResourceLoader::install();
    game::the.resourceManager->addRdtLoader("/Game.rdt");
    auto* pen = new testsupport::ScriptedPen();
    game::the.input->registerInputSource(Ref<dslib::InputSource>(pen));
    // The choices are drawn at random: the title seeds the generator with 0 at start-up.
    std::srand(0);
    frame();
    game().setGameState(game::ThumpwickState::ID, {}, false);
    frame();
    auto* state = dynamic_cast<game::ThumpwickState*>(game().getCurrentGameState());
    ASSERT_NE(state, nullptr);
    game::Thumpwick& machine = state->getMachine();
    DSLIBI_SetScreenBrightness(0);
    const auto runUntil = [&](int wanted, int limit) {
        for (int i = 0; i < limit && machine.getCurrentState() != wanted; ++i)
            frame();
        return machine.getCurrentState() == wanted;
    };
    const auto tap = [&](const dslib::basic_sVector<int>& at) {
        pen->next = {at.x.toInt(), at.y.toInt()};
        frame();
        pen->next = {-1, -1};
        frame();
    };
    const auto centre = [](const dslib::Object* object) {
        const dslib::basic_sBox<int> box = object->getAbsBoundingBox();
        return dslib::basic_sVector<int>::fromRaw((box.min.x.raw() + box.max.x.raw()) / 2,
                                                  (box.min.y.raw() + box.max.y.raw()) / 2, 0);
    };

    ASSERT_TRUE(runUntil(game::Thumpwick::ThumpwickState::Playing, 3000));
    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_TRUE(testsupport::matchesGolden(
        m_gl->readPixels(), testsupport::sourcePath("game/minigames/thumpwick/golden/choices.png"), 6, 40));

    // The question as laid out: the monitor (with its picture), its button,
    // the word's letters, the confirm button, the pads and their letters, and
    // the HUD's star meter and buttons; none of them covers another (the monitor's button
    // is the monitor, and each letter stands on its own pad).
    {
        struct Placed {
            std::string name;
            const dslib::Object* object;
        };
        std::vector<Placed> laidOut = {{"monitor", machine.getObject("monitor")},
                                       {"monitorImage", machine.getObject("monitorImage")},
                                       {"monitorButton", machine.getObject("monitorButton")},
                                       {"confirm", machine.getConfirmButton()},
                                       {"letter_meter", machine.getHud().getObject("letter_meter")},
                                       {"back", machine.getHud().getObject("back")},
                                       {"select", machine.getHud().getObject("select")}};
        for (int n = 1; n <= 3; ++n) {
            laidOut.push_back({"pad" + std::to_string(n), machine.getObject("pad" + std::to_string(n))});
            laidOut.push_back(
                {"selectableLetter" + std::to_string(n), machine.getObject("selectableLetter" + std::to_string(n))});
            laidOut.push_back({"letter" + std::to_string(n), machine.getObject("letter" + std::to_string(n))});
        }
        const auto together = [](const std::string& a, const std::string& b) {
            const auto monitor = [](const std::string& s) { return s.rfind("monitor", 0) == 0; };
            if (monitor(a) && monitor(b)) return true;
            return a.back() == b.back() && (a.rfind("pad", 0) == 0 || b.rfind("pad", 0) == 0) &&
                   (a.rfind("selectable", 0) == 0 || b.rfind("selectable", 0) == 0);
        };
        for (const Placed& p : laidOut)
            ASSERT_NE(p.object, nullptr) << p.name;
        for (std::size_t i = 0; i < laidOut.size(); ++i)
            for (std::size_t j = i + 1; j < laidOut.size(); ++j) {
                if (together(laidOut[i].name, laidOut[j].name)) continue;
                const dslib::basic_sBox<int> a = laidOut[i].object->getAbsBoundingBox();
                const dslib::basic_sBox<int> b = laidOut[j].object->getAbsBoundingBox();
                const bool apart = a.max.x.toInt() <= b.min.x.toInt() || b.max.x.toInt() <= a.min.x.toInt() ||
                                   a.max.y.toInt() <= b.min.y.toInt() || b.max.y.toInt() <= a.min.y.toInt();
                EXPECT_TRUE(apart) << laidOut[i].name << " and " << laidOut[j].name << " overlap";
            }
        // The picture sits inside the monitor's screen.
        const dslib::basic_sBox<int> screen = machine.getObject("monitor")->getAbsBoundingBox();
        const dslib::basic_sBox<int> picture = machine.getObject("monitorImage")->getAbsBoundingBox();
        EXPECT_TRUE(machine.getObject("monitorImage")->isVisible());
        EXPECT_GE(picture.min.x.toInt(), screen.min.x.toInt() + 8);
        EXPECT_GE(picture.min.y.toInt(), screen.min.y.toInt() + 8);
        EXPECT_LE(picture.max.x.toInt(), screen.max.x.toInt() - 8);
        EXPECT_LE(picture.max.y.toInt(), screen.max.y.toInt() - 8);
    }

    tap(centre(machine.getChoice(machine.getCorrectSlot()).sprite));
    EXPECT_EQ(machine.getSelectedSlot(), machine.getCorrectSlot());
    for (int i = 0; i < 5; ++i)
        frame();
    ASSERT_TRUE(machine.getConfirmButton()->isEnabled());
    tap(centre(machine.getConfirmButton()));
    ASSERT_TRUE(runUntil(game::Thumpwick::ThumpwickState::HammerTime, 2000))
        << "state " << machine.getCurrentState() << " step " << machine.getLettersOutStep() << " queue "
        << game::the.cutscene->getQueueLength();
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_TRUE(testsupport::matchesGolden(
        m_gl->readPixels(), testsupport::sourcePath("game/minigames/thumpwick/golden/hammer.png"), 6, 40));
    tap(centre(machine.getKlomperSprite()));
    ASSERT_TRUE(runUntil(game::Thumpwick::ThumpwickState::PostGame, 400));
    EXPECT_TRUE(game::the.save->isThumpwickTutorialComplete() || machine.getCurrentState() == 9);

    // The HUD's back button, then Fennet's goodbye, then the hub.
    const dslib::Object* back = machine.getHud().getObject("back");
    ASSERT_NE(back, nullptr);
    tap(centre(back));
    ASSERT_TRUE(runUntilState(game::MainGameState::ID, 600));
    const auto record = game().getGameStateParameters<game::MainGameStateParameters>();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->lastStateInfo, game::MainGameStateParameters::FROM_THUMPWICK);
}

// The first visit's introduction on the built data: while Fennet and Klomper
// talk, taps on the letters and on the empty screen pick nothing and are not
// answered; the introduction plays to its last line, and only then does the
// machine wait for a letter and answer a tap on one.
TEST_F(MachineVisit, TapsDuringTheFirstVisitsIntroductionGetNoAnswerUntilItEnds)
{
    if (!provideVoices(false) || !useBuiltData()) GTEST_SKIP() << "the demo data is not built";
    if (game::the.systemResourceFactory) game::the.resourceManager->appendLoader(game::the.systemResourceFactory);
    dslib::RdtiPhoneSpriteResourceLoader::install();
    auto* pen = new testsupport::ScriptedPen();
    game::the.input->registerInputSource(Ref<dslib::InputSource>(pen));
    std::srand(0);
    frame();
    game().setGameState(game::ThumpwickState::ID, {}, false);
    frame();
    auto* state = dynamic_cast<game::ThumpwickState*>(game().getCurrentGameState());
    ASSERT_NE(state, nullptr);
    game::Thumpwick& machine = state->getMachine();
    using Step = game::Thumpwick::ThumpwickState;
    const auto tap = [&](const dslib::basic_sVector<int>& at) {
        pen->next = {at.x.toInt(), at.y.toInt()};
        frame();
        pen->next = {-1, -1};
        frame();
    };
    const auto centre = [](const dslib::Object* object) {
        const dslib::basic_sBox<int> box = object->getAbsBoundingBox();
        return dslib::basic_sVector<int>((box.min.x.toInt() + box.max.x.toInt()) / 2,
                                         (box.min.y.toInt() + box.max.y.toInt()) / 2);
    };
    for (int i = 0; i < 3000 && machine.getCurrentState() != Step::Tutorial; ++i)
        frame();
    ASSERT_EQ(machine.getCurrentState(), Step::Tutorial);

    // Every letter on the screen, then a spot of bare wall left of the belt.
    std::vector<dslib::basic_sVector<int>> spots;
    std::set<std::string> letterSounds;
    for (int n = 0; n < 3; ++n)
        for (const game::Thumpwick::LetterSlot* slot : {&machine.getChoice(n), &machine.getWordLetter(n)}) {
            if (!slot->sprite || !slot->sprite->isVisible() || slot->sprite->getOpacity() == 0) continue;
            spots.push_back(centre(slot->sprite));
            letterSounds.insert(game::getLetterSoundFileWithoutExtension(
                static_cast<std::uint32_t>(slot->letter), game::LTR_SOUND_SOUND, game::CHARACTER_FENNET));
        }
    ASSERT_GE(spots.size(), 4u) << "the word and its choices are out";
    spots.push_back(dslib::basic_sVector<int>(40, 145));

    const std::size_t mark = audioLog().size();
    int taps = 0;
    for (int i = 0; i < 3000 && machine.getCurrentState() == Step::Tutorial; ++i) {
        if (i % 8 != 0) {
            frame();
            continue;
        }
        tap(spots[std::size_t(taps++) % spots.size()]);
        EXPECT_EQ(machine.getSelectedSlot(), -1) << "tap " << taps;
        ASSERT_FALSE(machine.getConfirmButton()->isEnabled()) << "tap " << taps;
    }
    ASSERT_EQ(machine.getCurrentState(), Step::Playing) << "the introduction ended";
    EXPECT_GE(taps, 20) << "the child kept tapping through the introduction";
    const std::vector<std::string> heard = soundsStartedSince(mark);
    for (const std::string& sound : heard)
        EXPECT_EQ(letterSounds.count(sound), 0u) << sound << " answered a tap during the introduction";
    EXPECT_NE(std::find(heard.begin(), heard.end(), "TW_Fennet_Tut_Intro_9"), heard.end())
        << "no tap cut the introduction short";

    const std::size_t before = audioLog().size();
    const int right = machine.getCorrectSlot();
    tap(centre(machine.getChoice(right).sprite));
    EXPECT_EQ(machine.getSelectedSlot(), right) << "a tap on a letter is answered once the introduction is over";
    for (int i = 0; i < 60; ++i)
        frame();
    const std::vector<std::string> answer = soundsStartedSince(before);
    EXPECT_NE(
        std::find(answer.begin(), answer.end(),
                  game::getLetterSoundFileWithoutExtension(static_cast<std::uint32_t>(machine.getChoice(right).letter),
                                                           game::LTR_SOUND_SOUND, game::CHARACTER_FENNET)),
        answer.end())
        << "Fennet says the letter's sound";
}

// The voice lines of Fennet and Klomper queued in the cutscene queue, in
// order, the queue emptied on the way (its callbacks are not run).
std::vector<std::string> takeQueuedLines(game::ics::Cutscene& queue)
{
    std::vector<std::string> lines;
    while (const game::ics::Cutscene::Segment* front = queue.getFrontSegment()) {
        if (front->type == game::ics::Cutscene::SEGMENT_ACTOR_DIALOG)
            lines.push_back(static_cast<const game::ics::Cutscene::ActorDialogSegment*>(front)->line);
        queue.deleteFrontSegment();
    }
    return lines;
}

// A returning child's round: Fennet's first prompt names the letter that
// fills this round's gap and says its sound, on every sublevel of every
// level, round after round (each round's word differs from the one before
// in the gap's letter more often than not, which an early prompt would name).
TEST_F(MachineVisit, EveryRoundsFirstPromptNamesTheLetterInItsOwnGapAndItsSound)
{
    if (!playOnHandheld(false)) GTEST_SKIP() << "the demo data is not built";
    std::srand(0);
    frame();
    m_save->setThumpwickTutorialComplete();
    game().setGameState(game::ThumpwickState::ID, {}, false);
    frame();
    auto* state = dynamic_cast<game::ThumpwickState*>(game().getCurrentGameState());
    ASSERT_NE(state, nullptr);
    game::Thumpwick& machine = state->getMachine();
    game::ics::Cutscene& queue = *game::the.cutscene;

    const game::WordInfoTable words(game::WordInfoTableID::THUMPWICK);
    ASSERT_GE(words.getNumLevels(), 3u);
    int rounds = 0;
    int newLetter = 0; // rounds whose gap letter differs from the round before
    for (std::uint32_t level = 0; level < words.getNumLevels(); ++level)
        for (std::uint32_t sub = 0; sub < words.getNumSubLevels(level); ++sub) {
            m_save->setMinigameLevel(MinigamesEnum::THUMPWICK, level, sub);
            std::uint32_t before = 26;
            for (int round = 0; round < 12; ++round) {
                queue.terminate();
                machine.startNewRound();
                const std::vector<std::string> lines = takeQueuedLines(queue);
                const std::string word = machine.getWord();
                SCOPED_TRACE("level " + std::to_string(level + 1) + " sublevel " + std::to_string(sub + 1) + " round " +
                             std::to_string(round + 1) + ": " + word);
                ASSERT_EQ(word.size(), 3u);
                const int gap = machine.getMissingIndex();
                ASSERT_TRUE(gap >= 0 && gap < 3);
                // The round's answer: the letter in the gap, offered as the right choice.
                const std::uint32_t answer = game::convertLetterIndex(
                    game::convertAsciiToAlphaNumIdx(word[std::size_t(gap)]), game::LETTER_UPPER);
                ASSERT_GE(machine.getCorrectSlot(), 0);
                EXPECT_EQ(game::convertLetterIndex(
                              static_cast<std::uint32_t>(machine.getChoice(machine.getCorrectSlot()).letter),
                              game::LETTER_UPPER),
                          answer);
                const auto find = std::find(lines.begin(), lines.end(), "TW_Fennet_FindLetter");
                ASSERT_NE(find, lines.end()) << "the round opens with Fennet's prompt";
                const std::vector<std::string> prompt(find + 1, lines.end());
                const std::string name =
                    game::getLetterSoundFileWithoutExtension(answer, game::LTR_SOUND_NAME, game::CHARACTER_FENNET);
                const std::string sound =
                    game::getLetterSoundFileWithoutExtension(answer, game::LTR_SOUND_SOUND, game::CHARACTER_FENNET);
                const std::vector<std::string> expected = {name, name, "PW_Fennet_MakesTheSound", sound};
                EXPECT_EQ(prompt, expected);
                if (before != 26 && before != answer) ++newLetter;
                before = answer;
                ++rounds;
            }
        }
    EXPECT_GT(newLetter, rounds / 4) << "the rounds put new letters in the gap";
}

} // namespace

} // namespace thumpwick_state_test
