#pragma once
// The title's game states, registered with the engine by one function in one
// fixed order (ids count from 0 in that order, after the engine's FLC player
// state, which registers itself when the engine loads).
//
//   id name                 expects queued states   kept in history
//    0 FLCPlayerState       yes                     no
//    1 AlphabetBookState    yes                     yes
//    2 MinigameState        yes                     yes
//    3 ResultsScreenState   yes                     no
//    4 CreditsState         yes                     no
//    5 CutsceneState        yes                     no
//    6 JsonMenuState        yes                     yes
//    7 MainGameState        no                      yes
//    8 StartupState         yes                     yes
//    9 DedaveState          yes                     yes
//   10 VaultrixState        no                      yes
//   11 ThumpwickState       no                      yes
//   12 PinwhirlState        no                      yes
//   13 StrokebyState        no                      yes
//   14 DebugMenuState       no                      no
//   15 MicromodsMenuState   no                      no
//   16 IntroCutsceneState   no                      no
//   17 BadgesMenuState      no                      no
//
// A switch to a state that expects no queued states empties the queue.

#include "dslib/core/GameState.h"
// The menus' and machines' state classes, for whoever starts or switches
// between the states by class; a screen below flow/ uses StateIds.h instead.
#include "game/menus/AlphabetBookMenu.h"
#include "game/menus/BadgesMenu.h"
#include "game/menus/DebugMenu.h"
#include "game/menus/IntroCutsceneState.h"
#include "game/menus/MicromodsMenu.h"
#include "game/minigames/pinwhirl/PinwhirlState.h"
#include "game/minigames/strokeby/StrokebyState.h"
#include "game/minigames/thumpwick/ThumpwickState.h"
#include "game/minigames/vaultrix/VaultrixState.h"

namespace game {

// Registers every title state, once per process; later calls do nothing.
// The title's hooks call it before the base game asks for its start state.
void registerTitleStates();

} // namespace game
