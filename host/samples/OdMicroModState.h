#pragma once
// The sample add-on viewer: "Get MM BG" shows the background picture of the
// current player's first downloaded package of type 0; "Reset BG" brings the
// screen's own background back. Only package folders inside the player's data
// folder (the download root) are looked at: a listed folder that resolves
// anywhere else is passed over.

#include <boost/shared_ptr.hpp>
#include <glibmm/ustring.h>

#include "app/CBillboard.h"
#include "app/CGameStateBase.h"
#include "app/CText.h"
#include "devices/CDebugKSV.h"
#include "devices/CEventQueues.h"
#include "samples/OdButton.h"

class OdMicroModState : public CGameStateBase {
public:
    static const int BUTTON_COUNT = 2;

    OdMicroModState();
    ~OdMicroModState() override;

    void Suspend() override;
    void Resume() override;
    void Enter(void* userData) override;
    void Update(CGameStateHandler* handler) override;
    void Exit() override;

    int DoKeyEventLoop();
    int DoTouchEventLoop();
    void buttonSelected(int index);
    void getMicroMod();
    void resetBG();

    const boost::shared_ptr<CBillboard>& background() const { return mBackground; }

    // True when packagePath resolves to a folder below root.
    static bool insideRoot(const Glib::ustring& packagePath, const Glib::ustring& root);

    static OdMicroModState* mState;

private:
    Corvane::Halvex::CDebugKSV mDebug;
    OdButton mButtons[BUTTON_COUNT];
    boost::shared_ptr<CBillboard> mTitleBar;
    boost::shared_ptr<CText> mTitle;
    boost::shared_ptr<CText> mVersion;
    boost::shared_ptr<CBillboard> mBackground;
    Corvane::Halvex::CTouchEventQueue mTouchQueue;
    Corvane::Halvex::CButtonEventQueue mButtonQueue;
};
