/*
 * Does 3D matrix arithmetic on raw fixed-point integers. The working functions widen entries to 64
 * bits, add up whole products, shift the sum back once and narrow it to 32 bits when storing.
 * Those that read a matrix or vector while computing a new one finish the result in a local and
 * store it last, which is what lets a source double as the destination. Rotation about a free
 * axis, the camera matrix and the inverse share the small helpers at the top, and the perspective
 * projection is handed on to Matrix44.
 */
#include "dslib/core/MTX.h"

#include <cstdint>

#include "dslib/core/FX.h"

using dslib::Matrix22;
using dslib::Matrix33;
using dslib::Matrix43;
using dslib::Matrix44;
// Twelve fraction bits, so raw 4096 stands for 1.0 and raw 2048 for 0.5.
typedef X<int, 12u> Fx;

namespace {
// Widens on reading: two raw values of 1024.0 (4194304) already multiply to far more than 32 bits
// hold.
inline int64_t g(const Fx& v)
{
    return v.raw();
}
// Keeps the low 32 bits and does not clamp, so a result outside the 20.12 range wraps instead of
// saturating.
inline Fx raw(int64_t v)
{
    return Fx::fromRaw(static_cast<int>(v));
}

// Works for any shape. In the 4x3 form row 3 has no diagonal entry, so the translation comes out
// zero.
template <typename M>
void identity(M* m, int rows, int cols)
{
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            m->m[i][j] = Fx::fromRaw(i == j ? fx::ONE : 0);
}

// Rotation about a free axis: each diagonal entry is c + (1 - c) * a * a, and each off-diagonal
// pair is a shared product plus or minus s times the third axis component. The axis must already
// have unit length, as nothing here normalises it. With axis (0, 0, 4096), s = 4096 and c = 0,
// out[0][1] is 4096, out[1][0] is -4096 and out[2][2] is 4096, the same layout as MTX_RotZ43.
void rotAxis(Fx out[3][3], const dslib::basic_Vector<int>* axis, int s, int c)
{
    const int64_t f = fx::ONE - int64_t(c);
    const int64_t ax = g(axis->x), ay = g(axis->y), az = g(axis->z);
    // Multiplies all three factors before shifting twice by 12, so no fraction bits are lost
    // between the two products.
    auto triple = [f](int64_t p, int64_t q) {
        return fx::floorProduct64(fx::floorProduct64(fx::product64(fx::product64(f, p), q)));
    };
    const int64_t xy = triple(ax, ay), xz = triple(ax, az), yz = triple(ay, az);
    out[0][0] = raw(c + triple(ax, ax));
    out[1][1] = raw(c + triple(ay, ay));
    out[2][2] = raw(c + triple(az, az));
    out[0][1] = raw(xy + fx::mul64(s, az));
    out[1][0] = raw(xy - fx::mul64(s, az));
    out[0][2] = raw(xz - fx::mul64(s, ay));
    out[2][0] = raw(xz + fx::mul64(s, ay));
    out[1][2] = raw(yz + fx::mul64(s, ax));
    out[2][1] = raw(yz - fx::mul64(s, ax));
}

// Narrows the three raw components to 32 bits before normalising, so the differences passed in
// must fit an int.
dslib::basic_Vector<int> normalized(int64_t x, int64_t y, int64_t z)
{
    dslib::basic_Vector<int> v = dslib::basic_Vector<int>::fromRaw(int(x), int(y), int(z));
    v.normalize();
    return v;
}

// Cross product a x b, each component rounded.
dslib::basic_Vector<int> crossRounded(const dslib::basic_Vector<int>& a, const dslib::basic_Vector<int>& b)
{
    const int64_t x = fx::product64(g(a.y), g(b.z)) - fx::product64(g(a.z), g(b.y));
    const int64_t y = fx::product64(g(a.z), g(b.x)) - fx::product64(g(a.x), g(b.z));
    const int64_t z = fx::product64(g(a.x), g(b.y)) - fx::product64(g(a.y), g(b.x));
    return dslib::basic_Vector<int>::fromRaw(fx::roundProduct(x), fx::roundProduct(y), fx::roundProduct(z));
}

// Adds the three full products first and rounds once, which keeps the error to half a raw unit
// instead of one rounding per term.
int64_t dotRounded(const dslib::basic_Vector<int>& a, const dslib::basic_Vector<int>& b)
{
    return fx::roundProduct64(fx::product64(g(a.x), g(b.x)) + fx::product64(g(a.y), g(b.y)) +
                              fx::product64(g(a.z), g(b.z)));
}
} // namespace

