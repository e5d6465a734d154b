/*
 * Reads a level from a relocatable payload into the structures the engine uses, checking each
 * offset against the payload before following it. LevelFile::read empties the object and hands it
 * to a LevelFileReader, which starts at the level record and goes on to spawns, layers and
 * collision, filling the vectors of the LevelFile. Only when all of them are complete are the
 * level's raw pointers set to those vectors. The first fault stops the read with a message, and
 * the object is left empty apart from that message. String parameters point into the payload
 * itself, so it has to outlive their use.
 */
#include "game/foundation/LevelFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "dslib/data/BinaryResource.h"
#include "dslib/data/DataLog.h"
#include "game/foundation/LevelSchema.h"

namespace game {

namespace {

// Tests offset first so that size - offset cannot wrap, and avoids offset + length, which could.
// With size 96, offset 90 and length 8 fail because 8 > 6. Callers widen count * record size to 64
// bits before passing it, so a huge count cannot wrap into a small length.
bool fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    return offset <= size && length <= size - offset;
}

std::uint32_t le32(const std::uint8_t* p)
{
    // Built from single bytes, so it works at unaligned addresses and on a host of either byte
    // order. The casts come before the shifts because p[3] << 24 as an int could reach the sign
    // bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::size_t alignUp(std::size_t n, std::size_t a)
{
    // Rounds up to a multiple of a, which must not be 0: alignUp(6, 4) is 9 / 4 * 4 = 8, and
    // alignUp(8, 4) stays 8.
    return (n + a - 1) / a * a;
}

} // namespace

// One read: the payload, its listed pointer words, and the first fault.
class LevelFileReader {
public:
    // Keeps references to the result and the relocation list and copies neither, so both must
    // outlive the reader. The list must be in ascending order, because pointer() searches it by
    // bisection.
    LevelFileReader(LevelFile& out, const std::uint8_t* payload, std::uint32_t size,
                    const std::vector<std::uint32_t>& relocations)
        : m_out(out), m_p(payload), m_size(size), m_relocations(relocations)
    {}

    bool run();

    // Returns false in every case, so a check can report and leave in one statement. The format
    // attribute counts the hidden this as argument 1, hence 2 and 3. Messages longer than 159
    // characters are cut.
    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[160];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        m_out.m_error = text;
        DSLIB_DATA_LOG("LevelFile: %s\n", text);
        return false;
    }

private:
    // NONE is a legal absence, which callers accept where the pointer is optional or its count is
    // 0. BAD means an unlisted word that is not 0, or a listed one whose target lies outside the
    // payload.
    enum class Pointer { NONE, SET, BAD };

    // The pointer word at `at` (which must fit): its target when listed, none
    // for an unlisted 0.
    Pointer pointer(std::uint32_t at, std::uint32_t& target) const
    {
        // Reads four bytes without a check, so the caller must have tested that at + 4 is inside
        // the payload.
        const std::uint32_t word = le32(m_p + at);
        if (!std::binary_search(m_relocations.begin(), m_relocations.end(), at)) {
            target = 0;
            return word == 0 ? Pointer::NONE : Pointer::BAD;
        }
        // A listed word of 0 is a real pointer to the payload's start, unlike an unlisted 0. Only
        // the first byte of the target is checked here; the caller still has to test the target's
        // whole length.
        target = word;
        return word < m_size ? Pointer::SET : Pointer::BAD;
    }

    // A string starting at `at` that ends inside the payload.
    const char* string(std::uint32_t at) const
    {
        if (at >= m_size) return nullptr;
        // The search stops at the payload's end, so a string without a terminator gives null
        // instead of running on. The result points into the payload and is not a copy.
        const void* end = std::memchr(m_p + at, 0, m_size - at);
        return end ? reinterpret_cast<const char*>(m_p + at) : nullptr;
    }

    bool readSpawns(std::uint32_t groupCount, std::uint32_t groupsAt);
    bool readParams(dslib::SpawnObject& spawn, std::uint32_t recordAt);
    bool readLayers(unsigned count, std::uint32_t layersAt);
    bool readCollision(std::uint32_t tableAt);

