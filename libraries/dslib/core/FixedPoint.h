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

    static constexpr X fromRaw(T raw) { X x; x.m_raw = raw; return x; }
    static constexpr X fromFloat(double value) { return fromRaw(static_cast<T>(value * double(ONE))); }

    constexpr T raw() const { return m_raw; }
    constexpr void setRaw(T raw) { m_raw = raw; }
    // Whole-unit part, rounded towards minus infinity.
    constexpr T toInt() const { return m_raw >> F; }
    constexpr float toFloat() const { return float(m_raw) * (1.0f / float(ONE)); }

    constexpr X operator-() const { return fromRaw(static_cast<T>(0u - static_cast<uint32_t>(m_raw))); }
    constexpr X operator+() const { return *this; }

    friend constexpr X operator+(X a, X b) { return fromRaw(static_cast<T>(static_cast<uint32_t>(a.m_raw) + static_cast<uint32_t>(b.m_raw))); }
    friend constexpr X operator-(X a, X b) { return fromRaw(static_cast<T>(static_cast<uint32_t>(a.m_raw) - static_cast<uint32_t>(b.m_raw))); }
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
    static constexpr T mulRawRounded(T a, T b) { return static_cast<T>((int64_t(a) * int64_t(b) + (int64_t(1) << (F - 1))) >> F); }
    // (a << F) / b through the divider; see divRaw in FixedPoint.cpp.
    static T divRaw(T a, T b);

private:
    T m_raw;
};

// The out-of-line members are instantiated for X<int, 12u> in FixedPoint.cpp.
