/*
 * Builds sets of named parameters and looks them up by hashed name and a (primary, secondary)
 * pair. One loader parses a binary record from a file, the other makes two values from a picture's
 * width and height; both fill a new ParamsResourceData through add() and finish with sort().
 * Values are held as little-endian bytes whatever their origin, so Param::getInt() reads both
 * kinds alike. The data object owns its Param objects and deletes them with itself.
 */
#include "dslib/data/ParamsResource.h"

#include "dslib/core/FixedPoint.h"
#include "dslib/data/Archive.h"
#include "dslib/data/DataLog.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace dslib {

namespace {

// Writes each value lowest byte first, the order getInt() expects: 256 becomes 00 01 00 00. The
// byte count is returned through size.
std::unique_ptr<std::uint8_t[]> words(std::initializer_list<std::int32_t> values, std::uint32_t& size)
{
    size = static_cast<std::uint32_t>(4 * values.size());
    auto out = std::make_unique<std::uint8_t[]>(size);
    std::uint32_t at = 0;
    for (std::int32_t v : values)
        for (int i = 0; i < 4; ++i)
            out[at++] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    return out;
}

// Reads little-endian fields from a byte range, refusing to run past its end.
class Cursor {
public:
    Cursor(const std::uint8_t* data, std::uint32_t size) : m_data(data), m_size(size) {}
    bool u16(std::uint32_t& v)
    {
        // m_at never passes m_size, so this subtraction cannot wrap, whereas adding to m_at could.
        // A refused read moves nothing and leaves v unchanged.
        if (m_size - m_at < 2) return false;
        v = m_data[m_at] | m_data[m_at + 1] << 8;
        m_at += 2;
        return true;
    }
    bool skip(std::uint32_t n)
    {
        if (m_size - m_at < n) return false;
        m_at += n;
        return true;
    }
    const std::uint8_t* here() const { return m_data + m_at; }

private:
    const std::uint8_t* m_data;
    std::uint32_t m_size;
    std::uint32_t m_at = 0;
};

} // namespace

std::int32_t Param::getInt(std::uint32_t i) const
{
    // Widened to 64 bits so that a large index cannot wrap past the test. With 8 bytes, index 1
    // needs 8 and is read, while index 2 needs 12 and gives 0. A one-byte value therefore gives 0
    // too; read it through getValue().
    if (std::uint64_t(i) * 4 + 4 > m_size) return 0;
    const std::uint8_t* p = m_value.get() + 4 * i;
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                     std::uint32_t(p[3]) << 24);
}

// Text types also fall into the default here, so the loader replaces this result with the length
// stored in the record.
std::uint32_t Param::fixedLength(std::uint32_t type)
{
    switch (type) {
    case 3: return 1;
    case 4: return 8;
    case 5: return 16;
    default: return 4;
    }
}

ParamsResourceData::~ParamsResourceData()
{
    for (auto& [key, infos] : m_params)
        for (ParamInfo& info : infos)
            delete info.param;
    m_params.clear();
}

std::uint32_t ParamsResourceData::getTotalSize() const
{
    std::size_t total = sizeof(ParamsResourceData);
    // Capacity is used because a vector keeps the memory it reserved. The Param objects and their
    // values are not part of the figure.
    for (const auto& [key, infos] : m_params)
        total += 48 + infos.capacity() * sizeof(ParamInfo);
    return static_cast<std::uint32_t>(total);
}

// Takes an explicit length because names inside a record have no terminating 0. "Center" and
// "CENTER" give the same key, and only the hash is kept, so names with equal hashes would share
// one list.
std::uint32_t ParamsResourceData::hashName(const char* name, std::uint32_t length)
{
    std::string lowered(name, length);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return Archive::getFileHash(lowered);
}

// Appends without looking for an existing entry with the same keys. This can reallocate the list,
// so ParamInfo pointers obtained earlier for that name may become invalid.
void ParamsResourceData::add(std::string_view name, std::int16_t primary, std::int16_t secondary, Param* param)
{
    m_params[hashName(name.data(), static_cast<std::uint32_t>(name.size()))].push_back({primary, secondary, param});
}

void ParamsResourceData::sort()
{
    // A stable sort keeps entries with equal keys in the order they were added, so the exact
    // lookup returns the first one added.
    for (auto& [key, infos] : m_params)
        std::stable_sort(infos.begin(), infos.end(), [](const ParamInfo& a, const ParamInfo& b) {
            return a.primary != b.primary ? a.primary < b.primary : a.secondary < b.secondary;
        });
}

const std::vector<ParamsResourceData::ParamInfo>* ParamsResourceData::find(std::string_view name) const
{
    return findHashed(hashName(name.data(), static_cast<std::uint32_t>(name.size())));
}

const Param* ParamsResourceData::find(std::string_view name, std::int16_t primary, std::int16_t secondary) const
{
    return findHashed(hashName(name.data(), static_cast<std::uint32_t>(name.size())), primary, secondary);
}

