// The quad tests that are written twice, with SSE2 and one number at a
// time, give the stated answer and the same answer as each other, for the
// edge cases and for random inputs (NaN and the 32768 limit among them).
#include "dslib/render/QuadMath.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace quad_math_test {

namespace {

using dslib::CommandVertex;
namespace plain = dslib::quadmath::plain;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Writes the four numbers out for a failure message, so that a disagreement on random input shows
// the input that caused it.
std::string text(const float f[4])
{
    std::ostringstream s;
    s << f[0] << ", " << f[1] << ", " << f[2] << ", " << f[3];
    return s.str();
}

// Both paths' answers (the plain one alone where there is no SSE2).
bool wholeAndSmallAgreeing(const float f[4])
{
    const bool answer = plain::wholeAndSmall(f);
#if defined(__SSE2__)
    EXPECT_EQ(answer, dslib::quadmath::sse2::wholeAndSmall(f)) << "the two paths differ on " << text(f);
#endif
    return answer;
}

// The caller's box receives the plain path's result. The boxes are compared only when both paths
// say there is one, so what a path leaves behind after a refusal does not matter.
bool pixelBoxAgreeing(const std::vector<CommandVertex>& v, int width, int height, std::array<int, 4>& box)
{
    box = {-1, -1, -1, -1};
    const bool answer = plain::pixelBox(v.data(), unsigned(v.size()), width, height, box.data());
#if defined(__SSE2__)
    std::array<int, 4> other = {-1, -1, -1, -1};
    const bool otherAnswer = dslib::quadmath::sse2::pixelBox(v.data(), unsigned(v.size()), width, height, other.data());
    EXPECT_EQ(answer, otherAnswer) << "the two paths differ on whether there is a box";
    if (answer && otherAnswer) {
        EXPECT_EQ(box, other) << "the two paths give different boxes";
    }
#endif
    return answer;
}

bool sameWordsAgreeing(const std::int32_t* a, const std::int32_t* b, int count)
{
    const bool answer = plain::sameWords(a, b, count);
#if defined(__SSE2__)
    EXPECT_EQ(answer, dslib::quadmath::sse2::sameWords(a, b, count)) << "the two paths differ";
#endif
    return answer;
}

// A vertex with just a position; its other fields are zero.
CommandVertex at(float x, float y)
{
    return CommandVertex{x, y, 0, 0, 0, 0, 0, 0, 0};
}

} // namespace

