#include "game/flow/StartupState.h"

#include <GLES/gl.h>

#include "dslib/render/GLStateCache.h"
#include "game/foundation/Globals.h"
#include "game/progress/Save.h"
#include "port/Display.h"

namespace game {

const dslib::GameStateID StartupState::ID = dslib::GameState::initAndGetId<StartupState>(true, "StartupState");

StartupState::StartupState()
{
    if (the.save) the.save->loadGame();
}

void StartupState::update()
{
    ++m_frames;
    if (m_frames == kGradeCheckFrame && the.save) the.save->checkAndUpdatePlayersGrade();
    if (m_frames > kWhiteFrames && g_screenBrightness > 0) DSLIBI_SetScreenBrightness(g_screenBrightness - 1);
    draw();
}

// The start picture: the workshop's backdrop with a letter block in the middle.
void StartupState::draw() const
{
    DSLIBI_SetupGraphicsView();
    glClearColor(0.16f, 0.36f, 0.62f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    statecache_glDisable(GL_BLEND);
    statecache_glDisable(GL_TEXTURE_2D);
    statecache_glEnableClientState(GL_VERTEX_ARRAY);
    statecache_glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    statecache_glDisableClientState(GL_COLOR_ARRAY);
    const float w = float(dslib::LCD_WIDTH), h = float(dslib::LCD_HEIGHT);
    const float block[12] = {w * 0.375f, h * 0.3f, 0, w * 0.375f, h * 0.7f, 0,
                             w * 0.625f, h * 0.3f, 0, w * 0.625f, h * 0.7f, 0};
    glColor4f(0.98f, 0.80f, 0.20f, 1.0f);
    glVertexPointer(3, GL_FLOAT, 0, block);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

} // namespace game
