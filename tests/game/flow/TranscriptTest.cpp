// What a child hears, in the order it hears it: the title's dialogues played
// on the built data (layouts, art, the script of data/audio/lines.txt), each
// voice file the platform started put back into its words, with the letter
// names, sounds and words filled in. A line that fits its moment alone can
// still say what is not so next to the name, sound or word that follows it;
// the transcript is read as a whole and kept as a golden text beside this
// test, so that a change in order or words shows in review.
//
// A line is heard in the voice data/audio/lines.txt records it in, while the
// screen animates the character the code gives it to (the actor whose say
// queued it): where the two differ the transcript names both, and the test
// fails, for every line it hears said by a character.
//
// To accept a new transcript, run the test with GLYPHMILL_UPDATE_GOLDEN=1
// (test_game_flow --gtest_filter='Transcript.*'), then read the difference
// before committing it. On a difference the new transcript is written into
// the build folder (transcripts/), named in the failure.

#include "TitleLoop.h"

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <algorithm>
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

#include "StrokebyChild.h"
#include "dslib/core/BroadcastMember.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/Input.h"
#include "dslib/data/CorvaneSystemResource.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/particle/SparkleEffects.h"
#include "dslib/world/Camera2D.h"
#include "game/flow/DedaveState.h"
#include "game/flow/DedaveTransformationMenu.h"
#include "game/flow/JsonMenuState.h"
#include "game/flow/MainGameState.h"
#include "game/flow/ResultsScreenState.h"
#include "game/foundation/Hud.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Mascots.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/StarEvent.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/hub/FactoryLevel.h"
#include "game/hub/TransitionObject.h"
#include "game/menus/AlphabetBookMenu.h"
#include "game/menus/IntroCutsceneState.h"
#include "game/minigames/pinwhirl/PinwhirlState.h"
#include "game/minigames/strokeby/StrokebyState.h"
#include "game/minigames/thumpwick/ThumpwickState.h"
#include "game/minigames/vaultrix/VaultrixLetter.h"
#include "game/minigames/vaultrix/VaultrixState.h"
#include "game/progress/PlayerMinigameManager.h"
#include "port/Display.h"
#include "port/TouchStack.h"
#include "support/ScriptedPen.h"
#include "support/VoiceScript.h"

namespace transcript_test {

namespace {

// The script: a voice line's speaker and words.
struct Said {
    std::string speaker, words;
};

std::map<std::string, Said> readScript()
{
    std::map<std::string, Said> script;
    for (const testsupport::ScriptLine& line : testsupport::scriptLines())
        script[line.name] = {line.speaker, line.words};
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

// Who says a voice file and what: "Speaker", "words". Letter names are
// written <name of T>, letter sounds <sound of T>, the machines' words as the
// word.
std::pair<std::string, std::string> heardAs(const std::string& file)
{
    static const std::map<std::string, Said> script = readScript();
    static const std::map<std::string, char> suffixes = readSoundSuffixes();
    const auto known = script.find(file);
    if (known != script.end()) return {known->second.speaker, known->second.words};
    const std::size_t ltr = file.find("_Ltr_");
    const std::size_t snd = file.find("_Snd_");
    if (file.rfind("Global_", 0) == 0 && ltr != std::string::npos)
        return {file.substr(7, ltr - 7), "<name of " + file.substr(ltr + 5) + ">"};
    if (file.rfind("Global_", 0) == 0 && snd != std::string::npos) {
        const auto letter = suffixes.find(file.substr(snd + 5));
        return {file.substr(7, snd - 7),
                "<sound of " + (letter == suffixes.end() ? file.substr(snd + 5) : std::string(1, letter->second)) +
                    ">"};
    }
    if (file.rfind("TW_DS_", 0) == 0 || file.rfind("PW_DS_", 0) == 0) return {"Fennet", lowered(file.substr(6))};
    if (file.rfind("Music_ZORVA_", 0) == 0) return {"", "(the song of the letter " + file.substr(12) + ")"};
    return {"?", file + " (not in the script)"};
}

// Whether a speaker of the script ("Fennet", "Nubbo+Fennet") includes the
// character.
bool voices(const std::string& speakers, const std::string& character)
{
    std::istringstream each(speakers);
    for (std::string one; std::getline(each, one, '+');)
        if (one == character) return true;
    return false;
}

// The character of a talking actor, as the script names its speakers.
std::string characterOf(const game::GameActor* actor)
{
    if (!actor) return {};
    if (actor->instanceOf(game::Klomper::CLASS_ID)) return "Klom";
    if (actor->instanceOf(game::Bront::CLASS_ID)) return "Bront";
    if (actor->instanceOf(game::Fennet::CLASS_ID)) return "Fennet";
    if (actor->instanceOf(game::Nubbo::CLASS_ID)) return "Nubbo";
    return "an actor of another kind";
}

// A voice: a line of the script, a letter's name or sound, a machine's word
// or a letter's song; every other file started is an effect or music.
bool isVoice(const std::string& file)
{
    static const std::map<std::string, Said> script = readScript();
    if (script.count(file)) return true;
    if (file.rfind("TW_DS_", 0) == 0 || file.rfind("PW_DS_", 0) == 0 || file.rfind("Music_ZORVA_", 0) == 0) return true;
    return file.rfind("Global_", 0) == 0 &&
           (file.find("_Ltr_") != std::string::npos || file.find("_Snd_") != std::string::npos);
}

class Transcript : public flowtest::TitleLoop {
protected:
    void SetUp() override
    {
        TitleLoop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!playOnHandheld(false)) GTEST_SKIP() << "the demo data is not built (target demodata)";
        // Nothing here looks at the screen.
        drawNothing();
        // What the title keeps for the whole run of the program starts as the
        // program loads, whatever test ran before: each transcript is what a
        // child hears from the title's start.
        game::FactoryLevel::ms_checkForInactivity = false;
        game::Pinwhirl::previousPegLayout = 5;
        game::Pinwhirl::lastPlayedVOClip = 2;
        game::Pinwhirl::curSfx = -1;
        game::Vaultrix::lastNewLetterVOClip = 2;
        game::Strokeby::lastNewLetterVOClip = 2;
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
        // What was heard before a failure, for finding where the play stopped.
        if (HasFailure() && !out.str().empty()) {
            const std::filesystem::path dir = std::filesystem::path(GLYPHMILL_BINARY_DIR) / "transcripts";
            std::filesystem::create_directories(dir);
            std::ofstream(
                dir / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".partial.txt"))
                << out.str() << "\n(then, not yet in a section)\n";
            std::ofstream rest(
                dir / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".partial.txt"),
                std::ios::app);
            for (const Heard& heard : heardSince(mark))
                if (isVoice(heard.file)) rest << "  " << spoken(heard) << "\n";
        }
        game::PlayerMinigameManager::m_numMinigamesPlayedSinceEnteringForAssemblyLine = 0;
        if (game::the.player) game::the.player->m_forceLetter = false;
        TitleLoop::TearDown();
    }

