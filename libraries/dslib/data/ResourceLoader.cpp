/*
 * Balances loads against unloads, so that handles sharing a loader share one data object.
 */
#include "dslib/data/ResourceLoader.h"

namespace dslib {

ResourceData::~ResourceData() = default;

ResourceData* ResourceData::clone() const
{
    return new ResourceData(m_type);
}

std::uint32_t ResourceData::getTotalSize() const
{
    return sizeof(ResourceData);
}

ResourceLoader::~ResourceLoader() = default;

void ResourceLoader::load()
{
    // A null result still counts as a load, so the next call does not retry.
    if (m_loadCount++ == 0) m_data = loadData();
}

void ResourceLoader::unload()
{
    if (m_loadCount == 0) return;
    if (--m_loadCount == 0) {
        delete m_data;
        m_data = nullptr;
    }
}

} // namespace dslib
