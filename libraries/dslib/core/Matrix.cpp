/*
 * Holds the identity constants, a text dump and the heavier 4x4 operations. The inverse works on
 * 64-bit copies of the entries and writes back only at its exits, while the perspective setup
 * overwrites the whole matrix.
 */
#include "dslib/core/Matrix.h"

#include <cstdlib>
#include <sstream>
#include <utility>

#include "dslib/core/FX.h"
#include "dslib/core/MTX.h"

namespace dslib {

namespace {
typedef X<int, 12u> Fx;

// Being constexpr, it lets the constants below be complete before any run-time initialiser in the
// program reads them.
template <typename M>
constexpr M makeIdentity(int rows, int cols)
{
    M m;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            m.m[i][j] = Fx::fromRaw(i == j ? fx::ONE : 0);
    return m;
}

// Writes one line per row as decimal numbers, with the brackets on lines of their own.
template <int R, int C>
std::string matrixText(const Fx (&m)[R][C])
{
    std::ostringstream out;
    out << "[\n";
    for (int i = 0; i < R; ++i) {
        for (int j = 0; j < C; ++j) {
            if (j) out << ", ";
            out << double(m[i][j].toFloat());
        }
        out << "\n";
    }
    out << "]\n";
    return out.str();
}

} // namespace

constinit const Matrix22 Matrix22::IDENTITY = makeIdentity<Matrix22>(2, 2);
constinit const Matrix33 Matrix33::IDENTITY = makeIdentity<Matrix33>(3, 3);
constinit const Matrix43 Matrix43::IDENTITY = makeIdentity<Matrix43>(4, 3);
constinit const Matrix44 Matrix44::IDENTITY = makeIdentity<Matrix44>(4, 4);

std::string Matrix22::toString() const
{
    return matrixText(m);
}
std::string Matrix33::toString() const
{
    return matrixText(m);
}
std::string Matrix43::toString() const
{
    return matrixText(m);
}
std::string Matrix44::toString() const
{
    return matrixText(m);
}

// Applies the same row operations to a copy of the matrix and to an identity; once the copy has
// become the identity, the other holds the inverse.
int Matrix44::inverse()
{
    int64_t a[4][4], inv[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m[i][j].raw();
            inv[i][j] = (i == j) ? fx::ONE : 0;
        }
    auto store = [this, &inv]() {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                m[i][j] = Fx::fromRaw(static_cast<int>(inv[i][j]));
    };

    // Each round clears column i in the rows above as well as below, so no back substitution is
    // needed afterwards.
    for (int i = 0; i < 4; ++i) {
        int pivotRow = i;
        int64_t largest = std::llabs(a[i][i]);
        // Looks only from row i down, because the rows above already hold their own pivots. Taking
        // the largest entry keeps the reciprocal small and limits rounding error.
        for (int r = i + 1; r < 4; ++r)
            if (std::llabs(a[r][i]) > largest) {
                largest = std::llabs(a[r][i]);
                pivotRow = r;
            }
        if (largest == 0) {
            store();
            return -1;
        }
        // Both halves swap together, or inv would no longer record the operations done on a.
        if (pivotRow != i)
            for (int k = 0; k < 4; ++k) {
                std::swap(a[i][k], a[pivotRow][k]);
                std::swap(inv[i][k], inv[pivotRow][k]);
            }
        // The reciprocal is kept in 64 bits, as a 20.12 one would lose most of its digits for a
        // large pivot.
        const int64_t p = FX_InvFx64c(static_cast<int>(a[i][i]));
        for (int k = 0; k < 4; ++k) {
            a[i][k] = FX_Mul32x64c(static_cast<int>(a[i][k]), p);
            inv[i][k] = FX_Mul32x64c(static_cast<int>(inv[i][k]), p);
        }
        for (int j = 0; j < 4; ++j) {
            if (j == i) continue;
            // Saved first, because the loop overwrites a[j][i] when k reaches i while later
            // columns still need the old value.
            const int64_t e = a[j][i];
            for (int k = 0; k < 4; ++k) {
                a[j][k] = static_cast<int>(a[j][k] - fx::floorProduct64(fx::product64(e, a[i][k])));
                inv[j][k] = static_cast<int>(inv[j][k] - fx::floorProduct64(fx::product64(e, inv[i][k])));
            }
        }
    }
    store();
    return 0;
}

// sin, aspect and nearZ - farZ must not be zero. With sin equal to cos and an aspect of 2.0,
// m[1][1] is 1.0 and m[0][0] is 0.5.
void Matrix44::_setPerspectiveW(int sin, int cos, int aspect, int nearZ, int farZ, int scale, int offset)
{
    int h = FX_Div(cos, sin);
    // Scaled before the division by the aspect, so m[0][0] carries the scale as well.
    if (scale != fx::ONE) h = fx::mul(scale, h);
    FX_DivAsyncImm(h, aspect);
    const int m00 = FX_GetDivResult();
    int64_t q = FX_InvFx64c(nearZ - farZ);
    // Folding the scale into the reciprocal scales both depth entries at once; the offset is added
    // afterwards, unscaled.
    if (scale != fx::ONE) q = fx::floorProduct64(fx::product64(scale, q));
    *this = Matrix44();
    m[0][0] = Fx::fromRaw(m00);
    m[1][1] = Fx::fromRaw(h);
    m[2][2] = Fx::fromRaw(FX_Mul32x64c(nearZ + farZ, q));
    m[3][2] = Fx::fromRaw(offset + FX_Mul32x64c(fx::roundProduct(2 * fx::product64(nearZ, farZ)), q));
    m[2][3] = Fx::fromRaw(-scale);
    m[3][3] = Fx();
}

basic_uVector<int> Matrix44::transform(const basic_uVector<int>&) const
{
    return basic_uVector<int>();
}

basic_uBox<int> Matrix44::transform(const basic_uBox<int>&) const
{
    const basic_uVector<int> t(m[3][0], m[3][1], m[3][2]);
    return basic_uBox<int>(t, t);
}

} // namespace dslib
