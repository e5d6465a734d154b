#pragma once
// The marching letters: a conveyor with a traffic light at its head. While
// the companion is away the light stands raised and green and the belt runs.
// When the companion walks up to the light it turns red and drops, and three
// letters march along the belt into a line. Once they stand the belt stops,
// the light turns yellow and the child looks for the odd one out:
//  - plain: two letters show the same distractor, one the target;
//  - sound-out: all three show the target, but one sounds like the
//    distractor when touched (touch it twice in a row to choose it).
// The right choice pays its stars (touch count 1, completing), turns the light
// green, lifts it and lets the letters march off. A wrong choice turns the
// light red for 30 updates, during which touches are ignored. A solved toy
// rests for the rest of the hub visit.

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/foundation/FactoryWrapSpriteObject.h"
#include "game/hub/Interactable.h"
#include <vo/Lines.h>

namespace dslib {
struct SpawnObject;
}

namespace game {

// The parameter record of a marching-letters spawn record.
struct MarchingLettersParams {
    std::int32_t conveyorX; // pixels
    std::int32_t conveyorY;
    const char* conveyorSprite;
    std::int32_t endX; // where the letters leave the belt
    std::int32_t endY;
    std::int32_t unused[2];
    std::int32_t lightLoweredY;
    std::int32_t startX; // where the letters enter; startY is also the line's y
    std::int32_t startY;
    std::int16_t wakeRange;
    std::uint8_t soundOut;
};

class MarchingLettersLetter {
public:
    enum MarchingLettersLetterBehaviors : std::int32_t {
        INACTIVE = 0,
        TRANSITION_IN = 1,
        WAITING_TO_BE_TOUCHED = 2,
        TOUCHED_CORRECTLY = 3,
        TOUCHED_INCORRECTLY = 4,
        TRANSITION_OUT = 5,
        REJECTED = 6,
        NUM_BEHAVIORS = 7,
    };
    using Handler = void (MarchingLettersLetter::*)();
    // The update handlers in behaviour order, then the entry handlers.
    static const Handler ms_behaviorHelper[2 * NUM_BEHAVIORS];

    MarchingLettersLetter(std::string resource, dslib::basic_sVector<int> start, dslib::basic_sVector<int> slot,
                          dslib::basic_sVector<int> end, std::uint32_t letter);
    virtual ~MarchingLettersLetter();
    MarchingLettersLetter(const MarchingLettersLetter&) = delete;
    MarchingLettersLetter& operator=(const MarchingLettersLetter&) = delete;

    void update();
    void changeBehavior(MarchingLettersLetterBehaviors behavior);
    // A touch began on the letter this frame.
    bool isTouched() const;
    dslib::basic_sVector<int> getPosition() const;

    void behaviorInactive() {}
    void behaviorTransitionIn();
    void behaviorWaitingToBeTouched();
    void behaviorTouchedCorrectly() {}
    void behaviorTouchedIncorrectly() {}
    void behaviorTransitionOut();
    void behaviorRejected();
    void setBehaviorInactive();
    void setBehaviorTransitionIn();
    void setBehaviorWaitingToBeTouched() {}
    void setBehaviorTouchedCorrectly() {}
    void setBehaviorTouchedIncorrectly() {}
    void setBehaviorTransitionOut();
    void setBehaviorRejected() {}

    MarchingLettersLetterBehaviors getBehavior() const { return m_behavior; }
    std::uint32_t getLetter() const { return m_letter; }
    const std::string& getResourceName() const { return m_resourceName; }
    dslib::basic_sVector<int> getSlot() const { return m_slot; }
    FactoryWrapSpriteObject* getSprite() const { return m_sprite; }

    std::uint32_t m_startFrame = 0;
    std::uint32_t m_endFrame = 0;

private:
    bool hasEffects() const;

