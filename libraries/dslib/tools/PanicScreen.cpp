/*
 * Reduces formatted and wide messages to plain byte strings and passes them to the debug print.
 * The show functions mark the screen as set up before they print, and call terminate afterwards if
 * a stop is wanted. DebugStream's default console hook takes the same path.
 */
#include "dslib/tools/PanicScreen.h"

#include "dslib/tools/DebugStream.h"
#include "port/Print.h"

#include <cstdio>

namespace dslib {

namespace {

bool s_panicScreenIsSetUp = false;
std::string s_additionalInfo;

// One wide character as UTF-8; anything that is not a Unicode scalar value
// becomes U+FFFD.
void appendUtf8(std::string& out, wchar_t wc)
{
    // The unsigned cast turns a negative wide character into a huge value, which the range check
    // then replaces.
    std::uint32_t c = static_cast<std::uint32_t>(wc);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC, for example, becomes the bytes E2 82 AC: the top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

void PanicScreen::setup()
{
    if (!s_panicScreenIsSetUp) s_panicScreenIsSetUp = true;
}

bool PanicScreen::isSetUp()
{
    return s_panicScreenIsSetUp;
}

void PanicScreen::addDirect(const char* text)
{
    // Passed as an argument, not as the format, so percent signs in the text print unchanged.
    if (text) OSi_Printf("%s", text);
}

void PanicScreen::addDirect(const wchar_t* text)
{
    if (!text) return;
    std::string utf8;
    for (; *text; ++text)
        appendUtf8(utf8, *text);
    OSi_Printf("%s", utf8.c_str());
}

void PanicScreen::add(const char* format, va_list args)
{
    char buffer[FORMAT_BUFFER];
    // The result is terminated even when cut, as addDirect needs. The argument list is used up
    // here, and ending it is left to the caller.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    addDirect(buffer);
}

void PanicScreen::add(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    add(format, args);
    va_end(args);
}

void PanicScreen::show(const char* format, ...)
{
    setup();
    va_list args;
    va_start(args, format);
    add(format, args);
    va_end(args);
    terminate(true);
}

void PanicScreen::showDirect(const char* text, bool stop)
{
    setup();
    addDirect(text);
    if (stop) terminate(true);
}

void PanicScreen::showDirect(const wchar_t* text, bool stop)
{
    setup();
    addDirect(text);
    if (stop) terminate(true);
}

void PanicScreen::setAdditionalInfo(const std::string& info)
{
    s_additionalInfo = info;
}

} // namespace dslib

bool Debug::DebugStream::defaultConsoleMessageHookFunction(DebugLevel, const char* text, int)
{
    // The length is ignored, so the text must end in a null character; a null pointer prints
    // nothing and still gives true.
    dslib::PanicScreen::showDirect(text, true);
    return true;
}
