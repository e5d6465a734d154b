#include "dslib/data/ArchiveFile.h"

#include "dslib/data/RamFile.h"

namespace dslib {

ArchiveFile::ArchiveFile(File* source, std::uint32_t start, std::uint32_t length)
    : m_source(source), m_start(start), m_length(length)
{
    if (m_source && m_source->exists())
        m_flags |= kExists;
}

ArchiveFile::~ArchiveFile()
{
    close();
    delete m_source;
}

std::uint32_t ArchiveFile::getTypeFlags() const
{
    return kTypeWindow | (m_source ? m_source->getTypeFlags() : 0);
}

bool ArchiveFile::open(const char*)
{
    if (!exists())
        return false;
    if (m_source->open(""))
        m_source->setPosition(static_cast<int>(m_start), kOriginStart);
    const std::uint8_t bits = kOpen | kRegular | kDirectory;
    m_flags = static_cast<std::uint8_t>((m_flags & ~bits) | (m_source->getFlags() & bits));
    return isOpen();
}

void ArchiveFile::close()
{
    if (m_source && isOpen())
        m_source->close();
    m_flags &= static_cast<std::uint8_t>(~kOpen);
}

const void* ArchiveFile::getData() const
{
    return m_source && m_source->isOpen() ? m_source->getData() : nullptr;
}

std::uint32_t ArchiveFile::getPosition() const
{
    if (!m_source)
        return 0;
    const std::uint32_t p = m_source->getPosition();
    return p >= m_start ? p - m_start : 0;
}

std::uint32_t ArchiveFile::clampToMember(std::uint32_t count) const
{
    if (!m_source || !isOpen())
        return 0;
    const std::uint32_t p = getPosition();
    if (p >= m_length)
        return 0;
    return count > m_length - p ? m_length - p : count;
}

std::uint32_t ArchiveFile::readRaw(void* buffer, std::uint32_t count)
{
    count = clampToMember(count);
    return count ? m_source->readRaw(buffer, count) : 0;
}

std::uint32_t ArchiveFile::writeRaw(const void* buffer, std::uint32_t count)
{
    count = clampToMember(count);
    return count ? m_source->writeRaw(buffer, count) : 0;
}

void ArchiveFile::setPosition(int offset, Origin origin)
{
    if (!m_source)
        return;
    const std::uint32_t p = clampedSeek(getPosition(), m_length, offset, origin);
    m_source->setPosition(static_cast<int>(m_start + p), kOriginStart);
}

File* ArchiveFile::clone() const
{
    return new ArchiveFile(m_source ? m_source->clone() : nullptr, m_start, m_length);
}

} // namespace dslib
