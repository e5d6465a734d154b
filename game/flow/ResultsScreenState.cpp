/*
 * Builds the results menu from the star flags and updates it after the cutscene step.
 */
#include "game/flow/ResultsScreenState.h"

namespace game {

ResultsScreenState::ResultsScreenState() : m_menu(stars)
{}

ResultsScreenState::~ResultsScreenState() = default;

void ResultsScreenState::update()
{
    GlyphmillState::update();
    m_menu.update();
}

} // namespace game
