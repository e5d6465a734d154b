#pragma once

// A window onto one member inside another file: reads move the source and read
// in place, so a member costs no copy of the archive.

#include "dslib/data/File.h"

namespace dslib {

class ArchiveFile : public File
{
public:
    // Takes ownership of source (may be null).
    ArchiveFile(File* source, std::uint32_t start, std::uint32_t length);
    ~ArchiveFile() override;

    std::uint32_t getTypeFlags() const override;
    bool open(const char* name) override;
    void close() override;
    const void* getData() const override;
    std::uint32_t readRaw(void* buffer, std::uint32_t count) override;
    std::uint32_t writeRaw(const void* buffer, std::uint32_t count) override;
    std::uint32_t getPosition() const override;
    void setPosition(int offset, Origin origin) override;
    std::uint32_t getLength() const override { return m_length; }
    File* clone() const override;

private:
    // The part of count that lies inside the member from the position on; 0
    // without an open source. Reads and writes share this one clamp.
    std::uint32_t clampToMember(std::uint32_t count) const;

    File* m_source;
    std::uint32_t m_start;
    std::uint32_t m_length;
};

} // namespace dslib
