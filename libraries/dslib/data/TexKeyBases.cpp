/*
 * Hands out texture key bases from a fixed row of slots and takes them back, with one held flag
 * per base.
 */
#include "dslib/data/TexKeyBases.h"

namespace dslib {

TexKeyBases::TexKeyBases(std::uint32_t first, std::uint32_t step, std::uint64_t limit) : m_first(first), m_step(step)
{
    const std::uint64_t end = limit ? limit : (std::uint64_t(1) << 32);
    // The division drops a last range that does not fit whole: first 0, step 16 and limit 40 give
    // bases 0 and 16.
    m_held.assign(step && end > first ? static_cast<std::size_t>((end - first) / step) : 0, false);
}

std::uint32_t TexKeyBases::take()
{
    for (std::size_t i = 0; i < m_held.size(); ++i)
        if (!m_held[i]) {
            m_held[i] = true;
            return static_cast<std::uint32_t>(m_first + std::uint64_t(m_step) * i);
        }
    return 0;
}

void TexKeyBases::release(std::uint32_t base)
{
    if (base < m_first || (base - m_first) % m_step != 0) return;
    const std::size_t i = (base - m_first) / m_step;
    if (i < m_held.size()) m_held[i] = false;
}

} // namespace dslib
