// What a child hears, in the order it hears it: the title's dialogues played
// on the built data (layouts, art, the script of data/audio/lines.txt), each
// voice file the platform started put back into its words, with the letter
// names, sounds and words filled in. A line that fits its moment alone can
// still say what is not so next to the name, sound or word that follows it;
// the transcript is read as a whole and kept as a golden text beside this
// test, so that a change in order or words shows in review.
//
// To accept a new transcript, run the test with GLYPHMILL_UPDATE_GOLDEN=1
// (test_game_flow --gtest_filter='Transcript.*'), then read the difference
// before committing it. On a difference the new transcript is written into
// the build folder (transcripts/), named in the failure.

#include "TitleLoop.h"

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dslib/core/BrontSound.h"
#include "dslib/core/Input.h"
#include "dslib/data/CorvaneSystemResource.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/particle/SparkleEffects.h"
#include "game/flow/DedaveState.h"
#include "game/flow/MainGameState.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/minigames/pinwhirl/PinwhirlState.h"
#include "game/minigames/thumpwick/ThumpwickState.h"
#include "game/progress/Player.h"
#include "game/progress/PlayerMinigameManager.h"
#include "game/progress/Save.h"
#include "port/Display.h"
#include "support/ScriptedPen.h"

namespace transcript_test {

namespace {

// The script: a voice line's speaker and words.
struct Said {
    std::string speaker, words;
};

std::map<std::string, Said> readScript()
{
    std::map<std::string, Said> script;
    std::ifstream in(GLYPHMILL_SOURCE_DIR "/data/audio/lines.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Said said;
        std::string name;
        if (!(fields >> name >> said.speaker) || name[0] == '#') continue;
        std::getline(fields >> std::ws, said.words);
        script[name] = said;
    }
    return script;
}

// The letter sounds' file suffixes (A_Short ...), from letters.txt.
std::map<std::string, char> readSoundSuffixes()
{
    std::map<std::string, char> suffixes;
    std::ifstream in(GLYPHMILL_SOURCE_DIR "/data/audio/letters.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string letter, suffix;
        if (!(fields >> letter >> suffix) || letter[0] == '#' || letter.size() != 1) continue;
        suffixes[suffix] = letter[0];
    }
    return suffixes;
}

std::string lowered(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One voice file heard, as a line of the transcript: "Speaker: words".
// Letter names are written <name of T>, letter sounds <sound of T>, the
// machines' words as the word.
std::string heardAs(const std::string& file)
{
    static const std::map<std::string, Said> script = readScript();
    static const std::map<std::string, char> suffixes = readSoundSuffixes();
    const auto known = script.find(file);
    if (known != script.end()) return known->second.speaker + ": " + known->second.words;
    const std::size_t ltr = file.find("_Ltr_");
    const std::size_t snd = file.find("_Snd_");
    if (file.rfind("Global_", 0) == 0 && ltr != std::string::npos) {
        const std::string who = file.substr(7, ltr - 7);
        return who + ": <name of " + file.substr(ltr + 5) + ">";
    }
    if (file.rfind("Global_", 0) == 0 && snd != std::string::npos) {
        const std::string who = file.substr(7, snd - 7);
        const auto letter = suffixes.find(file.substr(snd + 5));
        return who + ": <sound of " +
               (letter == suffixes.end() ? file.substr(snd + 5) : std::string(1, letter->second)) + ">";
    }
    if (file.rfind("TW_DS_", 0) == 0) return "Fennet: " + lowered(file.substr(6));
    if (file.rfind("PW_DS_", 0) == 0) return "Fennet: " + lowered(file.substr(6));
    return "?: " + file + " (not in the script)";
}

// A voice: a line of the script, a letter's name or sound, or a machine's
// word; every other file started is an effect or music.
bool isVoice(const std::string& file)
{
    static const std::map<std::string, Said> script = readScript();
    if (script.count(file)) return true;
    if (file.rfind("TW_DS_", 0) == 0 || file.rfind("PW_DS_", 0) == 0) return true;
    return file.rfind("Global_", 0) == 0 &&
           (file.find("_Ltr_") != std::string::npos || file.find("_Snd_") != std::string::npos);
}

class Transcript : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        TitleLoop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!provideVoices(false) || !useBuiltData()) GTEST_SKIP() << "the demo data is not built (target demodata)";
        if (game::the.systemResourceFactory) game::the.resourceManager->appendLoader(game::the.systemResourceFactory);
        dslib::RdtiPhoneSpriteResourceLoader::install();
        dslib::visual_effects::installSparklePresets();
        pen = new testsupport::ScriptedPen();
        game::the.input->registerInputSource(Ref<dslib::InputSource>(pen));
        savedWidth = dslib::LCD_WIDTH;
        savedHeight = dslib::LCD_HEIGHT;
        dslib::LCD_WIDTH = 320;
        dslib::LCD_HEIGHT = 240;
        std::srand(0);
        frame();
        // The start-up state loads the record: changes made before would be lost.
        for (int i = 0; i < 600 && m_save->loads.empty(); ++i)
            frame();
        if (!m_save->getCurrentSlot()) m_save->loadGame();
        ASSERT_NE(m_save->getCurrentSlot(), nullptr);
    }
    void TearDown() override
    {
        game::PlayerMinigameManager::m_numMinigamesPlayedSinceEnteringForAssemblyLine = 0;
        if (game::the.player) game::the.player->m_forceLetter = false;
        TitleLoop::TearDown();
        if (savedWidth) {
            dslib::LCD_WIDTH = savedWidth;
            dslib::LCD_HEIGHT = savedHeight;
        }
    }

