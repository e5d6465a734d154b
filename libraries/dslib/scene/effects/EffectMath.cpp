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
    if (degenerateRange(start, end)) return 4096;
    const std::uint64_t done = counter >= start ? std::uint64_t(counter - start) : 0;
    return static_cast<int>((done << 12) / std::uint64_t(end - start));
}

std::int64_t quotient(std::int64_t a, std::int64_t b)
{
    if (b == 0) return 0;
    const std::int64_t n = a * 4096;
    std::int64_t q = n / b;
    if ((n % b != 0) && ((n < 0) != (b < 0))) --q;
    return q;
}

int length(const Vec& v)
{
    const std::int64_t x = v.x.raw(), y = v.y.raw(), z = v.z.raw();
    // Each square fits in 63 bits; their sum in 64 unsigned bits.
    return static_cast<int>(fixedmath::isqrt64(std::uint64_t(x * x) + std::uint64_t(y * y) + std::uint64_t(z * z)));
}

Vec scaled(const Vec& v, std::int64_t factor)
{
    return vec(rounded(v.x.raw(), factor), rounded(v.y.raw(), factor), rounded(v.z.raw(), factor));
}

Vec lerp(const Vec& a, const Vec& b, int f)
{
    return vec(add(a.x.raw(), rounded(f, std::int64_t(b.x.raw()) - a.x.raw())),
               add(a.y.raw(), rounded(f, std::int64_t(b.y.raw()) - a.y.raw())),
               add(a.z.raw(), rounded(f, std::int64_t(b.z.raw()) - a.z.raw())));
}

} // namespace effectmath
} // namespace dslib
