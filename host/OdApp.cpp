/*
 * Carries the title through the calls of the application manager: Enter writes the start record,
 * sets the engine's paths and starts the engine, Update runs the frames, and Exit ends the game
 * and logs how it was left. Update asks the shared pacer first, then lets the state handler
 * deliver input before the engine frame that uses it. The exit type, the pending state request and
 * the pacer are static and so outlive one application object; Enter restarts the warm-up count and
 * the exit type for that reason.
 */
#include "OdApp.h"

#include <cstring>

#include "app/CAppManager.h"
#include "app/CGraphics2D.h"
#include "app/CLogFile.h"
#include "app/CSystemData.h"
#include "devices/CButtonKSV.h"
#include "title/CMetaInfo.h"
#include "title/CSystem.h"

#include "dslib/core/BaseGame.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/data/Backup.h"
#include "game/foundation/Micromod.h"
#include "game/foundation/TitleConstants.h"
#include "port/Crc32.h"
#include "port/Files.h"
#include "port/Print.h"

#include "NitroMain.h"
#include "OdPickerState.h"

char g_APPBASE[1024];

namespace {

// The title's copy of a header constant; the bridge itself never reads it.
const char* const s_klomperPoofResource = KLOMPER_POOF_RESOURCE;

} // namespace

// 0 is logged as a user exit, any other value as a system exit.
AppExitType OdApp::s_exitType = 1;
// Goes with the pointer below: Update acts only when the flag is set and the pointer is not null,
// so requesting a null state switches nothing.
bool OdApp::newState_ = false;
CGameStateBase* OdApp::newStateRequested_ = nullptr;