extern "C" {
void MTX_Identity22(Matrix22* m)
{
    identity(m, 2, 2);
}
void MTX_Identity33(Matrix33* m)
{
    identity(m, 3, 3);
}
void MTX_Identity43(Matrix43* m)
{
    identity(m, 4, 3);
}
void MTX_Identity44(Matrix44* m)
{
    identity(m, 4, 4);
}
void MTX_Copy22(const Matrix22* src, Matrix22* dst)
{
    *dst = *src;
}
void MTX_Copy33(const Matrix33* src, Matrix33* dst)
{
    *dst = *src;
}
void MTX_Copy43(const Matrix43* src, Matrix43* dst)
{
    *dst = *src;
}
void MTX_Copy44(const Matrix44* src, Matrix44* dst)
{
    *dst = *src;
}

// Widens to 4x4 by adding the column (0, 0, 0, 1), so a point keeps w = 1 and row 3 still
// translates.
void MTX_Copy43To44(const Matrix43* src, Matrix44* dst)
{
    // Copied first because dst may share storage with src: with four entries per row, dst->m[0][3]
    // lies where src->m[1][0] was, and would overwrite it before it is read.
    const Matrix43 s = *src;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j)
            dst->m[i][j] = s.m[i][j];
        dst->m[i][3] = Fx::fromRaw(i == 3 ? fx::ONE : 0);
    }
}

// Replaces the whole matrix; nothing of the old contents, translation included, survives.
void MTX_Scale43(Matrix43* m, int x, int y, int z)
{
    *m = Matrix43();
    m->m[0][0] = Fx::fromRaw(x);
    m->m[1][1] = Fx::fromRaw(y);
    m->m[2][2] = Fx::fromRaw(z);
}

// With row vectors, row 1 is where the y axis goes: (0, cos, sin). A quarter turn (sin 4096, cos
// 0) therefore takes +y to +z.
void MTX_RotX43(Matrix43* m, int sin, int cos)
{
    *m = Matrix43();
    m->m[0][0] = Fx::fromRaw(fx::ONE);
    m->m[1][1] = Fx::fromRaw(cos);
    m->m[1][2] = Fx::fromRaw(sin);
    m->m[2][1] = Fx::fromRaw(-sin);
    m->m[2][2] = Fx::fromRaw(cos);
}

// The signs are mirrored compared with the X and Z versions because the cycle runs z to x: a
// quarter turn takes +z to +x, and +x to -z.
void MTX_RotY43(Matrix43* m, int sin, int cos)
{
    *m = Matrix43();
    m->m[0][0] = Fx::fromRaw(cos);
    m->m[0][2] = Fx::fromRaw(-sin);
    m->m[1][1] = Fx::fromRaw(fx::ONE);
    m->m[2][0] = Fx::fromRaw(sin);
    m->m[2][2] = Fx::fromRaw(cos);
}

// A quarter turn takes +x to +y.
void MTX_RotZ43(Matrix43* m, int sin, int cos)
{
    *m = Matrix43();
    m->m[0][0] = Fx::fromRaw(cos);
    m->m[0][1] = Fx::fromRaw(sin);
    m->m[1][0] = Fx::fromRaw(-sin);
    m->m[1][1] = Fx::fromRaw(cos);
    m->m[2][2] = Fx::fromRaw(fx::ONE);
}

