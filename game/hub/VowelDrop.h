#pragma once
// The vowel drop: a pump that drops one letter, which the child steps through
// the five vowels. A touch on the pump plays its drop and lets A fall to its
// landing point; once it has landed and the drop has ended, each touch on the
// letter says its name, pays a star (touch count 5) and turns it, where it
// stands, into the next vowel; the touch on U hides it and completes the toy.
// The pump drops only once per hub visit.

#include <cstdint>

#include "game/foundation/FactoryWrapSpriteObject.h"
#include "game/hub/Interactable.h"

namespace dslib {
struct SpawnObject;
}

namespace game {

// The parameter record of a vowel drop's spawn record.
struct VowelDropParams {
    std::int32_t unused;
    std::int32_t landingY; // pixels
};

class VowelDrop : public Interactable {
public:
    static constexpr const char* BASE_PATH_FOR_VOWEL_MACHINE = "objects/interactables/vowelDrop/pump_";
    static const char* const VowelDropMachineAnimPrefixes[2];
    static const char* const VowelPath[5];
    // The vowels' letters, whose names it says.
    static const std::uint32_t VowelLetter[5];

    enum State : std::uint32_t { INACTIVE = 0, LETTER_FALLING = 1, WAITING_FOR_TOUCH = 2, ALL_VOWELS_TOUCHED = 3 };

    explicit VowelDrop(const dslib::SpawnObject* spawn);

    void update() override;
    void inactiveState();
    void letterFallingState();
    void waitingForPlayerToTouchState();
    void allVowelsTouchedState() {}

    std::uint32_t getState() const { return m_state; }
    std::uint32_t getVowelIndex() const { return m_vowelIndex; }
    bool isDropping() const { return m_dropping; }
    FactoryWrapSpriteObject& getLetter() { return m_letter; }
    FactoryWrapSpriteObject& getPump() { return m_pump; }

private:
    FactoryWrapSpriteObject m_letter;
    FactoryWrapSpriteObject m_pump;
    dslib::basic_sVector<int> m_pumpPosition;
    dslib::basic_sVector<int> m_landingPoint;
    std::uint32_t m_vowelIndex = 0;
    std::uint32_t m_state = INACTIVE;
    bool m_dropping = false;
};

} // namespace game
