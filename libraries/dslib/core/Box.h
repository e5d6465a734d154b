/*
 * Boxes held as two corner vectors, with an inclusive containment test and an exact comparison.
 */
#pragma once
// Axis-aligned boxes: minimum corner, then maximum corner.

#include "dslib/core/Vector.h"

namespace dslib {

template <typename V>
class basic_Box {
public:
    V min;
    V max;

    constexpr basic_Box() = default;
    constexpr basic_Box(const V& min_, const V& max_) : min(min_), max(max_) {}

    // Whole-unit parts compared axis by axis, both edges inclusive.
    constexpr bool contains(const V& p) const
    {
        // With components of the 20.12 type X, toInt rounds down, so a maximum of 2.0 still admits
        // 2.9, and a minimum of 0 turns away -0.1. A box whose minimum exceeds its maximum on some
        // axis contains nothing.
        return min.x.toInt() <= p.x.toInt() && p.x.toInt() <= max.x.toInt() && min.y.toInt() <= p.y.toInt() &&
               p.y.toInt() <= max.y.toInt() && min.z.toInt() <= p.z.toInt() && p.z.toInt() <= max.z.toInt();
    }

    friend constexpr bool operator==(const basic_Box& a, const basic_Box& b)
    {
        return a.min == b.min && a.max == b.max;
    }
};

template <typename T>
class basic_sBox : public basic_Box<basic_sVector<T>> {
public:
    using basic_Box<basic_sVector<T>>::basic_Box;
    constexpr basic_sBox() = default;
};

template <typename T>
class basic_uBox : public basic_Box<basic_uVector<T>> {
public:
    using basic_Box<basic_uVector<T>>::basic_Box;
    constexpr basic_uBox() = default;
};

} // namespace dslib
