/*
 * Turns elapsed time, or a value set by the owner, into the weights that camera transitions hand
 * to their targets. The timed kinds read percentElapsed; the blending ones shape it with a
 * straight line, a cosine or Bezier curves and pass the results to setPercent, which forwards them
 * to the camera manager in the service table. A timer callback pins the percent at full when the
 * period ends, so a last update can hand out the final weights before it returns false or settles.
 */
#include "dslib/threed/camera/CameraTransition.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/SinCosTable.h"
#include "dslib/threed/camera/CameraManager.h"
#include "dslib/threed/camera/CameraPoint.h"

#include <algorithm>

namespace dslib {

namespace {

using Fx = X<int, 12u>;

CameraManager* manager()
{
    return theDSLib ? theDSLib->cameraManager : nullptr;
}

} // namespace

void BaseCameraTransition::setPercent(const std::uint32_t& target, const Fx& value)
{
    if (CameraManager* m = manager()) m->setPercent(target, value, id);
}

// ---- timed ----

timer::Milliseconds TimedCameraTransition::clampDuration(timer::Milliseconds duration)
{
    return timer::Milliseconds(std::clamp(duration.value, MIN_DURATION_MS, MAX_DURATION_MS));
}

TimedCameraTransition::TimedCameraTransition(timer::Milliseconds duration) : m_duration(clampDuration(duration))
{
    m_timer = timer::create(&TimedCameraTransition::timerCallback, this, m_duration, timer::FREEZABLE, timer::ONCE);
    m_timer->set();
}

TimedCameraTransition::~TimedCameraTransition()
{
    // The timer may outlive us through another handle: it must not call back into a dead transition.
    m_timer->clearWithClearPause(true);
    m_timer->setAssociatedData(nullptr);
}

void TimedCameraTransition::timerCallback(void* data)
{
    // Null once the destructor has detached the data, so a late callback does nothing.
    if (data) static_cast<TimedCameraTransition*>(data)->whenTimerDone();
}

void TimedCameraTransition::whenTimerDone()
{
    // percentElapsed returns the cached value once the timer is no longer scheduled, so full has
    // to be stored here for update to see the end. Overrides must call this too.
    m_cachedPercent = Fx::fromRaw(fx::ONE);
}

Fx TimedCameraTransition::percentElapsed()
{
    const bool frozen = theDSLib && theDSLib->timers && theDSLib->timers->areFrozen();
    if (!m_timer->isScheduled() || (m_timer->isFreezable() && frozen)) return m_cachedPercent;
    const std::uint32_t elapsed = m_timer->getPeriod().value - m_timer->getTimeUntil().value;
    const std::int32_t elapsed12 = fx::fromPixels(static_cast<std::int32_t>(elapsed));
    const std::int32_t duration12 = fx::fromPixels(static_cast<std::int32_t>(m_duration.value));
    // 250 ms into a period of 1000 ms gives 1024. The product needs 64 bits, and the minimum
    // duration of 1 ms keeps the divisor from being zero.
    m_cachedPercent =
        Fx::fromRaw(static_cast<std::int32_t>((static_cast<std::int64_t>(elapsed12) * fx::ONE) / duration12));
    return m_cachedPercent;
}

bool TimedCameraTransition::update()
{
    return percentElapsed().raw() < fx::ONE;
}

// ---- linear, smooth, reversible ----

bool LinearCameraTransition::update()
{
    const Fx p = percentElapsed();
    // At a quarter of the period the weights are 3072 and 1024, adding up to 4096. The closing
    // update sets 0 and 4096 before it returns false.
    setPercent(m_from, Fx::fromRaw(fx::ONE - p.raw()));
    setPercent(m_to, p);
    return p.raw() < fx::ONE;
}

Fx turnIntoSmoothPercent(Fx x)
{
    // The table holds sine and cosine pairs for a turn of 4096 steps, so halving x maps 0..4096
    // onto half a turn: 2048 gives index 1024, cosine 0 and a result of 2048; 4096 gives index
    // 2048, cosine -4096 and a result of 4096.
    const unsigned index = static_cast<unsigned>(x.raw() >> 1) & 0xFFF;
    const int cosine = SinCosTable16[index * 2 + 1];
    return Fx::fromRaw((fx::ONE - cosine) / 2);
}

bool SmoothCameraTransition::update()
{
    const Fx p = percentElapsed();
    const Fx s = turnIntoSmoothPercent(p);
    setPercent(m_from, Fx::fromRaw(fx::ONE - s.raw()));
    setPercent(m_to, s);
    // The plain percent decides the end, since the flattened curve can round to 4096 before the
    // time is up.
    return p.raw() < fx::ONE;
}

ReversibleSmoothCameraTransition::ReversibleSmoothCameraTransition(std::uint32_t from, std::uint32_t to,
                                                                   timer::Milliseconds duration)
    : SmoothCameraTransition(from, to, duration)
{
    // The base constructor has already started the timer; it is held here until a go call sets it
    // again.
    m_timer->pause();
}

bool ReversibleSmoothCameraTransition::update()
{
    const Fx s = turnIntoSmoothPercent(percentElapsed());
    // Backward mirrors the curve: with s at 1024, m_to gets 3072. The update returns true even
    // after a full run, so the transition stays registered for the next go call.
    const Fx to = m_forward ? s : Fx::fromRaw(fx::ONE - s.raw());
    setPercent(m_to, to);
    setPercent(m_from, Fx::fromRaw(fx::ONE - to.raw()));
    return true;
}

void ReversibleSmoothCameraTransition::goForward()
{
    m_timer->set();
    m_forward = 1;
}

void ReversibleSmoothCameraTransition::goBackward()
{
    m_timer->set();
    m_forward = 0;
}

// ---- delayed ----

void DelayedCameraTransition::whenTimerDone()
{
    // The base call after create marks the delay as full, which makes the next update return false
    // so that the manager drops this transition.
    if (m_creator) m_creator->create();
    TimedCameraTransition::whenTimerDone();
}

// ---- focus switch ----

Fx focusBezier(const CameraFocus& e, Fx tFx)
{
    const std::int32_t t = tFx.raw();
    const std::int32_t s = fx::ONE - t;
    std::int32_t sum = 0;
    auto add = [&sum](std::int32_t term) {
        sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) + static_cast<std::uint32_t>(term));
    };
    if (e.p0.raw()) add(fx::mul(fx::mul(fx::mul(s, s), s), e.p0.raw()));
    // 12288 is 3.0 in 20.12. With p0 and p1 at 0, p2 and p3 at 4096 and t at 2048, this term gives
    // 0, the p2 term 1536 and the p3 term 512, so the weight is 2048.
    if (e.p1.raw()) add(fx::mul(fx::mul(fx::mul(fx::mul(s, 12288), s), t), e.p1.raw()));
    if (e.p2.raw()) add(fx::mul(fx::mul(fx::mul(fx::mul(s, 12288), t), t), e.p2.raw()));
    if (e.p3.raw()) add(fx::mul(fx::mul(fx::mul(t, t), t), e.p3.raw()));
    return Fx::fromRaw(sum);
}

