#pragma once
// Debug printing, panics and OpenGL ES error reports. All share one 4,096-byte
// text buffer; longer text is cut.

#include <cstdio>

extern "C" {
// Host side: where OSi_Printf and OSi_Warning write, standard output unless
// set (not owned; null: nowhere). When neither this output nor the debug
// channel would take the text, printing returns before formatting anything.
void OSi_SetPrintOutput(std::FILE* out);
void OSi_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void OSi_Warning(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
[[noreturn]] void OSi_Panic(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
[[noreturn]] void OSi_TPanic(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
void GLES11_Log(const char* format, ...);
void checkGLError(const char* where, const char* file, unsigned line);
const char* GLES11_GetEnum(unsigned value);
}
