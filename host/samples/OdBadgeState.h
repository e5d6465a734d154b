#pragma once
// The sample badge viewer: one badge picture for each badge the current
// player holds, at most 32, eight to a row from the top. The home button goes
// back to the picker. Reads no touches.

#include <array>
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "app/CBillboard.h"
#include "app/CGameStateBase.h"
#include "app/CText.h"
#include "devices/CDebugKSV.h"
#include "devices/CEventQueues.h"

class OdBadgeState : public CGameStateBase {
public:
    static const int MAX_BADGES_SHOWN = 32;

    OdBadgeState();
    ~OdBadgeState() override;

    void Suspend() override;
    void Resume() override;
    void Enter(void* userData) override;
    void Update(CGameStateHandler* handler) override;
    void Exit() override;

    int DoKeyEventLoop();

    std::uint32_t badgeCount() const { return mBadgeCount; }
    std::uint16_t badgesShown() const { return mBadgesShown; }
    const boost::shared_ptr<CBillboard>& badgePicture(int i) const { return mBadges[i]; }

    static OdBadgeState* mState;

private:
    Corvane::Halvex::CDebugKSV mDebug;
    boost::shared_ptr<CBillboard> mTitleBar;
    boost::shared_ptr<CText> mTitle;
    boost::shared_ptr<CText> mVersion;
    std::array<boost::shared_ptr<CBillboard>, MAX_BADGES_SHOWN> mBadges;
    boost::shared_ptr<CBillboard> mBackground;
    boost::shared_ptr<CText> mGreeting;
    std::uint32_t mBadgeCount = 0;
    std::uint16_t mBadgesShown = 0;
    Corvane::Halvex::CTouchEventQueue mTouchQueue;
    Corvane::Halvex::CButtonEventQueue mButtonQueue;
};
