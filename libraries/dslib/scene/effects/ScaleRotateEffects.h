#pragma once
// Effects that change a scene object's scale or rotation on every 60 Hz tick:
// tweens of the scale (alone or with the opacity), endless sine pulses and
// bounces, a rotation tween about one axis, an endless spin and a sine wobble.
// Plain objects ignore scale and rotation; sprite objects apply them.
//
// Tweens whose frame range gives no fraction (end equal to start, or endless)
// set their end value.

#include "dslib/core/EffectObject.h"
#include "dslib/core/Vector.h"

#include <cstdint>

namespace dslib {

class ScaleEffect : public EffectObject {
public:
    ScaleEffect(unsigned startFrame, unsigned endFrame, const basic_uVector<int>& from, const basic_uVector<int>& to);
    void run() override;

protected:
    basic_sVector<int> currentScale() const;

    basic_sVector<int> m_from;
    basic_sVector<int> m_to;
};

// Scale and opacity together; a negative start opacity means the object's
// opacity when the effect starts.
class FadeScaleEffect : public ScaleEffect {
public:
    FadeScaleEffect(unsigned startFrame, unsigned endFrame, const basic_uVector<int>& from,
                    const basic_uVector<int>& to, int targetOpacity, int startOpacity);
    void init() override;
    void run() override;

private:
    std::int16_t m_startOpacity;
    std::int16_t m_targetOpacity;
};

// Uniform x/y scale base + sine(step * speed) * amplitude, endlessly.
class ScalePulseEffect : public EffectObject {
public:
    ScalePulseEffect(int amplitude, unsigned speed, int base);
    void run() override;

protected:
    void apply(unsigned angle);

    std::int16_t m_amplitude;
    std::uint16_t m_speed;
    std::int16_t m_base;
};

// The pulse over the first half of the sine only: up from the base and back.
class ScaleBounceEffect : public ScalePulseEffect {
public:
    using ScalePulseEffect::ScalePulseEffect;
    void run() override;
};

// Turns one axis of the rotation to an angle (whole units), absolutely or
// counted from where the object stands when the effect starts.
class RotateEffect : public EffectObject {
public:
    enum Axis { AXIS_X = 0, AXIS_Y = 1, AXIS_Z = 2 };

    RotateEffect(int angle, Axis axis, unsigned startFrame, unsigned endFrame, bool relative);
    void init() override;
    void run() override;

    // The object's rotation on the axis (0 for an axis out of range).
    int getRotation() const;
    // Writes whole units of the value on the axis (nothing for an axis out of range).
    void setRotation(int value);

private:
    std::int32_t m_startRotation = 0;
    std::int32_t m_targetRotation;
    std::int8_t m_axis;
    bool m_relative;
    bool m_relativeApplied = false;
};

// Adds the speed to one axis of the rotation on every tick after the first.
class RotateForeverEffect : public EffectObject {
public:
    enum Axis { AXIS_X = 0, AXIS_Y = 1, AXIS_Z = 2 };

    RotateForeverEffect(int speed, Axis axis);
    void init() override;
    void run() override;

    int getRotation() const;
    void setRotation(int value);

private:
    std::int32_t m_speed;
    std::int32_t m_axis;
    std::uint32_t m_lastCounter = 0;
};

// Amplitude and base rotation of the wobbles; does nothing on its own.
class BaseRotateEffect : public EffectObject {
public:
    BaseRotateEffect(const basic_uVector<int>& amplitude, bool fromCurrent, unsigned startFrame, unsigned endFrame);
    void init() override;

protected:
    basic_sVector<int> m_amplitude;
    basic_sVector<int> m_baseRotation;
    bool m_fromCurrent;
};

// Rotation = base + sine(phase) * amplitude, the phase advancing by the speed.
class RotateSineEffect : public BaseRotateEffect {
public:
    RotateSineEffect(const basic_uVector<int>& amplitude, bool fromCurrent, unsigned startFrame, unsigned endFrame,
                     unsigned short speed, unsigned short phase);
    void run() override;

private:
    std::uint16_t m_speed;
    std::uint16_t m_phase;
};

} // namespace dslib