void MTX_RotAxis33(Matrix33* m, const dslib::basic_Vector<int>* axis, int sin, int cos)
{
    rotAxis(m->m, axis, sin, cos);
}

// Same rotation as the 3x3 form, with the translation row cleared so that the matrix turns about
// the origin.
void MTX_RotAxis43(Matrix43* m, const dslib::basic_Vector<int>* axis, int sin, int cos)
{
    Fx r[3][3];
    rotAxis(r, axis, sin, cos);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m->m[i][j] = r[i][j];
    for (int j = 0; j < 3; ++j)
        m->m[3][j] = Fx();
}

// Multiplies row i by scale i, which is the product scale x src: a row vector is scaled first and
// then goes through src.
void MTX_ScaleApply33(const Matrix33* src, Matrix33* dst, int x, int y, int z)
{
    const int scale[3] = {x, y, z};
    Matrix33 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = raw(fx::mul64(g(src->m[i][j]), scale[i]));
    *dst = r;
}

// The scale acts before src, so src's translation row is copied unscaled.
void MTX_ScaleApply43(const Matrix43* src, Matrix43* dst, int x, int y, int z)
{
    const int scale[3] = {x, y, z};
    Matrix43 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = raw(fx::mul64(g(src->m[i][j]), scale[i]));
    for (int j = 0; j < 3; ++j)
        r.m[3][j] = src->m[3][j];
    *dst = r;
}

// Forms translation x src: the offset goes through src's 3x3 part and is added to its translation
// row. If src doubles x, an offset of 4096 (1.0) along x moves row 3 by 8192 (2.0).
void MTX_TransApply43(const Matrix43* src, Matrix43* dst, int x, int y, int z)
{
    Matrix43 r = *src;
    for (int j = 0; j < 3; ++j)
        r.m[3][j] = raw(g(src->m[3][j]) +
                        fx::floorProduct64(fx::product64(x, g(src->m[0][j])) + fx::product64(y, g(src->m[1][j])) +
                                           fx::product64(z, g(src->m[2][j]))));
    *dst = r;
}

// The result applies a first and then b. Both are treated as having a fourth column (0, 0, 0, 1),
// so b's translation enters only in row 3, and it is added after the shift because it is already a
// 20.12 value, not a product.
void MTX_Concat43(const Matrix43* a, const Matrix43* b, Matrix43* r)
{
    Matrix43 out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            int64_t sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += fx::product64(g(a->m[i][k]), g(b->m[k][j]));
            out.m[i][j] = raw(fx::floorProduct64(sum) + (i == 3 ? g(b->m[3][j]) : 0));
        }
    *r = out;
}

// Full 4x4 product with no assumption about the last column, so projections can take part.
void MTX_Concat44(const Matrix44* a, const Matrix44* b, Matrix44* r)
{
    Matrix44 out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            int64_t sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += fx::product64(g(a->m[i][k]), g(b->m[k][j]));
            out.m[i][j] = raw(fx::floorProduct64(sum));
        }
    *r = out;
}

// Treats v as a point with w = 1, so the translation is added. The input is read into an array and
// the result stored at the end, so r may be v.
void MTX_MultVec43(const dslib::basic_Vector<int>* v, const Matrix43* m, dslib::basic_Vector<int>* r)
{
    const int64_t in[3] = {g(v->x), g(v->y), g(v->z)};
    int64_t out[3];
    for (int j = 0; j < 3; ++j)
        out[j] = fx::floorProduct64(fx::product64(in[0], g(m->m[0][j])) + fx::product64(in[1], g(m->m[1][j])) +
                                    fx::product64(in[2], g(m->m[2][j]))) +
                 g(m->m[3][j]);
    *r = dslib::basic_Vector<int>::fromRaw(int(out[0]), int(out[1]), int(out[2]));
}