    // Every frame, the sounds it started, each voice with the character the
    // code gave it to.
    void frame() override
    {
        TitleLoop::frame();
        listen();
    }
    struct Heard {
        std::size_t at;        // its line of the audio log
        std::string file;      // without folders and extension
        std::string character; // the actor whose line it is; empty for none
    };
    // Reads the audio log's lines written since the last frame. The front of
    // the cutscene queue is the actor step that started a line this frame.
    void listen()
    {
        if (!m_log.is_open()) m_log.open(m_dir / "data/audio.log");
        if (!m_log.is_open()) return;
        m_log.clear();
        for (std::string line; std::getline(m_log, line);) {
            if (m_log.eof()) { // not yet a whole line
                m_partial += line;
                break;
            }
            line = m_partial + line;
            m_partial.clear();
            const std::size_t at = m_logLines++;
            const std::size_t path = line.find("\"path\":\"");
            if (line.find("\"event\":\"start\"") == std::string::npos || path == std::string::npos) continue;
            std::string file = line.substr(path + 8, line.find('"', path + 8) - path - 8);
            file = file.substr(file.find_last_of('/') + 1);
            file = file.substr(0, file.find('.'));
            std::string character;
            using Cutscene = game::ics::Cutscene;
            const Cutscene::Segment* front = game::the.cutscene ? game::the.cutscene->getFrontSegment() : nullptr;
            if (front && front->type == Cutscene::SEGMENT_ACTOR_DIALOG) {
                const auto* said = static_cast<const Cutscene::ActorDialogSegment*>(front);
                if (said->actor && said->line.substr(0, said->line.find('.')) == file)
                    character = characterOf(said->actor);
            } else if (front && front->type == Cutscene::SEGMENT_DIALOG) {
                // A character's line said with no actor on the screen, in its voice.
                const auto* said = static_cast<const Cutscene::SoundSegment*>(front);
                if (said->voice && said->name.substr(0, said->name.find('.')) == file) character = said->voice;
            }
            m_heard.push_back({at, file, character});
        }
    }
    // The audio log's length, in lines, as the frames have read it.
    std::size_t logSize() const { return m_logLines; }
    // Whether the file started since the audio log had `from` lines.
    bool heardFrom(std::size_t from, const std::string& file) const
    {
        for (auto heard = m_heard.rbegin(); heard != m_heard.rend() && heard->at >= from; ++heard)
            if (heard->file == file) return true;
        return false;
    }
    std::vector<Heard> heardSince(std::size_t from) const
    {
        std::vector<Heard> since;
        for (const Heard& heard : m_heard)
            if (heard.at >= from) since.push_back(heard);
        return since;
    }
    // Whether a character said the line in another's voice.
    static bool misvoiced(const Heard& heard)
    {
        return !heard.character.empty() && !voices(heardAs(heard.file).first, heard.character);
    }
    // A voice as the transcript writes it: "Speaker: words", with the
    // character on the screen where the code gave the line to another one.
    static std::string spoken(const Heard& heard)
    {
        const auto [speaker, words] = heardAs(heard.file);
        if (speaker.empty()) return words;
        if (!misvoiced(heard)) return speaker + ": " + words;
        return speaker + " (the screen animates " + heard.character + "): " + words;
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

    // Frames until the state has the id: what the new state says from the
    // frame that brought it is its own, left out of the section before.
    bool leaveTo(int id, int limit = 2400)
    {
        for (int f = 0; f < limit && currentId() != id; ++f) {
            const std::size_t before = logSize();
            frame();
            if (currentId() == id) {
                cut = before;
                return true;
            }
        }
        return currentId() == id;
    }
    // The current state's id; -1 between two states.
    int currentId() { return game().getCurrentGameState() ? int(game().getCurrentGameState()->getId()) : -1; }

    // A heading, then every voice heard since the mark.
    void section(const std::string& title)
    {
        out << "\n== " << title << "\n";
        for (const Heard& heard : heardSince(mark))
            if ((cut == std::size_t(-1) || cut < mark || heard.at < cut) && isVoice(heard.file))
                out << "  " << spoken(heard) << "\n";
        // What the next scene said from the frame that brought it opens its
        // own section.
        mark = cut != std::size_t(-1) && cut >= mark ? cut : logSize();
        cut = std::size_t(-1);
    }

    template <typename S>
    S* enter(int id, boost::shared_ptr<dslib::GameStateParameters> params = {})
    {
        const dslib::GameState* before = game().getCurrentGameState();
        game().setGameState(id, params, true);
        // What the hub said on the way is the hub's, cut off by the switch:
        // the scene's own start with the frame that brought it.
        for (int f = 0; f < 400 && (currentId() != id || game().getCurrentGameState() == before); ++f) {
            mark = logSize();
            frame();
        }
        if (currentId() != id || game().getCurrentGameState() == before) return nullptr;
        return dynamic_cast<S*>(game().getCurrentGameState());
    }

    // Compares the transcript with its golden text (golden/<name>.txt), or
    // writes it there with GLYPHMILL_UPDATE_GOLDEN=1; fails for every line
    // heard in a voice other than that of the character who said it.
    void keep(const std::string& name)
    {
        const std::string golden = GLYPHMILL_SOURCE_DIR "/tests/game/flow/golden/" + name + ".txt";
        // Every line heard, in a section or not.
        for (const Heard& heard : m_heard)
            if (misvoiced(heard))
                ADD_FAILURE() << heard.file << " is said by " << heard.character << " in " << heardAs(heard.file).first
                              << "'s voice (data/audio/lines.txt)";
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
            const std::filesystem::path actual = dir / (name + ".actual.txt");
            std::ofstream(actual) << out.str();
            ADD_FAILURE() << "the transcript differs from " << golden << ": the new one is " << actual.string()
                          << " (diff them; accept it with GLYPHMILL_UPDATE_GOLDEN=1 once read)";
        }
    }
    void header()
    {
        out << "# What a child hears, as tests/game/flow/TranscriptTest.cpp plays it on the built data.\n"
               "# <name of T> is the letter's name, <sound of T> its sound; words are the machines' words.\n";
    }
    // Sets a touch that began this frame on the object, as the engine marks
    // one, for the scenes that look at the object's touch flags.
    static void touchFlags(dslib::Object* object)
    {
        if (object) object->setFlags((object->getFlags() & ~0x780u) | 0x80u);
    }
    static void untouchFlags(dslib::Object* object)
    {
        if (object) object->setFlags(object->getFlags() & ~0x780u);
    }

