#pragma once

// A window onto one member inside another file: reads move the source and read
// in place, so a member costs no copy of the archive.
//
// A window either owns a source of its own, which it opens and closes with
// itself, or shares one that stays open (a disk archive's one open file): a
// shared source is never closed by a window, and each window keeps its own
// position and moves the source there before every transfer.

#include "dslib/data/File.h"

#include <memory>

namespace dslib {

class ArchiveFile : public File {
public:
    // Takes ownership of source (may be null).
    ArchiveFile(File* source, std::uint32_t start, std::uint32_t length);
    // Shares source (may be null), which stays open while any sharer needs it.
    ArchiveFile(std::shared_ptr<File> source, std::uint32_t start, std::uint32_t length);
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

    // The source transfers go to: the owned one or the shared one.
    File* source() const { return m_shared ? m_shared.get() : m_source; }

    File* m_source = nullptr;
    std::shared_ptr<File> m_shared;
    std::uint32_t m_start;
    std::uint32_t m_length;
    // The window's own position, with a shared source.
    std::uint32_t m_position = 0;
};

} // namespace dslib
