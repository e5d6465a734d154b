/*
 * Each update runs GlyphmillState::update first and the machine's own update after it.
 */
#include "game/minigames/vaultrix/VaultrixState.h"

namespace game {

VaultrixState::VaultrixState() : m_machine(isFreePlay, stars)
{}

VaultrixState::~VaultrixState() = default;

void VaultrixState::update()
{
    GlyphmillState::update();
    m_machine.update();
}

} // namespace game
