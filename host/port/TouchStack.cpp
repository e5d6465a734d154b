#include "port/TouchStack.h"

extern "C" {
int32_t g_touchStack[3][3];
int32_t g_touchStackTouches[3];
int32_t g_touchStackDepth = 0;

void DSLIBI_RegisterTouches(int count, const int32_t* samples, int force)
{
    if (count <= 0 || !samples) return;
    if (g_touchStackDepth >= 3) {
        if (!force) return;
        g_touchStackDepth = 2;
    }
    // A depth outside 0..2 here could only come from outside; never write
    // past the queue.
    if (g_touchStackDepth < 0) g_touchStackDepth = 0;
    int32_t* entry = g_touchStack[g_touchStackDepth];
    entry[0] = samples[0];
    entry[1] = samples[1];
    entry[2] = samples[2];
    g_touchStackTouches[g_touchStackDepth] = 1;
    ++g_touchStackDepth;
}
}
