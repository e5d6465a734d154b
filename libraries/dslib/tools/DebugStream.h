#pragma once
// The engine's debug stream over the host channel; nothing to set up in this
// program.

namespace Debug {

class DebugStream {
public:
    static void create() {}
};

} // namespace Debug