    LevelFile& m_out;
    const std::uint8_t* m_p;
    std::uint32_t m_size;
    const std::vector<std::uint32_t>& m_relocations;
};

bool LevelFileReader::run()
{
    // The word at 0 can be read only if four bytes exist. A null payload also ends here, since
    // read() passes it with size 0.
    if (m_size < 4) return fail("payload of %u bytes holds no level pointer", m_size);
    std::uint32_t levelAt = 0;
    if (pointer(0, levelAt) != Pointer::SET) return fail("the level pointer at 0 is not a listed pointer");
    if (!fits(levelAt, LevelFile::LEVEL_RECORD_SIZE, m_size))
        return fail("level record at %u runs past the payload (%u bytes)", levelAt, m_size);
    const std::uint8_t* r = m_p + levelAt;
    dslib::LevelData& level = m_out.m_level;
    level.layerCount = r[0];
    level.mainLayerPriority = r[1];
    level.width = le16(r + 2);
    level.height = le16(r + 4);
    level.spawnGroupCount = le16(r + 6);
    if (level.layerCount > LevelFile::MAX_LAYERS)
        return fail("%u layers, at most %u", level.layerCount, LevelFile::MAX_LAYERS);
    if (level.width == 0 || level.height == 0)
        return fail("level size %u x %u pixels is empty", level.width, level.height);

    std::uint32_t groupsAt = 0, layersAt = 0, collisionAt = 0;
    const Pointer groups = pointer(levelAt + 8, groupsAt);
    const Pointer layers = pointer(levelAt + 12, layersAt);
    const Pointer collision = pointer(levelAt + 16, collisionAt);
    if (groups == Pointer::BAD || layers == Pointer::BAD || collision == Pointer::BAD)
        return fail("a pointer of the level record at %u is not a listed pointer", levelAt);
    // A count above 0 needs a pointer, while a count of 0 is fine with or without one. Collision
    // may be absent altogether, which gives an empty table below.
    if (level.spawnGroupCount && groups == Pointer::NONE)
        return fail("%u spawn groups without a pointer", level.spawnGroupCount);
    if (level.layerCount && layers == Pointer::NONE) return fail("%u layers without a pointer", level.layerCount);

    if (!readSpawns(level.spawnGroupCount, groupsAt)) return false;
    if (!readLayers(level.layerCount, layersAt)) return false;
    if (collision == Pointer::SET && !readCollision(collisionAt)) return false;

    // Publish: the vectors are complete, so their buffers no longer move.
    for (std::size_t g = 0; g < m_out.m_groups.size(); ++g)
        m_out.m_groups[g].objects = m_out.m_spawns[g].empty() ? nullptr : m_out.m_spawns[g].data();
    // An empty vector is published as null, so a null pointer goes with a count of 0.
    level.spawnGroups = m_out.m_groups.empty() ? nullptr : m_out.m_groups.data();
    level.layers = m_out.m_layers.empty() ? nullptr : m_out.m_layers.data();
    // The cast loses nothing, because readCollision sized the vector from a 16-bit count.
    m_out.m_collision.count = static_cast<std::uint16_t>(m_out.m_segments.size());
    m_out.m_collision.vectors = m_out.m_segments.empty() ? nullptr : m_out.m_segments.data();
    // Set even for a level without collision, so the pointer is not null after a successful read.
    // It points at a member of the LevelFile, which ties the level to that object's address.
    level.collision = &m_out.m_collision;
    return true;
}

