/*
 * Loads a packed archive's index once, then finds members by path hash and hands each out as a new
 * file. The constructor publishes the index only after checking every entry, so later reads rely
 * on ranges already tested. A plain disk file that arrives closed is kept open and shared by its
 * members; otherwise each member reads through a clone of its own. Compressed members pass through
 * an NcrFile. The trailing checksum is not tested while loading, only in checkCRC.
 */
#include "dslib/data/Archive.h"

#include "dslib/core/LittleEndian.h"
#include "dslib/data/ArchiveFile.h"
#include "dslib/data/DataLog.h"
#include "dslib/data/NcrFile.h"

#include <zlib.h>

#include <algorithm>

namespace dslib {

// Hashes the bytes exactly as given, with no folding of case or separators, so the caller must
// pass the same spelling the index was built from.
std::uint32_t Archive::getFileHash(std::string_view path)
{
    if (path.empty()) return 0;
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(path.data()), static_cast<uInt>(path.size())));
}

Archive::Archive(File* file) : m_shared(std::make_shared<Shared>())
{
    if (!file) return;
    m_shared->file.reset(file->clone());
    const std::uint32_t kinds = File::kTypeDisk | File::kTypeWindow | File::kTypeCompressed;
    // For an open file the archive begins at the current position, so it may sit inside a larger
    // file; member offsets count from this base.
    if (file->isOpen())
        m_shared->base = file->getPosition();
    else if ((file->getTypeFlags() & kinds) == File::kTypeDisk) {
        // Opening a disk file costs a system call and a handle: the archive
        // opens its copy once and reads every member through it.
        file = m_shared->file.get();
        if (!file->open("")) return;
        m_shared->keptOpen = true;
    } else if (!file->open(""))
        return;
    // A disk archive whose index is refused keeps no file open.
    auto refuse = [this] {
        if (m_shared->keptOpen) m_shared->file->close();
        m_shared->keptOpen = false;
    };
    const std::uint32_t base = m_shared->base;
    const std::uint64_t length = file->getLength();
    std::uint8_t head[4];
    if (file->readRaw(head, 4) != 4) {
        DSLIB_DATA_LOG("Archive: file too short for a member count\n");
        refuse();
        return;
    }
    const std::uint64_t count = le32(head);
    // The index must fit the file between the count and the end.
    if (count * 16 > length || base + 4 + count * 16 > length) {
        DSLIB_DATA_LOG("Archive: index of %llu members does not fit a file of %llu bytes\n",
                       static_cast<unsigned long long>(count), static_cast<unsigned long long>(length));
        refuse();
        return;
    }
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(count * 16));
    if (count && file->readRaw(raw.data(), static_cast<std::uint32_t>(raw.size())) != raw.size()) {
        DSLIB_DATA_LOG("Archive: index cut short\n");
        refuse();
        return;
    }
    std::vector<Entry> index(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < index.size(); ++i) {
        const std::uint8_t* p = raw.data() + 16 * i;
        Entry& e = index[i];
        e.hash = le32(p);
        e.offset = le32(p + 4);
        e.size = static_cast<std::int32_t>(le32(p + 8));
        e.unpackedSize = le32(p + 12);
        // Widening before the negation keeps the lowest 32-bit value from overflowing. A size of
        // -100 means 100 stored bytes.
        const std::uint64_t stored = e.size < 0 ? std::uint64_t(-std::int64_t(e.size)) : std::uint64_t(e.size);
        if (base + std::uint64_t(e.offset) + stored > length || (e.size < 0 && stored < 4)) {
            DSLIB_DATA_LOG("Archive: member %zu (hash %08x) lies outside the file\n", i, e.hash);
            refuse();
            return;
        }
    }
    // Any earlier return leaves the shared index empty, so every lookup then misses and get
    // returns an empty handle.
    m_shared->index = std::move(index);
}

const Archive::Entry* Archive::find(std::uint32_t hash) const
{
    if (!m_shared || m_shared->index.empty()) return nullptr;
    const auto& index = m_shared->index;
    // The binary search relies on the hash order stored in the archive; nothing here sorts it. Of
    // entries with equal hashes the first is found.
    auto it =
        std::lower_bound(index.begin(), index.end(), hash, [](const Entry& e, std::uint32_t h) { return e.hash < h; });
    if (it == index.end() || it->hash != hash) return nullptr;
    return &*it;
}

bool Archive::has(std::string_view, std::uint32_t hash) const
{
    return find(hash) != nullptr;
}

Ref<File> Archive::get(std::string_view, std::uint32_t hash) const
{
    const Entry* e = find(hash);
    if (!e) return Ref<File>();
    const std::uint32_t stored =
        e->size < 0 ? static_cast<std::uint32_t>(-std::int64_t(e->size)) : static_cast<std::uint32_t>(e->size);
    // With base 32 and offset 64 the window starts at byte 96 of the file.
    ArchiveFile* window = m_shared->keptOpen
                              ? new ArchiveFile(m_shared->file, m_shared->base + e->offset, stored)
                              : new ArchiveFile(m_shared->file->clone(), m_shared->base + e->offset, stored);
    if (e->size >= 0) return Ref<File>(window);
    NcrFile* member = new NcrFile(window, stored, 0, e->unpackedSize);
    member->setExpectedLength(e->unpackedSize);
    // The window goes away here, so the NcrFile must not hold on to the pointer it was given.
    delete window;
    return Ref<File>(member);
}

bool Archive::checkCRC() const
{
    if (!m_shared || !m_shared->file) return false;
    File& file = *m_shared->file;
    const bool wasOpen = file.isOpen();
    if (!wasOpen && !file.open("")) return false;
    // The file may be the one kept open for members, or one opened elsewhere, so its position is
    // put back at the end.
    const std::uint32_t remembered = file.getPosition();
    const std::uint32_t length = file.getLength();
    bool ok = false;
    // Testing the length first keeps the subtraction from wrapping below zero.
    if (length >= 4 && m_shared->base <= length - 4) {
        const std::uint32_t end = length - 4;
        std::uint8_t block[512];
        uLong crc = crc32(0L, Z_NULL, 0);
        ok = true;
        for (std::uint32_t at = m_shared->base; at < end && ok;) {
            // Each read stops at a multiple of 512 in the file, which also keeps it within the
            // block. From base 100 to end 1200 the reads cover 100-512, 512-1024 and 1024-1200.
            const std::uint32_t next = std::min<std::uint32_t>(end, (at / 512 + 1) * 512);
            file.setPosition(static_cast<int>(at), File::kOriginStart);
            ok = file.readRaw(block, next - at) == next - at;
            crc = crc32(crc, block, next - at);
            at = next;
        }
        std::uint8_t stored[4];
        file.setPosition(static_cast<int>(end), File::kOriginStart);
        ok = ok && file.readRaw(stored, 4) == 4 && static_cast<std::uint32_t>(crc) == le32(stored);
    }
    if (wasOpen)
        file.setPosition(static_cast<int>(remembered), File::kOriginStart);
    else
        file.close();
    return ok;
}

} // namespace dslib
