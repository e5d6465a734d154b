#pragma once

// A compressed member: a u32 header (method in bits 4-7: 0 stored, 1 zlib;
// unpacked size in bits 8-31) followed by the member's bytes, unpacked whole
// into memory when the file opens. Members below the static buffer's size share
// one program-wide buffer while it is free.

#include "dslib/data/File.h"

namespace dslib {

class NcrFile : public File {
public:
    static constexpr std::uint32_t kStaticBufferSize = 0x64000; // 409,600 bytes
    static constexpr std::uint32_t kWhole = 0xFFFFFFFFu;

    // Copies source (the copy is owned). offset kWhole means the source's current
    // position, storedSize kWhole the source's length; unpackedSize is what
    // getLength() reports before the first open.
    NcrFile(File* source, std::uint32_t storedSize, std::uint32_t offset, std::uint32_t unpackedSize);
    ~NcrFile() override;

    // Makes open() refuse a member whose header disagrees with an index's size.
    void setExpectedLength(std::uint32_t length);

    std::uint32_t getTypeFlags() const override;
    bool open(const char* name) override;
    void close() override;
    const void* getData() const override { return nullptr; }
    const void* getTempData() const override;
    std::uint32_t readRaw(void* buffer, std::uint32_t count) override;
    std::uint32_t writeRaw(const void* buffer, std::uint32_t count) override;
    std::uint32_t getPosition() const override { return m_position; }
    void setPosition(int offset, Origin origin) override;
    std::uint32_t getLength() const override { return m_length; }
    File* clone() const override;

    bool usesStaticBuffer() const;
    static bool isStaticBufferInUse();

private:
    NcrFile() = default;
    bool fail(const char* why);
    void releaseBuffer();

    File* m_source = nullptr;
    std::uint32_t m_header = 0;
    std::uint32_t m_storedSize = 0;
    std::uint32_t m_offset = 0;
    std::uint32_t m_position = 0;
    std::uint32_t m_length = 0;
    std::uint8_t* m_buffer = nullptr;
    bool m_checkLength = false;
    std::uint32_t m_expectedLength = 0;
};

} // namespace dslib
