#pragma once
// Small maths services: random numbers, Bezier evaluation, the easing curve of
// the smart move effect and the engine's CRC-32 table.

#include <cstdint>

#include "dslib/core/FixedPoint.h"

namespace dslib {

struct BezierPoint {
    int x;
    int y;
};

class Math {
public:
    // rand() unchanged for n == 0, else rand() modulo n (unsigned).
    static unsigned int rand(unsigned int n);

    // Quadratic and cubic Bezier points; t runs from 0 to 4096.
    static BezierPoint bezier(const BezierPoint& p0, const BezierPoint& p1, const BezierPoint& p2, int t);
    static BezierPoint bezier(const BezierPoint& p0, const BezierPoint& p1, const BezierPoint& p2,
                              const BezierPoint& p3, int t);

    // Cubic easing with control values 1.0, w1, w2 and 0, falling from 4096 to 0.
    static X<int, 12u> bezierPercentageDecrease(X<int, 12u> w1, X<int, 12u> w2, X<int, 12u> t);
    static X<int, 12u> bezierPercentageIncrease(X<int, 12u> w1, X<int, 12u> w2, X<int, 12u> t);

    static void initCRC32Table();

    static uint32_t g_crc32Table[256];
};

} // namespace dslib
