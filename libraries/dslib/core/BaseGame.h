#pragma once
// Placeholder until the base game lands: the hooks object, the start state
// created at once, a request switching on the next frame, and exit.

#include <boost/shared_ptr.hpp>

#include "dslib/core/GameState.h"
#include "dslib/core/GameStateParameters.h"
#include "dslib/core/RootObject.h"

namespace dslib {

class BaseGame;

class BaseGameImpl {
public:
    virtual ~BaseGameImpl() = default;
    virtual void init() {}
    virtual void reinit() {}
    virtual void initGameData() {}
    virtual void postInit3D() {}
    virtual GameStateID getStartupStateID() = 0;
    virtual unsigned int getGameStateHistorySize() { return 24; }
    virtual void prePreFrame() {}
    virtual void postPreFrame() {}
    virtual void prePostFrame() {}
    virtual void postPostFrame() {}
    virtual void preTransition() {}
    virtual void postStateDestruction() {}
    virtual void postTransition() {}
    virtual void updateTreeAlways() {}
    virtual void updateTreeDuringState() {}
    virtual void destroyGlobals() = 0;

    void setBaseGame(BaseGame* game) { m_baseGame = game; }
    BaseGame* getBaseGame() const { return m_baseGame; }

private:
    BaseGame* m_baseGame = nullptr;
};

class BaseGame : public RootObject {
public:
    explicit BaseGame(BaseGameImpl* impl);
    ~BaseGame() override;

    void init() override;
    void preFrame() override;
    void updateTree() override;
    void postFrame() override;
    void exitGame();

    void setGameState(GameStateID id, boost::shared_ptr<GameStateParameters> params, bool wipe);
    GameState* getCurrentGameState() const { return m_current; }
    GameStateID getCurrentGameStateID() const { return m_current ? m_current->getId() : GameState::INVALID_GAMESTATE_ID; }
    int getTransitionStep() const { return m_step; }
    BaseGameImpl* getImpl() const { return m_impl; }

    template <typename T>
    boost::shared_ptr<T> getGameStateParameters() const
    {
        return boost::static_pointer_cast<T>(m_params);
    }

private:
    void switchToPending();

    BaseGameImpl* m_impl;
    GameState* m_current = nullptr;
    int m_step = 0;
    GameStateID m_pending = GameState::INVALID_GAMESTATE_ID;
    boost::shared_ptr<GameStateParameters> m_pendingParams;
    boost::shared_ptr<GameStateParameters> m_params;
};

} // namespace dslib
