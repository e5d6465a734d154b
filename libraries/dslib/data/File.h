#pragma once
// Placeholder until the file objects land; replaced by the real ones.
#include <cstdint>
#include <cstring>
namespace dslib {
class File {
public:
    File(const void* data, std::uint32_t size) : m_data(static_cast<const std::uint8_t*>(data)), m_size(size) {}
    virtual ~File() = default;
    virtual bool open(const char*) { m_pos = 0; return true; }
    virtual void close() {}
    virtual std::uint32_t readRaw(void* buffer, std::uint32_t count)
    {
        const std::uint32_t n = count < m_size - m_pos ? count : m_size - m_pos;
        std::memcpy(buffer, m_data + m_pos, n);
        m_pos += n;
        return n;
    }
    virtual std::uint32_t getLength() const { return m_size; }
private:
    const std::uint8_t* m_data;
    std::uint32_t m_size;
    std::uint32_t m_pos = 0;
};
} // namespace dslib
