#pragma once

// Little-endian byte assembly shared by the data writers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace writer {

using Bytes = std::vector<std::uint8_t>;

inline void putU8(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
}

inline void putU16(Bytes& out, std::uint32_t v)
{
    const std::size_t at = out.size();
    out.resize(at + 2);
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void putU32(Bytes& out, std::uint32_t v)
{
    const std::size_t at = out.size();
    out.resize(at + 4);
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void putBytes(Bytes& out, const void* data, std::size_t size)
{
    if (size == 0) return;
    const std::size_t at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, data, size);
}

inline void putBytes(Bytes& out, const Bytes& data)
{
    putBytes(out, data.data(), data.size());
}

inline void putString(Bytes& out, const std::string& s)
{
    putBytes(out, s.data(), s.size());
}

inline void setU32(Bytes& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void setU16(Bytes& out, std::size_t at, std::uint32_t v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline std::uint32_t getU32(const Bytes& in, std::size_t at)
{
    return std::uint32_t(in[at]) | std::uint32_t(in[at + 1]) << 8 | std::uint32_t(in[at + 2]) << 16 |
           std::uint32_t(in[at + 3]) << 24;
}

// Standard reflected CRC-32 (the one every name hash in the data files uses).
std::uint32_t crc32(const void* data, std::size_t size);
inline std::uint32_t crc32(const std::string& s)
{
    return crc32(s.data(), s.size());
}

// '/' followed by the path without its first '/', with A-Z lowered.
std::string normalizePath(const std::string& path);

// One zlib stream (with its zlib header) of the given bytes, best compression.
Bytes zlibCompress(const Bytes& data);

// The compressed-member form: a u32 header (method in bits 4-7, unpacked size in
// bits 8-31) followed by the bytes stored as they are (method 0) or one zlib
// stream (method 1). Throws std::runtime_error for data of 16 MiB or more.
Bytes packMember(const Bytes& data, bool compress);

Bytes readFile(const std::string& path);
// Writes under a temporary name beside the file, then renames it into place:
// a build stopped half-way never leaves a cut-short file that counts as made.
void writeFile(const std::string& path, const Bytes& data);
void writeFile(const std::string& path, const std::string& text);

// The temporary name writeFile uses for a file, unique to this process, and
// the rename that puts a finished temporary file in place (throws when it
// cannot; the temporary file is removed then).
std::string temporaryPathFor(const std::string& path);
void replaceWith(const std::string& temporaryPath, const std::string& path);

} // namespace writer
