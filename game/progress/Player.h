#pragma once
// The player object: the child's session, listening to the input hub.

#include <cstdint>
#include <string>

#include "dslib/core/Input.h"
#include "dslib/core/Sender.h"
#include "game/progress/Slot.h"

namespace game {

namespace Language {
// The player's letter locale.
enum Type : std::uint32_t { US = 0, UK = 1 };
} // namespace Language

class Player : public dslib::Listener<dslib::InputEvent> {
public:
    Player();
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Once per engine frame, after the sound service.
    void update();
    // Leaves the title for the device's home screen (user exit).
    void returnHome();

    void receive(const dslib::Event<dslib::InputEvent>& event) override;

    std::uint32_t getIdleFrames() const { return m_idleFrames; }
    std::uint32_t getFrameCount() const { return m_frameCount; }
    bool getFrameFlag() const { return m_frameFlag; }

    // The platform's code of a milestone id (0-7; the empty code otherwise).
    static std::string milestoneIDToCode(std::uint32_t id);
    // Whether the platform has the milestone recorded for the current player.
    static bool isMilestoneUnlocked(std::uint32_t id);

    // Appends an achievement record (the id cut to 16 bits) to the usage log.
    static void logTrackingAchievement(std::uint32_t id);
    // The level texts of level-change records, read from the save record at
    // the call: the assembly level + 1 ("2" for level 1), and a machine's
    // level + 1 "." sublevel + 1 ("3.4" for level 2, sublevel 3). Without a
    // record the levels read as 0.
    static std::string getPlayerAssemblyLevelAsString();
    static std::string getPlayerMinigameLevelAsString(MinigamesEnum::Enum minigame);

    // UK for the platform locale "en-gb", US otherwise.
    Language::Type m_language = Language::US;
    // Debug switches read by the letter choice: the forced letter (0-51)
    // replaces the round's target while m_forceLetter is set; automatic
    // levelling is on by default.
    bool m_forceLetter = false;
    bool m_autoLevel = true;
    std::uint32_t m_forcedLetter = 0;
    // The heads-up display's debug read-out of the meter arithmetic.
    bool m_showMeterPoints = false;
    // Written by the heads-up display: whether hints may be asked for, and a
    // touch of its hint button waiting to be taken.
    bool m_hintsEnabled = false;
    bool m_hintTouched = false;

    // Takes the waiting hint-button touch; true only when hints are enabled.
    bool isHintButtonTouched()
    {
        const bool touched = m_hintTouched && m_hintsEnabled;
        m_hintTouched = false;
        return touched;
    }

private:
    bool m_frameFlag = false;
    std::uint32_t m_idleFrames = 0;
    std::uint32_t m_frameCount = 0;
};

} // namespace game