// Inverts the 3x3 part as its adjugate times 1 / determinant, then derives the translation from
// that. The first-row cofactors and the determinant are rounded, while the remaining minors are
// floored, so the two groups are not interchangeable in the last bit.
int MTX_Inverse43(const Matrix43* src, Matrix43* dst)
{
    int64_t m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = g(src->m[i][j]);
    const int64_t c0 = fx::roundProduct64(fx::product64(m[1][1], m[2][2]) - fx::product64(m[1][2], m[2][1]));
    // Kept without its cofactor sign; the minus appears in the determinant and again in o[1][0].
    const int64_t c1 = fx::roundProduct64(fx::product64(m[1][0], m[2][2]) - fx::product64(m[1][2], m[2][0]));
    const int64_t c2 = fx::roundProduct64(fx::product64(m[1][0], m[2][1]) - fx::product64(m[1][1], m[2][0]));
    const int64_t det =
        fx::roundProduct64(fx::product64(m[0][0], c0) - fx::product64(m[0][1], c1) + fx::product64(m[0][2], c2));
    // Tests the same 32-bit value that goes to the reciprocal. Very small scales end here too: a
    // uniform scale of raw 200 has cofactors of 10 (40000 rounded), and 200 * 10 rounds to a
    // determinant of 0.
    if (static_cast<int>(det) == 0) return -1;
    // The result is fetched by a separate call that takes no argument, so no other reciprocal may
    // be started between these two lines.
    FX_InvAsync(static_cast<int>(det));
    const int64_t r = FX_GetInvResult();

    int64_t o[3][3];
    o[0][0] = fx::floorProduct64(fx::product64(r, c0));
    // The minus stays outside the floor: -floor(1.5) is -1 but floor(-1.5) is -2, so moving it
    // inside would change the last bit.
    o[1][0] = -fx::floorProduct64(fx::product64(r, c1));
    o[2][0] = fx::floorProduct64(fx::product64(r, c2));
    o[0][1] = -fx::floorProduct64(
        fx::product64(r, fx::floorProduct64(fx::product64(m[0][1], m[2][2]) - fx::product64(m[0][2], m[2][1]))));
    o[0][2] = fx::floorProduct64(
        fx::product64(r, fx::floorProduct64(fx::product64(m[0][1], m[1][2]) - fx::product64(m[0][2], m[1][1]))));
    o[1][1] = fx::floorProduct64(
        fx::product64(r, fx::floorProduct64(fx::product64(m[0][0], m[2][2]) - fx::product64(m[0][2], m[2][0]))));
    o[1][2] = -fx::floorProduct64(
        fx::product64(r, fx::floorProduct64(fx::product64(m[0][0], m[1][2]) - fx::product64(m[0][2], m[1][0]))));
    o[2][1] = -fx::floorProduct64(
        fx::product64(r, fx::floorProduct64(fx::product64(m[0][0], m[2][1]) - fx::product64(m[0][1], m[2][0]))));
    o[2][2] = fx::floorProduct64(
        fx::product64(r, fx::floorProduct64(fx::product64(m[0][0], m[1][1]) - fx::product64(m[0][1], m[1][0]))));

    // The inverse must take p to (p - t) x R', where R' is the inverted 3x3 part, so its
    // translation row is -(t x R').
    const int64_t t[3] = {g(src->m[3][0]), g(src->m[3][1]), g(src->m[3][2])};
    Matrix43 out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = raw(int(o[i][j]));
    for (int j = 0; j < 3; ++j) {
        // The 3x3 part is kept to 32 bits before the translation uses it.
        const int64_t a = g(out.m[0][j]), b = g(out.m[1][j]), c = g(out.m[2][j]);
        out.m[3][j] =
            raw(-fx::floorProduct64(fx::product64(t[0], a) + fx::product64(t[1], b) + fx::product64(t[2], c)));
    }
    *dst = out;
    return 0;
}

