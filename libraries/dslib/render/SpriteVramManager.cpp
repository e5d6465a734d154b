#include "dslib/render/SpriteVramManager.h"

namespace dslib {

void SpriteVramBank::init(std::uint32_t alignment, std::uintptr_t base, std::uint32_t size)
{
    m_alignment = static_cast<std::uint8_t>(alignment);
    m_shift = 0;
    while (m_shift < 31 && (1u << m_shift) < alignment)
        ++m_shift;
    m_base = base;
    m_size = size;
    m_offset = 0;
}

std::uint32_t SpriteVramBank::add(const void*, std::uint32_t length)
{
    // The copy to base + offset would go on the memory-copy list, which is
    // empty on this device.
    const std::uint32_t start = m_offset;
    const std::uint32_t align = m_alignment ? m_alignment : 1;
    m_offset += (length + align - 1) / align * align;
    return start >> m_shift;
}

void SpriteVramManager::init(std::uint32_t, std::uint32_t)
{
    setInitialized(true);
}

void SpriteVramManager::deinit()
{
    setInitialized(false);
}

} // namespace dslib
