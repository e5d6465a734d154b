/*
 * Serves reads, writes and seeks from a caller's memory block, keeping one position that moves
 * with each transfer and stays inside the block, so that reads and writes are cut short at its
 * end.
 */
#include "dslib/data/RamFile.h"

#include <cstring>

namespace dslib {

std::uint32_t clampedSeek(std::uint32_t position, std::uint32_t length, int offset, File::Origin origin)
{
    // The sum is made in 64 bits so that it cannot wrap before clamping: position 10 with offset
    // -20 gives -10, hence 0.
    std::int64_t base = 0;
    if (origin == File::kOriginCurrent)
        base = position;
    else if (origin == File::kOriginEnd)
        base = length;
    std::int64_t p = base + offset;
    if (p < 0) p = 0;
    if (p > length) p = length;
    return static_cast<std::uint32_t>(p);
}

RamFile::RamFile(const void* data, std::uint32_t size)
    : m_start(static_cast<std::uint8_t*>(const_cast<void*>(data))), m_size(data ? size : 0)
{
    if (m_start) m_flags |= kExists;
}

RamFile::~RamFile()
{
    close();
}

bool RamFile::open(const char*)
{
    if (!exists()) return false;
    m_flags = static_cast<std::uint8_t>((m_flags | kOpen | kRegular) & ~kDirectory);
    m_position = 0;
    return true;
}

void RamFile::close()
{
    m_position = 0;
    m_flags &= static_cast<std::uint8_t>(~kOpen);
}

const void* RamFile::getData() const
{
    return m_start ? m_start + m_position : nullptr;
}

std::uint32_t RamFile::readRaw(void* buffer, std::uint32_t count)
{
    if (!m_start) return 0;
    // The position never exceeds the size, so this subtraction cannot wrap; 8 bytes asked for at
    // 95 of 100 give 5.
    if (count > m_size - m_position) count = m_size - m_position;
    if (count) std::memcpy(buffer, m_start + m_position, count);
    m_position += count;
    return count;
}

std::uint32_t RamFile::writeRaw(const void* buffer, std::uint32_t count)
{
    if (!m_start) return 0;
    if (count > m_size - m_position) count = m_size - m_position;
    if (count) std::memcpy(m_start + m_position, buffer, count);
    m_position += count;
    return count;
}

void RamFile::setPosition(int offset, Origin origin)
{
    m_position = clampedSeek(m_position, m_size, offset, origin);
}

File* RamFile::clone() const
{
    // The copy shares the block but has its own position, starting at 0.
    return new RamFile(m_start, m_size);
}

} // namespace dslib
