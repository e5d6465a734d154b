/*
 * A sample screen that shows the current player's badges as a grid of pictures. Enter reads the
 * profile once and puts the pictures in the shared draw list, Update handles keys and then draws a
 * frame, and Exit takes the pictures out again. Key events arrive through mButtonQueue, which
 * Enter connects and Exit disconnects.
 */
#include "OdBadgeState.h"

#include "SampleFrame.h"
#include "app/CDrawManager.h"
#include "app/CGraphics2D.h"
#include "title/CPlayerProfile.h"
#include "title/CSystem.h"

OdBadgeState* OdBadgeState::mState = nullptr;

OdBadgeState::OdBadgeState() : mDebug(1024)
{}

OdBadgeState::~OdBadgeState() = default;

void OdBadgeState::Enter(void*)
{
    mDebug.SetDebugLevel(4);
    mDebug.DebugOut(4, "[OdBadgeState] Badge STARTED\n\n");
    const Glib::ustring font = samples::prepareInput();
    samples::TitleBar bar = samples::makeTitleBar("Ondrix Sample Project - Badges", font);
    mTitleBar = bar.bar;
    mTitle = bar.title;
    mVersion = bar.version;

    const tPlayerID player = PXM::CSystem().GetCurrentPlayerID();
    PXM::CPlayerProfile profile(player);
    const Glib::ustring name = profile.GetName();
    // The count is a snapshot: badges gained while the screen is open do not show until the next
    // Enter.
    mBadgeCount = profile.GetBadges();
    mDebug.DebugOut(4, "[OdBadgeState] player %s has %u badges!\n", name.c_str(), unsigned(mBadgeCount));
    // Limits the pictures to the size of mBadges; the log line above still gives the full count.
    mBadgesShown = static_cast<std::uint16_t>(mBadgeCount < MAX_BADGES_SHOWN ? mBadgeCount : MAX_BADGES_SHOWN);

    mGreeting = samples::makeText("hi", font, 18, 10, 200, 3);
    // Drops pictures left from an earlier Enter, since this visit may fill fewer slots.
    for (int i = 0; i < MAX_BADGES_SHOWN; ++i)
        mBadges[i].reset();
    // Eight badges to a row, 39 apart in x, with each further row 49 lower in y. Badge 9 is in
    // column 1 of row 1: x = 10 + 39 = 49, y = 151 - 49 = 102.
    for (int i = 0; i < mBadgesShown; ++i) {
        // Depth 1 keeps the badges above the background, which shares the draw
        // list and is added after them.
        mBadges[i] = samples::addPicture("images/badge.png", 10 + 39 * (i % 8), 151 - 49 * (i / 8), 1);
    }
    mBackground = samples::addPicture("images/bg_badge.png", 0, 0, 0);
    samples::listen(nullptr, mButtonQueue);
    mDebug.DebugOut(4, "[OdBadgeState] finished Enter\n\n");
}

int OdBadgeState::DoKeyEventLoop()
{
    return samples::keyLoop(mButtonQueue, mDebug, "OdBadgeState", nullptr);
}

void OdBadgeState::Update(CGameStateHandler*)
{
    mDebug.DebugOut(5, "[OdBadgeState] Update\n\n");
    CGraphics2D::Instance()->clearBuffer();
    // A result of 1 ends the update early: nothing is drawn and the buffer just cleared is not
    // swapped in.
    if (DoKeyEventLoop() == 1) return;
    CDrawManager::Instance()->drawAll();
    // The texts are drawn by hand after the draw list, so they land on top of the bar and
    // pictures.
    mTitle->draw(nullptr);
    mVersion->draw(nullptr);
    mGreeting->draw(nullptr);
    CGraphics2D::Instance()->swapBuffer();
}

void OdBadgeState::Exit()
{
    CDrawManager* manager = CDrawManager::Instance();
    manager->remove(mTitleBar);
    // Covers the same mBadgesShown slots that Enter filled; the slots beyond are empty.
    for (int i = 0; i < mBadgesShown; ++i)
        manager->remove(mBadges[i]);
    manager->remove(mBackground);
    manager->deleteAll();
    samples::stopListening(nullptr, mButtonQueue);
}

void OdBadgeState::Suspend()
{
    samples::suspend(mDebug, "OdBadgeState", nullptr, mButtonQueue);
}

void OdBadgeState::Resume()
{
    samples::resume(mDebug, "OdBadgeState", nullptr, mButtonQueue);
}
