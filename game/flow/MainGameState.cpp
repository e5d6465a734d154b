/*
 * Hosts the hub level: the constructor installs the level lookup, sets the physics, then builds
 * and starts the level. After that, update(), postFrame() and the pause hooks pass each call on to
 * the level, and do without it when it is null.
 */
#include "game/flow/MainGameState.h"

#include <boost/shared_ptr.hpp>

#include "dslib/core/BroadcastMember.h"
#include "dslib/world/Accelerator.h"

namespace game {

MainGameState::MainGameState()
{
    // The cast is unchecked, so the pointer handed in must really be a MainGameState.
    GameLevelStandard::ms_levelOfHubState = [](dslib::GameState* hub) -> GameLevelStandard* {
        return static_cast<MainGameState*>(hub)->getLevel();
    };
    const boost::shared_ptr<MainGameStateParameters> record = readStateParameters<MainGameStateParameters>();
    if (record) lastStateInfo = record->lastStateInfo;
    // Set before the level is built, so that every object it spawns takes it.
    dslib::Accelerator::setGravity(dslib::basic_sVector<int>::fromRaw(0, GRAVITY_Y, 0));
    // In 20.12, 0x8000 is 8 pixels per frame, and the gravity of 0x666 is about 0.4 pixel per
    // frame per frame.
    dslib::Accelerator::setTerminal(dslib::basic_sVector<int>::fromRaw(0, TERMINAL_Y, 0));
    m_level = std::make_unique<FactoryLevel>(lastStateInfo);
    m_level->spawnLevelObjects();
    m_level->setLevelMusic();
    m_level->setKlomperEntryPosition();
    m_level->playWelcomeBackCutscene();
    m_level->checkForAndStartProgressCutscene();
}

MainGameState::~MainGameState()
{
    // The level goes before the base state stops the sound.
    m_level.reset();
}

bool MainGameState::canPause()
{
    return m_level && !m_level->isPauseExitValidating();
}

void MainGameState::onPause()
{
    if (m_level) m_level->performEventsBaseOnPauseStatus(true);
}

void MainGameState::onUnpause()
{
    if (m_level) m_level->performEventsBaseOnPauseStatus(false);
}

void MainGameState::pauseUpdate()
{
    if (m_level) m_level->pauseUpdate();
}

void MainGameState::update()
{
    // The base steps the cutscene first, so the level updates after it.
    GlyphmillState::update();
    dslib::BroadcastMember<UpdateCollisionEvent>::broadcast(UpdateCollisionEvent{});
    if (!m_level) return;
    ++m_levelUpdates;
    m_level->update();
}

void MainGameState::postFrame()
{
    if (!m_level) return;
    ++m_spawnChecks;
    m_level->checkSpawnList();
}

} // namespace game
