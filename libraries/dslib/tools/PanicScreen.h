#pragma once

// The engine's fatal-message sink. It prints through the debug print and
// returns: nothing stops the program on this device, so every caller carries
// on after show or showDirect. Wide text (the save's error messages) is
// printed as UTF-8.

#include <cstdarg>
#include <string>

namespace dslib {

class PanicScreen {
public:
    static constexpr std::size_t FORMAT_BUFFER = 2048;

    static void setup();
    // Prints the text as it is, without a line break.
    static void addDirect(const char* text);
    static void addDirect(const wchar_t* text);
    // Formats into 2048 bytes (longer results are cut at 2047 characters).
    static void add(const char* format, va_list args);
    static void add(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void show(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void showDirect(const char* text, bool terminate);
    static void showDirect(const wchar_t* text, bool terminate);
    static void terminate(bool) {}
    static void setAdditionalInfo(const std::string& info);
    static void exceptionHandler(unsigned, void*) {}
    static void stackTrace(unsigned) {}

    static bool isSetUp();
};

} // namespace dslib