    MarchingLettersLetterBehaviors m_behavior = NUM_BEHAVIORS;
    std::string m_resourceName;
    dslib::basic_sVector<int> m_start;
    dslib::basic_sVector<int> m_end;
    dslib::basic_sVector<int> m_slot;
    FactoryWrapSpriteObject* m_sprite = nullptr;
    std::uint32_t m_letter = 0;
};

// A marching letter that makes a sound of its own when touched.
class SoundOutLetter : public MarchingLettersLetter {
public:
    SoundOutLetter(std::string resource, dslib::basic_sVector<int> start, dslib::basic_sVector<int> slot,
                   dslib::basic_sVector<int> end, std::uint32_t letter, const vo::LetterLine<vo::voice::QF>& sound);
    ~SoundOutLetter() override = default;

    const vo::LetterLine<vo::voice::QF>& getSound() const { return m_sound; }

private:
    vo::LetterLine<vo::voice::QF> m_sound;
};

class MarchingLetters : public Interactable {
public:
    static constexpr const char* BASE_PATH_FOR_MARCHING_LETTERS_RESOURCES = "objects/interactables/interactable2/";

    enum MarchingLettersStates : std::uint32_t {
        INACTIVE = 0,
        TRANSITIONING_IN = 1,
        WAITING_FOR_PLAYER_TO_TOUCH = 2,
        TRANSITIONING_OUT = 3,
        NUM_STATES = 4,
    };
    enum RedLightStates : std::uint32_t { LIGHT_INITIAL = 0, LIGHT_GREEN = 1, LIGHT_YELLOW = 2, LIGHT_RED = 3 };

    static void (MarchingLetters::*const ms_MarchingLettersStateTable[NUM_STATES])();
    static const char* const ms_RedLightAnimations[4];

    explicit MarchingLetters(const dslib::SpawnObject* spawn);
    ~MarchingLetters() override;

    void update() override;
    void updateLetters();
    void changeMarchingLettersState(MarchingLettersStates state) { m_state = state; }
    void changeLightState(RedLightStates state, bool loop, bool reverse);
    void moveLightDown();
    void moveLightUp();
    void changeLettersBehavior(MarchingLettersLetter::MarchingLettersLetterBehaviors behavior);
    void spawnLetters();
    std::uint32_t getNumLettersToSpawn() const { return 3; }
    std::uint32_t getCorrectLetter() const;
    std::uint32_t getDistractor(std::uint32_t target) const;

    void inactiveState();
    void transitioningInState();
    void waitingForPlayerToTouchState();
    void transitioningOutState();

    MarchingLettersStates getState() const { return m_state; }
    RedLightStates getLightState() const { return m_lightState; }
    std::uint32_t getTargetLetter() const { return m_targetLetter; }
    bool isCompleted() const { return m_completed; }
    bool isSoundOut() const { return m_soundOut; }
    std::uint32_t getRedCounter() const { return m_redCounter; }
    std::uint32_t getArmCount() const { return m_soundOutArmCount; }
    const std::vector<boost::shared_ptr<MarchingLettersLetter>>& getLetters() const { return m_letters; }
    FactoryWrapSpriteObject& getLight() { return m_light; }
    FactoryWrapSpriteObject& getConveyor() { return m_conveyor; }

private:
    void succeed(const MarchingLettersLetter& touched);

    std::vector<boost::shared_ptr<MarchingLettersLetter>> m_letters;
    FactoryWrapSpriteObject m_light;
    FactoryWrapSpriteObject m_conveyor;
    MarchingLettersStates m_state = INACTIVE;
    RedLightStates m_lightState = LIGHT_INITIAL;
    dslib::basic_sVector<int> m_startPoint;
    dslib::basic_sVector<int> m_endPoint;
    std::uint32_t m_targetLetter = 0;
    std::int32_t m_wakeRange = 0;
    std::int32_t m_lightLoweredY = 0;
    std::int32_t m_lightRaisedY = 0;
    std::uint32_t m_redCounter = 30;
    bool m_completed = false;
    bool m_soundOut = false;
    std::uint32_t m_soundOutArmCount = 0;
};

} // namespace game
