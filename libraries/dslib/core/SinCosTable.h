#pragma once
// The engine's sine and cosine table: 4,096 steps of a full turn, each a sine
// then a cosine in 20.12 (entry i at index 2i and 2i + 1).

#include <cstdint>

extern const int16_t SinCosTable16[4096 * 2];
