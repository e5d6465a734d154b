/*
 * Keeps a reference to each resource under its name, so the resource manager is asked only on a
 * cache miss. Every loadResource call loads once more, even on a hit, so each needs its own
 * freeResource before the entry can go.
 */
#include "dslib/data/FileSystem.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceManager.h"

namespace dslib {

bool FileSystem::hasResource(const std::string& name) const
{
    const FileMan* fm = theDSLib->fileMan;
    return fm && fm->has(name);
}

const std::uint8_t* FileSystem::loadResource(const std::string& name, std::uint32_t& size)
{
    size = 0;
    auto it = m_cache.find(name);
    if (it == m_cache.end()) {
        ResourceManager* rm = theDSLib->resourceManager;
        ResourceRef<BinaryResourceData, 0> found =
            rm ? ResourceRef<BinaryResourceData, 0>(rm->getNonSafe(name)) : ResourceRef<BinaryResourceData, 0>();
        if (!found) return nullptr;
        it = m_cache.emplace(name, found).first;
    }
    it->second.getLoader()->load();
    const BinaryResourceData* data = it->second.get();
    // The kind is known only from the loaded data, so a name that leads to something other than
    // binary data gives null here, with size still 0.
    if (!data || data->getType() != ResourceData::kBinary) return nullptr;
    size = data->getPayloadSize();
    return data->getPayload();
}

const std::uint8_t* FileSystem::loadResource(const std::string& name)
{
    std::uint32_t size = 0;
    return loadResource(name, size);
}

void FileSystem::freeResource(const std::string& name)
{
    auto it = m_cache.find(name);
    if (it == m_cache.end()) return;
    ResourceLoader* loader = it->second.getLoader();
    loader->unload();
    if (loader->getLoadCount() == 0) m_cache.erase(it);
}

void FileSystem::freeResourceSlow(const void* data)
{
    for (auto& [name, ref] : m_cache)
        if (const BinaryResourceData* d = ref.get(); d && d->getPayload() == data) {
            // Copied because name lives in the map entry, which freeResource may erase; returning
            // at once also avoids stepping an erased iterator.
            const std::string key = name;
            freeResource(key);
            return;
        }
}

} // namespace dslib
