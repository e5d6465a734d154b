#pragma once
// The player object: the child at the device. It keeps the last input event,
// answers the home, hint and direction queries, counts the frames of
// inactivity that screens use for their help prompts, answers held off-task
// keys with a voice line, plays the four interface sounds, holds the letter
// locale and the debug switches, and is the title's way to the platform's
// hint tutorials, milestones, usage log and home screen.

#include <cstdint>
#include <string>

#include "devices/CDebugKSV.h"
#include "devices/CEventQueues.h"
#include "dslib/core/Box.h"
#include "dslib/core/Input.h"
#include "dslib/core/Sender.h"
#include "dslib/core/Vector.h"
#include "game/foundation/Slot.h"
#include <vo/Lines.h>

namespace dslib {
struct SpawnObject;
}

namespace game {

class Klomper;

namespace Language {
// The player's letter locale.
enum Type : std::uint32_t { US = 0, UK = 1 };
} // namespace Language

class Player : public dslib::Listener<dslib::InputEvent> {
public:
    // Engine key bits the player reads.
    static constexpr std::uint16_t KEY_HOME = 0x0008;
    static constexpr std::uint16_t KEY_HINT = 0x2000;
    static constexpr std::uint16_t KEY_HANDHELD_RIGHT = 0x0010;
    static constexpr std::uint16_t KEY_HANDHELD_LEFT = 0x0020;
    static constexpr std::uint16_t KEY_TABLET_RIGHT = 0x0040;
    static constexpr std::uint16_t KEY_TABLET_LEFT = 0x0080;
    // Keys that have no use on any screen; holding one earns a voice line.
    static constexpr std::uint16_t OFF_TASK_KEYS = 0x0303;
    // Keys (besides a touch) that count as activity.
    static constexpr std::uint16_t ACTIVITY_KEYS = KEY_HINT | KEY_HANDHELD_RIGHT | KEY_HANDHELD_LEFT;
    // Frames the off-task voice waits before it is checked again.
    static constexpr std::uint32_t OFF_TASK_WAIT = 150;

    static constexpr vo::Effect HOME_SFX = vo::fx::h_KROM_HomeSfx_6;
    static constexpr vo::Effect HINT_SFX = vo::fx::h_KROM_HintButtonSfx_6;
    static constexpr vo::Effect CORRECT_ANSWER_SFX = vo::fx::h_KROM_CorrectAnswerSfx_6;
    static constexpr vo::Effect WRONG_ANSWER_SFX = vo::fx::h_KROM_WrongAnswerSfx_6;
    static constexpr vo::VoiceLine<vo::voice::Nar> OFF_TASK_VO = vo::Global_Nar_OffTask;
    static constexpr const char* TUTORIAL_FILE = "TZV_Tutorials.swf";

    // Reads the locale and subscribes to the input hub (once).
    Player();
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Keeps the frame's input; a touch, the hint button or a handheld
    // direction resets the inactivity count; held off-task keys get the
    // off-task voice.
    void receive(const dslib::Event<dslib::InputEvent>& event) override;
    // Once per engine frame, after the screens and the sound service.
    void update();
    void resetInactiveTime() { m_inactiveTime = 0; }

    // The home button newly pressed outside a change of game state (plays the
    // home sound).
    bool isHomeTouched();
    // The hint button newly pressed or a hint requested by touch, while hints
    // are enabled and outside a change of game state (plays the hint sound).
    // The request stays pending until the caller clears m_hintRequested.
    bool isHintButtonTouched();
    // The direction held now: the tablet's own bits on the tablet edition,
    // the handheld's otherwise.
    bool isDPadLeftTouched() const;
    bool isDPadRightTouched() const;
    // The touch point plus the 2D camera's top-left corner (20.12).
    dslib::basic_sVector<int> getWorldTouchPos() const;

    // Each restarts its own sound and answers the new sound id.
    std::int32_t playHomeSFX();
    std::int32_t playHintSFX();
    std::int32_t playCorrectAnswerSFX();
    std::int32_t playWrongAnswerSFX();

    void setLanguage(Language::Type language) { m_language = language; }
    void unlockAlphabetBook(bool on) { m_unlockAlphabetBook = on; }
    void setShowMeterPoints(bool on) { m_showMeterPoints = on; }
    void setLetter(std::uint32_t letter);
    void resetLetter() { m_forceLetter = false; }
    // Turning automatic levelling off forgets the letters already asked of
    // all four machines.
    void setAutoLevel(bool on);
    // A random index below n other than the one drawn last.
    std::uint32_t getRandIDNotLast(std::uint32_t n);

