#pragma once

// Camera filters reshape one camera's blended eye position, target and up
// vector during the camera manager's update, between its two safety passes.
// A filter stays registered while applyFilter returns true. A filter for both
// cameras keeps one set of remembered values and is applied to the top
// camera and then the bottom one, each continuing from the other.
//
// Rounded products of a 20.12 value and a gain are fx::mulRounded, formed in
// 64 bits; the orbit kinds keep the 32-bit products of their 4.12 sine and cosine
// inside range by working in 64 bits.

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Vector.h"
#include "dslib/threed/camera/CameraPoint.h"

#include <cstdint>

namespace dslib {

class BaseCameraFilter {
public:
    explicit BaseCameraFilter(CameraType::Camera camera = CameraType::BOTH) : m_camera(camera) {}
    virtual ~BaseCameraFilter() = default;
    virtual bool applyFilter(basic_uVector<int>& position, basic_uVector<int>& target, basic_uVector<int>& up) = 0;
    CameraType::Camera getCamera() const { return m_camera; }

protected:
    CameraType::Camera m_camera;
};

// Holds the eye and target while both move no more than the threshold.
class JitterSuppressionCameraFilter : public BaseCameraFilter {
public:
    explicit JitterSuppressionCameraFilter(X<int, 12u> threshold) : m_threshold(threshold) {}
    bool applyFilter(basic_uVector<int>& position, basic_uVector<int>& target, basic_uVector<int>& up) override;

private:
    basic_uVector<int> m_lastPosition;
    basic_uVector<int> m_lastTarget;
    X<int, 12u> m_threshold;
};

// Lets the target trail behind by a fraction each update; with finish set it
// asks to be removed once the target has caught up within the threshold.
class LaggedPOVCameraFilter : public BaseCameraFilter {
public:
    LaggedPOVCameraFilter(X<int, 12u> lag, X<int, 12u> threshold, bool finish)
        : m_lag(lag), m_threshold(threshold), m_finish(finish ? 1 : 0)
    {}
    bool applyFilter(basic_uVector<int>& position, basic_uVector<int>& target, basic_uVector<int>& up) override;

private:
    basic_uVector<int> m_smoothed;
    std::uint8_t m_started = 0;
    X<int, 12u> m_lag;
    X<int, 12u> m_threshold;
    std::uint8_t m_finish;
};

// Turns the eye around the vertical line through the target by a growing angle.
class OrbitCameraFilter : public BaseCameraFilter {
public:
    explicit OrbitCameraFilter(std::int32_t step) : m_step(step) {}
    bool applyFilter(basic_uVector<int>& position, basic_uVector<int>& target, basic_uVector<int>& up) override;
    X<int, 12u> getAngle() const { return X<int, 12u>::fromRaw(m_angle); }

private:
    std::int32_t m_step;      // degrees per application, 20.12
    std::int32_t m_angle = 0; // degrees, 20.12
};

// The orbit, then the horizontal coordinates scaled about the origin by a
// scale that grows by the zoom step each application.
class OrbitDistantCameraFilter : public OrbitCameraFilter {
public:
    OrbitDistantCameraFilter(std::int32_t step, std::int32_t zoomStep) : OrbitCameraFilter(step), m_zoomStep(zoomStep)
    {}
    bool applyFilter(basic_uVector<int>& position, basic_uVector<int>& target, basic_uVector<int>& up) override;

private:
    std::int32_t m_zoomStep;
    std::int32_t m_scale = fx::ONE;
};

// Banks the up vector with the eye's velocity and acceleration.
class RollCameraFilter : public BaseCameraFilter {
public:
    RollCameraFilter(X<int, 12u> velocityGain, X<int, 12u> accelerationGain)
        : m_velocityGain(velocityGain), m_accelerationGain(accelerationGain)
    {}
    bool applyFilter(basic_uVector<int>& position, basic_uVector<int>& target, basic_uVector<int>& up) override;

private:
    X<int, 12u> m_velocityGain;
    X<int, 12u> m_accelerationGain;
    basic_uVector<int> m_lastPosition;
    basic_uVector<int> m_lastScaledVelocity;
    std::int32_t m_history = 0;
};

// Damps the eye and target: k1 pulls the output to the input, k2 matches the
// output's step to the input's.
class SpringCameraFilter : public BaseCameraFilter {
public:
    SpringCameraFilter(X<int, 12u> k1, X<int, 12u> k2, CameraType::Camera camera)
        : BaseCameraFilter(camera), m_k1(k1), m_k2(k2)
    {}
    bool applyFilter(basic_uVector<int>& position, basic_uVector<int>& target, basic_uVector<int>& up) override;
    void adjustVector(basic_uVector<int>& value, basic_uVector<int>& lastInput, basic_uVector<int>& lastOutput,
                      basic_uVector<int>& lastStep);

private:
    X<int, 12u> m_k1;
    X<int, 12u> m_k2;
    basic_uVector<int> m_posOutput, m_posInput, m_posStep;
    basic_uVector<int> m_targetOutput, m_targetInput, m_targetStep;
    std::int32_t m_history = 0;
};

namespace camera_math {
// Each component times the gain, rounded (fx::mulRounded).
basic_uVector<int> roundedProduct(const basic_uVector<int>& v, X<int, 12u> gain);
// Integer square root of the 64-bit sum of squares, as 20.12.
std::int64_t length(const basic_uVector<int>& v);
// Rescales to length 1.0 (c / L, as the vector code normalises); a zero
// vector stays zero.
void toUnitLength(basic_uVector<int>& v);
} // namespace camera_math

} // namespace dslib
