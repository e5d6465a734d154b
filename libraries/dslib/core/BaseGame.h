#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dslib/core/GameState.h"
#include "dslib/core/GameStateParameters.h"
#include "dslib/core/Ref.h"
#include "dslib/core/RootObject.h"
#include "dslib/core/StateMachine.h"

namespace dslib {

class BaseGame;

// Everything a title decides about its game: the base game calls these hooks
// at fixed points of its frame and of every state switch.
class BaseGameImpl {
public:
    virtual ~BaseGameImpl() = default;
    virtual void init() {}
    virtual void reinit() {}
    virtual void initGameData() {}
    virtual void postInit3D() {}
    virtual GameStateID getStartupStateID() = 0;
    virtual unsigned getGameStateHistorySize() { return 24; }
    virtual void prePreFrame() {}
    virtual void postPreFrame() {}
    virtual void prePostFrame() {}
    virtual void postPostFrame() {}
    virtual void preTransition() {}
    virtual void postStateDestruction() {}
    virtual void postTransition() {}
    virtual bool preSleep() { return true; }
    virtual void postSleep() {}
    virtual void failedSleep() {}
    virtual void pause() {}
    virtual void unpause() {}
    virtual void quit() {}
    virtual void pauseUpdate() {}
    // Default: the bottom screen's tree, when its root is touchable.
    virtual bool touchTree(const InputEvent& event, std::vector<Object*>& touched, bool allowed);
    virtual void duringReceive(const Event<InputEvent>&) {}
    virtual void updateTreeAlways() {}
    virtual void updateTreeDuringState() {}
    virtual void destroyGlobals() = 0;

    void setBaseGame(BaseGame* game) { m_baseGame = game; }
    BaseGame* getBaseGame() const { return m_baseGame; }

protected:
    BaseGame* m_baseGame = nullptr;
};

// The engine's root object in a running title: owns the current game state,
// switches states at once or behind a screen wipe, keeps a queue of states to
// run one after another and a bounded history for going back.
class BaseGame : public RootObject {
public:
    struct GameStateInfo {
        GameStateID id = GameState::INVALID_GAMESTATE_ID;
        boost::shared_ptr<GameStateParameters> parameters;
        bool wipe = true;

        GameStateInfo() = default;
        GameStateInfo(GameStateID i, boost::shared_ptr<GameStateParameters> p, bool w)
            : id(i), parameters(std::move(p)), wipe(w)
        {}
        void clear();
        bool operator==(const GameStateInfo& other) const;
        bool operator==(const GameStateID& other) const { return id == other; }
    };

    // Steps of the transition machine, one per frame.
    enum TransitionStep {
        STEP_IDLE = 0,
        STEP_SWITCH_NOW = 1,
        STEP_START_WIPE_OUT = 2,
        STEP_WAIT_AND_SWITCH = 3,
        STEP_SETTLE = 4,
        STEP_WIPE_IN = 5,
    };

    static constexpr int SETTLE_FRAMES = 5;

    explicit BaseGame(BaseGameImpl* impl);
    ~BaseGame() override;

    void init() override;
    void init3D();
    void initGameStateMachine();
    void reinit();

    void setGameState(GameStateID id, boost::shared_ptr<GameStateParameters> params, bool wipe);
    void setGameState(Ref<GameState::BaseCreator> factory, boost::shared_ptr<GameStateParameters> params, bool wipe);
    template <class T>
    void setGameState(boost::shared_ptr<GameStateParameters> params, bool wipe)
    {
        setGameState(T::ID, std::move(params), wipe);
    }

    void enqueueGameState(GameStateID id, boost::shared_ptr<GameStateParameters> params, bool wipe);
    void setGameStateFromQueue();
    void clearGameStateQueue() { m_queue.clear(); }
    void clearGameStateHistory() { m_history.clear(); }
    bool isGameStateQueueEmpty() const { return m_queue.empty(); }
    bool isGameStateHistoryEmpty() const { return m_history.empty(); }
    void returnToLastGameState(bool wipe);
    void returnToGameState(GameStateID id, bool wipe);
    void returnToStartGameState() { returnToGameState(m_startState, true); }

    // The parameters of the state being created (inside its factory's
    // beforeTransition) or of the current state.
    template <class T>
    boost::shared_ptr<T> getGameStateParameters() const
    {
        return boost::static_pointer_cast<T>(m_inBeforeTransition ? m_pending.parameters : m_current.parameters);
    }

    void failOnGetGameStateAsTypeInvalid() {}
    void outputGameStateStack() {}
    GameStateID getStartStateID() { return m_impl->getStartupStateID(); }

    void pause();
    void unpause();
    void quitGame();

    void preFrame() override;
    void updateTree() override;
    void postFrame() override;
    void receive(const Event<InputEvent>& event) override;
    bool touchTree(const InputEvent& event, std::vector<Object*>& touched, bool allowed) override;
    bool preSleep() override;
    void postSleep() override;
    void failedSleep() override;

    // Shut-down: the hooks destroy the title's objects, among them this one.
    void exitGame();

    int getTransitionStep() const { return m_step; }
    int getCountdown() const { return m_countdown; }
    GameState* getCurrentGameState() const { return m_state; }
    const GameStateInfo& getCurrentGameStateInfo() const { return m_current; }
    const GameStateInfo& getPendingGameStateInfo() const { return m_pending; }
    const std::list<GameStateInfo>& getGameStateHistory() const { return m_history; }
    const std::list<GameStateInfo>& getGameStateQueue() const { return m_queue; }
    bool isPaused() const { return m_paused; }
    bool isInputDisabledByGame() const { return m_inputDisabled; }
    BaseGameImpl* getImpl() const { return m_impl; }
    fsm::StateMachine& getStateMachine() { return m_fsm; }

private:
    void doGameStateChange(const std::string& from, const std::string& to);
    void disableInputIfNecessary();
    void enableInputAfterTransition();
    void stepTransition();

    fsm::StateMachine m_fsm;
    BaseGameImpl* m_impl;
    int m_step = STEP_IDLE;
    int m_countdown = 0;
    GameState* m_state = nullptr;
    GameStateID m_startState = 0;
    bool m_inBeforeTransition = false;
    bool m_inputDisabled = false;
    bool m_paused = false;
    std::list<GameStateInfo> m_history; // newest first
    std::list<GameStateInfo> m_queue;   // oldest first
    Ref<GameState::BaseCreator> m_pendingFactory;
    GameStateInfo m_pending;
    GameStateInfo m_current;
};

} // namespace dslib
