/*
 * Starts the title on its built data, with a pen that the tests script, and plays the catching
 * machine through its input. SetUp registers the data, loads the save and installs the pen;
 * enter() then switches to the machine's state and hands back the machine. The helpers build on
 * one another: playGame repeats playRound, which pumps, taps letters and waits for the outcome.
 * They all advance time through frame(), so each tap costs frames that a test counting frames must
 * allow for. The usage log is read back from disk to see what a visit recorded.
 */
#include "VaultrixFixture.h"

#include <algorithm>
#include <filesystem>

#include "dslib/core/BaseGame.h"
#include "dslib/core/Box.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Save.h"
#include "platform/PlatformFixture.h"
#include "port/Files.h"

namespace vaultrixtest {

using game::the;
using game::Vaultrix;
using game::VaultrixLetter;

// Copies the scripted pen's event and lays the key words over it. The previous keys are those of
// the last call, so a new key shows as pressed now and not before on one call only. The event is a
// member because the caller gets a pointer to it.
const dslib::InputEvent* Pen::doGetInput()
{
    m_out = *ScriptedPen::doGetInput();
    m_out.lastKeys = m_lastKeys;
    m_out.keys = keys;
    m_lastKeys = keys;
    return &m_out;
}

void VaultrixLoop::SetUp()
{
    TitleLoop::SetUp();
    // A skip or fatal failure in the base only returns from the base's own SetUp, so it has to be
    // checked here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    const std::filesystem::path built = GLYPHMILL_INSTALL_DATA_DIR;
    ASSERT_TRUE(std::filesystem::exists(built / "game.rdt"))
        << "no built data in " << built << ": build the demodata target first";
    // The title's data files, as start-up registers them, read from the
    // built install folder.
    DSLIBI_InitFS(GLYPHMILL_INSTALL_DATA_DIR "/");
    // Set straight after the folder is, so that TearDown puts it back even when one of the later
    // checks ends the set-up early.
    m_rootSet = true;
    ASSERT_TRUE(the.fileMan->registerArchive("/fs.arc", true));
    // Plain files (the layouts) reach the resource manager as on the device.
    const auto& loaders = the.resourceManager->getLoaders();
    // The factory is appended only when it is not in the list yet, which keeps it from being
    // registered twice.
    if (std::find(loaders.begin(), loaders.end(), the.fileResourceFactory) == loaders.end())
        the.resourceManager->appendLoader(the.fileResourceFactory);
    dslib::RdtiPhoneSpriteResourceLoader::install();
    the.resourceManager->addRdtLoader("/Game.rdt");
    m_save->loadGame();
    // The input holds the pen through the Ref. The plain pointer is kept only to script it and is
    // not deleted here.
    m_pen = new Pen();
    the.input->registerInputSource(Ref<dslib::InputSource>(m_pen));
    // A fixed seed makes whatever is drawn with std::rand repeat from run to run.
    std::srand(7);
}

void VaultrixLoop::TearDown()
{
    // The title is taken down while its install folder is still set, and the folder is cleared
    // afterwards.
    TitleLoop::TearDown();
    if (m_rootSet) DSLIBI_InitFS(nullptr);
}

Vaultrix* VaultrixLoop::enter(boost::shared_ptr<dslib::GameStateParameters> record)
{
    // The switch takes effect during the frame that follows. If another state is current after it,
    // the answer is null, which the tests assert on.
    game().setGameState(game::VaultrixState::ID, record, false);
    frame();
    game::VaultrixState* s = state();
    return s ? &s->getMachine() : nullptr;
}

Vaultrix* VaultrixLoop::enterAssemblyLine(bool vaultrix, bool pinwhirl, bool strokeby)
{
    return enter(boost::shared_ptr<dslib::GameStateParameters>(
        new game::MinigameStateParameters(false, false, vaultrix, pinwhirl, strokeby)));
}

game::VaultrixState* VaultrixLoop::state() const
{
    // The cast gives null while any other state runs, so tests also use this to wait until the
    // machine's state has gone.
    return dynamic_cast<game::VaultrixState*>(game::the.game->getCurrentGameState());
}

bool VaultrixLoop::runUntil(const std::function<bool()>& done, int limit)
{
    // The condition is tested before each frame and once more after the last, so no frame runs
    // when it already holds, and a limit of 0 merely tests it.
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        frame();
    }
    return done();
}

void VaultrixLoop::tap(int x, int y)
{
    m_pen->next = {x, y};
    frame();
    // The lifted frame makes the next tap a new press rather than a held one. A tap therefore
    // takes two frames.
    m_pen->next = {-1, -1};
    frame();
}