bool LevelFileReader::readSpawns(std::uint32_t groupCount, std::uint32_t groupsAt)
{
    if (groupCount == 0) return true;
    if (!fits(groupsAt, std::uint64_t(groupCount) * LevelFile::SPAWN_GROUP_SIZE, m_size))
        return fail("%u spawn groups at %u run past the payload", groupCount, groupsAt);
    // Records may be shared between groups, but never more of them than the
    // payload could hold on its own.
    const std::uint64_t recordLimit = m_size / LevelFile::SPAWN_RECORD_SIZE;
    // The first pass only checks and allocates nothing, so a file with impossible counts is
    // refused before memory is reserved for it.
    std::uint64_t total = 0;
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        const std::uint32_t at = groupsAt + g * LevelFile::SPAWN_GROUP_SIZE;
        const std::uint32_t count = le32(m_p + at);
        std::uint32_t recordsAt = 0;
        const Pointer records = pointer(at + 4, recordsAt);
        if (records == Pointer::BAD) return fail("spawn group %u: its pointer at %u is not listed", g, at + 4);
        if (count && records == Pointer::NONE) return fail("spawn group %u: %u records without a pointer", g, count);
        // A group with no records and no pointer passes, as offset 0 with length 0 fits.
        if (!fits(recordsAt, std::uint64_t(count) * LevelFile::SPAWN_RECORD_SIZE, m_size))
            return fail("spawn group %u: %u records at %u run past the payload", g, count, recordsAt);
        total += count;
        if (total > recordLimit)
            return fail("spawn groups hold %llu records, more than the payload's %llu",
                        static_cast<unsigned long long>(total), static_cast<unsigned long long>(recordLimit));
    }
    m_out.m_groups.resize(groupCount);
    m_out.m_spawns.resize(groupCount);
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        const std::uint32_t at = groupsAt + g * LevelFile::SPAWN_GROUP_SIZE;
        const std::uint32_t count = le32(m_p + at);
        std::uint32_t recordsAt = 0;
        // The result can be ignored, because the first pass has refused bad pointers already. Only
        // the target is wanted.
        pointer(at + 4, recordsAt);
        m_out.m_groups[g].count = count;
        std::vector<dslib::SpawnObject>& spawns = m_out.m_spawns[g];
        spawns.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            // The 32-bit arithmetic cannot wrap: the first pass showed in 64 bits that the last
            // record ends inside the payload.
            const std::uint32_t recordAt = recordsAt + i * LevelFile::SPAWN_RECORD_SIZE;
            dslib::SpawnObject& spawn = spawns[i];
            // The type has to be stored before readParams runs, which picks the parameter layout
            // by it.
            spawn.type = le32(m_p + recordAt);
            spawn.x = static_cast<std::int32_t>(le32(m_p + recordAt + 4));
            spawn.y = static_cast<std::int32_t>(le32(m_p + recordAt + 8));
            if (!readParams(spawn, recordAt)) return false;
        }
    }
    return true;
}

bool LevelFileReader::readParams(dslib::SpawnObject& spawn, std::uint32_t recordAt)
{
    std::uint32_t blockAt = 0;
    const Pointer block = pointer(recordAt + 12, blockAt);
    // Tested before the layout is used, so a bad pointer fails the read even for a type that has
    // no layout.
    if (block == Pointer::BAD)
        return fail("spawn record at %u (type %u): its parameter pointer is not listed", recordAt, spawn.type);
    const char* layout = levelschema::paramLayout(spawn.type);
    spawn.params = nullptr;
    // A type without a layout gets null parameters even when the file holds a block for it, since
    // nothing says how to convert that block.
    if (block == Pointer::NONE || !layout) return true;
    if (!fits(blockAt, levelschema::fileBlockSize(layout), m_size))
        return fail("spawn record at %u (type %u): parameters at %u run past the payload", recordAt, spawn.type,
                    blockAt);

    // Measures the native block, with each field aligned to its own size as in a C++ struct. A
    // 1-byte field followed by a 4-byte one takes 0 and 4-7, so 8 bytes in all.
    std::size_t nativeBytes = 0;
    for (const char* f = layout; *f; ++f)
        nativeBytes = alignUp(nativeBytes, levelschema::nativeSize(*f)) + levelschema::nativeSize(*f);
    // 64-bit elements give the block 8-byte alignment, and the zero fill covers the padding. A
    // 12-byte block is rounded up to 16 and takes two elements.
    std::vector<std::uint64_t> native(alignUp(nativeBytes, 8) / 8, 0);
    auto* out = reinterpret_cast<std::uint8_t*>(native.data());
    std::size_t nativeAt = 0;
    std::uint32_t fileAt = blockAt;
    // Walks both forms at once. The native offset is aligned before each field, while the file
    // offset only moves on by the field's file size, so the two drift apart after padding or a
    // string pointer.
    for (const char* f = layout; *f; ++f) {
        const std::size_t n = levelschema::nativeSize(*f);
        nativeAt = alignUp(nativeAt, n);
        if (*f == 's') {
            std::uint32_t textAt = 0;
            const Pointer text = pointer(fileAt, textAt);
            // No pointer gives a null string, which is accepted. A set pointer whose text has no
            // end inside the payload is refused.
            const char* value = text == Pointer::SET ? string(textAt) : nullptr;
            if (text == Pointer::BAD || (text == Pointer::SET && !value))
                return fail("spawn record at %u (type %u): the string pointer at %u is bad", recordAt, spawn.type,
                            fileAt);
            std::memcpy(out + nativeAt, &value, sizeof value);
        } else if (*f == 'h') {
            const std::int16_t v = static_cast<std::int16_t>(le16(m_p + fileAt));
            std::memcpy(out + nativeAt, &v, sizeof v);
        } else if (*f == 'b') {
            out[nativeAt] = m_p[fileAt];
        } else {
            const std::int32_t v = static_cast<std::int32_t>(le32(m_p + fileAt));
            std::memcpy(out + nativeAt, &v, sizeof v);
        }
        nativeAt += n;
        fileAt += static_cast<std::uint32_t>(levelschema::fileSize(*f));
    }
    // Moving the vector hands over its heap buffer, so the address taken next stays valid while
    // more blocks are added. clear() ends its life.
    m_out.m_params.push_back(std::move(native));
    spawn.params = m_out.m_params.back().data();
    return true;
}

