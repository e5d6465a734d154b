#pragma once

// The resource archive ("/Game.rdt"): an index of resource names (a CRC hash
// table or a tree of name fragments) over record blocks. The factory reads the
// index once, answers requests for sprite blocks with sprite loaders, and keeps
// a shared cache of frame data blocks.

#include "dslib/core/Ref.h"
#include "dslib/data/File.h"
#include "dslib/data/ResourceFactory.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace dslib {

class RdtResourceFactory;

// Base of every loader of an archive block: works on its own clone of the
// archive file object.
class RdtResourceLoader : public ResourceLoader {
public:
    RdtResourceLoader(RdtResourceFactory* factory, const File* file, std::uint32_t offset);
    ~RdtResourceLoader() override;

    RdtResourceFactory* getFactory() const { return m_factory; }
    File* getFile() const { return m_file; }
    std::uint32_t getOffset() const { return m_offset; }

protected:
    RdtResourceFactory* m_factory;
    File* m_file;
    std::uint32_t m_offset;
};

class RdtResourceFactory : public ResourceFactory {
public:
    struct CacheEntry {
        std::uint32_t useCount;
        std::uint8_t* data; // allocated with new[]
    };

    // Makes the loader of a sprite block (type 4). The sprite code installs it;
    // without it sprite blocks are not served.
    using SpriteLoaderMaker = ResourceLoader* (*)(RdtResourceFactory* factory, const File* file, std::uint32_t offset);
    static SpriteLoaderMaker ms_makeSpriteLoader;

    // Each live archive holds one range of texture keys of this size; the
    // base last taken. An archive that finds every range taken, or that is
    // longer than a range, serves nothing.
    static constexpr std::uint32_t KEY_RANGE = 0x10000000u;
    static std::uint32_t ms_lastTexKeyOffset;

    explicit RdtResourceFactory(const std::string& path);
    ~RdtResourceFactory() override;

    void init();
    ResourceRef<ResourceData, 0> create(const std::string& name) override;
    ResourceRef<ResourceData, 0> create(std::uint32_t offset, const std::string& name);
    // The index changes only when init reads it again.
    bool hasSteadyContents() const override { return true; }
    // File offset of the named block, 0 when absent.
    std::uint32_t findResource(const char* name, std::uint32_t length) const;

    std::uint8_t* getFromCache(std::uint32_t key);
    void addToCache(std::uint32_t key, std::uint8_t* data);
    void removeFromCache(std::uint32_t key, bool unused = false);
    bool isCached(std::uint32_t key) const { return m_cache.count(key) != 0; }

    void getResourceList(std::vector<std::string>& list) override;
    unsigned visitNamesMatchingPrefixHelper(const std::string& prefix, VirtualVoidFunctorBase& callback) override;

    // Says once per block, in one line naming the archive and the sprite,
    // that the block at `block` is damaged and why: a damaged sprite is met at
    // every attempt to draw one of its frames.
    void reportDamagedSprite(std::uint32_t block, const std::string& why);
    // The name the index gives the block at `block`; empty when none does
    // (a hash index keeps no names). Walks the whole index.
    std::string nameOfBlock(std::uint32_t block);

    std::uint32_t getTexKeyBase() const { return m_texKeyBase; }
    const Ref<File>& getFile() const { return m_file; }
    bool hasIndex() const { return !m_nameTree.empty() || m_hasHashTable; }

private:
    std::uint32_t findInTree(const char* name, std::uint32_t length) const;
    unsigned walk(std::uint32_t node, std::string& path, const std::string& prefix, VirtualVoidFunctorBase& callback,
                  std::uint32_t& budget) const;

    std::vector<std::uint8_t> m_nameTree;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_hashTable;
    bool m_hasHashTable = false;
    std::uint32_t m_indexStart = 0;
    Ref<File> m_file;
    std::uint32_t m_texKeyBase;
    std::map<std::uint32_t, CacheEntry> m_cache;
    // The index does not change once read.
    MissedNames m_missing;
    // Blocks already reported damaged.
    std::set<std::uint32_t> m_reportedDamage;
};

} // namespace dslib
