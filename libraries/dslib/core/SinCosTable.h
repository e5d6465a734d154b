#pragma once
// The engine's sine and cosine table: 4,096 steps of a full turn, each a sine
// then a cosine in 20.12 (entry i at index 2i and 2i + 1).

#include <cstdint>

// Steps of the full turn the table holds.
inline constexpr int SIN_COS_STEPS = 4096;

extern const int16_t SinCosTable16[SIN_COS_STEPS * 2];
