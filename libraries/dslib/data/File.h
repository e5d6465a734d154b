#pragma once

// Every file the engine reads is a File: a disk file, a block of memory, a
// window onto an archive member, or a compressed member unpacked on open. The
// file manager hands them out unopened in counted handles; the caller opens,
// reads and drops them.
//
// Reads and writes never go past a file's length: they move what is there and
// return the number of bytes moved.

#include <cstdint>

namespace dslib {

class File {
public:
    enum Origin { kOriginStart = 0, kOriginCurrent = 1, kOriginEnd = 2 };

    // Bits of the flags byte.
    enum : std::uint8_t { kExists = 1, kOpen = 2, kRegular = 4, kDirectory = 8 };

    // Bits of getTypeFlags().
    enum : std::uint32_t { kTypeDisk = 1, kTypeRam = 2, kTypeWindow = 4, kTypeCompressed = 8 };

    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    virtual ~File();

    virtual std::uint32_t getTypeFlags() const;
    // The name is ignored by every kind; callers pass "".
    virtual bool open(const char* name) = 0;
    virtual void close() = 0;
    // In-memory bytes at the current position, or null.
    virtual const void* getData() const;
    virtual const void* getTempData() const;
    virtual std::uint32_t readRaw(void* buffer, std::uint32_t count) = 0;
    virtual std::uint32_t writeRaw(const void* buffer, std::uint32_t count) = 0;
    virtual std::uint32_t readAsync(void* buffer, std::uint32_t count);
    virtual std::uint32_t writeAsync(const void* buffer, std::uint32_t count);
    virtual void flush();
    virtual std::uint32_t getPosition() const = 0;
    virtual void setPosition(int offset, Origin origin) = 0;
    virtual std::uint32_t getLength() const = 0;
    // A new, unopened file of the same kind over the same bytes; the caller owns it.
    virtual File* clone() const = 0;

    // Reads count bytes from offset; false, reading nothing, when they do not
    // all lie inside the file.
    bool readAt(std::uint32_t offset, void* buffer, std::uint32_t count)
    {
        if (std::uint64_t(offset) + count > getLength()) return false;
        setPosition(static_cast<int>(offset), kOriginStart);
        return readRaw(buffer, count) == count;
    }

    // Reads one value of T; true when all of its bytes were there.
    template <typename T>
    bool read(T& value)
    {
        return readRaw(&value, sizeof(T)) == sizeof(T);
    }

    std::uint8_t getFlags() const { return m_flags; }
    bool exists() const { return (m_flags & kExists) != 0; }
    bool isOpen() const { return (m_flags & kOpen) != 0; }
    bool isFile() const { return (m_flags & kRegular) != 0; }
    bool isDirectory() const { return (m_flags & kDirectory) != 0; }

protected:
    std::uint8_t m_flags = 0;
};

} // namespace dslib
