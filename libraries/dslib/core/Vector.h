#pragma once
// Three-component 20.12 vectors. basic_sVector serves screen work (its text
// form shows whole units), basic_uVector 3D maths (its text form shows
// decimals); both share the layout and the length operations.

#include <string>

#include "dslib/core/FixedPoint.h"

namespace dslib {

template <typename T>
class basic_Vector {
public:
    typedef X<T, 12u> value_type;

    value_type x, y, z;

    constexpr basic_Vector() : x(), y(), z() {}
    constexpr basic_Vector(value_type x_, value_type y_, value_type z_ = value_type()) : x(x_), y(y_), z(z_) {}
    static constexpr basic_Vector fromRaw(T x_, T y_, T z_ = 0)
    {
        return basic_Vector(value_type::fromRaw(x_), value_type::fromRaw(y_), value_type::fromRaw(z_));
    }

    // Integer square root (rounded down) of the 64-bit sum of squares.
    value_type getLen() const;
    // Scales to length 1.0; each component becomes c * 4096 / length, rounded
    // towards minus infinity. A zero vector stays zero.
    void normalize();
    // Scales to the given length (20.12); a zero vector stays zero.
    void setLen(T length);
    // "<x,y,z>" of the raw values.
    std::string toString() const;

    friend constexpr bool operator==(const basic_Vector& a, const basic_Vector& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
};

template <typename T>
class basic_sVector : public basic_Vector<T> {
public:
    typedef X<T, 12u> value_type;
    using basic_Vector<T>::basic_Vector;
    constexpr basic_sVector() = default;
    constexpr basic_sVector(const basic_Vector<T>& v) : basic_Vector<T>(v) {}
    static constexpr basic_sVector fromRaw(T x_, T y_, T z_ = 0) { return basic_Vector<T>::fromRaw(x_, y_, z_); }

    // "<x,y,z>" of the whole-unit parts.
    std::string toString() const;

    friend constexpr basic_sVector operator+(const basic_sVector& a, const basic_sVector& b)
    {
        return basic_sVector(a.x + b.x, a.y + b.y, a.z + b.z);
    }
    friend constexpr basic_sVector operator-(const basic_sVector& a, const basic_sVector& b)
    {
        return basic_sVector(a.x - b.x, a.y - b.y, a.z - b.z);
    }
    constexpr basic_sVector operator-() const { return basic_sVector(-this->x, -this->y, -this->z); }
    basic_sVector& operator+=(const basic_sVector& o) { return *this = *this + o; }
    basic_sVector& operator-=(const basic_sVector& o) { return *this = *this - o; }
    // Component times a 20.12 scalar (shifted, not rounded).
    friend constexpr basic_sVector operator*(const basic_sVector& a, value_type s)
    {
        return basic_sVector(a.x * s, a.y * s, a.z * s);
    }
};

template <typename T>
class basic_uVector : public basic_Vector<T> {
public:
    typedef X<T, 12u> value_type;
    using basic_Vector<T>::basic_Vector;
    constexpr basic_uVector() = default;
    constexpr basic_uVector(const basic_Vector<T>& v) : basic_Vector<T>(v) {}
    static constexpr basic_uVector fromRaw(T x_, T y_, T z_ = 0) { return basic_Vector<T>::fromRaw(x_, y_, z_); }

    // "<x,y,z>" of the values as decimals.
    std::string toString() const;

    friend constexpr basic_uVector operator+(const basic_uVector& a, const basic_uVector& b)
    {
        return basic_uVector(a.x + b.x, a.y + b.y, a.z + b.z);
    }
    friend constexpr basic_uVector operator-(const basic_uVector& a, const basic_uVector& b)
    {
        return basic_uVector(a.x - b.x, a.y - b.y, a.z - b.z);
    }
    constexpr basic_uVector operator-() const { return basic_uVector(-this->x, -this->y, -this->z); }
    basic_uVector& operator+=(const basic_uVector& o) { return *this = *this + o; }
    basic_uVector& operator-=(const basic_uVector& o) { return *this = *this - o; }
    friend constexpr basic_uVector operator*(const basic_uVector& a, value_type s)
    {
        return basic_uVector(a.x * s, a.y * s, a.z * s);
    }
};

extern const basic_sVector<int> VECTOR_ZERO;
extern const basic_sVector<int> VECTOR_ONES;
extern const basic_sVector<int> VECTOR_UNIT_X;
extern const basic_sVector<int> VECTOR_UNIT_Y;
extern const basic_sVector<int> VECTOR_UNIT_Z;

// A plane: normal (x, y, z) and offset, all 20.12.
struct Plane {
    X<int, 12u> x, y, z;
    X<int, 12u> offset;
};

// Shared by the vector, matrix and ray code.
namespace fixedmath {
// Integer square root of a 64-bit value, rounded down (32 result bits).
uint32_t isqrt64(uint64_t value);
// c * 2^32 / length truncated, then shifted right by 20; 0 for a zero length.
int normalizedComponent(int c, uint32_t length);
} // namespace fixedmath

} // namespace dslib
