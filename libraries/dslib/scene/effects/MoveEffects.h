#pragma once
// Effects that move one scene object a little on every 60 Hz tick. MoveEffect
// holds the target vector (or a vector the caller keeps alive, after
// setTargetPos), the start position and the stop step that puts the object
// on the target; the subclasses are the ways of getting there.
//
// Every stop step does nothing when the effect has no object yet: an effect
// stopped while it still waits in a queue has none.

#include "dslib/core/EffectObject.h"
#include "dslib/core/Vector.h"

#include <cstdint>

namespace dslib {

class MoveEffect : public EffectObject {
public:
    MoveEffect(const basic_uVector<int>& target, bool fromCurrent, unsigned startFrame, unsigned endFrame);

    // With from-current set, the start position becomes the object's position.
    void init() override;
    // Puts the object on the target.
    void doStop() override;
    // Reads the target from the given vector from now on (the caller keeps it alive).
    virtual void setTargetPos(basic_uVector<int>* target);

protected:
    basic_sVector<int> target() const { return *m_targetPtr; }
    basic_sVector<int> position() const;
    void place(const basic_sVector<int>& position);
    // The linear position of the current step between start and target.
    basic_sVector<int> linearPosition() const;
    // Where the speed-driven moves aim and land: target + start position.
    basic_sVector<int> speedGoal() const;
    struct Approach {
        basic_sVector<int> goal, position, distance;
        int length;
    };
    // Measures the way to the speed goal; within 1/100 pixel the object is
    // put there, the effect finishes and the answer is false.
    bool approachGoal(Approach& approach);
    // One step of at most `speed` toward the speed goal; on arrival (within
    // 1/100 pixel) the object is put there and the effect finishes.
    void stepTowardGoal(int speed);

    basic_uVector<int> m_targetVec;
    basic_sVector<int> m_startPos;
    basic_uVector<int>* m_targetPtr;
    bool m_fromCurrent;
};

// Straight from the start position to the target over the frame range; an
// endless range keeps moving by (target - start) every tick.
class MoveLinearEffect : public MoveEffect {
public:
    MoveLinearEffect(const basic_uVector<int>& target, bool fromCurrent, unsigned startFrame, unsigned endFrame);
    void run() override;
};

// The linear move again and again: on the step of the end frame the object
// jumps to the loop-start position and the count starts over at 1.
class MoveLoopingLinearEffect : public MoveEffect {
public:
    MoveLoopingLinearEffect(const basic_uVector<int>& loopStart, const basic_uVector<int>& target, bool fromCurrent,
                            unsigned startFrame, unsigned endFrame);
    void run() override;

private:
    basic_sVector<int> m_loopStart;
};

// A bob around the start position by a sine of the phase, which advances by
// the speed each tick; the target vector holds the amplitude. When it ends or
// is stopped the bobbing axes go back to the start position.
class MoveSineEffect : public MoveEffect {
public:
    MoveSineEffect(const basic_uVector<int>& amplitude, bool fromCurrent, unsigned startFrame, unsigned endFrame,
                   unsigned short speed, unsigned short phase);
    void run() override;
    void doStop() override;

protected:
    // Advances the phase and answers the new sine.
    int step();
    // One step of the bob on x (0) or y (1) alone; the other axes stay.
    void bobAxis(int axis);
    // Puts x (0) or y (1) back to the start position.
    void restoreAxis(int axis);

    std::uint16_t m_speed;
    std::uint16_t m_phase;
};

class MoveSineXEffect : public MoveSineEffect {
public:
    using MoveSineEffect::MoveSineEffect;
    void run() override;
    void doStop() override;
};

class MoveSineYEffect : public MoveSineEffect {
public:
    using MoveSineEffect::MoveSineEffect;
    void run() override;
    void doStop() override;
};

// Speeds up away from where it started and slows down near the target, within
// a minimum and a maximum step per tick; ends on arrival.
class MoveLinearRampEffect : public MoveEffect {
public:
    MoveLinearRampEffect(const basic_uVector<int>& target, bool fromCurrent, unsigned startFrame, unsigned endFrame,
                         int minStep, int maxStep, int rampFactor);
    void init() override;
    void run() override;

private:
    std::int32_t m_minStep;
    std::int32_t m_maxStep;
    std::int32_t m_rampFactor;
    basic_sVector<int> m_origin;
};

// Toward target + start position at a speed that is multiplied by the
// acceleration each tick, kept between a minimum and a maximum; ends on
// arrival, and its stop step lands on the same point it aims at.
class MoveSpeedEffect : public MoveEffect {
public:
    MoveSpeedEffect(const basic_uVector<int>& target, bool fromCurrent, unsigned startFrame, unsigned endFrame,
                    int speed, int acceleration, int minSpeed, int maxSpeed);
    void run() override;
    void doStop() override;

private:
    std::int32_t m_speed;
    std::int32_t m_acceleration;
    std::int32_t m_minSpeed;
    std::int32_t m_maxSpeed;
};

// The speed move whose speed is multiplied by one factor over the first ticks
// and by another from the ease-out start to the end frame.
class MoveEaseEffect : public MoveEffect {
public:
    MoveEaseEffect(const basic_uVector<int>& target, bool fromCurrent, unsigned startFrame, unsigned endFrame,
                   int speed, unsigned easeInLength, int easeInFactor, unsigned easeOutStart, int easeOutFactor);
    void run() override;
    void doStop() override;

private:
    std::int32_t m_speed;
    std::uint32_t m_easeInLength;
    std::int32_t m_easeInFactor;
    std::uint32_t m_easeOutStart;
    std::int32_t m_easeOutFactor;
};

// Closes a share (the factor) of the remaining distance each tick; an axis
// whose remainder is under its threshold, or whose share rounds to nothing,
// snaps. Ends when the object stands on the target.
class MoveDifEffect : public MoveEffect {
public:
    MoveDifEffect(const basic_uVector<int>& target, bool fromCurrent, unsigned startFrame, unsigned endFrame,
                  int factor, basic_uVector<int> thresholds);
    void run() override;

private:
    std::int32_t m_factor;
    basic_sVector<int> m_thresholds;
};

// Between two points along an eased curve (ease-in flattens the start,
// ease-out the end).
class MoveSmartEffect : public MoveEffect {
public:
    MoveSmartEffect(const basic_uVector<int>& from, const basic_uVector<int>& to, unsigned startFrame,
                    unsigned endFrame, bool easeIn, bool easeOut);
    void run() override;

private:
    basic_sVector<int> m_from;
    std::int32_t m_weight1;
    std::int32_t m_weight2;
};

// Leaves one point with a given velocity (per tick) and comes to rest at
// another, along a cubic curve.
class DriftEffect : public MoveEffect {
public:
    DriftEffect(const basic_uVector<int>& from, const basic_uVector<int>& velocity, const basic_uVector<int>& to,
                unsigned startFrame, unsigned endFrame);
    void run() override;

private:
    basic_sVector<int> m_from;
    basic_sVector<int> m_control;
    basic_sVector<int> m_end;
};

} // namespace dslib
