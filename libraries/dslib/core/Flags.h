#pragma once
// A word of option bits passed by value.

namespace dslib {

template <typename T>
class Flags {
public:
    constexpr Flags(T value = 0) : m_value(value) {}
    constexpr bool isSet(T mask) const { return (m_value & mask) != 0; }
    constexpr T value() const { return m_value; }

private:
    T m_value;
};

} // namespace dslib
