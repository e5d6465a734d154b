#pragma once

// A small name-keyed cache of binary resources over the resource manager.

#include "dslib/data/BinaryResource.h"
#include "dslib/data/ResourceLoader.h"

#include <cstdint>
#include <map>
#include <string>

namespace dslib {

class FileSystem {
public:
    bool hasResource(const std::string& name) const;
    // Loads the resource once more and returns its bytes; null and size 0 when
    // it cannot be found.
    const std::uint8_t* loadResource(const std::string& name, std::uint32_t& size);
    const std::uint8_t* loadResource(const std::string& name);
    // Unloads once; the entry goes when it is no longer loaded.
    void freeResource(const std::string& name);
    // The same for the entry whose loaded bytes lie at data.
    void freeResourceSlow(const void* data);

    std::size_t getCachedCount() const { return m_cache.size(); }

private:
    std::map<std::string, ResourceRef<BinaryResourceData, 0>> m_cache;
};

} // namespace dslib