    // The companion's distance to the object along the wrapping world, in
    // whole pixels: negative when the object lies to its left.
    static int hubDistanceTo(const dslib::Object& object)
    {
        constexpr int WORLD = 1600;
        int d = (object.getAbsPosition().x.raw() - game::the.player->getAbsPosition().x.raw()) / 4096;
        while (d > WORLD / 2)
            d -= WORLD;
        while (d < -WORLD / 2)
            d += WORLD;
        return d;
    }
    // Where the camera shows an object of the hub's wrapping world: its box
    // in screen pixels.
    static dslib::basic_sBox<int> onScreen(const dslib::Object& object)
    {
        dslib::basic_sBox<int> box = object.getAbsBoundingBox();
        const auto& corner = game::the.camera2D->m_topLeft;
        const int w = box.max.x.toInt() - box.min.x.toInt();
        int x = box.min.x.toInt() - corner.x.toInt();
        while (x + w < 0)
            x += 1600;
        while (x >= 1600 - w)
            x -= 1600;
        const int top = box.min.y.toInt() - corner.y.toInt(), bottom = box.max.y.toInt() - corner.y.toInt();
        box.min.x = x;
        box.max.x = x + w;
        box.min.y = top;
        box.max.y = bottom;
        return box;
    }
    static bool inside(const dslib::basic_sBox<int>& box, int x, int y)
    {
        return box.min.x.toInt() <= x && x <= box.max.x.toInt() && box.min.y.toInt() <= y && y <= box.max.y.toInt();
    }
    game::FactoryLevel* hubLevel()
    {
        auto* state = dynamic_cast<game::MainGameState*>(game().getCurrentGameState());
        return state ? state->getLevel() : nullptr;
    }
    std::vector<const dslib::Object*> hubCharacters()
    {
        std::vector<const dslib::Object*> all;
        game::FactoryLevel* level = hubLevel();
        if (!level) return all;
        const std::pair<unsigned, const char*> named[] = {{game::Bront::CLASS_ID, "Bront"},
                                                          {game::Nubbo::CLASS_ID, "NubboAtVaultrix"},
                                                          {game::Fennet::CLASS_ID, "FennetAtPinwhirl"},
                                                          {game::Nubbo::CLASS_ID, "NubboAtStrokeby"},
                                                          {game::Fennet::CLASS_ID, "FennetAtThumpwick"}};
        for (const auto& [id, name] : named)
            if (const dslib::Object* someone = level->getNPCInstance(id, name)) all.push_back(someone);
        return all;
    }
    // A point at the screen's edge on the side the companion should walk to,
    // off the doors and the hub's characters (a touch there would open the
    // door or ask the character).
    std::pair<int, int> walkPoint(bool right)
    {
        const int x = right ? dslib::LCD_WIDTH - 8 : 8;
        game::FactoryLevel* level = hubLevel();
        for (int y : {100, 60, 140, 180, 210, 40}) {
            bool clear = true;
            if (level)
                for (game::TransitionObject* door : level->getEntrances())
                    clear = clear && !inside(onScreen(door->getButton()), x, y);
            for (const dslib::Object* someone : hubCharacters())
                clear = clear && !inside(onScreen(*someone), x, y);
            if (clear) return {x, y};
        }
        return {x, 100};
    }
    // Walks the companion in the hub as a child does, the stylus held at the
    // screen's edge on the object's side, until it stands within reach of it
    // (the hosts speak to a companion closer than 50 pixels).
    bool walkBeside(const dslib::Object& object, int reach = 30)
    {
        for (int f = 0; f < 3000; ++f) {
            const int d = hubDistanceTo(object);
            if (d > -reach && d < reach) {
                pen->next = {-1, -1};
                frame();
                return std::abs(hubDistanceTo(object)) < 50;
            }
            pen->next = walkPoint(d > 0);
            frame();
        }
        pen->next = {-1, -1};
        frame();
        return false;
    }
    // Walks the companion to the right until no one of the hub stands within
    // `apart` pixels of it.
    bool walkAwayFromEveryone(int apart = 120)
    {
        const auto alone = [&] {
            for (const dslib::Object* someone : hubCharacters())
                if (std::abs(hubDistanceTo(*someone)) < apart) return false;
            return true;
        };
        for (int f = 0; f < 3000 && !alone(); ++f) {
            pen->next = walkPoint(true);
            frame();
        }
        pen->next = {-1, -1};
        frame();
        return alone();
    }
    // A tap on an object of the hub's world, where the camera shows it: on
    // the part of it nearest its middle that the companion, standing beside
    // it, does not cover.
    void tapInHub(const dslib::Object* object)
    {
        if (!object) return;
        const dslib::basic_sBox<int> box = onScreen(*object);
        const game::Klomper* klomper = game::the.player->m_avatar;
        const dslib::basic_sBox<int> companion =
            klomper && klomper != object ? onScreen(*klomper) : dslib::basic_sBox<int>();
        const int cx = (box.min.x.toInt() + box.max.x.toInt()) / 2;
        const int cy = (box.min.y.toInt() + box.max.y.toInt()) / 2;
        std::pair<int, int> at{cx, cy};
        int best = -1;
        for (int y = box.min.y.toInt() + 2; y < box.max.y.toInt() - 1; y += 2)
            for (int x = box.min.x.toInt() + 2; x < box.max.x.toInt() - 1; x += 2) {
                if (klomper && klomper != object && inside(companion, x, y)) continue;
                const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (best < 0 || d < best) {
                    best = d;
                    at = {x, y};
                }
            }
        pen->next = at;
        frame();
        frame();
        pen->next = {-1, -1};
        frame();
    }
    // Frames until the voice line has started and no voice plays (at most
    // `limit` frames).
    bool untilHeard(const std::string& line, int limit = 2400)
    {
        const std::size_t from = logSize();
        bool heard = false;
        for (int f = 0; f < limit && !(heard && !game::the.brontSound->isVOPlaying()); ++f) {
            frame();
            heard = heard || heardFrom(from, line);
        }
        return heard && !game::the.brontSound->isVOPlaying();
    }
    // Holds the stylus at the screen point until the voice line starts (at
    // most `limit` frames), then lifts it.
    bool holdUntilHeard(int x, int y, const std::string& line, int limit = 1200)
    {
        const std::size_t from = logSize();
        bool heard = false;
        for (int f = 0; f < limit && !heard; ++f) {
            pen->next = {x, y};
            frame();
            heard = heardFrom(from, line);
        }
        pen->next = {-1, -1};
        frame();
        return heard;
    }

    // The catching machine: the pump tapped whenever it is ready, until the
    // letters fly.
    bool pumpUntilPlaying(game::Vaultrix& m)
    {
        using V = game::Vaultrix;
        for (int pumps = 0; pumps < 12 && m.getState() == V::STATE_PUMPING; ++pumps) {
            if (!runUntil(
                    [&] {
                        return m.getState() != V::STATE_PUMPING ||
                               (m.getKlomperState() != V::KLOMPER_ON && !m.getPump()->isAnimPlaying());
                    },
                    600))
                return false;
            if (m.getState() != V::STATE_PUMPING) break;
            tap(m.getPump());
        }
        return runUntil([&] { return m.getState() == V::STATE_PLAYING; }, 400);
    }
    // A letter other than the one asked for, caught as soon as one flies.
    bool catchAWrongOne(game::Vaultrix& m)
    {
        for (int f = 0; f < 600; ++f) {
            for (unsigned i = 0; i < m.getLetterCount(); ++i) {
                const game::VaultrixLetter& letter = m.getLetters()[i];
                if (letter.getLetter() != m.getTargetLetter() && letter.isLetter() && letter.isTouchable()) {
                    tap(letter.getSprite());
                    return true;
                }
            }
            frame();
        }
        return false;
    }
    void catchTargets(game::Vaultrix& m)
    {
        for (unsigned i = 0; i < m.getLetterCount(); ++i) {
            const game::VaultrixLetter& letter = m.getLetters()[i];
            if (letter.getLetter() == m.getTargetLetter() && letter.isLetter() && letter.isTouchable())
                tap(letter.getSprite());
        }
    }
    // One frame in the machine; when it leaves it, what the next state says
    // from that frame on is left out of the machine's section. False once
    // the machine is left.
    bool stepIn(int machine)
    {
        const std::size_t before = logSize();
        frame();
        if (currentId() == machine) return true;
        cut = before;
        return false;
    }
    // A catching visit played to its end with every target caught, a
    // section for each round.
    void playCatchingVisit(game::Vaultrix& m, const std::string& visit)
    {
        using V = game::Vaultrix;
        const int machine = game::VaultrixState::ID;
        const auto in = [&] { return currentId() == machine; };
        for (int round = 0; round < 12 && in(); ++round) {
            if (m.getState() == V::STATE_PUMPING) {
                ASSERT_TRUE(pumpUntilPlaying(m));
                settle();
                section(visit + ": pumped; the letters fly");
            }
            catchTargets(m);
            ASSERT_TRUE(runUntil([&] { return !in() || m.getState() != V::STATE_PLAYING; }, 1200));
            for (int f = 0; f < 2400 && in() && !(m.getState() == V::STATE_PUMPING && quiet()); ++f)
                stepIn(machine);
            if (in()) section(visit + ": every target caught; the next round");
        }
        ASSERT_FALSE(in());
        section(visit + ": every target caught; the visit ends");
    }

