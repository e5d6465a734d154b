// The letter toys the hub builds from its level records.

#include "dslib/world/LevelData.h"
#include "game/hub/BalloonBox.h"
#include "game/hub/CleanUp.h"
#include "game/hub/Eye.h"
#include "game/hub/FactoryLevel.h"
#include "game/hub/MarchingLetters.h"
#include "game/hub/Peekaboo.h"
#include "game/hub/VowelDrop.h"

namespace game {
namespace {

// Picks the toy class by the record's type number. The caller owns the new toy, and gets null for
// a missing record or a type without a case.
Interactable* makeToy(const dslib::SpawnObject* spawn)
{
    if (!spawn) return nullptr;
    switch (spawn->type) {
    case 170: return new BalloonBoxInteractable(spawn, "objects/interactables/balloonBox/");
    case 171: return new MarchingLetters(spawn);
    case 173: return new VowelDrop(spawn);
    case 174: return new CleanUp(spawn);
    case 176: return new Eye(spawn);
    // Three record types share one class; the letter is worked out from the record.
    case 242:
    case 244:
    case 246: return new PeekabooInteractable(spawn, peekabooLetterOf(spawn));
    default: return nullptr;
    }
}

void updateToy(Interactable* toy)
{
    // There is no null check, so a null from makeToy must not reach this call.
    toy->update();
}

void destroyToy(Interactable* toy)
{
    // The virtual destructor of Interactable makes deleting through the base pointer run the toy's
    // own cleanup.
    delete toy;
}

} // namespace

HubToyHooks titleToyHooks()
{
    // The pointers are matched by position, so their order must follow HubToyHooks.
    return HubToyHooks{&makeToy, &updateToy, &destroyToy, &Peekaboo::init};
}
} // namespace game
