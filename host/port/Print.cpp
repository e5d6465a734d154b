/*
 * Formats text into one static buffer and sends it to the chosen output stream, the debug channel
 * or both. Prints and warnings first ask whether anyone would take the text; a panic skips that
 * test, reports on the error channel and aborts. The OpenGL helpers build on the ordinary print.
 */
#include "port/Print.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "devices/CDebugKSV.h"
#include "port/GlEnumNames.inc"

namespace {
constexpr std::size_t kDebugBufferSize = 4096;
char sTempDebugBuffer[kDebugBufferSize];

const uint32_t kDebugSignature = 1024;

// Debug channel levels of the two kinds of print.
const Corvane::Halvex::tDebugLevel kPrintfLevel = 5;
const Corvane::Halvex::tDebugLevel kWarningLevel = 2;

std::FILE* sPrintOutput = stdout;

// True when there is no output stream and the default debug channel would not write this level
// either. Both must be ruled out, since each print goes to the two independently.
bool goesNowhere(Corvane::Halvex::tDebugLevel level)
{
    return !sPrintOutput && !Corvane::Halvex::CDebugKSV::DefaultChannelWrites(level);
}

void formatInto(const char* format, va_list args)
{
    // Cuts the text at 4,095 characters plus the terminating zero. The next print overwrites the
    // buffer, so callers must use the text before they format again.
    std::vsnprintf(sTempDebugBuffer, sizeof sTempDebugBuffer, format, args);
}

[[noreturn]] void panic(const char* file, int line, const char* format, va_list args)
{
    formatInto(format, args);
    char heading[512];
    std::snprintf(heading, sizeof heading, "%s:%d Panic:", file ? file : "", line);
    // Heading and text are joined in a string because together they can be longer than the shared
    // buffer.
    std::string text = std::string(heading) + sTempDebugBuffer;
    Corvane::Halvex::CDebugKSV debug(kDebugSignature);
    debug.DebugOutErr(1, 0, text.c_str());
    // abort need not flush stdio buffers, so text still waiting in stdout could be lost without
    // this.
    std::fflush(stdout);
    std::abort();
}
} // namespace

extern "C" {
void OSi_SetPrintOutput(std::FILE* out)
{
    sPrintOutput = out;
}

void OSi_Printf(const char* format, ...)
{
    if (goesNowhere(kPrintfLevel)) return;
    va_list args;
    va_start(args, format);
    formatInto(format, args);
    va_end(args);
    if (sPrintOutput) std::fputs(sTempDebugBuffer, sPrintOutput);
    Corvane::Halvex::CDebugKSV debug(kDebugSignature);
    debug.DebugOut(kPrintfLevel, sTempDebugBuffer);
}

void OSi_Warning(const char* file, int line, const char* format, ...)
{
    if (goesNowhere(kWarningLevel)) return;
    va_list args;
    va_start(args, format);
    formatInto(format, args);
    va_end(args);
    if (sPrintOutput) {
        std::fputs(sTempDebugBuffer, sPrintOutput);
        std::fputc('\n', sPrintOutput);
    }
    char heading[512];
    std::snprintf(heading, sizeof heading, "%s:%d Warn:", file ? file : "", line);
    // The debug channel gets the file and line in front of the text; the output stream above gets
    // the bare text and a line end.
    std::string text = std::string(heading) + sTempDebugBuffer;
    Corvane::Halvex::CDebugKSV debug(kDebugSignature);
    debug.DebugOut(kWarningLevel, text.c_str());
}

void OSi_Panic(const char* file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    panic(file, line, format, args);
}

void OSi_TPanic(const char* file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    panic(file, line, format, args);
}

void GLES11_Log(const char*, ...)
{
    // The arguments are dropped: the print is a fixed marker that a log call was made.
    OSi_Printf("GLES11_Log \n");
}

void checkGLError(const char* where, const char* file, unsigned line)
{
    // Bounded, so that a context that keeps reporting cannot hang the caller.
    int left = 64;
    // glGetError hands back one recorded error per call, so the loop drains them until
    // GL_NO_ERROR. At most 64 are printed.
    for (GLenum e = glGetError(); e != GL_NO_ERROR && left-- > 0; e = glGetError())
        OSi_Printf("GL ERROR 0x%04X (%u): %s at line %u, file %s\n", e, e, where ? where : "", line, file ? file : "");
}

const char* GLES11_GetEnum(unsigned value)
{
    const GlEnumName* end = kGlEnumNames + sizeof kGlEnumNames / sizeof kGlEnumNames[0];
    // The binary search needs kGlEnumNames sorted by ascending value. It stops at the first entry
    // not below value, which may be a larger one or the end, hence the test for equality below.
    const GlEnumName* it =
        std::lower_bound(kGlEnumNames, end, value, [](const GlEnumName& e, unsigned v) { return e.value < v; });
    return (it != end && it->value == value) ? it->name : "Unknown enum ";
}
}
