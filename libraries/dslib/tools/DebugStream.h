#pragma once

// Hook points for the engine's debug output. There is no debug console on
// this device: creating the stream and installing hooks do nothing, and the
// hooks are never called by the engine. The defaults are kept for callers
// that invoke them directly.

namespace Debug {

enum DebugLevel { LEVEL_INFO = 0, LEVEL_WARNING = 1, LEVEL_ERROR = 2, LEVEL_FATAL = 3 };

using MessageHook = bool (*)(DebugLevel level, const char* text, int length);
using IndicatorHook = bool (*)(DebugLevel level);
using PauseHook = void (*)();
using PrePanicHook = void (*)(DebugLevel level);

class DebugStream {
public:
    static void create() {}
    static void destroy() {}

    // The hook is not stored.
    static void setConsoleMessageHookFunction(MessageHook) {}
    static void setSaveMessageHookFunction(MessageHook) {}
    static void setConsoleIndicatorHookFunction(IndicatorHook) {}
    static void setPauseHookFunction(PauseHook) {}
    static void setPrePanicHookFuntion(PrePanicHook) {}

    // Hands the text to the panic screen with termination requested; true.
    static bool defaultConsoleMessageHookFunction(DebugLevel level, const char* text, int length);
    static bool defaultSaveMessageHookFunction(DebugLevel, const char*, int) { return false; }
    static bool defaultConsoleIndicatorHookFunction(DebugLevel) { return false; }
};

} // namespace Debug