    // A tracing visit played with the stylus: each letter traced stroke by
    // stroke, each belt letter tapped, for at most `letters` letters; a
    // section for what is heard in each mode, named by what happens then.
    // False when the machine is still open after those letters.
    bool playTracingVisit(game::Strokeby& m, const std::string& visit, int letters = 100)
    {
        using S = game::Strokeby;
        const int machine = game::StrokebyState::ID;
        const auto letterOf = [&] {
            const std::uint32_t l = m.getLetter();
            return std::string(1, l < 26 ? char('A' + l) : char('a' + l - 26));
        };
        const auto during = [&](std::uint32_t mode, const std::string& letter) -> std::string {
            switch (mode) {
            case S::MODE_TRACING: return "tracing the letter " + letter;
            case S::MODE_STROKE_TUTORIAL: return "the first stroke painted; the stroke tutorial";
            case S::MODE_TAPPING_TUTORIAL: return "the letter painted";
            case S::MODE_TAPPING: return "the belt runs";
            default: return "the introduction";
            }
        };
        std::uint32_t mode = m.getMode();
        std::string letter = letterOf();
        for (int f = 0; f < 40000; ++f) {
            // The child listens before putting the stylus down.
            if (m.getMode() == S::MODE_TRACING && pen->next.first < 0 && !quiet())
                pen->next = {-1, -1};
            else
                flowtest::playStrokebyFrame(m, *pen);
            const std::size_t before = logSize();
            if (!stepIn(machine)) break;
            if (m.getMode() == mode) continue;
            cut = before;
            section(visit + ": " + during(mode, letter));
            if (mode == S::MODE_TAPPING && m.getMode() == S::MODE_TRACING && --letters <= 0) {
                pen->next = {-1, -1};
                return false;
            }
            mode = m.getMode();
            letter = letterOf();
        }
        pen->next = {-1, -1};
        EXPECT_NE(currentId(), machine);
        section(visit + ": " + during(mode, letter) + "; the visit ends");
        return true;
    }

    // A word machine's visit played to its end: each round's right letter
    // touched and confirmed, the hammer tapped. `opening` names the section of
    // what is heard up to the first round's prompt.
    void playWordVisit(game::Thumpwick& m, const std::string& visit, const std::string& opening)
    {
        using TW = game::Thumpwick::ThumpwickState;
        const int machine = game::ThumpwickState::ID;
        const auto in = [&] { return currentId() == machine; };
        for (int round = 0; round < 20 && in(); ++round) {
            ASSERT_TRUE(runUntil([&] { return !in() || (m.getCurrentState() == TW::Playing && quiet()); }));
            if (!in()) break;
            section(round == 0 ? opening + " (\"" + m.getWord() + "\")"
                               : visit + ": the next word (\"" + m.getWord() + "\")");
            tap(m.getChoice(m.getCorrectSlot()).sprite);
            settle();
            tap(m.getConfirmButton());
            ASSERT_TRUE(runUntil([&] { return !in() || (m.getCurrentState() == TW::HammerTime && quiet()); }));
            section(visit + ": the right letter touched and confirmed; the word forged");
            tap(m.getKlomperSprite());
            for (int f = 0; f < 4000 && in() && m.getCurrentState() != TW::TransitionLettersIn; ++f)
                stepIn(machine);
            if (in()) section(visit + ": the hammer struck");
        }
        ASSERT_FALSE(in());
        section(visit + ": the hammer struck; the visit ends");
    }

    // A ball machine's visit played to its end: every quiz's right picture
    // touched and confirmed, the balls launched whenever the launcher is
    // ready.
    void playBallVisit(game::Pinwhirl& q, const std::string& visit)
    {
        const int machine = game::PinwhirlState::ID;
        bool first = true;
        for (int f = 0; f < 40000 && currentId() == machine; ++f) {
            if (q.mode == game::Pinwhirl::MODE_BALL_PLAY) {
                // The balls spent: what the quiz to come says opens its section.
                const std::size_t before = logSize();
                if (q.storedBalls > 0 && q.launchHold == 0 && q.launcherButton && q.launcherButton->isEnabled() &&
                    quiet())
                    tap(q.launcherButton);
                else
                    stepIn(machine);
                if (currentId() == machine && q.mode == game::Pinwhirl::MODE_QUIZ) {
                    cut = before;
                    section(visit + ": the balls launched");
                }
            } else if (q.mode == game::Pinwhirl::MODE_QUIZ && quiet() && q.confirmButton) {
                if (!first) section(visit + ": the next quiz");
                first = false;
                tap(q.quizButtons[q.correctIndex].button);
                settle();
                tap(q.confirmButton);
                ASSERT_EQ(q.mode, game::Pinwhirl::MODE_BALL_PLAY);
                settle();
                section(visit + ": the right picture touched and confirmed");
            } else {
                stepIn(machine);
            }
        }
        ASSERT_NE(currentId(), machine);
        section(visit + ": the balls launched; the visit ends");
    }

    // The reveal: once the smoke stands, each puff rubbed away in turn (a
    // touch on it, brought to the edge of dissolving), then the reveal plays.
    void wipeTheSmoke(game::DedaveState& state)
    {
        game::DedaveTransformationMenu& smoke = state.getTransformation();
        ASSERT_TRUE(runUntil([&] { return smoke.getKlomper()->isVisible(); }, 600));
        settle();
        for (int i = 0; i < game::DedaveTransformationMenu::PUFF_COUNT; ++i) {
            dslib::NewSpriteObject* puff = smoke.getPuff(i);
            if (!puff || !puff->getRunningEffects().empty() || puff->getOpacity() <= 0) continue;
            puff->setOpacity(game::DedaveTransformationMenu::DISSOLVE_OPACITY + 2);
            tap(puff);
        }
        ASSERT_TRUE(runUntil([&] { return game().getTransitionStep() != dslib::BaseGame::STEP_IDLE; }, 1200));
    }