TEST(QuadMath, WholeAndSmallNumbers)
{
    // The limit is exclusive on both sides: 32767 and -32767 pass, 32768 and -32768 do not. The
    // refused numbers stand in different places, covering all four between them, so a path that
    // skips one place gives a wrong answer.
    struct Case {
        const char* name;
        std::array<float, 4> f;
        bool answer;
    } cases[] = {
        {"whole numbers", {0, -3, 319, 32767}, true},
        {"-32767", {-32767, 0, 0, 0}, true},
        {"a half", {0, 0.5f, 0, 0}, false},
        {"a quarter below 0", {0, 0, -0.25f, 0}, false},
        {"32768", {0, 0, 0, 32768}, false},
        {"-32768", {-32768, 0, 0, 0}, false},
        {"not a number", {0, 0, kNaN, 0}, false},
        {"infinite", {kInfinity, 0, 0, 0}, false},
        {"far beyond an int", {0, 3e10f, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.answer, wholeAndSmallAgreeing(c.f.data()));
    }
}

TEST(QuadMath, PixelBoxesOutToWholePixelsInsideTheView)
{
    // A box is left, top, right, bottom. The low sides round down and the high sides up, so 10.5
    // to 41.5 becomes 10 to 42, and the result is then cut to the 320 x 240 view. Vertices wholly
    // outside still give a known box, but an empty one: -90 to -20.5 ends as 0 to 0.
    struct Case {
        const char* name;
        std::vector<CommandVertex> v;
        bool known;
        std::array<int, 4> box;
    } cases[] = {
        {"on whole pixels", {at(10, 20), at(42, 20), at(10, 52), at(42, 52)}, true, {10, 20, 42, 52}},
        {"between pixels: out to whole ones", {at(10.5f, 20.25f), at(41.5f, 51.75f)}, true, {10, 20, 42, 52}},
        {"one vertex", {at(7.5f, 8)}, true, {7, 8, 8, 8}},
        {"past the view's edges: cut to it", {at(-40.5f, -3), at(400, 300)}, true, {0, 0, 320, 240}},
        {"wholly left of the view", {at(-90, 10), at(-20.5f, 30)}, true, {0, 10, 0, 30}},
        {"wholly below the view", {at(10, 250), at(30, 260)}, true, {10, 240, 30, 240}},
        {"a vertex at 32768", {at(0, 0), at(32768, 10)}, false, {}},
        {"a vertex at -32768", {at(0, -32768), at(10, 10)}, false, {}},
        {"a vertex not a number", {at(0, 0), at(kNaN, 10), at(5, 5)}, false, {}},
        {"the first vertex not a number", {at(kNaN, kNaN), at(5, 5)}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<int, 4> box;
        ASSERT_EQ(c.known, pixelBoxAgreeing(c.v, 320, 240, box));
        // A refused case has no box to compare, which is why its expected box is left blank.
        if (c.known) {
            EXPECT_EQ(c.box, box);
        }
    }
}

TEST(QuadMath, SameWordsTellsAnyDifferingBit)
{
    std::int32_t a[24] = {}, b[24] = {};
    // The words run from -5000 to 17471, so both signs occur and no two are alike.
    for (int i = 0; i < 24; ++i)
        a[i] = b[i] = i * 977 - 5000;
    EXPECT_TRUE(sameWordsAgreeing(a, b, 24));
    for (int i = 0; i < 24; ++i)
        for (const std::int32_t bit : {1, 1 << 15, std::int32_t(0x80000000u)}) {
            // Flips the lowest bit, bit 15 and the sign bit of each word in turn. The second XOR
            // puts the word back, so a check sees exactly one differing bit.
            b[i] ^= bit;
            EXPECT_FALSE(sameWordsAgreeing(a, b, 24)) << "word " << i << ", bit " << bit;
            b[i] ^= bit;
        }
}

// Random inputs near the edges the tests turn on: whole and part numbers,
// numbers about the 32768 limit and the view's sides, now and then NaN.
TEST(QuadMath, BothPathsAgreeOnRandomInputs)
{
    // The fixed seed gives the same engine output on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Adds a part and a whole offset of -32 to 31 to one of the edge values. 32767 + 1 + 0, for
    // example, lands exactly on the 32768 limit. About one number in fifty is NaN.
    const auto number = [&]() -> float {
        const float near[] = {0, 1, 240, 320, 32767, 32768, -32768, -32767};
        const float base = near[random() % 8] * (random() % 2 ? 1.0f : -1.0f);
        const float parts[] = {0, 0.5f, 0.25f, -0.75f, 1, -1};
        return random() % 50 == 0 ? kNaN : base + parts[random() % 6] + float(int(random() % 64) - 32);
    };
    int known = 0;
    for (int round = 0; round < 4000; ++round) {
        float f[4];
        for (float& x : f)
            x = number();
        // The answer is dropped on purpose: the comparison of the two paths happens inside the
        // helper.
        wholeAndSmallAgreeing(f);
        std::vector<CommandVertex> v(1 + random() % 6);
        // About two coordinates in three are ordinary ones, x from -100 to 299.5 in halves and y
        // from -50 to 99.75 in quarters. With edge values alone, few vertex lists would have a
        // box.
        for (CommandVertex& c : v)
            c = at(random() % 3 ? float(int(random() % 800) - 200) / 2 : number(),
                   random() % 3 ? float(int(random() % 600) - 200) / 4 : number());
        std::array<int, 4> box;
        known += pixelBoxAgreeing(v, 320, 240, box);
    }
    // Checks the test itself: if nearly all 4000 lists were refused, the boxes would hardly have
    // been compared.
    EXPECT_GT(known, 400) << "few boxes were known: the inputs reach little";
}

} // namespace quad_math_test
