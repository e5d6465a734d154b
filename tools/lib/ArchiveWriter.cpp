/*
 * Gathers archive members in memory and then lays them out as one byte string. Adding a member
 * fixes its normalised path and hash and refuses clashes, so building can sort by hash without
 * meeting equal keys. Building leaves the members unchanged and can be repeated.
 */
#include "lib/ArchiveWriter.h"

#include <algorithm>
#include <stdexcept>

namespace writer {

void ArchiveWriter::add(const std::string& path, Bytes data, bool compress)
{
    std::string norm = normalizePath(path);
    std::uint32_t hash = crc32(norm);
    for (const Member& m : m_members) {
        if (m.path == norm) throw std::runtime_error("member '" + norm + "' added twice");
        // The index holds the hash and not the path, so two members with one hash could not be
        // told apart.
        if (m.hash == hash)
            throw std::runtime_error("members '" + m.path + "' and '" + norm + "' have the same path hash");
    }
    m_members.push_back(Member{norm, hash, std::move(data), compress});
}

Bytes ArchiveWriter::build() const
{
    std::vector<const Member*> order;
    for (const Member& m : m_members)
        order.push_back(&m);
    std::sort(order.begin(), order.end(), [](const Member* a, const Member* b) { return a->hash < b->hash; });

    Bytes out;
    putU32(out, static_cast<std::uint32_t>(order.size()));
    const std::size_t indexAt = out.size();
    // The index is reserved now and filled in as each offset becomes known. With two members it
    // takes bytes 4 to 35, and the first data starts at offset 36.
    out.resize(out.size() + 16 * order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Member& m = *order[i];
        const std::size_t entry = indexAt + 16 * i;
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        std::int32_t size;
        if (m.compress) {
            Bytes packed = packMember(m.data, true);
            // A negative size marks a compressed member: 100 packed bytes, header included, are
            // stored as -100, while the fourth field keeps the unpacked size.
            size = -static_cast<std::int32_t>(packed.size());
            putBytes(out, packed);
        } else {
            size = static_cast<std::int32_t>(m.data.size());
            putBytes(out, m.data);
        }
        setU32(out, entry, m.hash);
        setU32(out, entry + 4, offset);
        setU32(out, entry + 8, static_cast<std::uint32_t>(size));
        setU32(out, entry + 12, static_cast<std::uint32_t>(m.data.size()));
        if (out.size() > 0x7FFFFFF0u) throw std::runtime_error("archive grows beyond 2 GiB");
    }
    putU32(out, crc32(out.data(), out.size()));
    return out;
}

} // namespace writer
