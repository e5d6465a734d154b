/*
 * Reads archive records and unpacks the members inside them. readRecordHead positions the file and
 * checks the length, readRecord adds the content, and unpackMember turns that content into plain
 * bytes, by copying or through inflateExact. The readers share the file's position, so the order
 * of calls matters.
 */
#include "dslib/data/RdtRecords.h"

#include "dslib/data/File.h"
#include "dslib/data/SpriteResourceData.h"

#include <zlib.h>

#include <cstring>

namespace dslib::rdt {

bool readExact(File& file, void* out, std::uint32_t n)
{
    return file.readRaw(out, n) == n;
}

bool readU16(File& file, std::uint16_t& v)
{
    std::uint8_t b[2];
    if (!readExact(file, b, 2)) return false;
    v = le16(b);
    return true;
}

bool readU32(File& file, std::uint32_t& v)
{
    std::uint8_t b[4];
    if (!readExact(file, b, 4)) return false;
    v = le32(b);
    return true;
}

bool readRecordHead(File& file, std::uint32_t offset, std::uint32_t& length)
{
    // The first test keeps the subtraction from wrapping; 6 is the head itself, a u16 tag and a
    // u32 length.
    if (offset > file.getLength() || file.getLength() - offset < 6) return false;
    file.setPosition(int(offset), File::kOriginStart);
    std::uint16_t tag;
    if (!readU16(file, tag) || !readU32(file, length)) return false;
    // Bounding the length by what is left of the file also bounds the buffers that callers size
    // from it.
    return length <= file.getLength() - file.getPosition();
}

bool readRecord(File& file, std::uint32_t offset, std::vector<std::uint8_t>& content)
{
    std::uint32_t length = 0;
    if (!readRecordHead(file, offset, length)) return false;
    content.resize(length);
    return readExact(file, content.data(), length);
}

bool inflateExact(const std::uint8_t* in, std::uint32_t inSize, std::uint8_t* out, std::uint32_t size)
{
    z_stream z;
    std::memset(&z, 0, sizeof z);
    z.zalloc = reinterpret_cast<alloc_func>(&dsi_zmalloc);
    z.zfree = reinterpret_cast<free_func>(&dsi_zfree);
    if (inflateInit_(&z, "1.2.3", sizeof z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = inSize;
    z.next_out = out;
    z.avail_out = size;
    const int result = inflate(&z, Z_NO_FLUSH);
    bool ok = z.avail_out == 0 && (result == Z_STREAM_END || result == Z_OK);
    if (ok && result == Z_OK) {
        // All output is there; the stream must end without more data.
        std::uint8_t extra;
        z.next_out = &extra;
        z.avail_out = 1;
        // A longer stream would fill the spare byte and leave avail_out at 0.
        ok = inflate(&z, Z_NO_FLUSH) == Z_STREAM_END && z.avail_out == 1;
    }
    inflateEnd(&z);
    return ok;
}

bool unpackMember(const std::uint8_t* in, std::uint32_t inSize, std::vector<std::uint8_t>& out)
{
    if (inSize < 4) return false;
    const std::uint32_t header = le32(in);
    // Header 0x00000A10 means method 1, thus zlib, and 10 bytes of output; 0x00000A00 means 10
    // stored bytes, which needs an input of at least 14.
    const std::uint32_t length = header >> 8;
    const bool stored = ((header >> 4) & 0xF) == 0;
    // Check the claimed length before allocating it: a stored member holds it
    // all, and zlib expands its input at most about 1032 times.
    const std::uint64_t most = stored ? inSize - 4u : std::uint64_t(inSize - 4u) * 1032 + 64;
    if (length > most) return false;
    out.assign(length, 0);
    // An empty member is complete without looking at its data.
    if (length == 0) return true;
    if (stored) {
        std::memcpy(out.data(), in + 4, length);
        return true;
    }
    return inflateExact(in + 4, inSize - 4, out.data(), length);
}

bool readSpriteBlockHead(File& file, std::uint32_t offset, std::vector<std::uint32_t>& params,
                         std::vector<std::uint32_t>& records)
{
    std::uint32_t blockLength = 0, type = 0;
    std::uint16_t paramCount = 0, recordCount = 0;
    if (!readRecordHead(file, offset, blockLength) || !readU32(file, type) || !readU16(file, paramCount)) return false;
    // The u16 count keeps this allocation to 65535 entries before any is read. On a false return
    // the lists may be only partly filled.
    params.resize(paramCount);
    for (std::uint32_t& p : params)
        if (!readU32(file, p)) return false;
    if (!readU16(file, recordCount)) return false;
    records.resize(recordCount);
    for (std::uint32_t& r : records)
        if (!readU32(file, r)) return false;
    return true;
}

} // namespace dslib::rdt
