#pragma once

// Debug messages of the data readers (bad files, failed loads).

#include "port/Print.h"

#define DSLIB_DATA_LOG(...) OSi_Printf(__VA_ARGS__)
