#include "game/progress/Player.h"

#include "app/CAppManager.h"
#include "app/CMilestones.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "game/foundation/Globals.h"
#include "game/foundation/TitleConstants.h"
#include "OdApp.h"
#include "title/CSystem.h"

namespace game {

Player::Player()
{
    if (PXM::CSystem().GetLocale() == "en-gb") m_language = Language::UK;
    if (the.input && !the.input->isSubscribed(this)) the.input->subscribe(this);
}

Player::~Player() = default;

std::string Player::milestoneIDToCode(std::uint32_t id)
{
    return id < std::size(milestoneCodes) ? milestoneCodes[id] : "";
}

bool Player::isMilestoneUnlocked(std::uint32_t id)
{
    const std::string code = milestoneIDToCode(id);
    return !CMilestones::Instance()->GetMatch({Glib::ustring(code)}).empty();
}

void Player::receive(const dslib::Event<dslib::InputEvent>&) {}

void Player::update()
{
    m_frameFlag = false;
    const bool voPlaying = the.brontSound && the.brontSound->isVOPlaying();
    const int step = the.baseGame ? the.baseGame->getTransitionStep() : 0;
    if (!voPlaying && step == 0) ++m_idleFrames;
    ++m_frameCount;
}

void Player::returnHome()
{
    OdApp::setExitType(0); // the exit record reads user exit
    CAppManager::Instance()->PopApp();
}

} // namespace game
