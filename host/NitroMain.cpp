#include "NitroMain.h"

#include <cstdio>
#include <cstdlib>

#include <GLES/gl.h>

#include "devices/CDisplayKSV.h"

#include "SmallUIFont.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/core/Interrupts.h"
#include "dslib/core/Math.h"
#include "dslib/core/Memory.h"
#include "dslib/core/Version.h"
#include "dslib/data/CorvaneSystemResource.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/Localization.h"
#include "dslib/data/ResourceFactory.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/SpriteResourceData.h"
#include "dslib/data/Strings.h"
#include "dslib/particle/SparkleEffects.h"
#include "dslib/render/FontOverlay.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/tools/DebugStream.h"
#include "dslib/ui/NewBorderPanel.h"
#include "dslib/ui/QuestionDialog.h"
#include "dslib/world/GameObject.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Player.h"
#include "game/foundation/TitleConstants.h"
#include "port/Display.h"
#include "port/Tick.h"

bool g_isKvadra = false;

namespace {

// The title's copy of its curriculum milestone codes; start-up never reads it.
const char* const s_milestoneCodes[8] = {
    game::milestoneCodes[0], game::milestoneCodes[1], game::milestoneCodes[2], game::milestoneCodes[3],
    game::milestoneCodes[4], game::milestoneCodes[5], game::milestoneCodes[6], game::milestoneCodes[7],
};

// Four corners (x, y, z) of the brightness quad, rewritten by every frame
// that draws it.
float sFadeVertexBuffer[12];

} // namespace

namespace dslib {

void startup(unsigned int)
{
    Debug::DebugStream::create();
    OS_InitTick();
    Math::initCRC32Table();
    const Corvane::Halvex::tDisplayScreenStats* stats = Corvane::Halvex::CDisplayKSV().GetScreenStats(0);
    // Decided afresh at every start: a title started again in the same
    // program on the other screen is the other edition.
    g_isKvadra = stats && stats->width == 480;
}

void initCommon()
{
    Interrupts::init();
    Math::initCRC32Table();
    Version::Instance();
    theDSLib->postInitCommon();
}

void clearVRAM(bool)
{}

} // namespace dslib

bool NitroStartUp()
{
    (void)s_milestoneCodes;
    dslib::FontOverlay::setStaticFontData(smallUI_begin);
    if (!game::the.initialize()) return false;
    theDSLib->preStartup();
    dslib::startup(0);
    dslib::Memory::init(false);
    theDSLib->postStartup();
    return true;
}

void NitroMain()
{
    dslib::GlobalTable& table = *theDSLib;
    // "NitroMain1" to "NitroMain9" mark the start-up's progress on standard
    // output; the end-to-end test (tests/e2e/TitleRunTest.cpp) reads them in
    // order, so keep their texts and places.
    std::puts("NitroMain1");
    dslib::initCommon();
    dslib::clearVRAM(false);
    if (table.localization) table.localization->setLanguage(0);
    if (table.fileMan) table.fileMan->registerArchive("/fs.arc", false);
    std::puts("NitroMain2");
    dslib::FontOverlay::registerStaticFontData("/fonts/smallUI.fnt");
    std::puts("NitroMain3");
    // Sprite world objects release their art while parked or hidden.
    dslib::GameObject::ms_flags |=
        dslib::GameObject::MS_UNLOAD_WHEN_INACTIVE | dslib::GameObject::MS_UNLOAD_WHEN_INVISIBLE;
    std::srand(0);
    std::puts("NitroMain4");
    if (table.resourceManager) {
        // Asked in list order: platform art first, then plain files.
        if (table.systemResourceFactory) table.resourceManager->appendLoader(table.systemResourceFactory);
        if (table.fileResourceFactory) table.resourceManager->appendLoader(table.fileResourceFactory);
    }
    std::puts("NitroMain5");
    if (table.strings) {
        for (const char* name : {"GameStrings", "adhocstrings", "savegamestrings", "localizationStrings"})
            table.strings->loadAndGetFile(name, -1);
    }
    std::puts("NitroMain6");
    // The sprite loader registers itself from a static initialiser, which a
    // static library drops when nothing names it; name it here.
    dslib::RdtiPhoneSpriteResourceLoader::install();
    // Sprite objects read from layouts reach the sparkle presets through a hook.
    dslib::visual_effects::installSparklePresets();
    if (table.resourceManager) table.resourceManager->addRdtLoader("/Game.rdt");
    std::puts("NitroMain7");
    // Border panels anchor their pieces at the art's corner and read its parameters.
    dslib::NewBorderPanel::ms_useProperties = true;
    // The title's look for message boxes.
    dslib::QuestionDialog::ms_pDialogBackground = "ui/panels/pause";
    dslib::QuestionDialog::ms_pTitleFont = "/fonts/foreverFriends14.fnt";
    dslib::QuestionDialog::ms_pTextFont = "/fonts/smallUI.fnt";
    dslib::QuestionDialog::ms_pOkImage = "ui/buttons/confirm";
    dslib::QuestionDialog::ms_pCancelImage = "ui/buttons/cancel";
    dslib::QuestionDialog::ms_pYesImage = "ui/buttons/confirm";
    dslib::QuestionDialog::ms_pNoImage = "ui/buttons/cancel";
    dslib::QuestionDialog::ms_textColor = 0;
    game::the.preGame();
    std::puts("NitroMain8");
    std::puts("NitroMain9");
    std::fflush(stdout);
}

void drawBrightnessOverlay()
{
    const int level = g_screenBrightness;
    if (level == 0) return;
    const float alpha = float(level < 0 ? -level : level) * 0.0625f;
    if (level < 0)
        glColor4f(0.0f, 0.0f, 0.0f, alpha);
    else
        glColor4f(1.0f, 1.0f, 1.0f, alpha);

    DSLIBI_SetupGraphicsView();
    const float w = float(dslib::LCD_WIDTH);
    const float h = float(dslib::LCD_HEIGHT);
    const float corners[12] = {0, 0, 1, 0, h, 1, w, 0, 1, w, h, 1};
    for (int i = 0; i < 12; ++i)
        sFadeVertexBuffer[i] = corners[i];

    // Levels 14 to 16 (alpha 0.875 and above) draw an opaque quad.
    if (alpha < 0.87f) {
        statecache_glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        statecache_glEnable(GL_BLEND);
    } else {
        statecache_glDisable(GL_BLEND);
    }
    statecache_glDisable(GL_TEXTURE_2D);
    statecache_glEnableClientState(GL_VERTEX_ARRAY);
    statecache_glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    statecache_glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, sFadeVertexBuffer);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void NCT_RunFrame()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (theDSLib->baseGame) theDSLib->baseGame->run();
    if (theDSLib->brontSound) theDSLib->brontSound->update();
    if (game::the.player) game::the.player->update();
    drawBrightnessOverlay();
}
