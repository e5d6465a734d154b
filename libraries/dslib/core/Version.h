#pragma once
// The build version block: a fixed-width text in the image whose fields are
// stamped after the build, read once into a small record.

#include <cstdint>

namespace dslib {

class Object;

// "[VERSIONBLOCK|V<15>|T<10>|M<15>|B<7>|]", 70 characters.
extern const char sVersionBlock[];

class Version {
public:
    static const Version& Instance();

    // Reads a block text (the built-in block for Instance()).
    explicit Version(const char* block);

    const char* GetVersion() const { return m_version; }
    const char* GetType() const { return "SHIPPING Rom"; }
    uint32_t GetTimestamp() const { return m_timestamp; }
    const char* GetTimestampString() const { return m_timestampText; }
    uint32_t GetBuildNumber() const { return m_buildNumber; }
    const char* GetBuildMachine() const { return m_buildMachine; }
    void display(Object*) const {}

    // Copies the value up to the next '|', trimmed of spaces, into n bytes
    // (zero-filled); returns the '|' or null when there is none.
    static const char* ReadBytes(char* dst, const char* src, uint32_t n);
    // Reads an unsigned decimal value the same way; non-numeric text is 0.
    static const char* ReadU32(uint32_t& out, const char* src);

private:
    char m_timestampText[24];
    char m_version[16];
    char m_buildMachine[16];
    uint32_t m_timestamp;
    uint32_t m_buildNumber;
};

} // namespace dslib
