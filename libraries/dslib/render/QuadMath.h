#pragma once
// The few tests on quads that the draw pass and the sprites run for every
// quad of every frame, each written twice: four numbers at a time with SSE2,
// which every x86-64 machine has and the title uses, and one at a time for a
// machine without it. Both give the same answer for every input, NaN
// included; tests/dslib/render/QuadMathTest.cpp compiles both here and
// holds them to each other, so the second cannot rot unseen.

#include "dslib/render/CommandBufferGLES.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dslib::quadmath {

// How far from 0 (exclusive) a number may lie for the tests below to take it
// as a pixel position: far past any screen, and well inside int, so that the
// conversions and the differences of two stay exact.
inline constexpr float kPixelRange = 32768.0f;

namespace plain {

// Whether four numbers are all whole and less than kPixelRange from 0 (not when
// one is not a number).
inline bool wholeAndSmall(const float f[4])
{
    for (int i = 0; i < 4; ++i)
        if (!(std::abs(f[i]) < kPixelRange) || f[i] != static_cast<float>(static_cast<int>(f[i]))) return false;
    return true;
}

// The box of the first `used` vertices (at least one), out to whole pixels
// and cut to [0, width] x [0, height]: x0, y0, x1, y1. False when a vertex
// lies kPixelRange or more from 0, or is not a number.
inline bool pixelBox(const CommandVertex* vertices, unsigned used, int width, int height, int box[4])
{
    float x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
    bool inRange = true; // (false for NaN too)
    for (unsigned i = 0; i < used; ++i) {
        const CommandVertex& v = vertices[i];
        inRange = inRange && std::abs(v.x) < kPixelRange && std::abs(v.y) < kPixelRange;
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    if (!inRange) return false;
    box[0] = std::max(std::min(int(std::floor(x0)), width), 0);
    box[1] = std::max(std::min(int(std::floor(y0)), height), 0);
    box[2] = std::min(std::max(int(std::ceil(x1)), 0), width);
    box[3] = std::min(std::max(int(std::ceil(y1)), 0), height);
    return true;
}

// Whether two runs of `count` words (a multiple of four) are the same.
inline bool sameWords(const std::int32_t* a, const std::int32_t* b, int count)
{
    std::int32_t differ = 0;
    for (int i = 0; i < count; ++i)
        differ |= a[i] ^ b[i];
    return differ == 0;
}

} // namespace plain

#if defined(__SSE2__)
namespace sse2 {

inline bool wholeAndSmall(const float f[4])
{
    const __m128 v = _mm_loadu_ps(f);
    const __m128 small = _mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), v), _mm_set1_ps(kPixelRange));
    const __m128 wholes = _mm_cmpeq_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(v)), v);
    return _mm_movemask_ps(_mm_and_ps(small, wholes)) == 0xF;
}

inline bool pixelBox(const CommandVertex* vertices, unsigned used, int width, int height, int box[4])
{
    // x and y side by side: the lowest and highest of each, and whether
    // every one lies within kPixelRange of 0 (not so for NaN).
    const __m128 sign = _mm_set1_ps(-0.0f), limit = _mm_set1_ps(kPixelRange);
    const auto corner = [](const CommandVertex& v) {
        return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v.x));
    };
    __m128 low = corner(vertices[0]), high = low, small = _mm_cmpeq_ps(low, low);
    for (unsigned i = 0; i < used; ++i) {
        const __m128 p = corner(vertices[i]);
        low = _mm_min_ps(p, low);
        high = _mm_max_ps(p, high);
        small = _mm_and_ps(small, _mm_cmplt_ps(_mm_andnot_ps(sign, p), limit));
    }
    if ((_mm_movemask_ps(small) & 3) != 3) return false;
    // Out to whole pixels (x0, y0 down, x1, y1 up), then into the viewport.
    const __m128 bounds = _mm_movelh_ps(low, high);
    const __m128i whole = _mm_cvttps_epi32(bounds);
    const __m128 back = _mm_cvtepi32_ps(whole);
    const __m128i lowLanes = _mm_setr_epi32(-1, -1, 0, 0);
    const __m128i below = _mm_and_si128(_mm_castps_si128(_mm_cmpgt_ps(back, bounds)), lowLanes);
    const __m128i above = _mm_andnot_si128(lowLanes, _mm_castps_si128(_mm_cmplt_ps(back, bounds)));
    __m128i b = _mm_sub_epi32(_mm_add_epi32(whole, below), above);
    const __m128i size = _mm_setr_epi32(width, height, width, height);
    const __m128i inside = _mm_cmplt_epi32(b, size);
    b = _mm_or_si128(_mm_and_si128(inside, b), _mm_andnot_si128(inside, size));
    b = _mm_and_si128(b, _mm_cmpgt_epi32(b, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(box), b);
    return true;
}

inline bool sameWords(const std::int32_t* a, const std::int32_t* b, int count)
{
    __m128i differ = _mm_setzero_si128();
    for (int i = 0; i < count; i += 4)
        differ = _mm_or_si128(differ, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF;
}

} // namespace sse2
using namespace sse2;
#else
using namespace plain;
#endif

} // namespace dslib::quadmath
