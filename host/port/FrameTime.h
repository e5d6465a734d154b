#pragma once
#include <cstdint>

extern "C" {
// The number of 60 Hz periods the current frame stands for.
uint8_t NCT_getFrameTime(void);
}