    static bool quiet() { return !game::the.cutscene->isPlaying() && !game::the.brontSound->isVOPlaying(); }
    bool runUntil(const std::function<bool()>& done, int limit = 4000)
    {
        for (int f = 0; f < limit && !done(); ++f)
            frame();
        return done();
    }
    void settle() { runUntil(quiet); }
    void tap(const dslib::Object* object)
    {
        if (!object) return;
        const dslib::basic_sBox<int> box = object->getAbsBoundingBox();
        pen->next = {(box.min.x.toInt() + box.max.x.toInt()) / 2, (box.min.y.toInt() + box.max.y.toInt()) / 2};
        frame();
        frame();
        pen->next = {-1, -1};
        frame();
    }

    // A heading, then every voice heard since the mark.
    void section(const std::string& title)
    {
        out << "\n== " << title << "\n";
        for (const std::string& file : soundsStartedSince(mark))
            if (isVoice(file)) out << "  " << heardAs(file) << "\n";
        mark = audioLog().size();
    }

    template <typename S>
    S* enter(int id, boost::shared_ptr<dslib::GameStateParameters> params = {})
    {
        game().setGameState(id, params, true);
        // What the hub said on the way is the hub's, cut off by the switch:
        // the scene's own start with the frame that brought it.
        for (int f = 0; f < 400 && game().getCurrentGameState()->getId() != id; ++f) {
            mark = audioLog().size();
            frame();
        }
        if (game().getCurrentGameState()->getId() != id) return nullptr;
        return dynamic_cast<S*>(game().getCurrentGameState());
    }

    std::ostringstream out;
    std::size_t mark = 0;
    testsupport::ScriptedPen* pen = nullptr;
    int savedWidth = 0;
    int savedHeight = 0;
};

} // namespace

