#pragma once
// The console-style fixed-point matrix functions. Scalars are raw 20.12 values
// (sines and cosines as in the sine table); every function allows the result
// to be one of its sources. Products are the 64-bit sums of raw products
// shifted right by 12 unless a comment says rounded (+2048 before the shift).

#include "dslib/core/Matrix.h"
#include "dslib/core/Vector.h"

extern "C" {
void MTX_Identity22(dslib::Matrix22* m);
void MTX_Identity33(dslib::Matrix33* m);
void MTX_Identity43(dslib::Matrix43* m);
void MTX_Identity44(dslib::Matrix44* m);
void MTX_Copy22(const dslib::Matrix22* src, dslib::Matrix22* dst);
void MTX_Copy33(const dslib::Matrix33* src, dslib::Matrix33* dst);
void MTX_Copy43(const dslib::Matrix43* src, dslib::Matrix43* dst);
void MTX_Copy44(const dslib::Matrix44* src, dslib::Matrix44* dst);
void MTX_Copy43To44(const dslib::Matrix43* src, dslib::Matrix44* dst);
void MTX_Scale43(dslib::Matrix43* m, int x, int y, int z);
void MTX_RotX43(dslib::Matrix43* m, int sin, int cos);
void MTX_RotY43(dslib::Matrix43* m, int sin, int cos);
void MTX_RotZ43(dslib::Matrix43* m, int sin, int cos);
void MTX_RotAxis33(dslib::Matrix33* m, const dslib::basic_Vector<int>* axis, int sin, int cos);
void MTX_RotAxis43(dslib::Matrix43* m, const dslib::basic_Vector<int>* axis, int sin, int cos);
void MTX_ScaleApply33(const dslib::Matrix33* src, dslib::Matrix33* dst, int x, int y, int z);
void MTX_ScaleApply43(const dslib::Matrix43* src, dslib::Matrix43* dst, int x, int y, int z);
void MTX_TransApply43(const dslib::Matrix43* src, dslib::Matrix43* dst, int x, int y, int z);
void MTX_Concat43(const dslib::Matrix43* a, const dslib::Matrix43* b, dslib::Matrix43* r);
void MTX_Concat44(const dslib::Matrix44* a, const dslib::Matrix44* b, dslib::Matrix44* r);
void MTX_MultVec43(const dslib::basic_Vector<int>* v, const dslib::Matrix43* m, dslib::basic_Vector<int>* r);
// Projections for row vectors (v' = v M) in the GL clip convention, every
// entry multiplied by scaleW (1.0 = 4096); the view looks down -z between the
// positive distances n and f. Degenerate extents give the identity.
void MTX_FrustumW(int t, int b, int l, int r, int n, int f, int scaleW, dslib::Matrix44* m);
void MTX_PerspectiveW(int fovySin, int fovyCos, int aspect, int n, int f, int scaleW, dslib::Matrix44* m);
void MTX_OrthoW(int t, int b, int l, int r, int n, int f, int scaleW, dslib::Matrix44* m);
// The same with scaleW 1.0.
void MTX_Frustum(int t, int b, int l, int r, int n, int f, dslib::Matrix44* m);
void MTX_Perspective(int fovySin, int fovyCos, int aspect, int n, int f, dslib::Matrix44* m);
void MTX_Ortho(int t, int b, int l, int r, int n, int f, dslib::Matrix44* m);
// 0 on success; -1 when the determinant is 0 (dst untouched).
int MTX_Inverse43(const dslib::Matrix43* src, dslib::Matrix43* dst);
void MTX_LookAt(const dslib::basic_Vector<int>* eye, const dslib::basic_Vector<int>* up,
                const dslib::basic_Vector<int>* target, dslib::Matrix43* m);

// Entry points the 3D code calls that change nothing on this device.
void MTX_Transpose22(const dslib::Matrix22* src, dslib::Matrix22* dst);
void MTX_ScaleApply22(const dslib::Matrix22* src, dslib::Matrix22* dst, int x, int y);
void MTX_Scale22(dslib::Matrix22* m, int x, int y);
void MTX_Rot22(dslib::Matrix22* m, int sin, int cos);
void MTX_Concat22(const dslib::Matrix22* a, const dslib::Matrix22* b, dslib::Matrix22* r);
int MTX_Inverse22(const dslib::Matrix22* src, dslib::Matrix22* dst);
void MTX_Transpose33(const dslib::Matrix33* src, dslib::Matrix33* dst);
void MTX_Scale33(dslib::Matrix33* m, int x, int y, int z);
void MTX_RotX33(dslib::Matrix33* m, int sin, int cos);
void MTX_RotY33(dslib::Matrix33* m, int sin, int cos);
void MTX_RotZ33(dslib::Matrix33* m, int sin, int cos);
void MTX_Concat33(const dslib::Matrix33* a, const dslib::Matrix33* b, dslib::Matrix33* r);
void MTX_MultVec33(const dslib::basic_Vector<int>* v, const dslib::Matrix33* m, dslib::basic_Vector<int>* r);
int MTX_Inverse33(const dslib::Matrix33* src, dslib::Matrix33* dst);
void MTX_Transpose44(const dslib::Matrix44* src, dslib::Matrix44* dst);
void MTX_ScaleApply44(const dslib::Matrix44* src, dslib::Matrix44* dst, int x, int y, int z);
void MTX_Scale44(dslib::Matrix44* m, int x, int y, int z);
void MTX_RotX44(dslib::Matrix44* m, int sin, int cos);
void MTX_RotY44(dslib::Matrix44* m, int sin, int cos);
void MTX_RotZ44(dslib::Matrix44* m, int sin, int cos);
void MTX_RotAxis44(dslib::Matrix44* m, const dslib::basic_Vector<int>* axis, int sin, int cos);
void MTX_TransApply44(const dslib::Matrix44* src, dslib::Matrix44* dst, int x, int y, int z);
void MTX_Copy33To43(const dslib::Matrix33* src, dslib::Matrix43* dst);
void MTX_Copy33To44(const dslib::Matrix33* src, dslib::Matrix44* dst);
void MTX_Copy43To33(const dslib::Matrix43* src, dslib::Matrix33* dst);
void MTX_Copy44To33(const dslib::Matrix44* src, dslib::Matrix33* dst);
void MTX_Copy44To43(const dslib::Matrix44* src, dslib::Matrix43* dst);
}
