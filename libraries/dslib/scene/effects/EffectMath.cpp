/*
 * Does the frame-fraction, quotient and vector arithmetic of the stepped effects on raw 20.12
 * integers, widening to 64 bits wherever a difference or product could outgrow 32.
 */
#include "dslib/scene/effects/EffectMath.h"

#include "dslib/core/EffectObject.h"

namespace dslib {
namespace effectmath {

bool degenerateRange(unsigned start, unsigned end)
{
    return end <= start || end == EffectObject::NEVER_ENDS;
}

int tweenFraction(unsigned counter, unsigned start, unsigned end)
{
    if (degenerateRange(start, end)) return fx::ONE;
    // A counter before the start counts as nothing done; the bare unsigned difference would wrap
    // to a huge number.
    const std::uint64_t done = counter >= start ? std::uint64_t(counter - start) : 0;
    return fx::div(std::int64_t(done), std::int64_t(end - start));
}

std::int64_t quotient(std::int64_t a, std::int64_t b)
{
    if (b == 0) return 0;
    const std::int64_t n = a * fx::ONE;
    std::int64_t q = n / b;
    // Division truncates toward zero, so an inexact negative result is lowered by one to reach the
    // floor: a = -1, b = 3 gives n = -4096, q = -1365, then -1366.
    if ((n % b != 0) && ((n < 0) != (b < 0))) --q;
    return q;
}

int length(const Vec& v)
{
    return v.getLen().raw();
}

Vec scaled(const Vec& v, std::int64_t factor)
{
    return vec(fx::mulRounded(v.x.raw(), factor), fx::mulRounded(v.y.raw(), factor), fx::mulRounded(v.z.raw(), factor));
}

Vec lerp(const Vec& a, const Vec& b, int f)
{
    return vec(add(a.x.raw(), fx::mulRounded(f, std::int64_t(b.x.raw()) - a.x.raw())),
               add(a.y.raw(), fx::mulRounded(f, std::int64_t(b.y.raw()) - a.y.raw())),
               add(a.z.raw(), fx::mulRounded(f, std::int64_t(b.z.raw()) - a.z.raw())));
}

} // namespace effectmath
} // namespace dslib
