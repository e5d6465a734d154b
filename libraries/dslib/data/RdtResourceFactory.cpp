/*
 * Finds resources by name in an archive file and makes loaders for them. init reads the archive's
 * index, either a table of name hashes or a tree of labels; create looks a name up there and, for
 * a sprite block, calls the installed loader maker. Names can be listed only from the tree, since
 * the hash table holds none. Loaders share image and palette blocks through the use-counted cache,
 * and each archive takes a texture key base on construction and releases it on destruction.
 */
#include "dslib/data/RdtResourceFactory.h"

#include "dslib/core/LittleEndian.h"
#include "dslib/data/TexKeyBases.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/Archive.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/FileMan.h"

#include <algorithm>
#include <cstring>

namespace dslib {

namespace {

constexpr std::uint32_t kLengthAt = 11;
constexpr std::uint32_t kIndexAt = 17;
// walk goes no deeper once a path is this long; as each level adds at least one character, this
// also limits the recursion.
constexpr std::size_t kLongestName = 4096;

// One child of a tree node: its label bytes and the u32 after them.
struct Label {
    std::uint32_t start = 0;  // tree position of the first label byte
    std::uint32_t length = 0; // label bytes
    // For a label ending in 0 this is the resource's offset, otherwise the child node's position
    // in the file.
    std::uint32_t value = 0;
    bool ok = false;
};

// A label byte with the top bit set is followed by more; the first byte without it ends the label.
// E1 E2 00 is "ab" with its closing 0, length 3, and the u32 comes next. ok stays false when
// either part would run past the tree.
Label readLabel(const std::vector<std::uint8_t>& tree, std::uint32_t pos)
{
    Label l;
    l.start = pos;
    while (pos < tree.size() && (tree[pos] & 0x80))
        ++pos;
    if (pos >= tree.size() || std::uint64_t(pos) + 1 + 4 > tree.size()) return l;
    l.length = pos + 1 - l.start;
    l.value = le32(tree.data() + pos + 1);
    l.ok = true;
    return l;
}

} // namespace

std::uint32_t RdtResourceFactory::ms_lastTexKeyOffset = 0;
RdtResourceFactory::SpriteLoaderMaker RdtResourceFactory::ms_makeSpriteLoader = nullptr;

// Each loader reads through its own clone of the file, so the factory may close its file as soon
// as the loader is made.
RdtResourceLoader::RdtResourceLoader(RdtResourceFactory* factory, const File* file, std::uint32_t offset)
    : m_factory(factory), m_file(file ? file->clone() : nullptr), m_offset(offset)
{}

RdtResourceLoader::~RdtResourceLoader()
{
    delete m_file;
}

namespace {

// One key range per live archive, above the keys of the system art.
TexKeyBases& archiveKeyBases()
{
    static TexKeyBases bases(RdtResourceFactory::KEY_RANGE, RdtResourceFactory::KEY_RANGE, 0);
    return bases;
}

} // namespace

RdtResourceFactory::RdtResourceFactory(const std::string& path) : ResourceFactory(path)
{
    // Must come before init, which refuses to index an archive whose key base is 0.
    m_texKeyBase = archiveKeyBases().take();
    if (m_texKeyBase) ms_lastTexKeyOffset = m_texKeyBase;
    init();
}

RdtResourceFactory::~RdtResourceFactory()
{
    archiveKeyBases().release(m_texKeyBase);
    // Blocks still counted as in use are freed too, so cached data must not be used once its
    // factory is gone.
    for (auto& [key, entry] : m_cache)
        delete[] entry.data;
}

// Can be run again to re-read the archive. Both indexes are emptied first, so an early return
// leaves a factory that finds nothing; the block cache is left alone.
void RdtResourceFactory::init()
{
    FileMan* fm = theDSLib->fileMan;
    m_file = fm ? fm->get(m_name) : Ref<File>();
    m_nameTree.clear();
    m_hashTable.clear();
    m_hasHashTable = false;
    m_missing.clear();
    m_reportedDamage.clear();
    contentsChanged();
    if (!m_file || !m_file->open("")) return;
    File& file = *m_file;
    // Frame keys are the base plus a file position: they must stay in range.
    if (!m_texKeyBase || file.getLength() > KEY_RANGE) {
        DSLIB_DATA_LOG("RdtResourceFactory: %s: no texture key range left for this archive\n", m_name.c_str());
        file.close();
        return;
    }
    std::uint8_t word[4];
    if (!file.readAt(kLengthAt, word, 4)) {
        DSLIB_DATA_LOG("RdtResourceFactory: %s: too short for an index\n", m_name.c_str());
        file.close();
        return;
    }
    const std::uint32_t L = le32(word);
    m_indexStart = kIndexAt;
    if (!file.readAt(kIndexAt, word, 4)) {
        DSLIB_DATA_LOG("RdtResourceFactory: %s: too short for an index\n", m_name.c_str());
        file.close();
        return;
    }
    // This word in place of the first tree node marks a hash table. L = 86 gives (86 - 6) / 8 = 10
    // pairs of hash and offset, 80 bytes from position 21.
    if (le32(word) == 0xFFFFFFFFu) {
        const std::uint32_t count = L >= 6 ? (L - 6) / 8 : 0;
        std::vector<std::uint8_t> raw;
        const bool fits = L >= 6 && std::uint64_t(kIndexAt) + 4 + std::uint64_t(count) * 8 <= file.getLength();
        if (fits) raw.resize(std::size_t(count) * 8);
        if (!fits || !file.readAt(kIndexAt + 4, raw.data(), static_cast<std::uint32_t>(raw.size()))) {
            DSLIB_DATA_LOG("RdtResourceFactory: %s: hash table of length %u does not fit\n", m_name.c_str(), L);
            file.close();
            return;
        }
        // The pairs stay in file order; the binary search in findResource relies on the file
        // having them sorted by hash.
        m_hashTable.resize(count);
        for (std::uint32_t i = 0; i < count; ++i)
            m_hashTable[i] = {le32(raw.data() + 8 * i), le32(raw.data() + 8 * i + 4)};
        m_hasHashTable = true;
    } else {
        if (L == 0 || std::uint64_t(kIndexAt) + L > file.getLength()) {
            DSLIB_DATA_LOG("RdtResourceFactory: %s: name tree of length %u does not fit\n", m_name.c_str(), L);
            file.close();
            return;
        }
        m_nameTree.resize(L);
        file.readAt(kIndexAt, m_nameTree.data(), L);
    }
    file.close();
}

std::uint32_t RdtResourceFactory::findResource(const char* name, std::uint32_t length) const
{
    if (!name) return 0;
    if (m_hasHashTable) {
        const std::uint32_t crc = Archive::getFileHash(std::string_view(name, length));
        auto it = std::lower_bound(m_hashTable.begin(), m_hashTable.end(), crc,
                                   [](const auto& e, std::uint32_t v) { return e.first < v; });
        return it != m_hashTable.end() && it->first == crc ? it->second : 0;
    }
    return findInTree(name, length);
}

// Follows one path down from the root, where each node is a child count and then the children's
// labels. The first matching child is final; its siblings are not tried later. Every label taken
// uses up at least one character, so the search ends even in a tree that loops. 0 means not found.
std::uint32_t RdtResourceFactory::findInTree(const char* name, std::uint32_t length) const
{
    if (m_nameTree.empty()) return 0;
    if (length > 0 && name[0] == '/') {
        ++name;
        --length;
    }
    // The name is matched with its terminating 0: length + 1 characters.
    auto at = [&](std::uint32_t i) -> int {
        return i < length ? static_cast<unsigned char>(name[i]) : (i == length ? 0 : -1);
    };
    std::uint32_t i = 0;
    std::uint32_t pos = 0;
    while (pos < m_nameTree.size()) {
        const std::uint32_t count = m_nameTree[pos++];
        bool taken = false;
        for (std::uint32_t c = 0; c < count && !taken; ++c) {
            const Label l = readLabel(m_nameTree, pos);
            if (!l.ok) return 0;
            pos = l.start + l.length + 4;
            bool match = true;
            for (std::uint32_t k = 0; k < l.length && match; ++k) {
                const std::uint8_t b = m_nameTree[l.start + k];
                const int ch = at(i + k);
                match = ch >= 0 && ch == ((b & 0x80) ? (b & 0x7F) : b);
            }
            if (!match) continue;
            taken = true;
            i += l.length;
            if (m_nameTree[l.start + l.length - 1] == 0) return l.value;
            // Child positions count from the start of the file: with the index at 17, value 60 is
            // tree byte 43.
            if (l.value < m_indexStart || l.value - m_indexStart >= m_nameTree.size()) return 0;
            pos = l.value - m_indexStart;
        }
        if (!taken) return 0;
    }
    return 0;
}

ResourceRef<ResourceData, 0> RdtResourceFactory::create(const std::string& name)
{
    // Failed names are remembered until the next init, which saves searching for them again.
    if (m_missing.has(name)) return {};
    const std::uint32_t offset = findResource(name.c_str(), static_cast<std::uint32_t>(name.size()));
    if (offset == 0) {
        m_missing.add(name);
        return {};
    }
    return create(offset, name);
}

ResourceRef<ResourceData, 0> RdtResourceFactory::create(std::uint32_t offset, const std::string& name)
{
    if (!m_file || !m_file->open("")) return {};
    std::uint8_t head[12];
    ResourceRef<ResourceData, 0> made;
    // Twelve bytes cover the tag, the length and the type at byte 6, which decides the loader; a
    // type other than 4 gives an empty reference without a message.
    if (!m_file->readAt(offset, head, 12))
        DSLIB_DATA_LOG("RdtResourceFactory: %s: block of '%s' at %u lies outside the file\n", m_name.c_str(),
                       name.c_str(), offset);
    else if (le32(head + 6) == 4) {
        if (ms_makeSpriteLoader)
            made = ResourceRef<ResourceData, 0>(ms_makeSpriteLoader(this, m_file.get(), offset));
        else
            DSLIB_DATA_LOG("RdtResourceFactory: no sprite loader for '%s'\n", name.c_str());
    }
    m_file->close();
    return made;
}

// A hit counts as one more use, to be paired with a removeFromCache.
std::uint8_t* RdtResourceFactory::getFromCache(std::uint32_t key)
{
    auto it = m_cache.find(key);
    if (it == m_cache.end()) return nullptr;
    ++it->second.useCount;
    return it->second.data;
}

// Takes over a block made with new[], with one use for the caller. Look with getFromCache first:
// an entry already under this key is overwritten without its block being freed.
void RdtResourceFactory::addToCache(std::uint32_t key, std::uint8_t* data)
{
    m_cache[key] = CacheEntry{1, data};
}

void RdtResourceFactory::removeFromCache(std::uint32_t key, bool)
{
    auto it = m_cache.find(key);
    if (it == m_cache.end()) return;
    if (--it->second.useCount == 0) {
        delete[] it->second.data;
        m_cache.erase(it);
    }
}

unsigned RdtResourceFactory::walk(std::uint32_t node, std::string& path, const std::string& prefix,
                                  VirtualVoidFunctorBase& callback, std::uint32_t& budget) const
{
    // A damaged tree may share or loop nodes: every node costs one unit of a
    // budget of one visit per tree byte.
    if (budget == 0 || node >= m_nameTree.size()) return 0;
    --budget;
    unsigned found = 0;
    const std::uint32_t count = m_nameTree[node];
    std::uint32_t pos = node + 1;
    for (std::uint32_t c = 0; c < count; ++c) {
        const Label l = readLabel(m_nameTree, pos);
        if (!l.ok) return found;
        pos = l.start + l.length + 4;
        int order = 0;
        for (std::uint32_t k = 0; k < l.length && order == 0; ++k) {
            const std::size_t at = path.size() + k;
            if (at >= prefix.size()) break;
            const unsigned ch = m_nameTree[l.start + k] & 0x7F;
            const unsigned want = static_cast<unsigned char>(prefix[at]);
            order = ch < want ? -1 : (ch > want ? 1 : 0);
        }
        // Siblings are taken to be sorted: with prefix "b", a child starting with a is passed over
        // and one starting with c ends the node. A name shorter than the prefix is passed over as
        // well, its closing 0 comparing lower.
        if (order < 0) continue;
        if (order > 0) return found;
        const std::size_t before = path.size();
        const bool complete = m_nameTree[l.start + l.length - 1] == 0;
        for (std::uint32_t k = 0; k < l.length - (complete ? 1 : 0); ++k)
            path += static_cast<char>(m_nameTree[l.start + k] & 0x7F);
        if (complete) {
            callback(path);
            ++found;
        } else if (path.size() < kLongestName && l.value >= m_indexStart)
            found += walk(l.value - m_indexStart, path, prefix, callback, budget);
        // The path is shared with the callers, so this child's characters come off before the next
        // one.
        path.resize(before);
    }
    return found;
}

// Only the prefix is lowered; labels are compared as stored. An archive with a hash table lists
// nothing.
unsigned RdtResourceFactory::visitNamesMatchingPrefixHelper(const std::string& prefix, VirtualVoidFunctorBase& callback)
{
    if (m_nameTree.empty()) return 0;
    std::string lowered = prefix;
    for (char& ch : lowered)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    std::string path;
    std::uint32_t budget = static_cast<std::uint32_t>(m_nameTree.size());
    return walk(0, path, lowered, callback, budget);
}

// Runs findResource for every name visited, so it suits rare messages, not regular lookups. The
// first name that leads to the block wins; without one the result is empty.
std::string RdtResourceFactory::nameOfBlock(std::uint32_t block)
{
    std::string found;
    visitNamesMatchingPrefix("", [&](const std::string& name) {
        if (found.empty() && findResource(name.c_str(), std::uint32_t(name.size())) == block) found = name;
    });
    return found;
}

void RdtResourceFactory::reportDamagedSprite(std::uint32_t block, const std::string& why)
{
    // insert tells whether the block is new to the set, so each is reported once until init clears
    // it.
    if (!m_reportedDamage.insert(block).second) return;
    const std::string name = nameOfBlock(block);
    if (name.empty())
        DSLIB_DATA_LOG("RdtResourceFactory: %s: the sprite at byte %u is damaged (%s)\n", m_name.c_str(), block,
                       why.c_str());
    else
        DSLIB_DATA_LOG("RdtResourceFactory: %s: sprite '%s' is damaged (%s)\n", m_name.c_str(), name.c_str(),
                       why.c_str());
}

void RdtResourceFactory::getResourceList(std::vector<std::string>& list)
{
    AddStringToListFunctor add(list);
    visitNamesMatchingPrefixHelper("", add);
}

} // namespace dslib