bool LevelFileReader::readLayers(unsigned count, std::uint32_t layersAt)
{
    if (count == 0) return true;
    if (!fits(layersAt, std::uint64_t(count) * LevelFile::LAYER_RECORD_SIZE, m_size))
        return fail("%u layers at %u run past the payload", count, layersAt);
    m_out.m_layers.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        const std::uint32_t at = layersAt + i * LevelFile::LAYER_RECORD_SIZE;
        const std::uint8_t* r = m_p + at;
        dslib::BGLayerData& layer = m_out.m_layers[i];
        // Zeroes the fields that are not filled below, which leaves the tileset empty for a layer
        // without a tileset pointer.
        std::memset(&layer, 0, sizeof layer);
        // The terminator must lie within the name field itself. The copy below takes the whole
        // field, so without this test the stored name could run on into the next member.
        if (!std::memchr(r, 0, sizeof layer.name)) return fail("layer %u at %u: its map name has no end", i, at);
        std::memcpy(layer.name, r, sizeof layer.name);
        std::uint32_t tilesetAt = 0;
        const Pointer tileset = pointer(at + 256, tilesetAt);
        if (tileset == Pointer::BAD) return fail("layer %u at %u: its tileset pointer is not listed", i, at);
        if (tileset == Pointer::SET) {
            // A tileset record is a 32-bit value followed directly by the name. Testing four bytes
            // first makes the value readable and keeps tilesetAt + 4 from wrapping; string() then
            // checks the name.
            const char* name = fits(tilesetAt, 4, m_size) ? string(tilesetAt + 4) : nullptr;
            if (!name) return fail("layer %u at %u: its tileset record at %u is bad", i, at, tilesetAt);
            layer.tileset = name;
            // Only the low 16 bits are kept: 65538 would be stored as 2.
            layer.tilesetValue = static_cast<std::uint16_t>(le32(m_p + tilesetAt));
        }
        // Offsets are those of the file's record, not of BGLayerData. Bytes 260-267 and 280-283
        // are not read.
        layer.mapWidth = le16(r + 268);
        layer.mapHeight = le16(r + 270);
        layer.parallaxX = le16(r + 272);
        layer.parallaxY = le16(r + 274);
        layer.autoScrollX = le16(r + 276);
        layer.autoScrollY = le16(r + 278);
        layer.tileCount = le16(r + 284);
        layer.priority = r[286];
        layer.wrap = r[287];
        layer.wrap2 = r[288];
    }
    return true;
}