void copyBasePath(char (&buffer)[1024], const char* text)
{
    // strncpy writes no terminator when the text fills the count, so the last byte is set by hand.
    // A path of 2,000 characters keeps its first 1,023; a null text gives an empty string.
    std::strncpy(buffer, text ? text : "", sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
}

FramePacer& OdApp::pacer()
{
    // Built on first use, so callers do not depend on the order in which files initialise their
    // statics.
    static FramePacer s_pacer;
    return s_pacer;
}

OdApp::OdApp(void*) : m_debug(1024)
{
    (void)s_klomperPoofResource;
    pacer().resume(); // the last-frame time starts at construction
}

OdApp::~OdApp() = default;

void OdApp::setExitType(AppExitType type)
{
    s_exitType = type;
}

void setAppExitType(AppExitType type)
{
    OdApp::setExitType(type);
}

void OdApp::RequestNewState(CGameStateBase* state)
{
    newStateRequested_ = state;
    newState_ = true;
}

void OdApp::Enter()
{
    pacer().enter();
    // Every start leaves as the system's exit until the child goes home; a
    // home exit of an earlier start in the same program does not count here.
    s_exitType = 1;
    m_debug.SetDebugLevel(4);
    m_debug.DebugOut(4, "[OdApp] Enter()\n");

    // Owned by this object until Exit deletes it; Suspend and Resume test it for null because they
    // may come outside that span.
    m_handler = new CGameStateHandler();

    CSystemData* system = CSystemData::Instance();
    PXM::CMetaInfo meta(system->GetCurrentTitlePath());
    if (meta.IsValid()) {
        m_productId = meta.GetProductId();
        m_partNumber = meta.GetPartNumber();
        m_packageVersion = meta.GetPackageVersion();
        m_logDataVersion = 1;
    } else {
        // The usage log still opens with a title record, of product 0.
        OSi_Printf("%s; the usage log names product 0\n", meta.GetError().c_str());
    }
    m_debug.DebugOut(4, "\tProductID: %lu\n", static_cast<unsigned long>(m_productId));
    m_debug.DebugOut(4, "\tPartNumber: %s\n", m_partNumber.c_str());
    m_debug.DebugOut(4, "\tproductVersion: %s\n", m_packageVersion.c_str());
    m_debug.DebugOut(4, "\tlog data version: %d\n", int(m_logDataVersion));
    CLogFile::Instance()->Append(
        LogData::Pelorin::CTitleStart(m_productId, m_partNumber, m_packageVersion, m_logDataVersion));

    m_playerId = PXM::CSystem().GetCurrentPlayerID();
    m_debug.DebugOut(4, "[OdGameState] Got playerID: %d\n", int(m_playerId));

    CGraphics2D::Instance()->init(tVect2{0x1400000, 0xF00000}, tColor{255, 255, 255, 255}, 2, 14);

    Corvane::Halvex::CButtonKSV buttons;
    buttons.SetTouchRate(50);
    m_debug.DebugOut(4, "[OdGameState] Set touchscreen rate to %d\n", 50);
    m_debug.DebugOut(4, "[OdGameState] Got touchscreen setting of %d\n", int(buttons.GetTouchRate()));

    if (!OdPickerState::mState) OdPickerState::mState = new OdPickerState();
    m_handler->Request(OdPickerState::mState, nullptr);

    m_debug.DebugOut(1, "GetProgramFilesPath: %s\n", system->GetProgramFilesPath().c_str());
    m_debug.DebugOut(1, "GetBasePath: %s\n", system->GetBasePath().c_str());
    m_debug.DebugOut(1, "GetRootPath: %s\n", system->GetRootPath().c_str());
    m_debug.DebugOut(1, "GetCartPath: %s\n", system->GetCartPath().c_str());
    const Glib::ustring titlePath = system->GetCurrentTitlePath();
    m_debug.DebugOut(1, "Name: %s\n", titlePath.c_str());

    // Has to be filled before DSLIBI_InitFS below takes it as the root of the engine's files.
    copyBasePath(g_APPBASE, titlePath.c_str());
    const Glib::ustring docBase =
        system->GetLocalDataPath(system->GetCurrentPlayerID(), system->GetCurrentGamePackageID());
    copyBasePath(g_DOCBASE, docBase.c_str());
    m_debug.DebugOut(1, "Set app base to: %s\n", g_APPBASE);
    m_debug.DebugOut(1, "Set doc base to: %s\n", g_DOCBASE);

    DSLIBI_InitCRC();
    DSLIBI_InitFS(g_APPBASE);
    // NitroMain works on the services this call sets up, so a false answer must leave Enter before
    // reaching it.
    if (!NitroStartUp()) {
        // A service table that failed its checks holds nothing to start on:
        // the title goes back to the device's home screen instead.
        m_debug.DebugOut(1, "[OdApp] start-up stopped: the service table failed its checks\n");
        CAppManager::Instance()->PopApp();
        return;
    }
    NitroMain();
    game::Micromod::initAvailableMicromods();
}

void OdApp::Update()
{
    switch (pacer().next()) {
    case FramePacer::WarmUp:
        // The handler runs during warm-up too, so touch records are taken from the first call on.
        // A requested state switch is not looked at here and waits for the first call that runs a
        // frame.
        m_handler->Run();
        CGraphics2D::Instance()->clearBuffer();
        CGraphics2D::Instance()->swapBuffer();
        return;
    case FramePacer::Skip: return;
    case FramePacer::Run: break;
    }

    m_debug.DebugOut(5, "[OdApp] Update()\n");
    // Handed over before this frame's Run. Flag and pointer are cleared together so that one
    // request is passed on once; of several made between two frames, the last one wins.
    if (newState_ && newStateRequested_) {
        m_handler->Request(newStateRequested_, nullptr);
        newState_ = false;
        newStateRequested_ = nullptr;
    }
    m_debug.DebugOut(5, "[OdApp] Update() mid\n");
    m_handler->Run();
    // The engine draws between the clear and the swap, so the buffer presented holds this frame's
    // picture.
    CGraphics2D::Instance()->clearBuffer();
    NCT_RunFrame();
    CGraphics2D::Instance()->swapBuffer();
    m_debug.DebugOut(5, "[OdApp] Update() End\n");
}

void OdApp::Exit()
{
    m_debug.DebugOut(4, "[OdApp] Exit()\n");
    m_debug.DebugOut(4, "[OdApp] calling BaseGame.exitGame()\n");
    // The check covers a start that stopped before NitroMain could start the base game.
    if (theDSLib->baseGame) theDSLib->baseGame->exitGame();

    // Read after exitGame, so an exit type set while the game shuts down still decides which
    // record is written.
    if (s_exitType == 0) {
        m_debug.DebugOut(4, "[OdApp] logging user exit\n");
        CLogFile::Instance()->Append(LogData::Pelorin::CTitleExit(1));
    } else {
        m_debug.DebugOut(4, "[OdApp] logging system exit\n");
        CLogFile::Instance()->Append(LogData::Pelorin::CTitleExit(3));
    }

    delete m_handler;
    m_handler = nullptr;
    CGraphics2D::Instance()->cleanup();
}

void OdApp::Suspend()
{
    m_debug.DebugOut(4, "[OdApp] Suspend\n");
    if (m_handler && m_handler->GetCurrentState()) m_handler->GetCurrentState()->Suspend();
}

void OdApp::Resume()
{
    m_debug.DebugOut(4, "[OdApp] Resume\n");
    if (m_handler && m_handler->GetCurrentState()) m_handler->GetCurrentState()->Resume();
    // Otherwise the whole pause would count as time since the last frame, and the next call after
    // the warm-up would run a frame at once.
    pacer().resume();
}

extern "C" __attribute__((visibility("default"))) CAppInterfacePtr CreateApp(void* userData)
{
    // The new object belongs to the shared pointer returned; every object made here uses the same
    // pacer and static state.
    return CAppInterfacePtr(new OdApp(userData));
}
