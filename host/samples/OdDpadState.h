#pragma once
// The sample button tester: the direction pad, A, B, hint and both shoulder
// buttons drawn released, each switching to its pressed picture while held.
// The home button goes back to the picker. Reads no touches.

#include <array>

#include <boost/shared_ptr.hpp>

#include "app/CBillboard.h"
#include "app/CGameStateBase.h"
#include "app/CText.h"
#include "devices/CDebugKSV.h"
#include "devices/CEventQueues.h"

class OdDpadState : public CGameStateBase {
public:
    OdDpadState();
    ~OdDpadState() override;

    void Suspend() override;
    void Resume() override;
    void Enter(void* userData) override;
    void Update(CGameStateHandler* handler) override;
    void Exit() override;

    // 1 when the home button asked for the picker, else 0.
    int DoKeyEventLoop();

    enum Key { LEFT, UP, RIGHT, DOWN, A, B, HINT, LEFT_SHOULDER, RIGHT_SHOULDER, KEY_COUNT };
    const boost::shared_ptr<CBillboard>& keyPicture(int key) const { return mKeys[key]; }

    static OdDpadState* mState;

private:
    Corvane::Halvex::CDebugKSV mDebug;
    boost::shared_ptr<CBillboard> mBackground;
    boost::shared_ptr<CBillboard> mTitleBar;
    boost::shared_ptr<CText> mTitle;
    boost::shared_ptr<CText> mVersion;
    std::array<boost::shared_ptr<CBillboard>, KEY_COUNT> mKeys;
    Corvane::Halvex::CTouchEventQueue mTouchQueue;
    Corvane::Halvex::CButtonEventQueue mButtonQueue;
};