void VaultrixLoop::tapCentreOf(const dslib::Object* object)
{
    ASSERT_NE(object, nullptr);
    const dslib::basic_sBox<int> box = object->getAbsBoundingBox();
    tap((box.min.x.toInt() + box.max.x.toInt()) / 2, (box.min.y.toInt() + box.max.y.toInt()) / 2);
}

void VaultrixLoop::pressKey(std::uint16_t key)
{
    // The key is down for one frame. It is cleared on return, but the engine sees the release only
    // on the next frame, so a caller needs another frame before pressing again.
    m_pen->keys = key;
    frame();
    m_pen->keys = 0;
}

bool VaultrixLoop::pumpUntilPlaying(Vaultrix& machine)
{
    for (int pumps = 0; pumps < 12 && machine.getState() == Vaultrix::STATE_PUMPING; ++pumps) {
        // The pump takes a touch once Klomper is back at it and its last
        // stroke has ended.
        if (!runUntil(
                [&] {
                    return machine.getState() != Vaultrix::STATE_PUMPING ||
                           (machine.getKlomperState() != Vaultrix::KLOMPER_ON && !machine.getPump()->isAnimPlaying());
                },
                600))
            return false;
        // The wait above also ends when the state has changed, and then there is no pump left to
        // tap.
        if (machine.getState() != Vaultrix::STATE_PUMPING) break;
        tapCentreOf(machine.getPump());
    }
    return runUntil([&] { return machine.getState() == Vaultrix::STATE_PLAYING; }, 400);
}

int VaultrixLoop::catchTargets(Vaultrix& machine, int count)
{
    int caught = 0;
    for (unsigned i = 0; i < machine.getLetterCount() && caught < count; ++i) {
        const VaultrixLetter& letter = machine.getLetters()[i];
        // A digit or symbol may carry the same number as the target, so isLetter has to agree too.
        // What is counted is taps, not letters the machine accepted.
        if (letter.getLetter() != machine.getTargetLetter() || !letter.isLetter() || !letter.isTouchable()) continue;
        tapCentreOf(letter.getSprite());
        ++caught;
    }
    return caught;
}

bool VaultrixLoop::tapWrongLetter(Vaultrix& machine)
{
    for (unsigned i = 0; i < machine.getLetterCount(); ++i) {
        const VaultrixLetter& letter = machine.getLetters()[i];
        // The reverse of the test in catchTargets: a digit or symbol counts as wrong even when its
        // number equals the target's.
        if ((letter.getLetter() == machine.getTargetLetter() && letter.isLetter()) || !letter.isTouchable()) continue;
        tapCentreOf(letter.getSprite());
        return true;
    }
    return false;
}

bool VaultrixLoop::playRound(Vaultrix& machine, bool withWrongTouch)
{
    if (!pumpUntilPlaying(machine)) return false;
    // The wrong touch comes first, because catching the last target ends the round.
    if (withWrongTouch && !tapWrongLetter(machine)) return false;
    catchTargets(machine);
    // The round ends, the talking letter (after a good round) rides off, and
    // the next round starts or the game ends.
    if (!runUntil([&] { return machine.getState() == Vaultrix::STATE_FALLING; }, 400)) return false;
    return runUntil(
        [&] {
            return machine.getState() == Vaultrix::STATE_PUMPING || machine.isExitPending() ||
                   machine.getState() == Vaultrix::STATE_POST_TUTORIAL ||
                   game().getTransitionStep() != dslib::BaseGame::STEP_IDLE;
        },
        1200);
}

bool VaultrixLoop::playGame(Vaultrix& machine, bool withWrongTouch, int limit)
{
    for (int round = 0; round < limit; ++round) {
        if (!playRound(machine, withWrongTouch)) return false;
        // Any state but pumping means that no further round follows. False is left for a round
        // that failed to play and for a limit used up.
        if (machine.getState() != Vaultrix::STATE_PUMPING) return true;
    }
    return false;
}

bool VaultrixLoop::runUntilSwitch(int limit)
{
    return runUntil([&] { return game().getTransitionStep() != dslib::BaseGame::STEP_IDLE; }, limit);
}

std::vector<std::string> VaultrixLoop::usageLog() const
{
    return platformtest::readLines(m_dir / "data/usage.log");
}

std::vector<int> VaultrixLoop::exitCodes() const
{
    std::vector<int> codes;
    for (const std::string& line : usageLog()) {
        if (line.find("\"record\":\"ActivityExit\"") == std::string::npos) continue;
        const std::size_t at = line.find("\"exitCode\":");
        // The offset 11 is the length of the search text, quotes and colon included, and atoi
        // stops at the first character after the number. A record without a code gives -1, so it
        // still counts as an exit.
        codes.push_back(at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 11));
    }
    return codes;
}

} // namespace vaultrixtest