CameraFocusSwitchTransition::CameraFocusSwitchTransition() : TimedCameraTransition(timer::Seconds(1))
{
    // The one second only serves construction: a new switch is settled, and focusOn starts the
    // timer with the real duration.
    m_timer->clearWithClearPause(true);
}

void CameraFocusSwitchTransition::add(std::uint32_t key, std::uint32_t vectorId)
{
    // The zero curve gives a new entry no weight in a switch already running. The manager is told
    // because the list of targets has grown.
    m_focus.push_back(CameraFocus{key, vectorId, Fx(), Fx(), Fx(), Fx()});
    if (CameraManager* m = manager()) m->markTransitionsChanged();
}

void CameraFocusSwitchTransition::add(std::uint32_t key, const boost::weak_ptr<BaseCameraPoint>& point)
{
    // The id is copied now and not looked up again, so the point has to be registered before it is
    // added. An expired pointer adds nothing.
    if (boost::shared_ptr<BaseCameraPoint> held = point.lock()) add(key, held->getVectorId());
}

void CameraFocusSwitchTransition::add(std::uint32_t key, const boost::weak_ptr<BaseCameraTransition>& transition)
{
    if (boost::shared_ptr<BaseCameraTransition> held = transition.lock()) add(key, held->id);
}

void CameraFocusSwitchTransition::snapTo(std::uint32_t key)
{
    // An unknown key leaves the focus as it is. A known one also ends a running switch, since
    // update ignores the curves once settled.
    for (const CameraFocus& e : m_focus) {
        if (e.key == key) {
            m_settled = 1;
            m_currentId = e.vectorId;
            return;
        }
    }
}

