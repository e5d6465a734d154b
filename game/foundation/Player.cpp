/*
 * Keeps the last input event and answers the screens' questions from it: receive stores the event,
 * the query methods test its key bits, and update advances the two frame counts that receive
 * resets. Sounds, tutorials, milestones and log records are passed on to shared services. The
 * avatar methods forward to one Klomper that spawnKlomper creates and cleanUpAvatar gives up.
 */
#include "game/foundation/Player.h"

#include "app/CAppManager.h"
#include "app/CLogFile.h"
#include "app/CMilestones.h"
#include "app/CSystemData.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/GlobalTable.h"
#include "dslib/render/Screens.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/LevelData.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/ProgressRandom.h"
#include "game/foundation/Save.h"
#include "game/foundation/TitleConstants.h"
#include "game/foundation/TitleSound.h"
#include "title/CSystem.h"
#include <vo/Lines.h>

namespace game {

namespace {

// A change of game state is under way while the base game's transition is
// not idle.
bool stateChangeUnderWay()
{
    return the.baseGame && the.baseGame->getTransitionStep() != dslib::BaseGame::STEP_IDLE;
}

bool voiceOverPlaying()
{
    return the.brontSound && the.brontSound->isVOPlaying();
}

void appendRecord(const CLogData& record)
{
    CAppManager::Instance()->GetLogFile()->Append(record);
}

} // namespace

// The locale must equal "en-gb" exactly; any other text leaves the US default. The subscription
// test keeps this listener from being entered in the hub twice.
Player::Player()
{
    if (PXM::CSystem().GetLocale() == "en-gb") m_language = Language::UK;
    if (the.input && !the.input->isSubscribed(this)) the.input->subscribe(this);
}

Player::~Player()
{
    cleanUpAvatar();
}

void Player::receive(const dslib::Event<dslib::InputEvent>& event)
{
    m_input = event.getData();
    if (m_input.touching || (m_input.keys & ACTIVITY_KEYS)) resetInactiveTime();

    if ((m_input.keys & OFF_TASK_KEYS) && m_offTaskTime >= OFF_TASK_WAIT) {
        // The voice is not laid over itself nor over a voice-over; the wait
        // starts over instead.
        const bool busy = m_offTaskSfx != 0 && (effectPlaying(the.brontSound, m_offTaskSfx) || voiceOverPlaying());
        if (!busy) m_offTaskSfx = playEffect(the.brontSound, OFF_TASK_VO);
        // The count restarts whether or not the line was played, so after each attempt held keys
        // are ignored for the next 150 updates.
        m_offTaskTime = 0;
    }
}

// A voice-over or a state change pauses the inactivity count without resetting it: a count of 200
// is still 200 when a voice line ends. The off-task count runs on meanwhile.
void Player::update()
{
    if (!voiceOverPlaying() && !stateChangeUnderWay()) ++m_inactiveTime;
    ++m_offTaskTime;
}

// The query starts the sound itself, so asking twice about the same press restarts it.
bool Player::isHomeTouched()
{
    if (!m_input.keyWentDown(KEY_HOME) || stateChangeUnderWay()) return false;
    playHomeSFX();
    return true;
}

bool Player::isHintButtonTouched()
{
    // A pending m_hintRequested passes on every call, so the sound restarts each time until the
    // caller clears the flag. Disabled hints or a running state change answer false but leave the
    // request pending.
    if (!(m_input.keyWentDown(KEY_HINT) || m_hintRequested) || !m_hintsEnabled || stateChangeUnderWay()) return false;
    playHintSFX();
    return true;
}

bool Player::isDPadLeftTouched() const
{
    return m_input.keys & (g_isKvadra ? KEY_TABLET_LEFT : KEY_HANDHELD_LEFT);
}

bool Player::isDPadRightTouched() const
{
    return m_input.keys & (g_isKvadra ? KEY_TABLET_RIGHT : KEY_HANDHELD_RIGHT);
}

// Adding the camera corner turns a screen point into a level point; without a camera the screen
// point is returned.
dslib::basic_sVector<int> Player::getWorldTouchPos() const
{
    dslib::basic_sVector<int> pos = m_input.getTouchPos();
    if (the.camera2D) pos += the.camera2D->m_topLeft;
    return pos;
}

// Stops the sound still playing under the old id before starting it again, so quick repeats do not
// pile up. The id is a reference to the caller's member, which keeps the new id for the next
// restart.
std::int32_t Player::restartSound(std::int32_t& id, const vo::Effect& effect)
{
    if (effectPlaying(the.brontSound, id)) stopEffect(the.brontSound, id);
    id = playEffect(the.brontSound, effect);
    return id;
}

std::int32_t Player::playHomeSFX()
{
    return restartSound(m_homeSfx, HOME_SFX);
}
std::int32_t Player::playHintSFX()
{
    return restartSound(m_hintSfx, HINT_SFX);
}
std::int32_t Player::playCorrectAnswerSFX()
{
    return restartSound(m_correctAnswerSfx, CORRECT_ANSWER_SFX);
}
std::int32_t Player::playWrongAnswerSFX()
{
    return restartSound(m_wrongAnswerSfx, WRONG_ANSWER_SFX);
}

void Player::setLetter(std::uint32_t letter)
{
    m_forcedLetter = letter;
    m_forceLetter = true;
}

// Only switching off touches the save record, and the reset clears the asked words along with the
// letters.
void Player::setAutoLevel(bool on)
{
    m_autoLevel = on;
    if (on || !the.save) return;
    for (unsigned m = 0; m < MinigamesEnum::COUNT; ++m)
        the.save->resetLettersThatHaveBeenAsked(m);
}

// A repeat moves to the next index and wraps at the end. With n = 5 and 3 drawn last, 13 gives 3
// and becomes 4; with 4 drawn last, 14 gives 4 and becomes 0. n = 1 can only give 0 again, and n =
// 0 leaves the number uncut.
std::uint32_t Player::getRandIDNotLast(std::uint32_t n)
{
    std::uint32_t r = progressRand();
    if (n != 0) r %= n;
    if (r == m_lastRandID) r = (r + 1 == n) ? 0 : r + 1;
    m_lastRandID = r;
    return r;
}

void Player::launchTutorial(const std::string& query, char letter, std::uint32_t questionId)
{
    const Glib::ustring path = CSystemData::Instance()->GetBaseTutorialPath() + TUTORIAL_FILE;
    m_debug.DebugOut(4, "[OdGameState] Logging Hint Request\n");
    // Both texts are made of a fixed prefix and one letter a-z, whatever the
    // caller passed.
    appendRecord(LogData::Pelorin::CHintRequest(questionId, Glib::ustring("letter: ") + letter));
    m_debug.DebugOut(4, "[OdGameState] Launching tutorial \n");
    m_debug.DebugOut(4, "[OdGameState]  **Tutorial path: %s\n", path.c_str());
    m_debug.DebugOut(4, "[OdGameState]  **Tutorial vars: %s\n", query.c_str());
    Glib::ustring argument(query);
    CAppManager::Instance()->PushApp(path, &argument);
}

// The tutorial id carries the case, since the character is made lower case for both ranges. An
// index in neither range returns before anything is logged or launched.
void Player::playLetterHint(std::uint32_t letter, std::uint32_t questionId)
{
    const char* tutorial = nullptr;
    if (isUpperCaseLetter(letter))
        tutorial = "tutorialId=TZV.1.0&myLetter=";
    else if (isLowerCaseLetter(letter))
        tutorial = "tutorialId=TZV.2.0&myLetter=";
    else
        return;
    const char character = convertAlphaNumIdxToAsciiLetter(letter, LETTER_LOWER)[0];
    launchTutorial(std::string(tutorial) + character, character, questionId);
}

void Player::playLetterSoundHint(std::uint32_t letter, std::uint32_t questionId)
{
    // The modulo folds both cases onto one letter: 2 and 28 both give 'c'.
    const char character = char('a' + letter % 26);
    launchTutorial(std::string("tutorialId=TZV.7.0&myLetter=") + character, character, questionId);
}

std::string Player::milestoneIDToCode(std::uint32_t id)
{
    return id < std::size(milestoneCodes) ? milestoneCodes[id] : "";
}

bool Player::isMilestoneUnlocked(std::uint32_t id)
{
    const std::string code = milestoneIDToCode(id);
    // The platform's profile cannot hold an empty code; a record of one would
    // make the profile unreadable on the next run.
    if (code.empty()) return false;
    return !CMilestones::Instance()->GetMatch({Glib::ustring(code)}).empty();
}

// The test before Add keeps the milestone and its log record from being written twice; after
// removeMilestoneEvent it can be earned and logged again.
void Player::logMilestoneEvent(std::uint32_t id)
{
    const std::string code = milestoneIDToCode(id);
    if (code.empty() || isMilestoneUnlocked(id)) return;
    CMilestones::Instance()->Add(code);
    appendRecord(LogData::Pelorin::CAchievementEarned(U16(id)));
}

// The test also filters ids without a code, so Remove is not called with an empty one.
void Player::removeMilestoneEvent(std::uint32_t id)
{
    if (isMilestoneUnlocked(id)) CMilestones::Instance()->Remove(milestoneIDToCode(id));
}

void Player::logAchievementEarned(std::uint32_t id)
{
    appendRecord(LogData::Pelorin::CAchievementEarned(U16(id)));
}

void Player::logTrackingAchievement(std::uint32_t id)
{
    appendRecord(LogData::Pelorin::CAchievementEarned(U16(id)));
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

void Player::returnHome()
{
    setAppExitType(0); // the exit record reads user exit
    CAppManager::Instance()->PopApp();
}

// The record's position is in whole pixels and is converted to 20.12. Without a top screen the
// avatar stays parentless, the case that cleanUpAvatar deletes directly.
void Player::spawnKlomper(const dslib::SpawnObject* spawn, std::uint16_t levelWidth)
{
    if (m_avatar || !spawn) return;
    m_avatar = new Klomper(true, spawn, "characters/klomper/", levelWidth);
    m_avatar->setPosition(pixelPoint(spawn->x, spawn->y));
    m_avatar->setCameraIndex(1);
    m_avatar->setSwappedCameraIndex(1);
    dslib::Screens* screens = theDSLib ? theDSLib->screens : nullptr;
    if (screens && screens->getTopRoot()) screens->getTopRoot()->add(m_avatar);
}

// A parented avatar is still held by the tree, so deleting it here would leave the parent a
// dangling pointer; the flags hand the work to the parent instead. Clearing m_avatar makes a
// second call do nothing and lets spawnKlomper create a new one.
void Player::cleanUpAvatar()
{
    if (!m_avatar) return;
    if (!m_avatar->getParent())
        delete m_avatar;
    else
        m_avatar->setFlag(dslib::Object::FLAG_REMOVE_PENDING | dslib::Object::FLAG_OWNED, true);
    m_avatar = nullptr;
}

void Player::setPosition(const dslib::basic_sVector<int>& position)
{
    if (m_avatar) m_avatar->setPosition(position);
}

dslib::basic_sVector<int> Player::getAbsPosition() const
{
    return m_avatar ? m_avatar->getAbsPosition() : dslib::basic_sVector<int>();
}

dslib::basic_sBox<int> Player::getPlayerAbsBoundingBox() const
{
    return m_avatar ? m_avatar->getAbsBoundingBox() : dslib::basic_sBox<int>();
}

bool Player::getFlipX() const
{
    return m_avatar && m_avatar->getFlipX();
}

bool Player::onGround() const
{
    return m_avatar && m_avatar->onGround();
}

void Player::enableMovement()
{
    if (m_avatar) m_avatar->enableMovement();
}

void Player::disableMovement()
{
    if (m_avatar) m_avatar->disableMovement();
}

} // namespace game
