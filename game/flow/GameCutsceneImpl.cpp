/*
 * Plays the logo scene as numbered segments and chooses the state that follows. update runs
 * CSSplashScreens only when preUpdate allows it, and each segment names through advance what the
 * next one waits for. The scene ends in endCutscene, reached from the last segment or from the
 * home key.
 */
#include "game/flow/GameCutsceneImpl.h"

#include <boost/shared_ptr.hpp>

#include "dslib/core/BaseGame.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/render/Background.h"
#include "game/flow/CutsceneState.h"
#include "game/flow/TitleStates.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Pixels.h"
#include "port/Display.h"

namespace game {

GameCutsceneImpl::GameCutsceneImpl(int id)
    : dslib::CutsceneImpl(id, PROMPT, NO_TAP_SOUND), m_warmup(theDSLib ? theDSLib->textureVramManager : nullptr)
{
    setPromptPosition(pixelPoint(dslib::LCD_WIDTH - PROMPT_RIGHT_INSET, dslib::LCD_HEIGHT - PROMPT_BOTTOM_INSET));
}

GameCutsceneImpl::~GameCutsceneImpl()
{
    clearObjs();
}

std::string GameCutsceneImpl::splashBackground(bool tablet)
{
    return tablet ? "bg/cutscenes/GameIntro/LicensorLogo_top_KVAD" : "bg/cutscenes/GameIntro/LicensorLogo_top";
}

void GameCutsceneImpl::update()
{
    if (preUpdate()) CSSplashScreens();
    // Segment 2 waits out the logo's still frames.
    if (segment() == 2) {
        // Rounds up so that no state is left over: 250 states over 100 frames make 3 a frame and
        // are done after 84, well within LOGO_FRAMES.
        const unsigned perFrame =
            unsigned((dslib::DrawStateWarmup::states().size() + WARMUP_FRAMES - 1) / WARMUP_FRAMES);
        m_warmup.step(perFrame);
    }
    postUpdate();
}

void GameCutsceneImpl::CSSplashScreens()
{
    switch (segment()) {
    case 0:
        setBg(splashBackground(g_isKvadra), dslib::SCREEN_CHOICE_1);
        wipeInScreen(dslib::SCREEN_CHOICE_1, dslib::Wiper::FADE_WHITE);
        advance(1, WAIT_FOR_WIPE);
        break;
    case 1: advance(LOGO_FRAMES, WAIT_FRAMES); break;
    case 2:
        // For the splash, endCutscene only adds the intro to the queue; the call after it starts
        // the next queued state.
        endCutscene();
        if (dslib::BaseGame* game = the.baseGame) game->setGameStateFromQueue();
        break;
    default: break;
    }
}

void GameCutsceneImpl::endCutscene()
{
    dslib::BaseGame* game = the.baseGame;
    // While a switch is under way nothing is cleared or queued, so a repeated call cannot add a
    // second state.
    if (game && game->getTransitionStep() != dslib::BaseGame::STEP_IDLE) return;
    clearObjs();
    if (dslib::Background* background = the.background) {
        if (!background->getRunningEffects().empty() || !background->getQueuedEffects().empty())
            background->clearEffects(nullptr);
    }
    if (!game) return;
    if (auto* state = dynamic_cast<CutsceneState*>(game->getCurrentGameState())) {
        if (state->getInTestMode()) {
            state->setInTestMode(false);
            return;
        }
    }
    // The splash queues the intro behind states already waiting. Other ids go to the intro only
    // when the queue is empty, and otherwise take the next queued state.
    if (id() == CutsceneStateParameters::SPLASH) {
        game->enqueueGameState(IntroCutsceneState::ID, {}, true);
    } else if (game->isGameStateQueueEmpty()) {
        game->setGameState(IntroCutsceneState::ID, {}, true);
    } else {
        game->setGameStateFromQueue();
    }
}

void GameCutsceneImpl::receive(const dslib::Event<dslib::InputEvent>& event)
{
    // The base class sees every event first, including the home press that may then end the scene.
    dslib::CutsceneImpl::receive(event);
    if (event.getData().keyWentDown(HOME_KEY) && id() != CutsceneStateParameters::SPLASH) endCutscene();
}

} // namespace game
