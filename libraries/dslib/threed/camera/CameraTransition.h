#pragma once

// Camera transitions share out weight among the vectors the camera manager
// blends. A weight is a 20.12 percent (4096 is 100 %). Each rig update the
// manager updates every registered transition, which calls setPercent for
// each of its targets; the manager scales that by the transition's own weight
// and adds it to the target. A target is a camera point's vector id or another
// transition's id, so transitions form a graph.
//
// Timed kinds run on a freezable one-shot timer of the engine's timer
// service; their durations are kept between 1 and 524,287 ms so that the
// elapsed-percent arithmetic stays inside 32 bits.

#include "dslib/core/FixedPoint.h"
#include "dslib/core/Ref.h"
#include "dslib/core/Timers.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <list>

namespace dslib {

class BaseCameraPoint;

class BaseCameraTransition {
public:
    using Fx = X<int, 12u>;

    BaseCameraTransition() = default;
    virtual ~BaseCameraTransition() = default;
    BaseCameraTransition(const BaseCameraTransition&) = delete;
    BaseCameraTransition& operator=(const BaseCameraTransition&) = delete;

    // False asks the manager to drop the transition.
    virtual bool update() = 0;
    // The ids this transition hands weight to.
    virtual std::list<std::uint32_t> getTargets() const = 0;

    // Through the manager in the service table; no effect while unregistered.
    void setPercent(const std::uint32_t& target, const Fx& percent);

    std::uint32_t priority = 0;
    std::uint32_t id = 0; // 0 until registered
    Fx percent;
    std::uint8_t percentSet = 0;
};

class TimedCameraTransition : public BaseCameraTransition {
public:
    static constexpr std::uint32_t MIN_DURATION_MS = 1;
    static constexpr std::uint32_t MAX_DURATION_MS = 524287;

    explicit TimedCameraTransition(timer::Milliseconds duration);
    ~TimedCameraTransition() override;

    bool update() override;
    virtual void whenTimerDone();

    // How much of the duration has passed, 0 to 4096; held while the timer
    // stands still (not scheduled, or frozen).
    Fx percentElapsed();
    static void timerCallback(void* data);
    static timer::Milliseconds clampDuration(timer::Milliseconds duration);

protected:
    Fx m_cachedPercent;
    timer::Milliseconds m_duration;
    Ref<TimerObject> m_timer;
};

class LinearCameraTransition : public TimedCameraTransition {
public:
    LinearCameraTransition(std::uint32_t from, std::uint32_t to, timer::Milliseconds duration)
        : TimedCameraTransition(duration), m_from(from), m_to(to)
    {}
    bool update() override;
    std::list<std::uint32_t> getTargets() const override { return {m_from, m_to}; }

protected:
    std::uint32_t m_from;
    std::uint32_t m_to;
};

// The ease-in-out curve (1 - cos(pi x)) / 2 over 0..4096, from the sine table.
X<int, 12u> turnIntoSmoothPercent(X<int, 12u> x);

class SmoothCameraTransition : public LinearCameraTransition {
public:
    using LinearCameraTransition::LinearCameraTransition;
    bool update() override;
};

// Paused until told which way to go; each go call runs the whole period.
class ReversibleSmoothCameraTransition : public SmoothCameraTransition {
public:
    ReversibleSmoothCameraTransition(std::uint32_t from, std::uint32_t to, timer::Milliseconds duration);
    bool update() override;
    void goForward();
    void goBackward();

private:
    std::uint8_t m_forward = 1;
};

class CameraTransitionCreator {
public:
    virtual ~CameraTransitionCreator() = default;
    virtual boost::weak_ptr<BaseCameraTransition> create() = 0;
};

// Creates another transition when its delay is up. Concrete kinds name their targets.
class DelayedCameraTransition : public TimedCameraTransition {
public:
    DelayedCameraTransition(boost::shared_ptr<CameraTransitionCreator> creator, timer::Milliseconds delay)
        : TimedCameraTransition(delay), m_creator(std::move(creator))
    {}
    void whenTimerDone() override;

private:
    boost::shared_ptr<CameraTransitionCreator> m_creator;
};

struct CameraFocus {
    std::uint32_t key;
    std::uint32_t vectorId;
    X<int, 12u> p0, p1, p2, p3; // the entry's current weight curve
};

// The cubic Bezier P0(1-u)^3 + 3P1u(1-u)^2 + 3P2u^2(1-u) + P3u^3 at u = t/4096,
// extrapolated outside 0..4096.
X<int, 12u> focusBezier(const CameraFocus& focus, X<int, 12u> t);

// Moves the weight among many targets along cubic curves.
class CameraFocusSwitchTransition : public TimedCameraTransition {
public:
    CameraFocusSwitchTransition();
    bool update() override;
    std::list<std::uint32_t> getTargets() const override;

    void add(std::uint32_t key, std::uint32_t vectorId);
    void add(std::uint32_t key, const boost::weak_ptr<BaseCameraPoint>& point);
    void add(std::uint32_t key, const boost::weak_ptr<BaseCameraTransition>& transition);
    void snapTo(std::uint32_t key);
    void focusOn(std::uint32_t key, timer::Milliseconds duration);

    const std::list<CameraFocus>& getFocusList() const { return m_focus; }
    std::uint32_t getCurrentId() const { return m_currentId; }
    bool isSettled() const { return m_settled != 0; }

private:
    std::list<CameraFocus> m_focus;
    std::uint32_t m_currentId = 0;
    std::int32_t m_settled = 1;
};

// Holds every listed id at full weight.
class CollectionTransition : public BaseCameraTransition {
public:
    explicit CollectionTransition(std::list<std::uint32_t> ids) : m_ids(std::move(ids)) {}
    bool update() override;
    std::list<std::uint32_t> getTargets() const override { return m_ids; }

private:
    std::list<std::uint32_t> m_ids;
};

// A blend whose position the owner writes into `drive` (clamped to 0..4096).
class DrivenCameraTransition : public BaseCameraTransition {
public:
    DrivenCameraTransition(std::uint32_t from, std::uint32_t to) : m_from(from), m_to(to) {}
    bool update() override;
    std::list<std::uint32_t> getTargets() const override { return {m_from, m_to}; }

    Fx drive;

private:
    std::uint32_t m_from;
    std::uint32_t m_to;
};

} // namespace dslib
