/*
 * Keeps a pointer to palette bytes owned elsewhere and, when they came from a factory's cache,
 * drops that cache entry on destruction.
 */
#include "dslib/data/PltResourceData.h"

#include "dslib/data/RdtResourceFactory.h"

namespace dslib {

PltResourceData::PltResourceData() : ResourceData(kPalette)
{}

PltResourceData::~PltResourceData()
{
    if (m_colours && m_factory) m_factory->removeFromCache(m_key);
}

ResourceData* PltResourceData::clone() const
{
    // With no colours or factory set, the copy's destructor leaves the cache entry alone and
    // getTotalSize counts no colour bytes.
    auto* copy = new PltResourceData();
    copy->m_length = m_length;
    copy->m_key = m_key;
    copy->m_format = m_format;
    copy->m_firstByte = m_firstByte;
    return copy;
}

std::uint32_t PltResourceData::getTotalSize() const
{
    return static_cast<std::uint32_t>(sizeof(PltResourceData)) + (m_colours ? m_length : 0);
}

void PltResourceData::setColours(RdtResourceFactory* factory, std::uint32_t key, const std::uint8_t* colours,
                                 std::uint32_t length)
{
    m_factory = factory;
    m_key = key;
    m_colours = colours;
    m_length = length;
}

} // namespace dslib
