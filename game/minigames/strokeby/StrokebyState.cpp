/*
 * Builds the machine from the base class's isFreePlay and stars, and updates it after the base.
 */
#include "game/minigames/strokeby/StrokebyState.h"

namespace game {

StrokebyState::StrokebyState() : machine(isFreePlay, stars)
{}

StrokebyState::~StrokebyState() = default;

void StrokebyState::update()
{
    GlyphmillState::update();
    machine.update();
}

} // namespace game
