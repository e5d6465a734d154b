/*
 * Prepares the screens and a tiled background, picks the scene from the state's parameters, and
 * then passes each update on to that scene.
 */
#include "game/flow/CutsceneState.h"

#include "dslib/render/BGManager.h"
#include "dslib/render/BGSpec.h"
#include "dslib/render/Screens.h"
#include "game/foundation/Globals.h"
#include "game/foundation/GlyphmillState.h"
#include "game/foundation/HostLink.h"

namespace game {

namespace {

// Cutscenes draw in screen pixels through camera 0 ("camera2d").
constexpr int CUTSCENE_CAMERA = 0;
constexpr unsigned char BACKGROUND_PRIORITY = 3;
// Every plane of the main screen shown (the console's five layer bits).
constexpr int ALL_PLANES = 31;

} // namespace

CutsceneState::CutsceneState()
{
    dslib::clearVRAM(true);
    setUpTitleScreens(CUTSCENE_CAMERA);
    if (the.screens) {
        if (dslib::Screen* main = the.screens->getTopRoot()) main->setVisiblePlane(ALL_PLANES, true);
    }
    if (the.screens) the.screens->enableBlending();
    if (the.bgManager) {
        dslib::BGSpec layer(dslib::SCREEN_CHOICE_1, dslib::BGSpec::PRESET_TILED);
        layer.priority(BACKGROUND_PRIORITY);
        the.bgManager->init(layer);
    }
    int cutsceneId = CutsceneStateParameters::NO_CUTSCENE;
    // Without a record the id stays NO_CUTSCENE, and m_data and m_inTestMode keep 0 and false.
    if (const boost::shared_ptr<CutsceneStateParameters> record = readStateParameters<CutsceneStateParameters>()) {
        cutsceneId = record->cutsceneId;
        m_data = record->data;
        m_inTestMode = record->inTestMode;
    }
    // Built last, so the display is set up and m_data and m_inTestMode already hold the record's
    // values when the scene's constructor runs.
    m_scene = std::make_unique<GameCutsceneImpl>(cutsceneId);
}

CutsceneState::~CutsceneState()
{
    // Ends the scene while the state's other members still exist.
    m_scene.reset();
}

void CutsceneState::update()
{
    if (m_scene) m_scene->update();
}

} // namespace game
