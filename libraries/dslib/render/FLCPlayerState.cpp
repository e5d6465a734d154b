/*
 * Sets up both screens, their layers and the sound when the state is built, then works through two
 * animation queues from update(). Each update gives a screen at most one step: play on, open the
 * next name, or delete the player once nothing is left. When both screens count as finished, or
 * skippable input arrives, moveOn() asks the game for the next state. A null player is a normal
 * condition: the screen had no animations or is done with them.
 */
#include "dslib/render/FLCPlayerState.h"

#include "dslib/core/BaseGame.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Sound.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/FLCPlayer.h"
#include "dslib/render/Screens.h"

#include <boost/pointer_cast.hpp>

namespace dslib {

const GameStateID FLCPlayerState::ID = GameState::initAndGetId<FLCPlayerState>(true, "FLCPlayerState");

namespace {

Screen* rootOf(unsigned screen)
{
    Screens* screens = theDSLib ? theDSLib->screens : nullptr;
    if (!screens) return nullptr;
    return screen == 0 ? screens->getTopRoot() : screens->getBottomRoot();
}

} // namespace

FLCPlayerState::FLCPlayerState()
{
    if (Screens* screens = theDSLib->screens) {
        screens->init(SCREENS_TWO_SIDE_BY_SIDE, 0);
        if (Screen* top = screens->getTopRoot()) top->setCameraIndex(0);
        if (Screen* bottom = screens->getBottomRoot()) bottom->setCameraIndex(0);
        screens->enableBlending();
    }

    // Entered without parameters (or with another state's), the state plays
    // nothing and moves on at its first update rather than reading a record
    // that is not there.
    boost::shared_ptr<FLCPlayerStateParameters> params;
    if (BaseGame* game = theDSLib->baseGame)
        params =
            boost::dynamic_pointer_cast<FLCPlayerStateParameters>(game->getGameStateParameters<GameStateParameters>());
    const FLCPlayerStateParameters defaults;
    // The defaults live as long as the constructor, so this reference is valid whether or not
    // parameters were found.
    const FLCPlayerStateParameters& p = params ? *params : defaults;
    m_endFrame = p.endFrame;
    m_skippable = p.skippable;
    m_stream = p.stream;
    m_queues[0] = p.topAnimations;
    m_queues[1] = p.bottomAnimations;

    const bool animated[SCREEN_COUNT] = {!m_queues[0].empty(), !m_queues[1].empty()};
    if (BGManager* bg = theDSLib->bgManager) {
        BGSpec top(SCREEN_CHOICE_1, animated[0] ? BGSpec::PRESET_BITMAP : BGSpec::PRESET_TILED);
        top.screenSize(256, 192);
        BGSpec bottom(SCREEN_CHOICE_0, animated[1] ? BGSpec::PRESET_BITMAP : BGSpec::PRESET_TILED);
        bottom.screenSize(256, 192);
        bg->clear(); // layers 0 and 1 must be this state's
        bg->init(top, bottom);
    }
    for (unsigned screen = 0; screen < SCREEN_COUNT; ++screen) {
        if (animated[screen])
            m_players[screen] = new FLCPlayer(screen, rootOf(screen));
        else if (BGManager* bg = theDSLib->bgManager)
            bg->setBg(screen, p.background, false);
    }

    if (Sound* sound = theDSLib->sound) {
        // A song that is already current is left alone instead of being set again; every negative
        // number is passed on as -1.
        if (p.song != sound->getSong()) sound->setSong(p.song < 0 ? -1 : p.song, 32, false);
        if (p.sound == -1)
            sound->stopAllSfx();
        else
            sound->playSound(p.sound, 127, 128, 0, 0);
    }

    if (Input* input = theDSLib->input)
        if (!input->isSubscribed(this)) input->subscribe(this);
}

FLCPlayerState::~FLCPlayerState()
{
    for (FLCPlayer*& player : m_players) {
        delete player;
        player = nullptr;
    }
    for (auto& queue : m_queues)
        queue.clear();
    if (theDSLib && theDSLib->input) theDSLib->input->unsubscribe(this);
}

// Needs a player and a non-empty queue, which stepScreen() checks first. The name leaves the queue
// before it is opened, so one that cannot be opened is not tried again.
void FLCPlayerState::openNext(unsigned screen)
{
    FLCPlayer* player = m_players[screen];
    // A copy, because pop_front() destroys the string in the list.
    const std::string name = m_queues[screen].front();
    m_queues[screen].pop_front();
    if (m_stream) {
        player->openFLC(name, FLCPlayer::NO_LOOP_FRAME);
        return;
    }
    ResourceManager* resources = theDSLib->resourceManager;
    const ResourceRef<BinaryResourceData, 0> found(resources ? resources->getNonSafe(name)
                                                             : ResourceRef<ResourceData, 0>());
    if (found) player->openFLC(found, FLCPlayer::NO_LOOP_FRAME);
}

void FLCPlayerState::stepScreen(unsigned screen)
{
    FLCPlayer* player = m_players[screen];
    if (!player) return;
    if (player->isAnimPlaying()) {
        player->update();
    } else if (!m_queues[screen].empty()) {
        // Opening takes up the whole step; the player gets its first update on a later call.
        openNext(screen);
    } else {
        delete player;
        m_players[screen] = nullptr;
    }
}

bool FLCPlayerState::isScreenFinished(unsigned screen) const
{
    if (screen >= SCREEN_COUNT) return true;
    if (!m_queues[screen].empty()) return false;
    const FLCPlayer* player = m_players[screen];
    if (!player) return true;
    int last = m_endFrame;
    // With 20 frames, -1 gives frame 19 and -3 gives 17, while -30 would give -10 and is raised to
    // 0. An end frame of zero or more is used as it stands; if it is never passed, the screen
    // finishes when stepScreen() deletes its player.
    if (last < 0) {
        last = player->getFrameCount() + m_endFrame;
        if (last > player->getFrameCount() - 1) last = player->getFrameCount() - 1;
        if (last < 0) last = 0;
    }
    return player->getCurrentFrame() > last;
}

void FLCPlayerState::moveOn()
{
    BaseGame* game = theDSLib->baseGame;
    // Once both screens are finished, update() comes here every time, so a change that is already
    // pending must not be requested again.
    if (game && game->getPendingGameStateInfo().id == GameState::INVALID_GAMESTATE_ID) game->setGameStateFromQueue();
}

void FLCPlayerState::update()
{
    for (unsigned screen = 0; screen < SCREEN_COUNT; ++screen) {
        const Screen* root = rootOf(screen);
        // A screen whose root exists but is not marked as main keeps its queue and player
        // untouched for this update.
        if (!root || root->m_mainScreen) stepScreen(screen);
    }
    GameState::update();
    if (isScreenFinished(0) && isScreenFinished(1)) moveOn();
}

void FLCPlayerState::receive(const Event<InputEvent>& event)
{
    if (!m_skippable) return;
    const InputEvent& input = event.getData();
    // A touch is enough by itself. Key bit 0x1000 lies outside the mask, so that key alone does
    // not skip.
    if (input.touching || (input.keys & SKIP_KEYS)) moveOn();
}

} // namespace dslib
