#pragma once
// The talking characters: the companion and the three mascots share this 2D
// actor and its state handler. The character is built from a resource folder
// and a constant state table, owns its handler, never falls and stays active
// when the space partition switches far cells off. Lines and animations go
// through the in-game cutscene queue, which later drives the character back
// through setState, getDefaultState and say.
//
// The handler gives every talking character the same idle behaviour: after
// 300 frames in the default state, visible and without a fresh touch, one of
// two timeout animations plays (they alternate); talk, timeout and answer
// animations return to the default state when they end; correct answers cycle
// through states 9, 10, 8, 9, ... whichever of 8-10 was asked for.

#include <cstdint>
#include <string>

#include "game/foundation/GameActor2D.h"
#include "game/foundation/GenericStateHandler.h"
#include "game/foundation/ics/Cutscene.h"

namespace game {

class CVActor : public GameActor2D {
public:
    static constexpr unsigned CLASS_ID = 1034;
    // Spawn type of a character made from a position.
    static constexpr std::uint32_t POSITION_SPAWN_TYPE = 120;
    // Longest instance name taken from level data.
    static constexpr std::size_t MAX_INSTANCE_NAME = 32;

    // The states every talking character shares (rows of its state table).
    enum State : unsigned {
        STATE_IDLE = 0,
        STATE_IDLE2 = 1,
        STATE_TIMEOUT1 = 2,
        STATE_TIMEOUT2 = 3,
        STATE_INACTIVE = 4,
        STATE_FRONT_IDLE = 5,
        STATE_FRONT_TALK = 6,
        STATE_TALK = 7,
        STATE_CORRECT1 = 8,
        STATE_CORRECT2 = 9,
        STATE_CORRECT3 = 10,
        STATE_WRONG = 11,
    };

    // The handler passes to the character, which deletes it.
    CVActor(const dslib::SpawnObject* spawn, const char* folder, const AnimationMapData* rows,
            GenericStateHandler* handler, unsigned stateCount, unsigned rowCount, bool noName);
    CVActor(const dslib::basic_sVector<int>& position, const char* folder, const AnimationMapData* rows,
            GenericStateHandler* handler, unsigned stateCount, unsigned rowCount);
    ~CVActor() override;

    bool instanceOf(unsigned id) const override;
    // A talking character cannot be switched off this way: it stays active.
    void setActive(bool active) override;
    void setAnimation(unsigned state) override;
    using GameActor2D::setAnimation;

    virtual void setDefaultState(unsigned state);
    virtual std::uint32_t getDefaultState() const;
    // Ignores numbers at or above the state count and the current state.
    virtual void setState(unsigned state);
    // The talk state a line is said in (the companion varies its talk).
    virtual unsigned talkStateFor(unsigned talkState) { return talkState; }
    // The engine lines are queued to; null before start-up.
    static ics::Cutscene* cutscene();
    void sayWithNext(unsigned state);
    void act(unsigned state, ics::WaitOrNot wait);
    void waitForTouch() {}

    std::uint32_t getStateCount() const { return m_stateCount; }
    const std::string& getInstanceName() const { return m_instanceName; }

    // The placement name read from a spawn record's parameters (whose first
    // field points to the text): at most MAX_INSTANCE_NAME characters of
    // letters, digits, '_' and '-'. Anything else - no parameters, no text,
    // an unterminated or over-long text, another character - gives the empty
    // name, so a name never carries a path into a resource name.
    static std::string readInstanceName(const dslib::SpawnObject* spawn);

private:
    void initCVActor(const AnimationMapData* rows, GenericStateHandler* handler, unsigned stateCount,
                     unsigned rowCount);

    std::uint32_t m_stateCount = 0;
    std::string m_instanceName;
};

// What makes a talking character of one voice: it says only lines of its
// Voice (a line of another voice given to it does not compile).
template <class Self, class V>
class Speaks {
public:
    using Voice = V;
    template <vo::LineOf<V> L>
    void say(const L& line, unsigned talkState, int delayBefore, bool allowRepeat)
    {
        Self* self = static_cast<Self*>(this);
        const unsigned state = self->talkStateFor(talkState);
        if (ics::Cutscene* engine = CVActor::cutscene())
            engine->dialog(self, line, state, ics::WAIT, delayBefore, allowRepeat);
    }
};

class CVActorStateHandler : public GenericStateHandler {
public:
    static constexpr std::int32_t TIMEOUT_FRAMES = 300;

    CVActorStateHandler();
    ~CVActorStateHandler() override;

    // The shared part every concrete handler runs after its state's
    // operation: the inactivity counter.
    void stateUpdate() override = 0;
    void setDefaultState(unsigned state) override { GenericStateHandler::setDefaultState(state); }
    void setNewState(unsigned state) override;
    std::uint32_t getDefaultState() const override { return GenericStateHandler::getDefaultState(); }

    virtual void stateIdle();
    virtual void stateTimeOut();
    virtual void stateInactivityPrompt() {}
    virtual void stateTalk();
    virtual void stateCorrectAnswer();
    virtual void stateWrongAnswer();
    virtual void idleOnComplete();
    virtual bool isCorrectAnswerState(unsigned state) const { return state >= 8 && state <= 10; }
    virtual void updateTimeOutTimer();
    virtual bool shouldUpdateTimeoutTimer() const;
    virtual void switchToTimeOutState();
    virtual bool canSwitchToTimeOutState() const;

    std::int32_t getInactivityCounter() const { return m_inactivityCounter; }
    std::uint32_t getCorrectAnswerCycle() const { return m_correctAnswerCycle; }

protected:
    // The counting and switching every talking character's update ends with.
    void updateShared();
    // True on the first frame of a touch.
    bool freshTouch() const { return m_lastInput.touching && !m_lastInput.touchingLastFrame; }
    // The owner shows its art (object flag visible).
    bool ownerVisible() const;
    static bool cutscenePlaying();
    static bool voicePlaying();

    std::int32_t m_inactivityCounter = 0;
    std::uint32_t m_correctAnswerCycle = 8;
    std::uint8_t m_timeoutAlternation = 0;
};

} // namespace game
