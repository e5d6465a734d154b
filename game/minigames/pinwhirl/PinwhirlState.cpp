/*
 * Builds the machine from the play mode and stars, then updates it last each frame.
 */
#include "game/minigames/pinwhirl/PinwhirlState.h"

namespace game {

PinwhirlState::PinwhirlState() : machine(isFreePlay, stars)
{}

PinwhirlState::~PinwhirlState() = default;

void PinwhirlState::update()
{
    GlyphmillState::update();
    machine.update();
}

} // namespace game