TEST_F(Transcript, EveryDialogueAsTheChildHearsIt)
{
    using TW = game::Thumpwick::ThumpwickState;
    out << "# What a child hears, as tests/game/flow/TranscriptTest.cpp plays it on the built data.\n"
           "# <name of T> is the letter's name, <sound of T> its sound; words are the machines' words.\n";

    // ---- the word machine ----------------------------------------------------------
    // A first visit: its tutorial with the word "rat" forged to its end and
    // the next round; then a returning child on the sublevel whose words end
    // with X (box, fox): the greeting, the round's prompt, a wrong letter, the
    // prompt again after ten idle seconds.
    {
        auto* state = enter<game::ThumpwickState>(game::ThumpwickState::ID);
        ASSERT_NE(state, nullptr);
        game::Thumpwick& m = state->getMachine();
        ASSERT_TRUE(runUntil([&] { return m.getCurrentState() == TW::Playing && quiet(); }));
        section("word machine, first visit: the tutorial (the word \"rat\")");
        tap(m.getChoice(m.getCorrectSlot()).sprite);
        settle();
        section("word machine: a letter touched");
        tap(m.getConfirmButton());
        ASSERT_TRUE(runUntil([&] { return m.getCurrentState() == TW::HammerTime && quiet(); }));
        section("word machine: the right letter confirmed; the word forged (first visit)");
        tap(m.getKlomperSprite());
        // The next round, or the end of the visit when the tutorial's rounds are over.
        const auto inMachine = [&] { return game().getCurrentGameState()->getId() == game::ThumpwickState::ID; };
        ASSERT_TRUE(runUntil([&] { return !inMachine() || (m.getCurrentState() == TW::Playing && quiet()); }));
        if (inMachine()) {
            section("word machine: the hammer struck; the next round");
            m.getHud().backPressed = true;
            ASSERT_TRUE(runUntilState(game::MainGameState::ID, 1200));
            section("word machine: the back button");
        } else {
            section("word machine: the hammer struck; the visit ends");
        }

        // A returning child on level 3, sublevel 11: box and fox, the X missing.
        m_save->setThumpwickTutorialComplete();
        m_save->setMinigameLevel(MinigamesEnum::THUMPWICK, 2, 10);
        state = enter<game::ThumpwickState>(game::ThumpwickState::ID);
        ASSERT_NE(state, nullptr);
        game::Thumpwick& again = state->getMachine();
        ASSERT_TRUE(runUntil([&] { return again.getCurrentState() == TW::Playing && quiet(); }));
        section("word machine, returning child: the greeting and the round (\"" + again.getWord() + "\", the " +
                std::string(1, again.getWord()[std::size_t(again.getMissingIndex())]) + " missing)");
        int wrong = -1;
        for (int s = 0; s < 3; ++s)
            if (s != again.getCorrectSlot() && again.getChoice(s).sprite && again.getChoice(s).sprite->isVisible())
                wrong = s;
        ASSERT_GE(wrong, 0);
        tap(again.getChoice(wrong).sprite);
        settle();
        tap(again.getConfirmButton());
        ASSERT_TRUE(runUntil([&] { return again.getSelectedSlot() == -1 && quiet(); }));
        section("word machine: a wrong letter touched and confirmed");
        game::the.player->resetInactiveTime();
        ASSERT_TRUE(runUntil([&] { return !quiet(); }, 900));
        settle();
        section("word machine: ten idle seconds");
        again.getHud().backPressed = true;
        ASSERT_TRUE(runUntilState(game::MainGameState::ID, 1200));
    }

    // ---- the ball machine ----------------------------------------------------------
    {
        auto* state = enter<game::PinwhirlState>(game::PinwhirlState::ID);
        ASSERT_NE(state, nullptr);
        game::Pinwhirl& m = state->getMachine();
        ASSERT_TRUE(runUntil([&] { return m.mode == game::Pinwhirl::MODE_QUIZ && quiet(); }));
        section("ball machine, first visit: the tutorial and its quiz (T)");
        m.hud.backPressed = true;
        ASSERT_TRUE(runUntilState(game::MainGameState::ID, 1200));

        for (char letter : {'B', 'X'}) {
            m_save->setPinwhirlTutorialComplete();
            game::the.player->m_forceLetter = true;
            game::the.player->m_forcedLetter = std::uint32_t(letter - 'A');
            state = enter<game::PinwhirlState>(game::PinwhirlState::ID);
            ASSERT_NE(state, nullptr);
            game::Pinwhirl& q = state->getMachine();
            ASSERT_TRUE(runUntil([&] { return q.mode == game::Pinwhirl::MODE_QUIZ && quiet(); }));
            std::string pictures;
            for (const auto& button : q.quizButtons)
                pictures += " " + button.pictureName;
            section(std::string("ball machine, returning child: the quiz for ") + letter + " (pictures" + pictures +
                    ")");
            game::the.player->resetInactiveTime();
            ASSERT_TRUE(runUntil([&] { return !quiet(); }, 900));
            settle();
            section("ball machine: ten idle seconds");
            q.wrongAnswer(int(q.correctIndex) == 0 ? 1 : 0);
            settle();
            section("ball machine: a wrong picture confirmed");
            q.hud.backPressed = true;
            ASSERT_TRUE(runUntilState(game::MainGameState::ID, 1200));
            game::the.player->m_forceLetter = false;
        }
    }

    // ---- the letter reveal ---------------------------------------------------------
    for (char letter : {'T', 'B', 'X'}) {
        auto* state = enter<game::DedaveState>(
            game::DedaveState::ID, boost::shared_ptr<game::DedaveStateParameters>(
                                       new game::DedaveStateParameters(false, std::uint32_t(letter - 'A'))));
        ASSERT_NE(state, nullptr);
        settle();
        section(std::string("letter reveal, assembly line: the opening for ") + letter);
        state->getMenu().tapLetter();
        settle();
        section("letter reveal: the letter confirmed");
        game().setGameState(game::MainGameState::ID, {}, true);
        ASSERT_TRUE(runUntilState(game::MainGameState::ID, 600));
    }
    {
        auto* state = enter<game::DedaveState>(game::DedaveState::ID, boost::shared_ptr<game::DedaveStateParameters>(
                                                                          new game::DedaveStateParameters(true, 0)));
        ASSERT_NE(state, nullptr);
        settle();
        section("letter reveal, free play: the opening");
    }

    const std::string golden = GLYPHMILL_SOURCE_DIR "/tests/game/flow/golden/transcript.txt";
    const char* update = std::getenv("GLYPHMILL_UPDATE_GOLDEN");
    if (update && std::strcmp(update, "1") == 0) {
        std::ofstream(golden) << out.str();
        return;
    }
    std::ifstream in(golden);
    std::stringstream kept;
    kept << in.rdbuf();
    if (kept.str() != out.str()) {
        const std::filesystem::path dir = std::filesystem::path(GLYPHMILL_BINARY_DIR) / "transcripts";
        std::filesystem::create_directories(dir);
        const std::filesystem::path actual = dir / "transcript.actual.txt";
        std::ofstream(actual) << out.str();
        ADD_FAILURE() << "the transcript differs from " << golden << ": the new one is " << actual.string()
                      << " (diff them; accept it with GLYPHMILL_UPDATE_GOLDEN=1 once read)";
    }
}

} // namespace transcript_test
