#pragma once
// The eye: a letter machine on the hub. A touch on its start button brings
// the first letter, L, in: the letter fades in where it waits, swings back and
// glides to its rest point in front of the eye. Once it has arrived the
// looping machinery halts and the eye looks at it once; after the look a
// touch on the letter says its name, pays a star (touch count 5), starts the
// machinery again and sends the letter gliding off to its exit point. M, N,
// O and P follow on their own, one after the other; the touch on P completes
// the toy, which then rests until the hub is built again. The eye itself is
// an ordinary clickable toy besides.

#include <cstdint>
#include <string>

#include "game/foundation/Clickable.h"
#include "game/foundation/FactoryWrapSpriteObject.h"
#include "game/hub/Interactable.h"

namespace dslib {
struct SpawnObject;
}

namespace game {

// The parameter record of an eye's spawn record: the eye's clickable record
// first (the clickable reads it), then the machine's sprites and the letter
// points, all in whole pixels.
struct EyeSpawnParams {
    ClickableSpawnParams clickable;
    const char* loopSprite; // inside RESOURCE_PATH_FOR_EYE_INTERACTABLE
    std::int32_t loopX, loopY;
    const char* startSprite;
    std::int32_t startX, startY;
    std::int32_t exitX, exitY;
    std::int32_t letterStartX, letterStartY;
    std::int32_t restX, restY;
};

constexpr const char* RESOURCE_PATH_FOR_EYE_INTERACTABLE = "objects/interactables/eye/";
// The first of the five letters the eye shows (L); the others follow it in
// alphabet order.
extern const std::uint32_t FIRST_LETTER_OF_SEQUENCE;

// One letter of the eye: its sprite and the small behaviour it runs.
class EyeLetter {
public:
    enum EyeLetterBehaviors : std::int32_t {
        BEHAVIOR_INACTIVE = 0,
        BEHAVIOR_TRANSITION_IN = 1,
        BEHAVIOR_WAITING_TO_BE_TOUCHED = 2,
        BEHAVIOR_TRANSITION_OUT = 3,
        BEHAVIOR_NONE = 4,
    };

    EyeLetter(std::uint32_t letter, std::string resourceBase, dslib::basic_sVector<int> start,
              dslib::basic_sVector<int> exit, dslib::basic_sVector<int> rest);
    ~EyeLetter();
    EyeLetter(const EyeLetter&) = delete;
    EyeLetter& operator=(const EyeLetter&) = delete;

    void update();
    void changeBehavior(EyeLetterBehaviors behavior);

    void behaviorInactive() {}
    void behaviorTransitionIn();
    void behaviorWaitingToBeTouched() {}
    void behaviorTransitionOut();
    void setBehaviorInactive();
    void setBehaviorTransitionIn();
    void setBehaviorWaitingToBeTouched() {}
    void setBehaviorTransitionOut();

    std::uint32_t getLetter() const { return m_letter; }
    EyeLetterBehaviors getBehavior() const { return m_behavior; }
    FactoryWrapSpriteObject* getSprite() const { return m_sprite; }

    struct BehaviorHelper {
        void (EyeLetter::*update[4])();
        void (EyeLetter::*enter[4])();
        const char* suffix[4];
    };
    static const BehaviorHelper ms_behaviorHelper;

private:
    std::uint32_t m_letter;
    std::string m_resourceBase;
    dslib::basic_sVector<int> m_start;
    dslib::basic_sVector<int> m_exit;
    dslib::basic_sVector<int> m_rest;
    FactoryWrapSpriteObject* m_sprite = nullptr;
    EyeLetterBehaviors m_behavior = BEHAVIOR_NONE;
};

class Eye : public Interactable {
public:
    enum MachineStates : std::uint32_t {
        MACHINE_INACTIVE = 0,
        MACHINE_TRANSITIONING_IN = 1,
        MACHINE_WAITING_FOR_TOUCH = 2,
        MACHINE_TRANSITIONING_OUT = 3,
        MACHINE_STATE_COUNT = 4,
    };
    enum EyeStates : std::uint32_t { EYE_IDLE = 0, EYE_LOOK = 1 };

    static constexpr std::uint32_t LETTERS = 5;
    static const char* const ms_EyeAnimations[2];
    static void (Eye::*const ms_MachineStateTable[4])();

    // The spawn record's parameters are an EyeSpawnParams.
    explicit Eye(const dslib::SpawnObject* spawn);
    ~Eye() override;
    Eye(const Eye&) = delete;
    Eye& operator=(const Eye&) = delete;

    void update() override;
    bool completed() const { return m_touchCount == LETTERS; }
    void changeMachineState(MachineStates state) { m_machineState = state; }
    void changeEyeState(EyeStates state, bool loop, bool reverse);
    void changeLetterBehavior(EyeLetter::EyeLetterBehaviors behavior);

    void inactiveState();
    void transitioningInState();
    void waitingForPlayerToTouchState();
    void transitioningOutState();

    std::uint32_t getTouchCount() const { return m_touchCount; }
    MachineStates getMachineState() const { return m_machineState; }
    EyeStates getEyeState() const { return m_eyeState; }
    EyeLetter* getLetter() const { return m_letter; }
    FactoryWrapSpriteObject& getStartSprite() { return m_startSprite; }
    FactoryWrapSpriteObject& getLoopSprite() { return m_loopSprite; }
    Clickable& getEye() { return m_eye; }

private:
    std::uint32_t m_touchCount = 0;
    dslib::basic_sVector<int> m_letterStart;
    dslib::basic_sVector<int> m_letterExit;
    dslib::basic_sVector<int> m_letterRest;
    MachineStates m_machineState = MACHINE_INACTIVE;
    EyeStates m_eyeState = EYE_IDLE;
    EyeLetter* m_letter = nullptr;
    FactoryWrapSpriteObject m_startSprite;
    FactoryWrapSpriteObject m_loopSprite;
    Clickable m_eye;
};

} // namespace game
