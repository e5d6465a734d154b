#pragma once
// The title's application object: what the platform's application manager
// creates through CreateApp and drives. It paces the engine frame to 60 Hz,
// roots the engine's file system and the player's save folder, writes the
// title-start and title-exit usage records, and starts and stops the engine.

#include <cstdint>

#include <glibmm/ustring.h>

#include "app/CAppInterface.h"
#include "app/CGameStateHandler.h"
#include "devices/CDebugKSV.h"
#include "game/foundation/HostLink.h"

#include "FramePacer.h"

class OdApp : public CAppInterface {
public:
    explicit OdApp(void* userData);
    ~OdApp() override;

    void Enter() override;
    void Update() override;
    void Exit() override;
    void Suspend() override;
    void Resume() override;

    static void setExitType(AppExitType type);
    static AppExitType getExitType() { return s_exitType; }
    // Switches the platform host state at the next frame that runs.
    static void RequestNewState(CGameStateBase* state);

    // The frame pacing shared by every application object.
    static FramePacer& pacer();

    std::uint32_t getProductId() const { return m_productId; }
    const Glib::ustring& getPartNumber() const { return m_partNumber; }
    const Glib::ustring& getPackageVersion() const { return m_packageVersion; }
    std::uint8_t getLogDataVersion() const { return m_logDataVersion; }
    std::int32_t getPlayerId() const { return m_playerId; }

    static AppExitType s_exitType;
    static bool newState_;
    static CGameStateBase* newStateRequested_;

private:
    Corvane::Halvex::CDebugKSV m_debug;
    CGameStateHandler* m_handler = nullptr;
    std::uint32_t m_productId = 0;
    Glib::ustring m_partNumber = "000-000000";
    Glib::ustring m_packageVersion = "0.0.0.0";
    std::uint8_t m_logDataVersion = 0;
    std::int32_t m_playerId = 0;
};

extern "C" {
// The factory the application manager calls once after loading the title.
// The manager finds it by its unmangled name and is C++ itself, so the
// shared pointer it answers crosses no C caller.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
__attribute__((visibility("default"))) CAppInterfacePtr CreateApp(void* userData);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// The title's install path (root of the engine's file system).
extern char g_APPBASE[1024];
}

// Copies at most 1,023 characters of text into a 1,024-character buffer.
void copyBasePath(char (&buffer)[1024], const char* text);