    std::ostringstream out;
    std::ifstream m_log;
    std::string m_partial;
    std::size_t m_logLines = 0;
    std::vector<Heard> m_heard;
    std::size_t mark = 0;
    std::size_t cut = std::size_t(-1); // the end of the next section, when the scene was left
};

} // namespace

TEST_F(Transcript, EveryDialogueAsTheChildHearsIt)
{
    using TW = game::Thumpwick::ThumpwickState;
    header();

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
        const int machine = game::ThumpwickState::ID;
        for (int f = 0; f < 4000 && stepIn(machine) && !(m.getCurrentState() == TW::Playing && quiet()); ++f) {
        }
        if (currentId() == machine) {
            section("word machine: the hammer struck; the next round");
            m.getHud().backPressed = true;
            ASSERT_TRUE(leaveTo(game::MainGameState::ID, 1200));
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

        // Whole visits played to their end: X on the letter line after the
        // catching machine's star, every picture right; then X in free play
        // on the machine's first level.
        for (const bool freePlay : {false, true}) {
            game::the.player->m_forceLetter = true;
            game::the.player->m_forcedLetter = std::uint32_t('X' - 'A');
            if (freePlay) m_save->setMinigameLevel(MinigamesEnum::PINWHIRL, 0, 0);
            game::PlayerMinigameManager::m_numMinigamesPlayedSinceEnteringForAssemblyLine = freePlay ? 0 : 1;
            state = enter<game::PinwhirlState>(game::PinwhirlState::ID,
                                               boost::shared_ptr<dslib::GameStateParameters>(
                                                   new game::MinigameStateParameters(freePlay, false, !freePlay)));
            ASSERT_NE(state, nullptr);
            game::Pinwhirl& q = state->getMachine();
            const std::string visit =
                freePlay ? "ball machine, free play on level 1 (X)" : "ball machine, letter line (X)";
            ASSERT_TRUE(runUntil([&] { return q.mode == game::Pinwhirl::MODE_QUIZ && quiet(); }));
            section(visit + ": the quiz");
            playBallVisit(q, visit);
            if (HasFatalFailure()) return;
            game::the.player->m_forceLetter = false;
            if (currentId() != game::MainGameState::ID) {
                game().setGameState(game::MainGameState::ID, {}, false);
                ASSERT_TRUE(runUntilState(game::MainGameState::ID, 1200));
            }
            settle();
            mark = logSize();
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
        wipeTheSmoke(*state);
        section("letter reveal: the smoke rubbed away, the letter revealed (" + std::string(1, letter) + ")");
        ASSERT_TRUE(runUntilState(game::MainGameState::ID, 1200));
    }
    {
        auto* state = enter<game::DedaveState>(game::DedaveState::ID, boost::shared_ptr<game::DedaveStateParameters>(
                                                                          new game::DedaveStateParameters(true, 0)));
        ASSERT_NE(state, nullptr);
        settle();
        section("letter reveal, free play: the opening");
        game::the.player->resetInactiveTime();
        runUntil([&] { return !quiet(); }, 900);
        settle();
        section("letter reveal, free play: ten idle seconds");
        state->getMenu().tapLetter();
        settle();
        section("letter reveal, free play: the letter confirmed");
        wipeTheSmoke(*state);
        section("letter reveal, free play: the smoke rubbed away, the letter revealed");
        ASSERT_TRUE(runUntilState(game::MainGameState::ID, 1200));
    }

    keep("transcript");
}

// A whole letter line as a new child hears it on the handheld, from the first
// launch: the story, the title menu, the hub's welcome and Bront tapped, the
// line's introduction, the catching and ball machines' first visits played
// to their ends with their stars, the alphabet book, the letter reveal, and
// the hub the child comes back to.
TEST_F(Transcript, AWholeLetterLineAsTheChildHearsIt)
{
    header();
    ASSERT_TRUE(leaveTo(game::IntroCutsceneState::ID, 3000));
    section("first launch: the start and the splash");
    {
        auto* intro = dynamic_cast<game::IntroCutsceneState*>(game().getCurrentGameState());
        ASSERT_NE(intro, nullptr);
        settle();
        section("opening story: Bront waits for a tap");
        tap(&intro->getIntro().getBront());
        ASSERT_TRUE(leaveTo(game::JsonMenuState::ID, 6000));
        section("opening story: Bront tapped; the story");
    }
    {
        auto* menu = dynamic_cast<game::JsonMenuState*>(game().getCurrentGameState());
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(runUntil(
            [&] { return quiet() && game::the.input->isEnabled(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH); }));
        section("the title menu");
        ASSERT_NE(menu->getMenuHub()->getCurMenu(), nullptr);
        tap(menu->getMenuHub()->getCurMenu()->getObject("btnStart"));
        ASSERT_TRUE(leaveTo(game::MainGameState::ID));
        section("the title menu: Start tapped");
    }
    {
        auto* hub = dynamic_cast<game::MainGameState*>(game().getCurrentGameState());
        ASSERT_NE(hub, nullptr);
        settle();
        section("hub, first visit: Bront's welcome");
        tapInHub(hub->getLevel()->getNPCInstance(game::Bront::CLASS_ID, "Bront"));
        ASSERT_TRUE(leaveTo(game::VaultrixState::ID));
        section("hub: Bront tapped; the letter line's introduction");
    }
    {
        auto* state = dynamic_cast<game::VaultrixState*>(game().getCurrentGameState());
        ASSERT_NE(state, nullptr);
        game::Vaultrix& m = state->getMachine();
        ASSERT_TRUE(runUntil([&] { return m.getState() == game::Vaultrix::STATE_PUMPING && quiet(); }));
        section("catching machine, first visit: the tutorial");
        playCatchingVisit(m, "catching machine");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(runUntilState(game::ResultsScreenState::ID, 600));
        ASSERT_TRUE(leaveTo(game::PinwhirlState::ID));
        section("results: the catching machine's star");
    }
    {
        auto* state = dynamic_cast<game::PinwhirlState*>(game().getCurrentGameState());
        ASSERT_NE(state, nullptr);
        game::Pinwhirl& q = state->getMachine();
        ASSERT_TRUE(runUntil([&] { return q.mode == game::Pinwhirl::MODE_QUIZ && quiet(); }));
        section("ball machine, first visit: the tutorial and its quiz");
        playBallVisit(q, "ball machine");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(runUntilState(game::ResultsScreenState::ID, 600));
        ASSERT_TRUE(leaveTo(game::StrokebyState::ID));
        section("results: the ball machine's star");
    }
    {
        auto* state = dynamic_cast<game::StrokebyState*>(game().getCurrentGameState());
        ASSERT_NE(state, nullptr);
        game::Strokeby& m = state->getMachine();
        ASSERT_TRUE(runUntil([&] { return m.getMode() == game::Strokeby::MODE_TRACING && quiet(); }));
        section("tracing machine, first visit: the introduction");
        ASSERT_TRUE(playTracingVisit(m, "tracing machine"));
        ASSERT_TRUE(runUntilState(game::ResultsScreenState::ID, 600));
        ASSERT_TRUE(leaveTo(game::AlphabetBookState::ID));
        section("results: the tracing machine's star");
    }
    ASSERT_TRUE(leaveTo(game::DedaveState::ID));
    section("the alphabet book: the letter learned");
    {
        auto* reveal = dynamic_cast<game::DedaveState*>(game().getCurrentGameState());
        ASSERT_NE(reveal, nullptr);
        settle();
        section("letter reveal: the opening");
        tap(reveal->getMenu().getSwitch());
        settle();
        section("letter reveal: the switch tapped");
        wipeTheSmoke(*reveal);
        ASSERT_TRUE(leaveTo(game::MainGameState::ID));
        section("letter reveal: the smoke rubbed away, the letter revealed");
    }
    ASSERT_TRUE(untilHeard("Factory_Bront_Free_Tut_16"));
    section("hub, back from the letter line: the letter made; the walking lesson begins");
    keep("transcript_line");
}

// A returning child's free-play visit of each machine on its second level,
// the letters and words as the machine picks them, every answer right, each
// played to its end.
TEST_F(Transcript, AFreePlayVisitOfEachMachineAsTheChildHearsIt)
{
    header();
    m_save->setVaultrixTutorialComplete();
    m_save->setPinwhirlTutorialComplete();
    m_save->setStrokebyTutorialComplete();
    m_save->setThumpwickTutorialComplete();
    for (const auto machine :
         {MinigamesEnum::VAULTRIX, MinigamesEnum::PINWHIRL, MinigamesEnum::STROKEBY, MinigamesEnum::THUMPWICK})
        m_save->setMinigameLevel(machine, 1, 0);
    const auto freePlay = [] {
        return boost::shared_ptr<dslib::GameStateParameters>(new game::MinigameStateParameters(true, false));
    };
    {
        auto* state = enter<game::VaultrixState>(game::VaultrixState::ID, freePlay());
        ASSERT_NE(state, nullptr);
        game::Vaultrix& m = state->getMachine();
        ASSERT_TRUE(runUntil([&] { return m.getState() == game::Vaultrix::STATE_PUMPING && quiet(); }));
        section("catching machine: the greeting and the first round");
        playCatchingVisit(m, "catching machine");
        if (HasFatalFailure()) return;
    }
    {
        auto* state = enter<game::PinwhirlState>(game::PinwhirlState::ID, freePlay());
        ASSERT_NE(state, nullptr);
        game::Pinwhirl& q = state->getMachine();
        ASSERT_TRUE(runUntil([&] { return q.mode == game::Pinwhirl::MODE_QUIZ && quiet(); }));
        section("ball machine: the greeting and the first quiz");
        playBallVisit(q, "ball machine");
        if (HasFatalFailure()) return;
    }
    {
        auto* state = enter<game::StrokebyState>(game::StrokebyState::ID, freePlay());
        ASSERT_NE(state, nullptr);
        game::Strokeby& m = state->getMachine();
        ASSERT_TRUE(runUntil([&] { return m.getMode() == game::Strokeby::MODE_TRACING && quiet(); }));
        section("tracing machine: the greeting and the first letter");
        ASSERT_TRUE(playTracingVisit(m, "tracing machine"));
    }
    {
        auto* state = enter<game::ThumpwickState>(game::ThumpwickState::ID);
        ASSERT_NE(state, nullptr);
        playWordVisit(state->getMachine(), "word machine", "word machine: the greeting and the first word");
        if (HasFatalFailure()) return;
    }
    keep("transcript_free_play");
}

// The opening story, then the hub: Bront's first welcome and the tap that
// starts the letter line, the hosts walked up to and touched
// beside their machines, the idle help, Bront's letter-line question and its
// "not now", the back button's question.
TEST_F(Transcript, TheStoryAndTheHubAsTheChildHearsThem)
{
    header();
    {
        auto* state = enter<game::IntroCutsceneState>(game::IntroCutsceneState::ID);
        ASSERT_NE(state, nullptr);
        game::IntroCutscene& intro = state->getIntro();
        settle();
        section("opening story: Bront waits for a tap");
        tap(&intro.getBront());
        ASSERT_TRUE(leaveTo(game::JsonMenuState::ID, 6000));
        section("opening story: Bront tapped; the story");
    }

    using From = game::MainGameStateParameters;
    const auto hub = [&](From::LastStateInfo from) -> game::FactoryLevel* {
        auto* state = enter<game::MainGameState>(game::MainGameState::ID, boost::shared_ptr<From>(new From(from)));
        return state ? state->getLevel() : nullptr;
    };

    // A new child: Bront's welcome in the hub, then Bront tapped as the
    // stylus points: the letter line begins.
    {
        game::FactoryLevel* level = hub(From::FROM_MAIN_MENU);
        ASSERT_NE(level, nullptr);
        settle();
        section("hub, first visit: Bront's welcome");
        tapInHub(level->getNPCInstance(game::Bront::CLASS_ID, "Bront"));
        ASSERT_TRUE(leaveTo(game::VaultrixState::ID));
        section("hub, first visit: Bront tapped; the letter line's introduction");
    }

    // A returning child: the greeting, the hosts beside their machines and
    // touched, the idle help, Bront's question, the back button's.
    m_save->setVaultrixTutorialComplete();
    m_save->setPinwhirlTutorialComplete();
    m_save->setStrokebyTutorialComplete();
    m_save->setMovementTutorialComplete();
    m_save->setStarMeterIncreaseTutorialComplete();
    {
        game::FactoryLevel* level = hub(From::FROM_MAIN_MENU);
        ASSERT_NE(level, nullptr);
        runUntil([&] { return !quiet(); }, 120);
        settle();
        section("hub, returning child: the greeting");
        static const struct {
            unsigned classId;
            const char* name;
            const char* title;
        } hosts[] = {{game::Nubbo::CLASS_ID, "NubboAtVaultrix", "Nubbo at the catching machine"},
                     {game::Fennet::CLASS_ID, "FennetAtPinwhirl", "Fennet at the ball machine"},
                     {game::Nubbo::CLASS_ID, "NubboAtStrokeby", "Nubbo at the tracing machine"},
                     {game::Fennet::CLASS_ID, "FennetAtThumpwick", "Fennet at the word machine"}};
        for (const auto& host : hosts) {
            game::CVActor* mascot = level->getNPCInstance(host.classId, host.name);
            ASSERT_NE(mascot, nullptr) << host.name;
            ASSERT_TRUE(walkBeside(*mascot)) << host.name;
            settle();
            section(std::string("hub: Klomper walks up to ") + host.title);
            tapInHub(mascot);
            settle();
            section(std::string("hub: ") + host.title + " touched");
        }
        // Away from everyone, the narrator's idle help.
        ASSERT_TRUE(walkAwayFromEveryone());
        game::the.player->resetInactiveTime();
        runUntil([&] { return !quiet(); }, 1200);
        settle();
        section("hub: Klomper walks on, away from everyone; the child idle");
        dslib::Object* bront = level->getNPCInstance(game::Bront::CLASS_ID, "Bront");
        ASSERT_NE(bront, nullptr);
        ASSERT_TRUE(walkBeside(*bront));
        settle();
        section("hub: Klomper walks up to Bront");
        tapInHub(bront);
        settle();
        section("hub: Bront touched; the letter line's question");
        tap(level->getCancelButton());
        settle();
        section("hub: \"not now\"");
        level->getHud()->backPressed = true;
        runUntil([&] { return !quiet(); }, 120);
        settle();
        section("hub: the back button");
    }

    keep("transcript_hub");
}

// The hub's scenes, each brought by the record a child's play leaves: the
// walking lesson (after the first letter made), the return from the letter
// line with the letter made and with it missed, the scenes of the 5th, 10th,
// 15th and 20th letters, the letter meter's first star and its filling, and
// the closing scene once the letter line is mastered.
TEST_F(Transcript, TheHubsScenesAsTheChildHearsThem)
{
    header();
    using From = game::MainGameStateParameters;
    const auto hub = [&](From::LastStateInfo from) -> game::FactoryLevel* {
        auto* state = enter<game::MainGameState>(game::MainGameState::ID, boost::shared_ptr<From>(new From(from)));
        return state ? state->getLevel() : nullptr;
    };
    m_save->setVaultrixTutorialComplete();
    m_save->setPinwhirlTutorialComplete();
    m_save->setStrokebyTutorialComplete();
    m_save->setFindVaultrixMachine();
    m_save->setFindPinwhirlMachine();
    m_save->setFindStrokebyMachine();
    m_save->setFindThumpwickMachine();
    m_save->incrementAssemblyLineLetterIdx();

    // The first letter made: back in the hub, the walking lesson.
    {
        ASSERT_NE(hub(From::FROM_DEDAVE), nullptr);
        ASSERT_TRUE(untilHeard("Factory_Bront_Free_Tut_16"));
        section("hub, back from the letter line with the letter made: the walking lesson begins");
        game::the.player->resetInactiveTime();
        ASSERT_TRUE(untilHeard("Factory_Nar_MoveLeft_Help"));
        section("hub, walking lesson: the child idle");
        const auto left = walkPoint(false);
        ASSERT_TRUE(holdUntilHeard(left.first, left.second, "Factory_Bront_Free_Tut_17"));
        ASSERT_TRUE(runUntil([] { return !game::the.brontSound->isVOPlaying(); }));
        section("hub, walking lesson: Klomper walked left");
        game::the.player->resetInactiveTime();
        ASSERT_TRUE(untilHeard("Factory_Nar_MoveRight_Help"));
        section("hub, walking lesson: the child idle again");
        const auto right = walkPoint(true);
        ASSERT_TRUE(holdUntilHeard(right.first, right.second, "Factory_Bront_Free_Tut_18"));
        settle();
        section("hub, walking lesson: Klomper walked right; the lesson ends");
        EXPECT_TRUE(m_save->isMovementTutorialComplete());
    }
    // Back from the letter line, the letter missed, then made.
    {
        ASSERT_NE(hub(From::FROM_ASSEMBLY_LINE_STAR_MISSED), nullptr);
        settle();
        section("hub, back from the letter line with a star missed");
        ASSERT_NE(hub(From::FROM_DEDAVE), nullptr);
        settle();
        section("hub, back from the letter line with the letter made");
    }
    // The 5th, 10th, 15th and 20th letters made.
    for (unsigned letters : {5u, 10u, 15u, 20u}) {
        while (m_save->getCurAssemblyLineLetterIdx() < letters)
            m_save->incrementAssemblyLineLetterIdx();
        ASSERT_NE(hub(From::FROM_DEDAVE), nullptr);
        settle();
        section("hub, back from the letter line with letter " + std::to_string(letters) + " made");
        EXPECT_EQ(m_save->getHighestLevelProgressCutsceneHasBeenPlayedFor(), letters);
    }
    // The letter meter: a toy's first star, then stars that fill it.
    {
        ASSERT_NE(hub(From::FROM_MAIN_MENU), nullptr);
        settle();
        mark = logSize();
        dslib::BroadcastMember<game::StarEvent>::broadcast(game::StarEvent{game::pixelPoint(160, 120), 10});
        runUntil([&] { return !quiet(); }, 120);
        settle();
        section("hub: a toy's star, the meter's first");
        EXPECT_TRUE(m_save->isStarMeterIncreaseTutorialComplete());
        dslib::BroadcastMember<game::StarEvent>::broadcast(game::StarEvent{game::pixelPoint(160, 120), 100000});
        ASSERT_TRUE(leaveTo(game::DedaveState::ID));
        section("hub: a toy's stars fill the meter");
        // The reveal's free play that the full meter brings is in the reveal's
        // transcript: here the child only makes its letter.
        auto* reveal = dynamic_cast<game::DedaveState*>(game().getCurrentGameState());
        ASSERT_NE(reveal, nullptr);
        settle();
        reveal->getMenu().tapLetter();
        wipeTheSmoke(*reveal);
        ASSERT_TRUE(runUntilState(game::MainGameState::ID, 1200));
        settle();
        mark = logSize();
    }
    // The letter line mastered: the closing scene.
    {
        m_save->setPlayerMasteredAssemblyLine();
        ASSERT_NE(hub(From::FROM_DEDAVE), nullptr);
        settle();
        section("hub, the letter line mastered: the closing scene");
        EXPECT_TRUE(m_save->isEndCutsceneComplete());
    }
    keep("transcript_hub_scenes");
}

// The catching machine: a first visit's tutorial (T) with a wrong letter, to
// its end; a returning child catching B, then X on the first level: the
// round's prompt, the pump left alone, the letter prompt, a wrong letter and
// the monitor it lights, the catch, the back button and the visit's end.
TEST_F(Transcript, TheCatchingMachineAsTheChildHearsIt)
{
    header();
    using V = game::Vaultrix;
    {
        auto* state = enter<game::VaultrixState>(game::VaultrixState::ID);
        ASSERT_NE(state, nullptr);
        V& m = state->getMachine();
        ASSERT_TRUE(runUntil([&] { return m.getState() == V::STATE_PUMPING && quiet(); }));
        section("catching machine, first visit: the tutorial");
        ASSERT_TRUE(pumpUntilPlaying(m));
        settle();
        section("catching machine: pumped; the letters fly (T)");
        ASSERT_TRUE(catchAWrongOne(m));
        settle();
        section("catching machine: a wrong letter caught");
        for (int round = 0; round < 8 && m.getState() == V::STATE_PLAYING; ++round) {
            catchTargets(m);
            ASSERT_TRUE(runUntil([&] { return m.getState() != V::STATE_PLAYING; }, 1200));
            ASSERT_TRUE(runUntil([&] { return (m.getState() != V::STATE_FALLING) && quiet(); }, 2400));
            section("catching machine: every target caught");
            if (m.getState() == V::STATE_PUMPING) {
                ASSERT_TRUE(pumpUntilPlaying(m));
                settle();
                section("catching machine: pumped again");
            }
        }
        ASSERT_TRUE(leaveTo(game::MainGameState::ID));
        section("catching machine: the way out");
    }
    for (char letter : {'B', 'X'}) {
        game::the.player->m_forceLetter = true;
        game::the.player->m_forcedLetter = std::uint32_t(letter - 'A');
        // X on the machine's first level, where the monitor helps.
        if (letter == 'X') m_save->setMinigameLevel(MinigamesEnum::VAULTRIX, 0, 0);
        auto* state = enter<game::VaultrixState>(game::VaultrixState::ID);
        ASSERT_NE(state, nullptr);
        V& m = state->getMachine();
        ASSERT_TRUE(runUntil([&] { return m.getState() == V::STATE_PUMPING && quiet(); }));
        section(std::string("catching machine, returning child: the greeting and the round (") + letter + ")");
        if (letter == 'X') {
            game::the.player->resetInactiveTime();
            runUntil([&] { return !quiet(); }, 900);
            settle();
            section("catching machine: the pump left alone");
        }
        ASSERT_TRUE(pumpUntilPlaying(m));
        settle();
        section("catching machine: pumped; the letters fly");
        if (letter == 'X') {
            // A wrong letter says nothing past the first visit; it lights the
            // monitor, which names the letter when tapped.
            ASSERT_TRUE(catchAWrongOne(m));
            settle();
            tap(m.getMonitor());
            settle();
            section("catching machine: a wrong letter caught, then the monitor tapped");
        }
        catchTargets(m);
        ASSERT_TRUE(runUntil([&] { return m.getState() == V::STATE_FALLING; }, 600));
        if (letter == 'X') {
            // The first level's visit is a single round.
            ASSERT_TRUE(leaveTo(game::MainGameState::ID));
            section("catching machine: every target caught, one missed; the visit ends");
        } else {
            ASSERT_TRUE(runUntil([&] { return m.getState() == V::STATE_PUMPING && quiet(); }, 2400));
            section("catching machine: every target caught; the next round");
            m.getHud().backPressed = true;
            ASSERT_TRUE(leaveTo(game::MainGameState::ID));
            section("catching machine: the back button");
        }
        game::the.player->m_forceLetter = false;
    }
    keep("transcript_catching");
}

// The tracing machine: a first visit (T, traced stroke by stroke, then the
// belt) and a returning child tracing X; a stroke off the line; the visit's
// end.
TEST_F(Transcript, TheTracingMachineAsTheChildHearsIt)
{
    header();
    using S = game::Strokeby;
    for (char letter : {'T', 'X'}) {
        if (letter == 'X') {
            m_save->setStrokebyTutorialComplete();
            game::the.player->m_forceLetter = true;
            game::the.player->m_forcedLetter = std::uint32_t(letter - 'A');
        }
        auto* state = enter<game::StrokebyState>(
            game::StrokebyState::ID,
            boost::shared_ptr<dslib::GameStateParameters>(new game::MinigameStateParameters(true, false)));
        ASSERT_NE(state, nullptr);
        S& m = state->getMachine();
        ASSERT_TRUE(runUntil([&] { return m.getMode() == S::MODE_TRACING && quiet(); }));
        section(letter == 'T' ? "tracing machine, first visit: the introduction"
                              : "tracing machine, returning child: the greeting and the letter (X)");
        if (letter == 'X') {
            game::the.player->resetInactiveTime();
            runUntil([&] { return !quiet(); }, 900);
            settle();
            section("tracing machine: ten idle seconds");
        }
        if (!playTracingVisit(m, "tracing machine", 3)) {
            m.getHud().backPressed = true;
            ASSERT_TRUE(leaveTo(game::MainGameState::ID));
            section("tracing machine: the back button");
        }
        game::the.player->m_forceLetter = false;
    }
    keep("transcript_tracing");
}

// The results screen of the letter line: its introduction on levels 0 and 1,
// and a star from each machine, with the letter line's letter.
TEST_F(Transcript, TheResultsScreenAsTheChildHearsIt)
{
    header();
    // The results screen as it follows a machine: the machine's state first
    // (the screen knows which machine it follows from the state before it),
    // left at once with the child not idle there.
    const auto results = [&](int front, bool intro, bool v, bool p, bool s, const std::string& title) {
        game().setGameState(front, {}, false);
        ASSERT_TRUE(runUntilState(front, 20));
        game::the.player->resetInactiveTime();
        mark = logSize();
        game().enqueueGameState(
            game::ResultsScreenState::ID,
            boost::shared_ptr<dslib::GameStateParameters>(new game::MinigameStateParameters(false, intro, v, p, s)),
            false);
        game().enqueueGameState(game::MainGameState::ID, {}, false);
        game().setGameStateFromQueue();
        for (int f = 0; f < 20 && currentId() != game::ResultsScreenState::ID; ++f) {
            mark = logSize();
            frame();
        }
        ASSERT_EQ(currentId(), game::ResultsScreenState::ID);
        ASSERT_TRUE(leaveTo(game::MainGameState::ID));
        section(title);
    };
    // The tracing machine's star as the child earns it: the letter line's
    // tracing visit played with the stylus to its end, then the screen.
    const auto tracedToResults = [&](const std::string& title) {
        m_save->setStrokebyTutorialComplete();
        game::PlayerMinigameManager::m_numMinigamesPlayedSinceEnteringForAssemblyLine = 2;
        auto* state = enter<game::StrokebyState>(
            game::StrokebyState::ID, boost::shared_ptr<dslib::GameStateParameters>(
                                         new game::MinigameStateParameters(false, false, true, true, false)));
        ASSERT_NE(state, nullptr);
        game::Strokeby& m = state->getMachine();
        for (int f = 0; f < 40000 && currentId() == game::StrokebyState::ID; ++f) {
            flowtest::playStrokebyFrame(m, *pen);
            frame();
        }
        pen->next = {-1, -1};
        ASSERT_EQ(currentId(), game::ResultsScreenState::ID);
        mark = logSize();
        for (int f = 0; f < 2400 && currentId() == game::ResultsScreenState::ID; ++f) {
            const std::size_t before = logSize();
            frame();
            if (currentId() != game::ResultsScreenState::ID) cut = before;
        }
        ASSERT_NE(currentId(), game::ResultsScreenState::ID);
        section(title);
        if (currentId() != game::MainGameState::ID) {
            game().setGameState(game::MainGameState::ID, {}, false);
            ASSERT_TRUE(runUntilState(game::MainGameState::ID, 1200));
        }
        settle();
        mark = logSize();
    };
    const auto level = [&] { return "results, letter line level " + std::to_string(m_save->getAssemblyLineLevel()); };
    while (m_save->getAssemblyLineLevel() > 0)
        m_save->decrementAssemblyLineLevel();
    results(game::VaultrixState::ID, true, false, false, false, level() + ": the introduction");
    m_save->incrementAssemblyLineLevel();
    results(game::VaultrixState::ID, true, false, false, false, level() + ": the introduction");
    for (const char letter : {'T', 'X'}) {
        // The letter line's letters run T, H, X, ...
        while (m_save->getCurAssemblyLineLetterIdx() < (letter == 'X' ? 2u : 0u))
            m_save->incrementAssemblyLineLetterIdx();
        const std::string of = std::string(" (") + letter + ")";
        results(game::VaultrixState::ID, false, true, false, false, level() + ": the catching machine's star" + of);
        results(game::PinwhirlState::ID, false, true, true, false, level() + ": the ball machine's star" + of);
        tracedToResults(level() + ": the tracing visit played to its end; the tracing machine's star" + of);
    }
    keep("transcript_results");
}

} // namespace transcript_test
