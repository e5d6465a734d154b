/*
 * Carries file access over to the port layer's DSLIBI calls. The constructor looks the path up
 * once and notes whether it exists; open, the transfers and close then share one m_info record,
 * while m_flags tells whether it is open. Reads and writes answer 0 until an open has succeeded.
 */
#include "dslib/data/RomFile.h"

#include <cstring>

namespace dslib {

RomFile::RomFile(const char* path)
{
    if (path && path[0] == '/') ++path;
    if (path && DSLIBI_InitFileInfo(path, &m_info, 0)) m_flags |= kExists;
}

RomFile::~RomFile()
{
    close();
}

bool RomFile::open(const char*)
{
    if (!exists()) return false;
    if (isOpen()) return true;
    if (DSLIBI_OpenFile(&m_info))
        m_flags |= kOpen;
    else
        m_flags &= static_cast<std::uint8_t>(~kOpen);
    // The kind bits are cleared first, so a reopened file keeps none from an earlier open.
    m_flags &= static_cast<std::uint8_t>(~(kRegular | kDirectory));
    if (DSLIBI_IsFile(&m_info)) m_flags |= kRegular;
    if (DSLIBI_IsDir(&m_info)) m_flags |= kDirectory;
    return isOpen();
}

void RomFile::close()
{
    if (isOpen()) {
        DSLIBI_CloseFile(&m_info);
        m_flags &= static_cast<std::uint8_t>(~kOpen);
    }
}

std::uint32_t RomFile::readRaw(void* buffer, std::uint32_t count)
{
    if (!isOpen()) return 0;
    int n = DSLIBI_ReadFile(&m_info, buffer, count);
    // A negative result becomes 0, as a cast would turn -1 into 4294967295 bytes.
    return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

std::uint32_t RomFile::writeRaw(const void* buffer, std::uint32_t count)
{
    if (!isOpen()) return 0;
    int n = DSLIBI_WriteFile(&m_info, buffer, count);
    return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

void RomFile::flush()
{
    DSLIBI_FlushFile(&m_info);
}

std::uint32_t RomFile::getPosition() const
{
    return DSLIBI_GetPosition(&m_info);
}

void RomFile::setPosition(int offset, Origin origin)
{
    DSLIBI_SetPosition(&m_info, offset, static_cast<int>(origin));
}

std::uint32_t RomFile::getLength() const
{
    return DSLIBI_GetFileLength(&m_info);
}

File* RomFile::clone() const
{
    RomFile* copy = new RomFile();
    std::memcpy(copy->m_info.path, m_info.path, sizeof m_info.path);
    copy->m_info.path[sizeof m_info.path - 1] = 0;
    copy->m_info.length = m_info.length;
    copy->m_info.flags = m_info.flags & DSLIBI_FILE_DIRECTORY;
    copy->m_info.handle = -1;
    copy->m_info.stream = nullptr;
    copy->m_info.position = 0;
    copy->m_info.valid = m_info.valid;
    // Only kExists carries over: the copy starts closed, so its close cannot touch the source's
    // handle.
    copy->m_flags = m_flags & kExists;
    return copy;
}

} // namespace dslib
