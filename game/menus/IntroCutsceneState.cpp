#include "game/menus/IntroCutsceneState.h"

namespace game {

IntroCutsceneState::IntroCutsceneState()
{
    // The story's layout is built; now the screen it is shown on.
    setUpTitleScreens(TITLE_CAMERA);
}

IntroCutsceneState::~IntroCutsceneState() = default;

void IntroCutsceneState::update()
{
    GlyphmillState::update();
    m_intro.update();
}

} // namespace game
