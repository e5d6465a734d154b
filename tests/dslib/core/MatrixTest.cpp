/*
 * Checks the fixed-point helpers and the matrix routines built on them, where 4096 stands for 1.0.
 * Matrices are written as raw integers through fromRows and compared as raw integers through
 * expectRows, so a change in rounding by a single unit fails a test. Vectors are rows multiplied
 * from the left, which puts the translation in the last row and makes the first operand of a
 * concatenation act first. Several calls pass the same matrix as source and destination, because
 * the routines must allow that.
 */
#include <gtest/gtest.h>

#include "dslib/core/FX.h"
#include "dslib/core/MTX.h"
#include "dslib/core/Matrix.h"

namespace matrix_test {

using namespace dslib;
typedef X<int, 12u> Fx;
// Built from a plain integer, Fx counts whole units: Fx(10) is 40960 raw, while Fx::fromRaw(10) is
// 10/4096.
typedef basic_Vector<int> Vec;

namespace {
// R and C are deduced from the braces, so a table of the wrong shape for M is not caught by the
// types.
template <typename M, int R, int C>
M fromRows(const int (&rows)[R][C])
{
    M m;
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j)
            m.m[i][j] = Fx::fromRaw(rows[i][j]);
    return m;
}

template <typename M, int R, int C>
void expectRows(const M& m, const int (&rows)[R][C])
{
    // Row and column are printed side by side: "entry 31" is row 3, column 1.
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j)
            EXPECT_EQ(m.m[i][j].raw(), rows[i][j]) << "entry " << i << j;
}
} // namespace

TEST(FX, DivisionsAndReciprocals)
{
    const struct {
        int a, b, div;
    } divs[] = {{4096, 3 * 4096, 1365}, {-4096, 3 * 4096, -1365}, {7 * 4096, -2 * 4096, -14336}, {5, 0, 0}};
    // FX_Div cuts towards zero: 1.0 / 3.0 is 1365.33 raw and gives 1365, and the negative case
    // gives -1365. A zero divisor gives 0.
    for (const auto& c : divs)
        EXPECT_EQ(FX_Div(c.a, c.b), c.div) << c.a << "/" << c.b;
    EXPECT_EQ(FX_DivS32(-7, 2), -3);
    EXPECT_EQ(FX_DivS32(7, 0), 0);
    // The reciprocal has 32 fraction bits: 8192 is 2.0, and 0.5 is 2^31 in that format.
    EXPECT_EQ(FX_InvFx64c(8192), int64_t(1) << 31);
    EXPECT_EQ(FX_InvFx64c(-4096), -(int64_t(1) << 32));
    EXPECT_EQ(FX_InvFx64c(0), 0);
    // The start call has to come before the reads. One result can be read in both formats: 2^31
    // with 32 fraction bits, 2048 with 12.
    FX_InvAsync(8192);
    EXPECT_EQ(FX_GetInvResultFx64c(), int64_t(1) << 31);
    EXPECT_EQ(FX_GetInvResult(), 2048);
    FX_DivAsyncImm(7094, 5461);
    // 7094 * 4096 / 5461 is 5320.8, cut to 5320.
    EXPECT_EQ(FX_GetDivResult(), 5320);
    FX_DivAsyncImm(-4096, 3 * 4096); // 32.32 quotient truncated, then shifted (floors)
    // Flooring -1365.33 gives -1366, one unit below what FX_Div returned for the same operands.
    EXPECT_EQ(FX_GetDivResult(), -1366);
    EXPECT_EQ(FX_Mul32x64c(8192, int64_t(1) << 31), 4096);
    EXPECT_EQ(FX_Mul32x64c(-1, int64_t(1) << 31), -1); // bits 32..63 of a negative product
}

