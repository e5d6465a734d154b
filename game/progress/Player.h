#pragma once
// The player object: the child's session, listening to the input hub.

#include <cstdint>
#include <string>

#include "dslib/core/Input.h"
#include "dslib/core/Sender.h"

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

    // UK for the platform locale "en-gb", US otherwise.
    Language::Type m_language = Language::US;

private:
    bool m_frameFlag = false;
    std::uint32_t m_idleFrames = 0;
    std::uint32_t m_frameCount = 0;
};

} // namespace game