// Builds a view matrix whose columns are the camera's right, up and backward axes. The eye and
// target must differ, and up must not be parallel to the line between them, or the cross product
// has no direction. With the eye at (0, 0, 1.0), the target at the origin and up along +y, the
// axes are those of the world and row 3 is (0, 0, -1.0).
void MTX_LookAt(const dslib::basic_Vector<int>* eye, const dslib::basic_Vector<int>* up,
                const dslib::basic_Vector<int>* target, Matrix43* m)
{
    // Points from the target to the eye, so what the camera looks at lies on the negative z side.
    const dslib::basic_Vector<int> look =
        normalized(g(eye->x) - g(target->x), g(eye->y) - g(target->y), g(eye->z) - g(target->z));
    dslib::basic_Vector<int> right = crossRounded(*up, look);
    right.normalize();
    // Needs no normalising, since look and right are perpendicular unit vectors up to rounding.
    const dslib::basic_Vector<int> upward = crossRounded(look, right);
    const dslib::basic_Vector<int>* columns[3] = {&right, &upward, &look};
    Matrix43 out;
    for (int c = 0; c < 3; ++c) {
        out.m[0][c] = columns[c]->x;
        out.m[1][c] = columns[c]->y;
        out.m[2][c] = columns[c]->z;
        // Minus the eye's distance along each axis, which brings the eye itself to the origin.
        out.m[3][c] = raw(-dotRounded(*eye, *columns[c]));
    }
    *m = out;
}

void MTX_Transpose22(const Matrix22*, Matrix22*)
{}
void MTX_ScaleApply22(const Matrix22*, Matrix22*, int, int)
{}
void MTX_Scale22(Matrix22*, int, int)
{}
void MTX_Rot22(Matrix22*, int, int)
{}
void MTX_Concat22(const Matrix22*, const Matrix22*, Matrix22*)
{}
int MTX_Inverse22(const Matrix22*, Matrix22*)
{
    return 0;
}
void MTX_Transpose33(const Matrix33*, Matrix33*)
{}
void MTX_Scale33(Matrix33*, int, int, int)
{}
void MTX_RotX33(Matrix33*, int, int)
{}
void MTX_RotY33(Matrix33*, int, int)
{}
void MTX_RotZ33(Matrix33*, int, int)
{}
void MTX_Concat33(const Matrix33*, const Matrix33*, Matrix33*)
{}
void MTX_MultVec33(const dslib::basic_Vector<int>*, const Matrix33*, dslib::basic_Vector<int>*)
{}
int MTX_Inverse33(const Matrix33*, Matrix33*)
{
    return 0;
}
void MTX_Transpose44(const Matrix44*, Matrix44*)
{}
void MTX_ScaleApply44(const Matrix44*, Matrix44*, int, int, int)
{}
void MTX_Scale44(Matrix44*, int, int, int)
{}
void MTX_RotX44(Matrix44*, int, int)
{}
void MTX_RotY44(Matrix44*, int, int)
{}
void MTX_RotZ44(Matrix44*, int, int)
{}
void MTX_RotAxis44(Matrix44*, const dslib::basic_Vector<int>*, int, int)
{}
void MTX_TransApply44(const Matrix44*, Matrix44*, int, int, int)
{}
// The projections are real so that the camera's picking works; nothing the
// title draws goes through them. Each entry is numerator * scale / denominator
// on raw values in 64 bits, so a large w scale (the 2D camera's 1024.0) keeps
// the precision a separate scaling step would lose. A zero extent leaves the
// identity.
void MTX_FrustumW(int t, int b, int l, int r, int n, int f, int scaleW, Matrix44* m)
{
    // These three differences are the divisors below, so a zero in any of them must leave before
    // the divisions.
    if (r == l || t == b || n == f) {
        MTX_Identity44(m);
        return;
    }
    // Multiplies before dividing, and the division truncates toward zero.
    auto term = [scaleW](int64_t num, int64_t den) { return raw(fx::product64(num, scaleW) / den); };
    Matrix44 out{};
    out.m[0][0] = term(2LL * n, int64_t(r) - l);
    out.m[1][1] = term(2LL * n, int64_t(t) - b);
    out.m[2][0] = term(int64_t(r) + l, int64_t(r) - l);
    out.m[2][1] = term(int64_t(t) + b, int64_t(t) - b);
    // Together with m[3][2] this maps depth to -1 at n and +1 at f. For n = 1.0, f = 3.0 and
    // scaleW = 1.0 the entries are -2.0 and -3.0: z = -1.0 gives -1.0 with w = 1.0, and z = -3.0
    // gives 3.0 with w = 3.0.
    out.m[2][2] = term(int64_t(f) + n, int64_t(n) - f);
    // Makes w equal to -z times the scale, which supplies the perspective divide.
    out.m[2][3] = raw(-int64_t(scaleW));
    out.m[3][2] = term(fx::floorProduct64(2 * fx::product64(n, f)), int64_t(n) - f);
    *m = out;
}

