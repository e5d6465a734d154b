#pragma once
// An integer kept in the half-open range [MIN, MAX). The report hooks exist for
// debugging builds and do nothing here.

namespace dslib {

namespace rangedInt {
void reportSignedOutOfBounds(long long oldValue, long long newValue, long long min, long long max, int tag);
void reportUnsignedOutOfBounds(unsigned long long oldValue, unsigned long long newValue, unsigned long long min,
                               unsigned long long max, int tag);
} // namespace rangedInt

template <typename T, T MIN, T MAX, int TAG>
class Ranged {
public:
    constexpr Ranged() : m_value(MIN) {}
    constexpr Ranged(T value) : m_value(value) { checkBounds(); }

    // Copies without a check: the source is already in range.
    Ranged& operator=(const Ranged& other) = default;
    Ranged& operator=(T value)
    {
        m_value = value;
        checkBounds();
        return *this;
    }

    constexpr operator T() const { return m_value; }
    constexpr T get() const { return m_value; }

    // Below MIN becomes MIN; MAX or above becomes MAX - 1.
    constexpr void checkBounds()
    {
        const T old = m_value;
        if (m_value < MIN)
            m_value = MIN;
        else if (m_value >= MAX)
            m_value = MAX - 1;
        else
            return;
        report(old, m_value);
    }

private:
    static void report(T oldValue, T newValue)
    {
        if constexpr (T(-1) < T(0))
            rangedInt::reportSignedOutOfBounds(oldValue, newValue, MIN, MAX, TAG);
        else
            rangedInt::reportUnsignedOutOfBounds(oldValue, newValue, MIN, MAX, TAG);
    }

    T m_value;
};

} // namespace dslib
