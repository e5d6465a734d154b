#pragma once
// Touch samples from the host, queued for the engine's physical input: a
// first-in, first-out queue of three entries {x, y, phase} despite its name.
// New samples go on top; the input takes entry 0 and moves the rest down.

#include <cstdint>

extern "C" {
extern int32_t g_touchStack[3][3];     // x, y, phase (0 pen down, 3 pen up)
extern int32_t g_touchStackTouches[3]; // touches stored in each entry (1)
extern int32_t g_touchStackDepth;      // entries in use, 0 to 3

// Queues the first of count samples (each x, y, phase). On a full queue the
// sample is dropped, unless force is set: then it replaces the newest entry,
// so that a release is never lost.
void DSLIBI_RegisterTouches(int count, const int32_t* samples, int force);
}