    // Logs a hint request and starts the letter-shape tutorial of a letter
    // (0-51); any other index does nothing.
    void playLetterHint(std::uint32_t letter, std::uint32_t questionId);
    // Logs a hint request and starts the letter-sound tutorial of the letter
    // index modulo 26.
    void playLetterSoundHint(std::uint32_t letter, std::uint32_t questionId);

    // The platform's code of a milestone id (0-7; the empty code otherwise).
    static std::string milestoneIDToCode(std::uint32_t id);
    // Whether the platform has the milestone recorded for the current player.
    // The empty code names no milestone and is never asked.
    static bool isMilestoneUnlocked(std::uint32_t id);
    // Records the milestone and logs its achievement, once per player.
    static void logMilestoneEvent(std::uint32_t id);
    // Takes a recorded milestone off the platform's record.
    static void removeMilestoneEvent(std::uint32_t id);

    // Append an achievement record (the id cut to 16 bits) to the usage log.
    static void logAchievementEarned(std::uint32_t id);
    static void logTrackingAchievement(std::uint32_t id);
    // The level texts of level-change records, read from the save record at
    // the call: the assembly level + 1 ("2" for level 1), and a machine's
    // level + 1 "." sublevel + 1 ("3.4" for level 2, sublevel 3). Without a
    // record the levels read as 0.
    static std::string getPlayerAssemblyLevelAsString();
    static std::string getPlayerMinigameLevelAsString(MinigamesEnum::Enum minigame);

    // Leaves the title for the device's home screen (user exit).
    void returnHome();

    // The companion as the child's avatar in the hub. Every call below does
    // nothing, or answers the neutral value, while there is no avatar.
    // Creates it from the hub's spawn record (once) and puts it on the top
    // screen; levelWidth is the hub level's width in pixels.
    void spawnKlomper(const dslib::SpawnObject* spawn, std::uint16_t levelWidth);
    void destroyKlomper() { cleanUpAvatar(); }
    // Deletes the avatar at once when it has no parent; otherwise its parent
    // removes and deletes it at its next tree update. Forgets it at once.
    void cleanUpAvatar();
    void setPosition(const dslib::basic_sVector<int>& position);
    dslib::basic_sVector<int> getAbsPosition() const;
    dslib::basic_sBox<int> getPlayerAbsBoundingBox() const;
    bool getFlipX() const;
    bool onGround() const;
    void enableMovement();
    void disableMovement();

    // Screens read and write these directly.
    Corvane::Halvex::CDebugKSV m_debug{1024};
    // Upper-case index of the letter the hub features after the assembly
    // line is mastered.
    std::uint32_t m_featuredLetter = 0;
    // Owned.
    Klomper* m_avatar = nullptr;
    dslib::InputEvent m_input;
    Corvane::Halvex::CButtonEventQueue m_buttonEvents;
    std::int32_t m_offTaskSfx = 0;
    // UK for the platform locale "en-gb", US otherwise.
    Language::Type m_language = Language::US;
    std::int32_t m_wrongAnswerSfx = 0;
    std::int32_t m_correctAnswerSfx = 0;
    std::int32_t m_hintSfx = 0;
    std::int32_t m_homeSfx = 0;
    // Debug switches: every letter learned in the alphabet book; the forced
    // letter (0-51) replaces the round's target while m_forceLetter is set;
    // automatic levelling; the meter's points shown as a number.
    bool m_unlockAlphabetBook = false;
    bool m_forceLetter = false;
    bool m_autoLevel = true;
    bool m_showMeterPoints = false;
    std::uint32_t m_forcedLetter = 0;
    // Frames without a touch, the hint button or a handheld direction while
    // no voice-over plays and no change of game state runs.
    std::uint32_t m_inactiveTime = 0;
    bool m_hintsEnabled = true;
    // A hint asked for by an on-screen button; the screen that handles it
    // clears it.
    bool m_hintRequested = false;
    std::uint32_t m_lastRandID = 0;
    // Starts above the wait, so the first off-task press answers at once.
    std::uint32_t m_offTaskTime = OFF_TASK_WAIT + 1;

private:
    std::int32_t restartSound(std::int32_t& id, const vo::Effect& effect);
    void launchTutorial(const std::string& query, char letter, std::uint32_t questionId);
};

} // namespace game
