#pragma once
// 20.12 fixed-point number: raw / 4096. Products shift the 64-bit product right
// by 12 (towards minus infinity); quotients go through the divider and
// truncate towards zero. Overflow wraps in 32 bits.

#include <cstdint>

void X_Warning(const char* text);

template <typename T, unsigned F>
class X {
public:
    static constexpr T ONE = T(1) << F;

    constexpr X() : m_raw(0) {}
    // From a whole number.
    constexpr X(int whole) : m_raw(static_cast<T>(static_cast<uint32_t>(whole) << F)) {}

    static constexpr X fromRaw(T raw)
    {
        X x;
        x.m_raw = raw;
        return x;
    }
    static constexpr X fromFloat(double value) { return fromRaw(static_cast<T>(value * double(ONE))); }

    constexpr T raw() const { return m_raw; }
    constexpr void setRaw(T raw) { m_raw = raw; }
    // Whole-unit part, rounded towards minus infinity.
    constexpr T toInt() const { return m_raw >> F; }
    constexpr float toFloat() const { return float(m_raw) * (1.0f / float(ONE)); }

    constexpr X operator-() const { return fromRaw(static_cast<T>(0u - static_cast<uint32_t>(m_raw))); }
    constexpr X operator+() const { return *this; }

    friend constexpr X operator+(X a, X b)
    {
        return fromRaw(static_cast<T>(static_cast<uint32_t>(a.m_raw) + static_cast<uint32_t>(b.m_raw)));
    }
    friend constexpr X operator-(X a, X b)
    {
        return fromRaw(static_cast<T>(static_cast<uint32_t>(a.m_raw) - static_cast<uint32_t>(b.m_raw)));
    }
    friend constexpr X operator*(X a, X b) { return fromRaw(mulRaw(a.m_raw, b.m_raw)); }
    friend X operator/(X a, X b) { return fromRaw(divRaw(a.m_raw, b.m_raw)); }

    X& operator+=(X o) { return *this = *this + o; }
    X& operator-=(X o) { return *this = *this - o; }
    X& operator*=(X o) { return *this = *this * o; }
    X& operator/=(X o) { return *this = *this / o; }

    friend constexpr bool operator==(X a, X b) { return a.m_raw == b.m_raw; }
    friend constexpr auto operator<=>(X a, X b) { return a.m_raw <=> b.m_raw; }

    // The 64-bit product shifted right by F, rounded towards minus infinity.
    static constexpr T mulRaw(T a, T b) { return static_cast<T>((int64_t(a) * int64_t(b)) >> F); }
    // The 64-bit product plus one half, shifted right by F (round to nearest).
    static constexpr T mulRawRounded(T a, T b)
    {
        return static_cast<T>((int64_t(a) * int64_t(b) + (int64_t(1) << (F - 1))) >> F);
    }
    // (a << F) / b through the divider; see divRaw in FixedPoint.cpp.
    static T divRaw(T a, T b);

private:
    T m_raw;
};

// The out-of-line members are instantiated for X<int, 12u> in FixedPoint.cpp.

// The same 20.12 format for code that keeps plain 32-bit raws (layouts,
// sprites, effects, the side-view world): one name for each conversion and
// product, so no file writes its own shift or its own rounding.
namespace fx {

inline constexpr int SHIFT = 12;
// 1.0 and 0.5 as raws.
inline constexpr std::int32_t ONE = std::int32_t(1) << SHIFT;
inline constexpr std::int32_t HALF = ONE / 2;

// Whole pixels to a raw, wrapping in 32 bits like the device's shifts.
constexpr std::int32_t fromPixels(std::int32_t whole)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole) << SHIFT);
}
// A raw to whole pixels, rounding towards minus infinity.
constexpr std::int32_t toPixels(std::int32_t raw)
{
    return raw >> SHIFT;
}
// A raw to the nearest whole pixel (halves round up).
constexpr std::int32_t toPixelsRounded(std::int32_t raw)
{
    return static_cast<std::int32_t>((std::int64_t(raw) + HALF) >> SHIFT);
}

// Whole pixels to a raw and back in 64 bits, for spans that may pass the
// 32-bit range.
constexpr std::int64_t fromPixels64(std::int64_t whole)
{
    return whole * ONE;
}
constexpr std::int64_t toPixels64(std::int64_t raw)
{
    return raw >> SHIFT;
}

// The full product of two raws (24 fraction bits) in 64 bits, wrapping on
// overflow like the device's multiplier instead of trapping.
constexpr std::int64_t product64(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// A product of raws, or a sum of such products (24 fraction bits), brought
// back to a raw: rounded to nearest, halves up. `roundProduct` keeps the low
// 32 bits.
constexpr std::int64_t roundProduct64(std::int64_t product)
{
    return (product + HALF) >> SHIFT;
}
constexpr std::int32_t roundProduct(std::int64_t product)
{
    return static_cast<std::int32_t>(roundProduct64(product));
}
// The same brought back rounding towards minus infinity, as `mul` does.
constexpr std::int64_t floorProduct64(std::int64_t product)
{
    return product >> SHIFT;
}

// Products of two raws, formed in 64 bits. `mul` rounds towards minus
// infinity; `mulRounded` adds one half first (round to nearest). The 32-bit
// forms keep the low 32 bits of the result, as the device's registers do.
constexpr std::int64_t mul64(std::int64_t a, std::int64_t b)
{
    return (a * b) >> SHIFT;
}
constexpr std::int64_t mulRounded64(std::int64_t a, std::int64_t b)
{
    return roundProduct64(a * b);
}
constexpr std::int32_t mul(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int32_t>(mul64(a, b));
}
constexpr std::int32_t mulRounded(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int32_t>(mulRounded64(a, b));
}

// (a << 12) / b in 64 bits, truncating towards zero; b must not be 0.
constexpr std::int64_t div64(std::int64_t a, std::int64_t b)
{
    return (a * ONE) / b;
}
constexpr std::int32_t div(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int32_t>(div64(a, b));
}

constexpr float toFloat(std::int32_t raw)
{
    return float(raw) * (1.0f / float(ONE));
}

} // namespace fx
