/*
 * Supplies the checksum, path, compression and file helpers that the writers share. Both writeFile
 * forms go through writeBytes, which fills a temporary file, closes it and only then renames it
 * over the target. Failures are thrown as std::runtime_error, and the file errors begin with the
 * path the caller asked for.
 */
#include "lib/Bytes.h"

#include <zlib.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace writer {

std::uint32_t crc32(const void* data, std::size_t size)
{
    uLong c = ::crc32(0L, Z_NULL, 0);
    const auto* p = static_cast<const Bytef*>(data);
    // zlib takes the length as a uInt, so larger input goes in pieces of at most 1 GiB, each
    // continuing from the last checksum. Empty input gives 0.
    while (size > 0) {
        const uInt piece = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        c = ::crc32(c, p, piece);
        p += piece;
        size -= piece;
    }
    return static_cast<std::uint32_t>(c);
}

std::string normalizePath(const std::string& path)
{
    std::string out = "/";
    // Just one leading slash is dropped: "Art/A.PNG" and "/art/a.png" both give "/art/a.png", but
    // "//a" stays "//a". An empty path gives "/".
    std::size_t start = (!path.empty() && path[0] == '/') ? 1 : 0;
    for (std::size_t i = start; i < path.size(); ++i) {
        char c = path[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out += c;
    }
    return out;
}

Bytes zlibCompress(const Bytes& data)
{
    uLongf bound = compressBound(static_cast<uLong>(data.size()));
    Bytes out(bound);
    // bound goes in as the room available and comes back as the length written, which the resize
    // below relies on.
    if (compress2(out.data(), &bound, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(bound);
    return out;
}

Bytes packMember(const Bytes& data, bool compress)
{
    // The header keeps the size in 24 bits, so 16 MiB would not fit. Five bytes give the header
    // 0x510 when compressed and 0x500 when stored.
    if (data.size() >= (1u << 24))
        throw std::runtime_error("member of " + std::to_string(data.size()) +
                                 " bytes is too large for a compressed member (limit 16 MiB)");
    Bytes out;
    putU32(out, static_cast<std::uint32_t>(data.size()) << 8 | (compress ? 1u : 0u) << 4);
    if (compress)
        putBytes(out, zlibCompress(data));
    else
        putBytes(out, data);
    return out;
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open for reading");
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

void writeBytes(const std::string& path, const char* data, std::size_t size)
{
    const std::string temporary = temporaryPathFor(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error(path + ": cannot open for writing");
        out.write(data, static_cast<std::streamsize>(size));
        // Closing flushes the buffer, so a late write error shows up in the check below, before
        // the rename can replace the target.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            throw std::runtime_error(path + ": write failed");
        }
    }
    replaceWith(temporary, path);
}

} // namespace

std::string temporaryPathFor(const std::string& path)
{
    // Keeping the target's folder lets the rename stay within one file system.
    return path + ".part" + std::to_string(static_cast<long>(getpid()));
}

void replaceWith(const std::string& temporaryPath, const std::string& path)
{
    std::error_code error;
    // The error_code form does not throw, which leaves room to remove the temporary file first.
    std::filesystem::rename(temporaryPath, path, error);
    if (error) {
        std::remove(temporaryPath.c_str());
        throw std::runtime_error(path + ": cannot put in place (" + error.message() + ")");
    }
}

void writeFile(const std::string& path, const Bytes& data)
{
    writeBytes(path, reinterpret_cast<const char*>(data.data()), data.size());
}

void writeFile(const std::string& path, const std::string& text)
{
    writeBytes(path, text.data(), text.size());
}

} // namespace writer
