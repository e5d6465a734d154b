#pragma once
// Row-major matrices of 20.12 values. Vectors are row vectors (v x M); in the
// 4x3 form row 3 is the translation.

#include <string>

#include "dslib/core/Box.h"
#include "dslib/core/FixedPoint.h"
#include "dslib/core/Vector.h"

namespace dslib {

struct Matrix22 {
    X<int, 12u> m[2][2];
    static const Matrix22 IDENTITY;
    std::string toString() const;
};

struct Matrix33 {
    X<int, 12u> m[3][3];
    static const Matrix33 IDENTITY;
    std::string toString() const;
};

struct Matrix43 {
    X<int, 12u> m[4][3];
    static const Matrix43 IDENTITY;
    std::string toString() const;
};

struct Matrix44 {
    X<int, 12u> m[4][4];
    static const Matrix44 IDENTITY;

    // Gauss-Jordan inverse in place: 0 on success, -1 when singular (the
    // matrix then holds a partly reduced result).
    int inverse();
    // Perspective projection from the sine and cosine of half the vertical
    // field of view.
    void _setPerspectiveW(int sin, int cos, int aspect, int nearZ, int farZ, int scale, int offset);
    // Kept for the 3D code, which does not rely on them: the zero vector, and
    // a box whose two corners are the translation row.
    basic_uVector<int> transform(const basic_uVector<int>& v) const;
    basic_uBox<int> transform(const basic_uBox<int>& box) const;
    std::string toString() const;
};

} // namespace dslib