TEST(MTX, ConcatMultVecAndRotations)
{
    const int a[4][3] = {{4096, 0, 0}, {0, 8192, 0}, {0, 0, 4096}, {4096, 0, -4096}};
    const int b[4][3] = {{0, 4096, 0}, {-4096, 0, 0}, {0, 0, 2048}, {100, 200, 300}};
    Matrix43 ma = fromRows<Matrix43>(a), mb = fromRows<Matrix43>(b), r;
    MTX_Concat43(&Matrix43::IDENTITY, &mb, &r);
    expectRows(r, b);
    MTX_Concat43(&ma, &mb, &r);
    // In the last row, the translation (1, 0, -1) of ma goes through mb and then gains mb's own: y
    // is 4096 + 200 = 4296 and z is -2048 + 300 = -1748.
    const int ab[4][3] = {{0, 4096, 0}, {-8192, 0, 0}, {0, 0, 2048}, {100, 4296, -1748}};
    expectRows(r, ab);
    Matrix43 inPlace = ma;
    // The destination is also the first operand, so writing entries before all of them are read
    // would spoil the product.
    MTX_Concat43(&inPlace, &mb, &inPlace);
    expectRows(inPlace, ab);

    Matrix43 t = Matrix43::IDENTITY;
    t.m[3][0] = Fx(10);
    Vec v(Fx(1), Fx(2), Fx(3)), out;
    MTX_MultVec43(&v, &t, &out);
    EXPECT_EQ(out, Vec(Fx(11), Fx(2), Fx(3)));

    Matrix43 rz;
    // The sine comes before the cosine, so this is a quarter turn that takes x to y.
    MTX_RotZ43(&rz, 4096, 0);
    Vec x(Fx(1), Fx(), Fx());
    MTX_MultVec43(&x, &rz, &out);
    EXPECT_EQ(out, Vec(Fx(), Fx(1), Fx()));

    // Rotation about the z axis equals the dedicated form.
    Matrix33 axis;
    const Vec zAxis(Fx(), Fx(), Fx(1));
    // 2896 is 0.7071 * 4096, the sine and cosine of 45 degrees.
    MTX_RotAxis33(&axis, &zAxis, 2896, 2896);
    Matrix43 rz45;
    MTX_RotZ43(&rz45, 2896, 2896);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(axis.m[i][j], rz45.m[i][j]) << i << j;

    Matrix44 m44;
    MTX_Copy43To44(&ma, &m44);
    const int expected44[4][4] = {{4096, 0, 0, 0}, {0, 8192, 0, 0}, {0, 0, 4096, 0}, {4096, 0, -4096, 4096}};
    expectRows(m44, expected44);
    MTX_Concat44(&Matrix44::IDENTITY, &m44, &m44);
    expectRows(m44, expected44);

    Matrix43 s;
    // Each factor scales one row, 0.5, 1.0 and 2.0 in turn; the translation row stays as it was.
    MTX_ScaleApply43(&ma, &s, 2048, 4096, 8192);
    const int scaled[4][3] = {{2048, 0, 0}, {0, 8192, 0}, {0, 0, 8192}, {4096, 0, -4096}};
    expectRows(s, scaled);
    MTX_TransApply43(&Matrix43::IDENTITY, &s, 4096, -4096, 6144);
    EXPECT_EQ(s.m[3][0].raw(), 4096);
    EXPECT_EQ(s.m[3][1].raw(), -4096);
    EXPECT_EQ(s.m[3][2].raw(), 6144);

    // Empty entry points leave the matrix as it was.
    Matrix33 untouched = Matrix33::IDENTITY;
    MTX_RotX33(&untouched, 4096, 0);
    MTX_Scale33(&untouched, 1, 2, 3);
    EXPECT_EQ(MTX_Inverse33(&Matrix33::IDENTITY, &untouched), 0);
    expectRows(untouched, (const int[3][3]){{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}});
}

TEST(MTX, Inverse43)
{
    const struct {
        int in[4][3];
        int out[4][3];
    } cases[] = {
        {{{8192, 0, 0}, {0, 8192, 0}, {0, 0, 4096}, {4096, 8192, 0}},
         {{2048, 0, 0}, {0, 2048, 0}, {0, 0, 4096}, {-2048, -4096, 0}}},
        {{{0, 4096, 0}, {-4096, 0, 0}, {0, 0, 4096}, {0, 0, 0}},
         {{0, -4096, 0}, {4096, 0, 0}, {0, 0, 4096}, {0, 0, 0}}},
        {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 12288}, {0, 0, 4096}},
         // the 20.12 reciprocal of 3.0 is 1365, so the 1.0 entries come back as 4095
         {{4095, 0, 0}, {0, 4095, 0}, {0, 0, 1365}, {0, 0, -1365}}},
    };
    // The inverse translation is the negated one run through the inverted 3x3 part: in the first
    // case (1, 2, 0) halves to (-0.5, -1, 0), or -2048 and -4096 raw.
    for (const auto& c : cases) {
        const Matrix43 m = fromRows<Matrix43>(c.in);
        Matrix43 out;
        ASSERT_EQ(MTX_Inverse43(&m, &out), 0);
        expectRows(out, c.out);
    }
    // The second row is twice the first, so the determinant is 0. The call answers -1 and dst
    // keeps its identity value.
    const int singular[4][3] = {{4096, 8192, 0}, {8192, 16384, 0}, {0, 0, 4096}, {1, 2, 3}};
    const Matrix43 s = fromRows<Matrix43>(singular);
    Matrix43 dst = Matrix43::IDENTITY;
    EXPECT_EQ(MTX_Inverse43(&s, &dst), -1);
    expectRows(dst, (const int[4][3]){{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}, {0, 0, 0}});
}