void CameraFocusSwitchTransition::focusOn(std::uint32_t key, timer::Milliseconds duration)
{
    auto target = std::find_if(m_focus.begin(), m_focus.end(), [key](const CameraFocus& e) { return e.key == key; });
    if (target == m_focus.end()) return;
    const auto current = std::find_if(m_focus.begin(), m_focus.end(),
                                      [this](const CameraFocus& e) { return e.vectorId == m_currentId; });
    const timer::Milliseconds clamped = clampDuration(duration);
    if (m_settled) {
        if (target == current) return;
        for (auto it = m_focus.begin(); it != m_focus.end(); ++it) {
            // Equal pairs of control points make each curve flat at both ends: the old focus falls
            // from 4096 to 0, the target rises from 0 to 4096 and the rest stay at 0.
            const int from = it == current ? fx::ONE : 0;
            const int to = it == target ? fx::ONE : 0;
            it->p0 = it->p1 = Fx::fromRaw(from);
            it->p2 = it->p3 = Fx::fromRaw(to);
        }
    } else {
        // Each new curve starts at the entry's present weight with about its
        // present slope and ends at its new target weight.
        const Fx p = percentElapsed();
        for (auto it = m_focus.begin(); it != m_focus.end(); ++it) {
            const std::int32_t c = focusBezier(*it, p).raw();
            // 341 is about a twelfth of 4096, so d - e covers a sixth of the range and the slope
            // is 6 * (d - e). A cubic leaves its start with slope 3 * (p1 - p0), hence p1 = c + 2
            // * (d - e). For a weight rising evenly with time, d - e is 682 and p1 lies 1364 above
            // c.
            const std::int32_t d = focusBezier(*it, Fx::fromRaw(p.raw() + 341)).raw();
            const std::int32_t e = focusBezier(*it, Fx::fromRaw(p.raw() - 341)).raw();
            const int to = it == target ? fx::ONE : 0;
            it->p0 = Fx::fromRaw(c);
            it->p1 = Fx::fromRaw(c + 2 * (d - e));
            it->p2 = it->p3 = Fx::fromRaw(to);
        }
    }
    m_settled = 0;
    // Sampling of the old curves has to be finished by now. The timer and m_duration change
    // together because percentElapsed divides the elapsed time of one by the other.
    m_timer->set(clamped);
    m_duration = clamped;
    m_currentId = target->vectorId;
}

bool CameraFocusSwitchTransition::update()
{
    if (m_settled) {
        setPercent(m_currentId, Fx::fromRaw(fx::ONE));
        for (const CameraFocus& e : m_focus)
            if (e.vectorId != m_currentId) setPercent(e.vectorId, Fx());
        return true;
    }
    const Fx p = percentElapsed();
    for (const CameraFocus& e : m_focus)
        setPercent(e.vectorId, focusBezier(e, p));
    // At 4096 only the p3 term is left, so the weights just set are already the final ones and
    // settling causes no jump.
    if (p.raw() >= fx::ONE) m_settled = 1;
    // The result is ignored: a focus switch stays registered after it settles.
    TimedCameraTransition::update();
    return true;
}

std::list<std::uint32_t> CameraFocusSwitchTransition::getTargets() const
{
    std::list<std::uint32_t> ids;
    for (const CameraFocus& e : m_focus)
        ids.push_back(e.vectorId);
    return ids;
}

// ---- collection and driven ----

bool CollectionTransition::update()
{
    // Weight is not shared out here: three ids receive 4096 each.
    for (std::uint32_t target : m_ids)
        setPercent(target, Fx::fromRaw(fx::ONE));
    return true;
}

bool DrivenCameraTransition::update()
{
    // The clamped value is written back, so the owner finds it in drive and an overshoot does not
    // build up.
    drive = Fx::fromRaw(std::clamp(drive.raw(), 0, fx::ONE));
    setPercent(m_from, Fx::fromRaw(fx::ONE - drive.raw()));
    setPercent(m_to, drive);
    return true;
}

} // namespace dslib
