/*
 * Gives a derived title state its screens on construction, steps the cutscene each update, and
 * ends sound and cutscene on destruction. Base construction comes first and base destruction last,
 * so derived members live entirely inside that span.
 */
#include "game/flow/GlyphmillState.h"

#include "dslib/core/BrontSound.h"
#include "dslib/render/Screens.h"
#include "game/foundation/Globals.h"
#include "game/foundation/ics/Cutscene.h"

namespace game {

void setUpTitleScreens(int camera)
{
    dslib::Screens* screens = the.screens;
    if (!screens) return;
    screens->init(dslib::SCREENS_ONE_FULL, 0);
    if (dslib::Screen* main = screens->getTopRoot()) {
        main->setCameraIndex(camera);
        main->setSwappedCameraIndex(camera);
    }
}

GlyphmillState::GlyphmillState()
{
    setUpTitleScreens(TITLE_CAMERA);
}

GlyphmillState::~GlyphmillState()
{
    // A service that is absent is skipped.
    if (the.brontSound) {
        the.brontSound->stopAllSFX();
        the.brontSound->stopVO();
    }
    if (the.cutscene) the.cutscene->terminate();
}

void GlyphmillState::update()
{
    dslib::GameState::update();
    if (the.cutscene) the.cutscene->update();
}

} // namespace game