void MTX_PerspectiveW(int fovySin, int fovyCos, int aspect, int n, int f, int scaleW, Matrix44* m)
{
    // The sine, the aspect and n - f each end up as a divisor in _setPerspectiveW, which does not
    // test them itself.
    if (fovySin == 0 || aspect == 0 || n == f) {
        MTX_Identity44(m);
        return;
    }
    m->_setPerspectiveW(fovySin, fovyCos, aspect, n, f, scaleW, 0);
}

void MTX_OrthoW(int t, int b, int l, int r, int n, int f, int scaleW, Matrix44* m)
{
    if (r == l || t == b || n == f) {
        MTX_Identity44(m);
        return;
    }
    // For a width of 1000.0, 2 / width is raw 8 at scale 1.0. At scale 1024.0 this gives 8388,
    // where scaling the finished 8 would give only 8192.
    auto term = [scaleW](int64_t num, int64_t den) { return raw(fx::product64(num, scaleW) / den); };
    Matrix44 out{};
    // 8192 is 2.0. With l = 0 and r = 256.0 this entry is 32 and m[3][0] is -4096, so x = 0 lands
    // on -1.0 and x = 256.0 on 1.0.
    out.m[0][0] = term(8192, int64_t(r) - l);
    out.m[1][1] = term(8192, int64_t(t) - b);
    out.m[2][2] = term(8192, int64_t(n) - f);
    out.m[3][0] = term(-(int64_t(r) + l), int64_t(r) - l);
    out.m[3][1] = term(-(int64_t(t) + b), int64_t(t) - b);
    out.m[3][2] = term(int64_t(n) + f, int64_t(n) - f);
    // w does not depend on z, so there is no foreshortening.
    out.m[3][3] = raw(scaleW);
    *m = out;
}
void MTX_Frustum(int t, int b, int l, int r, int n, int f, Matrix44* m)
{
    MTX_FrustumW(t, b, l, r, n, f, fx::ONE, m);
}
void MTX_Perspective(int fovySin, int fovyCos, int aspect, int n, int f, Matrix44* m)
{
    MTX_PerspectiveW(fovySin, fovyCos, aspect, n, f, fx::ONE, m);
}
void MTX_Ortho(int t, int b, int l, int r, int n, int f, Matrix44* m)
{
    MTX_OrthoW(t, b, l, r, n, f, fx::ONE, m);
}
void MTX_Copy33To43(const Matrix33*, Matrix43*)
{}
void MTX_Copy33To44(const Matrix33*, Matrix44*)
{}
void MTX_Copy43To33(const Matrix43*, Matrix33*)
{}
void MTX_Copy44To33(const Matrix44*, Matrix33*)
{}
void MTX_Copy44To43(const Matrix44*, Matrix43*)
{}
}
