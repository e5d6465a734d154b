#pragma once

// A file over a block of memory that belongs to whoever registered it.

#include "dslib/data/File.h"

namespace dslib {

class RamFile : public File {
public:
    RamFile(const void* data, std::uint32_t size);
    ~RamFile() override;

    std::uint32_t getTypeFlags() const override { return kTypeRam; }
    bool open(const char* name) override;
    void close() override;
    const void* getData() const override;
    std::uint32_t readRaw(void* buffer, std::uint32_t count) override;
    std::uint32_t writeRaw(const void* buffer, std::uint32_t count) override;
    std::uint32_t getPosition() const override { return m_position; }
    void setPosition(int offset, Origin origin) override;
    std::uint32_t getLength() const override { return m_size; }
    File* clone() const override;

private:
    std::uint8_t* m_start;
    std::uint32_t m_size;
    std::uint32_t m_position = 0; // kept within [0, size]
};

// The new position for a seek on a file of the given length, kept within
// [0, length].
std::uint32_t clampedSeek(std::uint32_t position, std::uint32_t length, int offset, File::Origin origin);

} // namespace dslib
