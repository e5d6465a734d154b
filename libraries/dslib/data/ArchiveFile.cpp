/*
 * Presents a byte range of another file as a file whose positions run from 0 to the member's
 * length. With an owned source the position is the source's own, less the start; with a shared one
 * it is kept here, because other windows move the source in between. Reads and writes go through
 * one clamp, which yields 0 until open has succeeded.
 */
#include "dslib/data/ArchiveFile.h"

#include "dslib/data/RamFile.h"

#include <utility>

namespace dslib {

ArchiveFile::ArchiveFile(File* source, std::uint32_t start, std::uint32_t length)
    : m_source(source), m_start(start), m_length(length)
{
    // Taken once, at construction; open refuses a window without this flag, which also keeps it
    // from touching a null source.
    if (m_source && m_source->exists()) m_flags |= kExists;
}

ArchiveFile::ArchiveFile(std::shared_ptr<File> source, std::uint32_t start, std::uint32_t length)
    : m_shared(std::move(source)), m_start(start), m_length(length)
{
    if (m_shared && m_shared->exists()) m_flags |= kExists;
}

ArchiveFile::~ArchiveFile()
{
    close();
    delete m_source;
}

std::uint32_t ArchiveFile::getTypeFlags() const
{
    // The added window bit makes a window over a disk file differ from a plain disk file, so
    // Archive does not take the keep-open path for it.
    return kTypeWindow | (source() ? source()->getTypeFlags() : 0);
}

bool ArchiveFile::open(const char*)
{
    if (!exists()) return false;
    const std::uint8_t bits = kOpen | kRegular | kDirectory;
    if (m_shared) {
        // Opened once for all its windows; an open window starts at its first byte.
        if (m_shared->isOpen() || m_shared->open("")) m_position = 0;
        // The state is copied from the source even when opening failed, so the window then reads
        // as closed.
        m_flags = static_cast<std::uint8_t>((m_flags & ~bits) | (m_shared->getFlags() & bits));
        return isOpen();
    }
    if (m_source->open("")) m_source->setPosition(static_cast<int>(m_start), kOriginStart);
    m_flags = static_cast<std::uint8_t>((m_flags & ~bits) | (m_source->getFlags() & bits));
    return isOpen();
}

void ArchiveFile::close()
{
    // Must come before the flag is cleared, since isOpen decides whether the owned source is
    // closed.
    if (m_source && isOpen()) m_source->close();
    m_flags &= static_cast<std::uint8_t>(~kOpen);
}

const void* ArchiveFile::getData() const
{
    // A shared source is a disk file, which has no bytes in memory.
    if (m_shared) return nullptr;
    return m_source && m_source->isOpen() ? m_source->getData() : nullptr;
}

std::uint32_t ArchiveFile::getPosition() const
{
    if (m_shared) return m_position;
    if (!m_source) return 0;
    const std::uint32_t p = m_source->getPosition();
    return p >= m_start ? p - m_start : 0;
}

std::uint32_t ArchiveFile::clampToMember(std::uint32_t count) const
{
    if (!source() || !isOpen()) return 0;
    const std::uint32_t p = getPosition();
    if (p >= m_length) return 0;
    // Comparing with the remainder avoids adding position and count, which could overflow. At
    // position 90 of 100, a request for 20 becomes 10.
    return count > m_length - p ? m_length - p : count;
}

std::uint32_t ArchiveFile::readRaw(void* buffer, std::uint32_t count)
{
    count = clampToMember(count);
    if (!count) return 0;
    if (!m_shared) return m_source->readRaw(buffer, count);
    m_shared->setPosition(static_cast<int>(m_start + m_position), kOriginStart);
    const std::uint32_t n = m_shared->readRaw(buffer, count);
    // Advances by what was really read, so a short read leaves the position at the first byte not
    // delivered.
    m_position += n;
    return n;
}

std::uint32_t ArchiveFile::writeRaw(const void* buffer, std::uint32_t count)
{
    // A write cannot grow the member: what passes its end is dropped, and the returned count shows
    // it.
    count = clampToMember(count);
    if (!count) return 0;
    if (!m_shared) return m_source->writeRaw(buffer, count);
    m_shared->setPosition(static_cast<int>(m_start + m_position), kOriginStart);
    const std::uint32_t n = m_shared->writeRaw(buffer, count);
    m_position += n;
    return n;
}

void ArchiveFile::setPosition(int offset, Origin origin)
{
    if (!source()) return;
    // The seek is worked out in member positions and shifted by the start only for an owned
    // source.
    const std::uint32_t p = clampedSeek(getPosition(), m_length, offset, origin);
    if (m_shared)
        m_position = p;
    else
        m_source->setPosition(static_cast<int>(m_start + p), kOriginStart);
}

File* ArchiveFile::clone() const
{
    // The copy uses the same open file but begins at position 0, whatever this window's position.
    if (m_shared) return new ArchiveFile(m_shared, m_start, m_length);
    return new ArchiveFile(m_source ? m_source->clone() : nullptr, m_start, m_length);
}

} // namespace dslib
