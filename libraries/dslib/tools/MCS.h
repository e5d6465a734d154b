#pragma once

// The engine's channel to a development host, a stream buffer that sends its
// text over it, and the reader of options stored with the program image. The
// channel is never open on this device: queries answer no, registrations
// fail, every stream request gets one shared stream, and writes send nothing.

#include <cstdint>
#include <iosfwd>
#include <sstream>
#include <string>

namespace dslib {

class MCS {
public:
    using Handler = void (*)(const void* data, unsigned, unsigned, unsigned, unsigned);
    using HookFunction = void (*)();

    MCS() = default;
    ~MCS() = default;

    bool OpenMcs(bool) { return false; }
    bool isEnabled() const { return false; }
    bool isConnectedToServer() const { return false; }
    bool registerHandler(std::uint16_t, Handler, void*) { return false; }
    bool unregisterHandler(std::uint16_t) { return false; }
    bool registerStream(std::uint16_t) { return false; }
    bool unregisterStream(std::uint16_t) { return false; }
    // Every channel shares the one stream.
    static std::istream& getInStream(std::uint16_t channel);
    static std::ostream& getOutStream(std::uint16_t channel);
    static int write(std::uint16_t, const void*, unsigned) { return 0; }
    static void cartridgeInterrupt() {}
    // Calls the installed vertical-blank function; false without one.
    static bool vBlankInterrupt(void*);

    static HookFunction m_spPollFn;
    static HookFunction m_spCartFn;
    static HookFunction m_spVBlankFn;
};

// Sends what was written to its channel when flushed (sends nothing here).
class MCSStringBuf : public std::stringbuf {
public:
    explicit MCSStringBuf(std::uint16_t channel) : m_channel(channel) {}
    ~MCSStringBuf() override { sync(); }

protected:
    int sync() override;

private:
    std::uint16_t m_channel;
};

class RomOptionsReader {
public:
    bool readOption(unsigned char, std::string*) const { return false; }
    int getNumCommands() const { return 0; }
    std::string readCommand(int) const { return std::string(); }
};

} // namespace dslib
