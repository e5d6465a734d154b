/*
 * Supplies the animation and state tables of the three mascots and runs a mascot's current state.
 * Each constructor hands CVActor an animation table and a new handler of the matching class; the
 * handler's stateUpdate then picks an operation from its own table by the current state number.
 * The rows of both kinds of table stand for the same twelve states, so a state added or moved in
 * one must be changed in the other.
 */
#include "game/foundation/Mascots.h"

namespace game {

// Each row's number equals its position, 0 to 11. Only the names for states 9 and 10 vary between
// mascots, so they are the macro's arguments.
#define MASCOT_ROWS(ca2, ca3)                                                                                          \
    {                                                                                                                  \
        {0, "idle", nullptr, true}, {1, "idle2", nullptr, false}, {2, "timeout1", nullptr, true},                      \
            {3, "timeout2", nullptr, true}, {4, "inactive1", nullptr, true}, {5, "front_idle", nullptr, false},        \
            {6, "front_talk", nullptr, false}, {7, "talk1", nullptr, true}, {8, "ca1", nullptr, false},                \
            {9, ca2, nullptr, false}, {10, ca3, nullptr, false},                                                       \
        {                                                                                                              \
            11, "wa1", nullptr, false                                                                                  \
        }                                                                                                              \
    }

// Passing "ca1" twice keeps all twelve rows, so states 9 and 10 stay valid and the operation list
// below fits this mascot too.
const GameActor2D::AnimationMapData BrontAnimationData[MASCOT_STATE_COUNT] = MASCOT_ROWS("ca1", "ca1");
const GameActor2D::AnimationMapData FennetAnimationData[MASCOT_STATE_COUNT] = MASCOT_ROWS("ca2", "ca3");
const GameActor2D::AnimationMapData NubboAnimationData[MASCOT_STATE_COUNT] = MASCOT_ROWS("ca2", "ca3");

#undef MASCOT_ROWS

// Position is the state number: 0, 1 and 5 idle, 2 and 3 time out, 4 prompts, 6 and 7 talk, 8 to
// 10 handle a correct answer and 11 a wrong one. A list cut short would still compile, leaving
// null member pointers at the end.
#define MASCOT_OPERATIONS                                                                                              \
    {                                                                                                                  \
        &CVActorStateHandler::stateIdle, &CVActorStateHandler::stateIdle, &CVActorStateHandler::stateTimeOut,          \
            &CVActorStateHandler::stateTimeOut, &CVActorStateHandler::stateInactivityPrompt,                           \
            &CVActorStateHandler::stateIdle, &CVActorStateHandler::stateTalk, &CVActorStateHandler::stateTalk,         \
            &CVActorStateHandler::stateCorrectAnswer, &CVActorStateHandler::stateCorrectAnswer,                        \
            &CVActorStateHandler::stateCorrectAnswer, &CVActorStateHandler::stateWrongAnswer                           \
    }

const MascotStateHandler::StateOperation BrontStateHandler::ms_BrontStateTable[MASCOT_STATE_COUNT] = MASCOT_OPERATIONS;
const MascotStateHandler::StateOperation FennetStateHandler::ms_FennetStateTable[MASCOT_STATE_COUNT] =
    MASCOT_OPERATIONS;
const MascotStateHandler::StateOperation NubboStateHandler::ms_NubboStateTable[MASCOT_STATE_COUNT] = MASCOT_OPERATIONS;

#undef MASCOT_OPERATIONS

void MascotStateHandler::stateUpdate()
{
    // Tested once, before the table is indexed: if the operation itself changes the state,
    // updateShared still runs in this call.
    if (m_currentState >= MASCOT_STATE_COUNT) return;
    // Member pointers to virtual operations reach a further derived handler's own versions.
    runStateTable<CVActorStateHandler>(this, stateTable(), MASCOT_STATE_COUNT);
    updateShared();
}

// Each actor gets its own handler because the handler holds the current state; the tables are
// static and shared by all instances.
Bront::Bront(const dslib::SpawnObject* spawn, const char* folder)
    : CVActor(spawn, folder, BrontAnimationData, new BrontStateHandler, MASCOT_STATE_COUNT, MASCOT_STATE_COUNT, false)
{}

Bront::Bront(const dslib::basic_sVector<int>& position, const char* folder)
    : CVActor(position, folder, BrontAnimationData, new BrontStateHandler, MASCOT_STATE_COUNT, MASCOT_STATE_COUNT)
{}

Fennet::Fennet(const dslib::SpawnObject* spawn, const char* folder)
    : CVActor(spawn, folder, FennetAnimationData, new FennetStateHandler, MASCOT_STATE_COUNT, MASCOT_STATE_COUNT, false)
{}

Fennet::Fennet(const dslib::basic_sVector<int>& position, const char* folder)
    : CVActor(position, folder, FennetAnimationData, new FennetStateHandler, MASCOT_STATE_COUNT, MASCOT_STATE_COUNT)
{}

Nubbo::Nubbo(const dslib::SpawnObject* spawn, const char* folder)
    : CVActor(spawn, folder, NubboAnimationData, new NubboStateHandler, MASCOT_STATE_COUNT, MASCOT_STATE_COUNT, false)
{}

Nubbo::Nubbo(const dslib::basic_sVector<int>& position, const char* folder)
    : CVActor(position, folder, NubboAnimationData, new NubboStateHandler, MASCOT_STATE_COUNT, MASCOT_STATE_COUNT)
{}

} // namespace game