TEST(MTX, LookAt)
{
    const Vec eye(Fx(), Fx(), Fx(10)), up(Fx(), Fx(1), Fx()), target;
    Matrix43 m;
    MTX_LookAt(&eye, &up, &target, &m);
    // The last row holds the negated eye position seen along the view axes: -10 * 4096 = -40960.
    expectRows(m, (const int[4][3]){{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}, {0, 0, -40960}});

    // Looking along x: the view's z column points back at the eye.
    const Vec eye2(Fx(5), Fx(), Fx());
    MTX_LookAt(&eye2, &up, &target, &m);
    expectRows(m, (const int[4][3]){{0, 0, 4096}, {0, 4096, 0}, {-4096, 0, 0}, {0, 0, -20480}});
}

TEST(Matrix44, InverseCases)
{
    const struct {
        int in[4][4];
        int out[4][4];
    } cases[] = {
        {{{8192, 0, 0, 0}, {0, 8192, 0, 0}, {0, 0, 8192, 0}, {0, 0, 0, 4096}},
         {{2048, 0, 0, 0}, {0, 2048, 0, 0}, {0, 0, 2048, 0}, {0, 0, 0, 4096}}},
        {{{4096, 0, 0, 0}, {0, 4096, 0, 0}, {0, 0, 4096, 0}, {1000, 0, 0, 4096}},
         {{4096, 0, 0, 0}, {0, 4096, 0, 0}, {0, 0, 4096, 0}, {-1000, 0, 0, 4096}}},
    };
    for (const auto& c : cases) {
        Matrix44 m = fromRows<Matrix44>(c.in);
        // The inverse replaces the matrix itself, and 0 means success.
        ASSERT_EQ(m.inverse(), 0);
        expectRows(m, c.out);
    }
    // A translation above 1.0 wins the first pivot search, so the result is
    // close to, not exactly, the plain inverse.
    Matrix44 big = Matrix44::IDENTITY;
    big.m[3][0] = Fx::fromRaw(12345);
    big.m[3][1] = Fx::fromRaw(1000);
    big.m[3][2] = Fx::fromRaw(2000);
    ASSERT_EQ(big.inverse(), 0);
    EXPECT_EQ(big.m[0][0].raw(), 4097);

    Matrix44 zero;
    EXPECT_EQ(zero.inverse(), -1);
}

TEST(Matrix44, PerspectiveTransformsAndText)
{
    Matrix44 p;
    // The first two arguments are the sine and cosine of 30 degrees: 3547 / 2048 gives 7094 for
    // the y scale, and dividing that by the ratio 5461 gives 5320 for x.
    p._setPerspectiveW(2048, 3547, 5461, 4096, 409600, 4096, 0);
    EXPECT_EQ(p.m[1][1].raw(), 7094);
    EXPECT_EQ(p.m[0][0].raw(), 5320);
    EXPECT_EQ(p.m[2][3].raw(), -4096);
    EXPECT_EQ(p.m[3][3].raw(), 0);
    const int64_t q = FX_InvFx64c(4096 - 409600);
    EXPECT_EQ(p.m[2][2].raw(), FX_Mul32x64c(4096 + 409600, q));
    // The product 2 * 4096 * 409600 is 3355443200, too large for a 32-bit int, hence the 2LL.
    // Adding 2048 before the shift rounds to the nearest unit.
    EXPECT_EQ(p.m[3][2].raw(), FX_Mul32x64c(int((2LL * 4096 * 409600 + 2048) >> 12), q));
    // 101 / -99 is -4178.7 raw, which floors to -4179.
    EXPECT_EQ(p.m[2][2].raw(), -4179); // (near + far) / (near - far), floored
    EXPECT_EQ(p.m[0][1].raw(), 0);

    Matrix44 t = Matrix44::IDENTITY;
    t.m[3][0] = Fx(1);
    t.m[3][1] = Fx(2);
    t.m[3][2] = Fx(3);
    EXPECT_EQ(t.transform(basic_uVector<int>(Fx(5), Fx(5), Fx(5))), basic_uVector<int>());
    // A default box transforms to the translation alone, so both corners land on (1, 2, 3).
    const basic_uBox<int> box = t.transform(basic_uBox<int>());
    EXPECT_EQ(box.min, basic_uVector<int>(Fx(1), Fx(2), Fx(3)));
    EXPECT_EQ(box.max, box.min);

    Matrix22 two = Matrix22::IDENTITY;
    two.m[0][1] = Fx::fromRaw(-2048);
    EXPECT_EQ(two.toString(), "[\n1, -0.5\n0, 1\n]\n");
    EXPECT_EQ(Matrix43::IDENTITY.toString(), "[\n1, 0, 0\n0, 1, 0\n0, 0, 1\n0, 0, 0\n]\n");
}

} // namespace matrix_test
