#pragma once
// Fixed-point reciprocals and divisions. The asynchronous forms complete at
// once and leave a 32.32 result in one shared store. A zero divisor gives 0.

#include <cstdint>

extern "C" {
// a * 4096 / b, truncated towards zero: the 20.12 quotient.
int FX_Div(int a, int b);
// a / b as whole numbers, truncated towards zero.
int FX_DivS32(int a, int b);
// 2^44 / d, truncated: the 32.32 reciprocal of a 20.12 value.
int64_t FX_InvFx64c(int d);
void FX_InvAsync(int d);
void FX_InvAsyncImm(int d);
// Stores a * 2^32 / b, truncated (a 32.32 quotient).
void FX_DivAsyncImm(int a, int b);
int64_t FX_GetInvResultFx64c(void);
// The stored value shifted right by 20: the 20.12 value.
int FX_GetInvResult(void);
int FX_GetDivResult(void);
// A 20.12 value times a 32.32 value: bits 32 to 63 of the 64-bit product.
int FX_Mul32x64c(int v, int64_t x);
}