bool LevelFileReader::readCollision(std::uint32_t tableAt)
{
    if (!fits(tableAt, LevelFile::COLLISION_TABLE_SIZE, m_size))
        return fail("collision table at %u runs past the payload", tableAt);
    const std::uint16_t count = le16(m_p + tableAt);
    std::uint32_t segmentsAt = 0;
    // The pointer is at offset 4, although the count before it is only two bytes wide.
    const Pointer segments = pointer(tableAt + 4, segmentsAt);
    if (segments == Pointer::BAD) return fail("collision table at %u: its pointer is not listed", tableAt);
    if (count && segments == Pointer::NONE) return fail("%u segments without a pointer", count);
    if (!fits(segmentsAt, std::uint64_t(count) * LevelFile::SEGMENT_SIZE, m_size))
        return fail("%u segments at %u run past the payload", count, segmentsAt);
    m_out.m_segments.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        const std::uint8_t* r = m_p + segmentsAt + i * LevelFile::SEGMENT_SIZE;
        dslib::CollisionVector& v = m_out.m_segments[i];
        v.centreX = static_cast<std::int32_t>(le32(r));
        v.centreY = static_cast<std::int32_t>(le32(r + 4));
        v.directionX = static_cast<std::int32_t>(le32(r + 8));
        v.directionY = static_cast<std::int32_t>(le32(r + 12));
        v.halfLength = static_cast<std::int32_t>(le32(r + 16));
        v.owner = nullptr; // the file's owner word names nothing on this host
        v.type = r[24];
        v.flags = r[25];
    }
    return true;
}

bool LevelFile::holdsParams(const void* params) const
{
    if (!params) return false;
    // Matches only the start of a block, the address that readParams put in spawn.params. A
    // pointer to a field inside a block gives false.
    for (const std::vector<std::uint64_t>& block : m_params)
        if (block.data() == params) return true;
    return false;
}

bool LevelFile::holdsLayer(const void* layer) const
{
    // Compared as addresses, not as pointers into the array: any pointer may
    // be asked about.
    const auto at = reinterpret_cast<std::uintptr_t>(layer);
    const auto first = reinterpret_cast<std::uintptr_t>(m_layers.data());
    // The range is half open and counted in bytes, so an address inside a layer counts as held,
    // but the one just past the last layer does not.
    return layer && !m_layers.empty() && at >= first && at < first + m_layers.size() * sizeof(dslib::BGLayerData);
}

void LevelFile::clear()
{
    // Frees the parameter blocks and empties the arrays the level points into, so level, spawn and
    // layer pointers taken earlier must not be used after this call or after another read.
    m_ok = false;
    m_error.clear();
    m_level = dslib::LevelData();
    m_groups.clear();
    m_spawns.clear();
    m_params.clear();
    m_layers.clear();
    m_collision = dslib::CollisionTable();
    m_segments.clear();
}

bool LevelFile::read(const std::uint8_t* payload, std::uint32_t size, const std::vector<std::uint32_t>& relocations)
{
    clear();
    LevelFileReader reader(*this, payload, payload ? size : 0, relocations);
    if (!reader.run()) {
        // clear() wipes the message too, so it is copied out first and put back. Without the
        // second clear() a half-filled level would remain.
        const std::string error = m_error;
        clear();
        m_error = error;
        return false;
    }
    m_ok = true;
    return true;
}

bool LevelFile::read(const dslib::BinaryResourceData& blob)
{
    // A payload that starts at the buffer's own start is taken to mean a file without relocation
    // data, and is refused before any parsing.
    if (!blob.getBuffer() || blob.getPayload() == blob.getBuffer()) {
        static const std::vector<std::uint32_t> none;
        clear();
        // This reader is built only for its fail(), which stores and logs the message; run() is
        // not called.
        LevelFileReader reader(*this, nullptr, 0, none);
        return reader.fail("the file is not a relocatable data file");
    }
    // The parameters' strings will point into the blob's payload, so the blob has to stay loaded
    // as long as they are used.
    return read(blob.getPayload(), blob.getPayloadSize(), blob.getRelocations());
}

} // namespace game
