#pragma once
// The id of every title state. The registry (game/flow/TitleStates.cpp)
// gives each its id, in one fixed order, before the first switch; each state
// class's `ID` is the variable here under another name. A screen switches to
// a state of a higher folder by this id without including the state (a
// machine back to the hub, the hub into a machine, the book into the letter
// reveal). INVALID_GAMESTATE_ID until registration.

#include "dslib/core/GameState.h"

namespace game::stateid {

inline dslib::GameStateID AlphabetBook = dslib::GameState::INVALID_GAMESTATE_ID;
inline dslib::GameStateID Minigame = dslib::GameState::INVALID_GAMESTATE_ID;
inline dslib::GameStateID ResultsScreen = dslib::GameState::INVALID_GAMESTATE_ID;
inline dslib::GameStateID Credits = dslib::GameState::INVALID_GAMESTATE_ID;
inline dslib::GameStateID Cutscene = dslib::GameState::INVALID_GAMESTATE_ID;
inline dslib::GameStateID JsonMenu = dslib::GameState::INVALID_GAMESTATE_ID;
inline dslib::GameStateID MainGame = dslib::GameState::INVALID_GAMESTATE_ID;
inline dslib::GameStateID Startup = dslib::GameState::INVALID_GAMESTATE_ID;
inline dslib::GameStateID Dedave = dslib::GameState::INVALID_GAMESTATE_ID;
inline dslib::GameStateID Vaultrix = dslib::GameState::INVALID_GAMESTATE_ID;
inline dslib::GameStateID Thumpwick = dslib::GameState::INVALID_GAMESTATE_ID;
inline dslib::GameStateID Pinwhirl = dslib::GameState::INVALID_GAMESTATE_ID;
inline dslib::GameStateID Strokeby = dslib::GameState::INVALID_GAMESTATE_ID;
inline dslib::GameStateID DebugMenu = dslib::GameState::INVALID_GAMESTATE_ID;
inline dslib::GameStateID MicromodsMenu = dslib::GameState::INVALID_GAMESTATE_ID;
inline dslib::GameStateID IntroCutscene = dslib::GameState::INVALID_GAMESTATE_ID;
inline dslib::GameStateID BadgesMenu = dslib::GameState::INVALID_GAMESTATE_ID;

} // namespace game::stateid
