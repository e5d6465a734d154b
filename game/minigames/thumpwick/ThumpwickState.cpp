/*
 * Runs the shared state work first, then the machine's own frame.
 */
#include "game/minigames/thumpwick/ThumpwickState.h"

namespace game {

void ThumpwickState::update()
{
    GlyphmillState::update();
    machine.update();
}

} // namespace game
