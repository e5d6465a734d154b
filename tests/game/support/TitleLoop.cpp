/*
 * Runs the whole title inside a test, one frame at a time, on clocks that move only when frame()
 * is called. SetUp starts the title with silent sounds and a save that notes its loads;
 * playOnHandheld then adds the built data, the voices, a scripted pen and a 320 by 240 screen.
 * Tests step with frame() or untilState() and read the audio and usage logs to see what happened.
 * Meanwhile a cutscene hook compares the character saying each line with the voice it was recorded
 * in, and fails the test on a mismatch. The engine state changed here is global, so TearDown has
 * to put it back.
 */
#include "TitleLoop.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "NitroMain.h"
#include "devices/SoundLengths.h"
#include "dslib/core/Input.h"
#include "dslib/data/Backup.h"
#include "dslib/data/CorvaneSystemResource.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/particle/SparkleEffects.h"
#include "dslib/render/GLStateCache.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Mascots.h"
#include "game/foundation/ics/Cutscene.h"
#include "lib/IbitWriter.h"
#include "lib/RgbaImage.h"
#include "port/Display.h"
#include "port/Files.h"
#include "support/SoundFiles.h"
#include "support/VoiceScript.h"

namespace flowtest {

namespace {

// The engine calls the clock through a plain function pointer that carries no object, so the time
// has to live outside the fixture.
std::int64_t g_nanos = 0;

dslib::RootObject::ClockReading loopClock()
{
    // Split into whole seconds and the rest: 1,016,666,667 becomes 1 second and 16,666,667
    // nanoseconds.
    return {g_nanos / 1'000'000'000, g_nanos % 1'000'000'000};
}

std::map<std::string, std::string> g_planted;
std::vector<TitleLoop::LineSaid> g_said;

// The voice a line is recorded in: "" when the line is none of the title's.
std::string recordedIn(const std::string& line)
{
    // Planted lines come first, so a test can override even a line of the script. The script comes
    // next and the name patterns last, where Global_Klom_Ltr_T gives Klom, the text between
    // position 7 and the kind.
    const auto planted = g_planted.find(line);
    if (planted != g_planted.end()) return planted->second;
    if (const testsupport::ScriptLine* known = testsupport::scriptLine(line)) return known->speaker;
    // The machines' words, each in Fennet's voice.
    if (line.rfind("TW_DS_", 0) == 0 || line.rfind("PW_DS_", 0) == 0) return "Fennet";
    // A letter's name or sound: Global_<speaker>_Ltr_T, Global_<speaker>_Snd_T.
    if (line.rfind("Global_", 0) == 0)
        for (const char* kind : {"_Ltr_", "_Snd_"})
            if (const std::size_t at = line.find(kind); at != std::string::npos) return line.substr(7, at - 7);
    return "";
}

// The actor's class names the character; a line said with no actor names
// the voice it is queued in.
void holdToItsVoice(const game::GameActor* actor, const char* voice, const std::string& line)
{
    // An actor of no known class keeps this phrase, which matches no speaker, so its line is
    // reported as a failure.
    std::string character = actor ? "an actor that is none of the characters" : voice;
    if (actor && actor->instanceOf(game::Klomper::CLASS_ID)) character = "Klom";
    if (actor && actor->instanceOf(game::Bront::CLASS_ID)) character = "Bront";
    if (actor && actor->instanceOf(game::Fennet::CLASS_ID)) character = "Fennet";
    if (actor && actor->instanceOf(game::Nubbo::CLASS_ID)) character = "Nubbo";
    // Noted before the verdict, so linesSaid() also holds the lines that fail below.
    g_said.push_back({character, line});
    const std::string speaker = recordedIn(line);
    if (speaker.empty()) {
        ADD_FAILURE() << line << " is said by " << character << " but is no line of data/audio/lines.txt";
        return;
    }
    // A line spoken by several characters lists them joined by '+'. With Klom+Bront, either of the
    // two may say it.
    std::istringstream chorus(speaker);
    for (std::string one; std::getline(chorus, one, '+');)
        if (one == character) return;
    ADD_FAILURE() << line << " is said by " << character << " in " << speaker
                  << "'s voice (data/audio/lines.txt): the screen animates one character while another speaks";
}

} // namespace

const std::vector<TitleLoop::LineSaid>& TitleLoop::linesSaid()
{
    return g_said;
}

// SetUp and TearDown both empty the planted lines, so a test has to plant its own after SetUp has
// run.
void TitleLoop::plantSpeaker(const std::string& line, const std::string& speaker)
{
    g_planted[line] = speaker;
}

bool CountingSave::loadGame()
{
    // The frame is noted before loading, so a load that fails is counted too.
    loads.push_back(dslib::RootObject::ms_frameCount);
    return save::Save::loadGame();
}

void TitleLoop::SetUp()
{
    PlatformTest::SetUp();
    std::filesystem::create_directories(m_dir / "install/audio");
    for (const char* name : {"tap.wav", "line.ogg"})
        testsupport::writeSilentWav(m_dir / (std::string("install/audio/") + name), 5000);
    m_gl = std::make_unique<testsupport::GlContext>(320, 240);
    // Skipping here leaves m_started false, and TearDown then does not try to exit a game that
    // never started.
    if (!m_gl->ok()) GTEST_SKIP() << "no GL ES 1.1 context: " << m_gl->error();
    statecache_InitGLESCache();
    std::snprintf(g_DOCBASE, sizeof g_DOCBASE, "%s/", (m_dir / "data").c_str());
    // Each test starts at the same second, so its timings do not depend on the tests run before
    // it.
    g_nanos = 1'000'000'000;
    dslib::RootObject::ms_clock = &loopClock;
    // The title starts on a white screen.
    m_brightness = g_screenBrightness;
    DSLIBI_SetScreenBrightness(16);
    // The engine's table is copied before initialize() can change it, and TearDown puts this copy
    // back.
    m_engineTable = theDSLib;
    g_said.clear();
    g_planted.clear();
    game::ics::Cutscene::ms_actorLineStarted = &holdToItsVoice;
    ASSERT_TRUE(game::the.initialize());
    m_started = true;
    game::the.postInitCommon();
    // Put in place before preGame(), so that loads made from there on go through the counting
    // save.
    m_save = new CountingSave();
    game::the.save = m_save;
    game::the.preGame();
    // Loads are noted as absolute frame numbers. This is the base from which a test can count
    // them.
    m_firstFrame = dslib::RootObject::ms_frameCount;
}

void TitleLoop::TearDown()
{
    if (m_builtData) DSLIBI_InitFS(nullptr);
    m_builtData = false;
    game::ics::Cutscene::ms_actorLineStarted = nullptr;
    g_planted.clear();
    if (m_started) {
        // The game exits first, while the clock and the engine table it ran with are still in
        // place.
        if (game::the.game) game::the.game->exitGame();
        theDSLib = m_engineTable;
        dslib::RootObject::ms_clock = &dslib::RootObject::monotonicClock;
        DSLIBI_SetScreenBrightness(m_brightness);
        g_isKvadra = false;
    }
    PlatformTest::TearDown();
    // A width other than zero also serves as the sign that playOnHandheld changed the screen size.
    if (m_savedWidth) {
        dslib::LCD_WIDTH = m_savedWidth;
        dslib::LCD_HEIGHT = m_savedHeight;
        m_savedWidth = 0;
    }
}

bool TitleLoop::playOnHandheld(bool realVoices)
{
    // False means the voices or the built data could not be provided. The screen size is still
    // untouched at this point.
    if (!provideVoices(realVoices) || !useBuiltData()) return false;
    if (game::the.systemResourceFactory) game::the.resourceManager->appendLoader(game::the.systemResourceFactory);
    dslib::RdtiPhoneSpriteResourceLoader::install();
    dslib::visual_effects::installSparklePresets();
    // The input system receives a Ref to the pen, while the plain pointer stays with the fixture
    // so that a test can set the next touch.
    pen = new testsupport::ScriptedPen();
    game::the.input->registerInputSource(Ref<dslib::InputSource>(pen));
    m_savedWidth = dslib::LCD_WIDTH;
    m_savedHeight = dslib::LCD_HEIGHT;
    dslib::LCD_WIDTH = 320;
    dslib::LCD_HEIGHT = 240;
    return true;
}

void TitleLoop::drawNothing()
{
    if (m_gl) m_gl->makeCurrentWithoutSurface();
}

bool TitleLoop::useBuiltData()
{
    const std::filesystem::path data(GLYPHMILL_INSTALL_DATA_DIR);
    if (!std::filesystem::exists(data / "fs.arc") || !std::filesystem::exists(data / "game.rdt")) return false;
    DSLIBI_InitFS(GLYPHMILL_INSTALL_DATA_DIR "/");
    // Set before the archive is opened, so TearDown resets the file system even if opening fails.
    m_builtData = true;
    if (!game::the.fileMan->registerArchive("/fs.arc", true)) {
        ADD_FAILURE() << "the built archive does not open";
        return false;
    }
    dslib::ResourceManager& resources = *game::the.resourceManager;
    // Removed and added again, so that the loader is set up with the built data in place and is
    // not listed twice.
    resources.removeRdtLoader("/Game.rdt");
    resources.addRdtLoader("/Game.rdt");
    // Plain files (the layouts) reach the resource manager as on the device.
    const auto& loaders = resources.getLoaders();
    // The search keeps the loader from being appended a second time if it is already listed.
    if (std::find(loaders.begin(), loaders.end(), game::the.fileResourceFactory) == loaders.end())
        resources.appendLoader(game::the.fileResourceFactory);
    return true;
}

void TitleLoop::provideSplashArt(bool tablet)
{
    // The data build renders the logo from the SVG that configuring it wrote.
    const std::string name = tablet ? "LicensorLogo_top_KVAD" : "LicensorLogo_top";
    const std::string svg = std::string(GLYPHMILL_DATA_BUILD_DIR) + "/data/art/splash/" + name + ".svg";
    const std::string png = m_dir / (name + ".png");
    // Needs rsvg-convert on the machine. The quotes keep paths with spaces in one piece.
    const std::string command = "rsvg-convert --format png -o '" + png + "' '" + svg + "'";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    // registerRamFile gets only a pointer and a size, so the fixture keeps the bytes beyond the
    // end of this call.
    const std::vector<std::uint8_t>& picture = m_pictures.emplace_back(writer::buildIbit(writer::loadPng(png)));
    const std::string path = "bg/cutscenes/GameIntro/" + name + ".ibit";
    ASSERT_TRUE(game::the.fileMan->registerRamFile(path, picture.data(), std::uint32_t(picture.size())));
}

void TitleLoop::frame()
{
    // One sixtieth of a second. Both clocks move before the frame runs, so everything in it sees
    // the new time.
    g_nanos += 16'666'667;
    // The platform's clock moves with the frame too, so sounds end on time.
    m_now += 16'666'667;
    NCT_RunFrame();
    // As the host's swap does. Unflushed, the driver keeps queueing frame
    // after frame into one growing batch (a copy of its state for each
    // draw) and gives that memory back all at once, which cost several
    // times the drawing itself.
    glFinish();
}

bool TitleLoop::runUntilState(int id, int limit)
{
    return untilState(id, limit, [this] { frame(); });
}

bool TitleLoop::untilState(int id, int limit, const std::function<void()>& advance)
{
    // The state is checked before each step and once more after the last, so a state reached on
    // the final step still counts. With a limit of 0 this only checks the current state.
    for (int i = 0; i < limit; ++i) {
        if (game().getCurrentGameState() && game().getCurrentGameState()->getId() == id) return true;
        advance();
    }
    return game().getCurrentGameState() && game().getCurrentGameState()->getId() == id;
}

std::vector<std::string> TitleLoop::audioLog() const
{
    return platformtest::readLines(m_dir / "data/audio.log");
}

// from is a line index into the whole audio log, not a number of starts. Take audioLog().size()
// before the action to get what started after it.
std::vector<std::string> TitleLoop::startedSince(std::size_t from) const
{
    std::vector<std::string> out;
    const std::vector<std::string> log = audioLog();
    for (std::size_t i = from; i < log.size(); ++i) {
        const std::string& line = log[i];
        if (line.find("\"event\":\"start\"") == std::string::npos) continue;
        const std::size_t at = line.find("\"path\":\"");
        if (at == std::string::npos) continue;
        // 8 is the length of the key with its opening quote, so the path runs from there to the
        // next quote. The folder is then cut off; with no slash, npos + 1 is 0 and the whole name
        // stays.
        const std::string path = line.substr(at + 8, line.find('"', at + 8) - at - 8);
        out.push_back(path.substr(path.find_last_of('/') + 1));
    }
    return out;
}

std::vector<std::string> TitleLoop::soundsStartedSince(std::size_t from) const
{
    std::vector<std::string> out = startedSince(from);
    // Cuts at the first dot, so tap.wav becomes tap. A name without a dot stays whole.
    for (std::string& name : out)
        name = name.substr(0, name.find('.'));
    return out;
}

std::vector<std::string> TitleLoop::voiceLinesOf(const std::vector<std::string>& heard)
{
    // Leaves out effects and music by the marks in their names. The machines' _DS_ words go too,
    // although recordedIn() gives them a speaker.
    std::vector<std::string> lines;
    for (const std::string& f : heard)
        if (f.find("_SFX_") == std::string::npos && f.find("Sfx") == std::string::npos &&
            f.find("Music") == std::string::npos && f.find("_Mus_") == std::string::npos &&
            f.find("_DS_") == std::string::npos && f.rfind("h_KROM_", 0) != 0)
            lines.push_back(f);
    return lines;
}

std::vector<int> TitleLoop::exitCodes() const
{
    std::vector<int> codes;
    for (const std::string& line : platformtest::readLines(m_dir / "data/usage.log")) {
        if (line.find("\"record\":\"ActivityExit\"") == std::string::npos) continue;
        const std::size_t at = line.find("\"exitCode\":");
        // 11 is the length of the key with its colon, and atoi stops at the first character after
        // the number. A row without a code gives -1, so the list keeps one entry for each exit.
        codes.push_back(at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 11));
    }
    return codes;
}

bool TitleLoop::provideVoices(bool real, int ms)
{
    const std::filesystem::path audio = std::filesystem::path(GLYPHMILL_INSTALL_DATA_DIR) / "audio";
    if (!std::filesystem::exists(audio)) return false;
    std::filesystem::create_directories(m_dir / "install/audio");
    for (const auto& entry : std::filesystem::directory_iterator(audio)) {
        const std::filesystem::path here = m_dir / "install/audio" / entry.path().filename();
        // Names already there are kept, such as the silent files from SetUp. Making a link over an
        // existing file would throw.
        if (std::filesystem::exists(here)) continue;
        // The built lengths are those of the real sounds, not of silent stand-ins.
        if (!real && entry.path().filename() == soundlengths::kTableName) continue;
        // Real sounds are linked rather than copied. Otherwise each file becomes a silent WAV of
        // the given length under its old name, whatever its extension, so it is still found by
        // that name.
        if (real)
            std::filesystem::create_symlink(entry.path(), here);
        else
            testsupport::writeSilentWav(here, ms);
    }
    return true;
}

} // namespace flowtest
