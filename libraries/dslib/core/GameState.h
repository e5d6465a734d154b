#pragma once

// Game states and their registry. Each of the engine's states registers
// itself in its source file while the library loads (the title registers its
// own in one call at start-up, game::registerTitleStates):
//
//   const dslib::GameStateID MyState::ID = dslib::GameState::initAndGetId<MyState>(false, "MyState");
//
// Ids count up from 0 in registration order; the names are the stable keys.

#include "dslib/core/Ref.h"

#include <cstdint>
#include <vector>

namespace dslib {

using GameStateID = std::int32_t;

class GameState {
public:
    static constexpr GameStateID INVALID_GAMESTATE_ID = -1;

    // Factory interface for one state class.
    class BaseCreator {
    public:
        virtual ~BaseCreator();
        virtual void beforeTransition() const = 0;
        virtual GameStateID getID() const = 0;
        virtual GameState* operator()() = 0;
    };

    template <typename T>
    class Creator : public BaseCreator {
    public:
        void beforeTransition() const override {}
        GameStateID getID() const override { return T::ID; }
        GameState* operator()() override { return new T(); }
    };

    GameState() = default;
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    virtual GameStateID getId() const = 0;
    virtual bool shouldBeRecorded() const;
    virtual bool canPause();
    virtual void onUnpause();
    virtual void onPause();
    virtual void pauseUpdate();
    virtual void onQuit();
    virtual ~GameState();
    virtual void update();

    // The registered name of this state's id.
    const char* getName() const;

    // Registry. Out-of-range ids (compared unsigned, so -1 is outside) answer
    // the out-of-range text, false, or an empty handle.
    static GameStateID initAndGetId(Ref<BaseCreator> creator, bool expectsQueuedGameStates, const char* name);

    template <typename T>
    static GameStateID initAndGetId(bool expectsQueuedGameStates, const char* name)
    {
        Ref<Creator<T>> creator(new Creator<T>());
        return initAndGetId(Ref<BaseCreator>(creator), expectsQueuedGameStates, name);
    }

    static const char* getName(GameStateID id);
    static bool expectsQueuedGameStates(GameStateID id);
    static Ref<BaseCreator> getCreatorRef(GameStateID id);

    static std::vector<const char*>& getNameVector();
    static std::vector<bool>& getExpectsQueuedGameStatesVector();
    static std::vector<Ref<BaseCreator>>& getCreatorRefByIdVector();

    static constexpr const char* OUT_OF_RANGE_NAME = "<! GameStateID OUT OF RANGE !>";

private:
    static bool inRange(GameStateID id);
    static GameStateID s_nextUnusedGameStateID;
};

} // namespace dslib
