/*
 * Keeps the session's frame counts and locale, and offers static helpers for milestones,
 * achievement records and level texts. The constructor joins the input hub, and update advances
 * the counters once per engine frame. The level texts are read from the save record when asked
 * for, so a caller that logs a level change must change the record first.
 */
#include "game/progress/Player.h"

#include "OdApp.h"
#include "app/CAppManager.h"
#include "app/CLogFile.h"
#include "app/CMilestones.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "game/foundation/Globals.h"
#include "game/foundation/TitleConstants.h"
#include "game/progress/Save.h"
#include "title/CSystem.h"

namespace game {

Player::Player()
{
    if (PXM::CSystem().GetLocale() == "en-gb") m_language = Language::UK;
    // The test keeps the player from being subscribed twice.
    if (the.input && !the.input->isSubscribed(this)) the.input->subscribe(this);
}

Player::~Player() = default;

std::string Player::milestoneIDToCode(std::uint32_t id)
{
    // The bound comes from the code array itself, so an id past its end gives the empty code
    // instead of reading beyond it.
    return id < std::size(milestoneCodes) ? milestoneCodes[id] : "";
}

bool Player::isMilestoneUnlocked(std::uint32_t id)
{
    const std::string code = milestoneIDToCode(id);
    return !CMilestones::Instance()->GetMatch({Glib::ustring(code)}).empty();
}

void Player::logTrackingAchievement(std::uint32_t id)
{
    CAppManager::Instance()->GetLogFile()->Append(LogData::Pelorin::CAchievementEarned(U16(id)));
}

std::string Player::getPlayerAssemblyLevelAsString()
{
    return std::to_string((the.save ? the.save->getAssemblyLineLevel() : 0) + 1);
}

std::string Player::getPlayerMinigameLevelAsString(MinigamesEnum::Enum minigame)
{
    const unsigned level = the.save ? the.save->getMinigameLevel(minigame) : 0;
    const unsigned subLevel = the.save ? the.save->getMinigameSubLevel(minigame) : 0;
    return std::to_string(level + 1) + "." + std::to_string(subLevel + 1);
}

void Player::receive(const dslib::Event<dslib::InputEvent>&) {}

void Player::update()
{
    m_frameFlag = false;
    const bool voPlaying = the.brontSound && the.brontSound->isVOPlaying();
    const int step = the.baseGame ? the.baseGame->getTransitionStep() : 0;
    // Idle frames are those with no voice-over playing and no transition under way. The count adds
    // up over the session; a busy frame pauses it but does not set it back to 0.
    if (!voPlaying && step == 0) ++m_idleFrames;
    ++m_frameCount;
}

void Player::returnHome()
{
    OdApp::setExitType(0); // the exit record reads user exit
    CAppManager::Instance()->PopApp();
}

} // namespace game