const std::vector<ParamsResourceData::ParamInfo>* ParamsResourceData::findHashed(std::uint32_t hash) const
{
    auto it = m_params.find(hash);
    return it == m_params.end() ? nullptr : &it->second;
}

// Scans linearly and needs an exact match on both keys; there is no fallback to a nearby pair.
const Param* ParamsResourceData::findHashed(std::uint32_t hash, std::int16_t primary, std::int16_t secondary) const
{
    if (const auto* infos = findHashed(hash))
        for (const ParamInfo& info : *infos)
            if (info.primary == primary && info.secondary == secondary) return info.param;
    return nullptr;
}

RdtParamsResourceLoader::~RdtParamsResourceLoader()
{
    delete m_data;
    dropData();
}

// Does not return null: a file that is absent or will not open, or a damaged record, gives an
// empty set. The new object is returned without being stored in m_data.
ResourceData* RdtParamsResourceLoader::loadData() const
{
    auto* data = new ParamsResourceData();
    if (!m_file || !m_file->open("")) return data;
    File& file = *m_file;
    // Discards everything parsed so far, so a record damaged halfway gives an empty set rather
    // than a partial one.
    auto bad = [&](const char* why) {
        DSLIB_DATA_LOG("RdtParamsResourceLoader: record at %u: %s\n", m_offset, why);
        delete data;
        return new ParamsResourceData();
    };
    const std::uint32_t length = file.getLength();
    std::uint8_t head[6];
    if (m_offset > length || length - m_offset < 6) return bad("record head outside the file");
    file.setPosition(static_cast<int>(m_offset), File::kOriginStart);
    file.readRaw(head, 6);
    // The content length sits after two bytes that are not used here.
    const std::uint32_t n = std::uint32_t(head[2]) | std::uint32_t(head[3]) << 8 | std::uint32_t(head[4]) << 16 |
                            std::uint32_t(head[5]) << 24;
    // The earlier test guarantees at least 6 bytes after m_offset, so this cannot wrap. It also
    // bounds n before memory is allocated for it.
    if (n > length - m_offset - 6) return bad("record longer than the file");
    std::vector<std::uint8_t> content(n);
    if (file.readRaw(content.data(), n) != n) return bad("record cut short");
    Cursor c(content.data(), n);
    std::uint32_t nameLength = 0, count = 0;
    if (!c.u16(nameLength) || !c.skip(nameLength) || !c.skip(4) || !c.u16(count)) return bad("record head cut short");
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t k = 0, type = 0, secondary = 0, primary = 0;
        if (!c.u16(k)) return bad("entry cut short");
        // Points into content and is not terminated. That is enough because add() hashes the name
        // and keeps no pointer to it.
        const char* name = reinterpret_cast<const char*>(c.here());
        // The record stores secondary before primary, the reverse of the argument order of add().
        // An entry "bounds" of type 5 takes 2 + 6 + 2 + 2 + 2 + 16 = 30 bytes.
        if (!c.skip(k) || !c.u16(type) || !c.u16(secondary) || !c.u16(primary)) return bad("entry cut short");
        const bool text = type == 1 || type == 6;
        std::uint32_t valueLength = Param::fixedLength(type);
        if (text && !c.u16(valueLength)) return bad("entry cut short");
        const std::uint8_t* value = c.here();
        if (!c.skip(valueLength)) return bad("value runs past the record");
        // The stored size counts the added 0, so the text "abc" has size 4, and an empty text has
        // size 1.
        const std::uint32_t size = valueLength + (text ? 1 : 0);
        auto bytes = std::make_unique<std::uint8_t[]>(size);
        std::memcpy(bytes.get(), value, valueLength);
        if (text) bytes[valueLength] = 0;
        // The casts make the keys signed: a stored 0xFFFF becomes -1 and sorts before 0.
        data->add(std::string_view(name, k), static_cast<std::int16_t>(primary), static_cast<std::int16_t>(secondary),
                  new Param(type, std::move(bytes), size));
    }
    data->sort();
    return data;
}

CorvaneFakeParamsResourceLoader::~CorvaneFakeParamsResourceLoader()
{
    // The owner unloads this loader before releasing it; data still loaded
    // would otherwise be lost.
    delete m_data;
    dropData();
}

ResourceData* CorvaneFakeParamsResourceLoader::loadData() const
{
    auto* data = new ParamsResourceData();
    std::uint32_t size = 0;
    // Called in its own statement so that size is set before Param reads it; within one argument
    // list the evaluation order would not be fixed.
    auto center = words({0, 0}, size);
    data->add("center", 0, 0, new Param(4, std::move(center), size));
    // Sizes are scaled to fixed point, and each product must fit 32 bits. This entry sits under
    // (0, 1), so a lookup of "bounds" with (0, 0) finds nothing.
    auto bounds = words({0, 0, m_width * fx::ONE, m_height * fx::ONE}, size);
    data->add("bounds", 0, 1, new Param(5, std::move(bounds), size));
    data->sort();
    return data;
}

} // namespace dslib
