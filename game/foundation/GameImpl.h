#pragma once
// The title's hooks into the engine's base game.

#include "dslib/core/BaseGame.h"

namespace game {

class GameImpl : public dslib::BaseGameImpl {
public:
    dslib::GameStateID getStartupStateID() override;
    unsigned int getGameStateHistorySize() override { return 5; }
    void initGameData() override;
    void preTransition() override;
    void prePostFrame() override;
    void destroyGlobals() override;
};

} // namespace game
