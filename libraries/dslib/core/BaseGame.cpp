#include "dslib/core/BaseGame.h"

#include "dslib/core/RootObject.h"

namespace dslib {

BaseGame::BaseGame(BaseGameImpl* impl) : m_impl(impl)
{
    if (m_impl) m_impl->setBaseGame(this);
}

BaseGame::~BaseGame()
{
    delete m_current;
    delete m_impl;
}

void BaseGame::init()
{
    RootObject::init();
    m_impl->initGameData();
    m_impl->init();
    setGameState(m_impl->getStartupStateID(), boost::shared_ptr<GameStateParameters>(), false);
}

void BaseGame::setGameState(GameStateID id, boost::shared_ptr<GameStateParameters> params, bool)
{
    if (m_pending != GameState::INVALID_GAMESTATE_ID) return;
    if (!GameState::getCreatorRef(id)) return;
    m_pending = id;
    m_pendingParams = params;
    if (!m_current) switchToPending();
}

void BaseGame::switchToPending()
{
    Ref<GameState::BaseCreator> creator = GameState::getCreatorRef(m_pending);
    m_impl->preTransition();
    delete m_current;
    m_current = nullptr;
    m_impl->postStateDestruction();
    m_params = m_pendingParams;
    m_pendingParams.reset();
    m_pending = GameState::INVALID_GAMESTATE_ID;
    if (creator) m_current = (*creator)();
    m_impl->postTransition();
}

void BaseGame::preFrame()
{
    m_impl->prePreFrame();
    RootObject::preFrame();
    if (m_pending != GameState::INVALID_GAMESTATE_ID) switchToPending();
    m_impl->postPreFrame();
}

void BaseGame::updateTree()
{
    m_impl->updateTreeAlways();
    if (m_current) {
        m_impl->updateTreeDuringState();
        m_current->update();
    }
}

void BaseGame::postFrame()
{
    RootObject::postFrame();
    m_impl->prePostFrame();
    m_impl->postPostFrame();
}

void BaseGame::exitGame()
{
    preShutdown();
    m_impl->destroyGlobals();
}

} // namespace dslib
