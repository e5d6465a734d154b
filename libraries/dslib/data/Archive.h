#pragma once

// The member index of a packed archive: a u32 member count, 16-byte entries
// {CRC-32 of the member's normalised path, offset, size (negative: compressed,
// stored form of -size bytes), unpacked size} sorted by hash, the member bytes,
// and a trailing CRC-32 of everything before it.

#include "dslib/core/Ref.h"
#include "dslib/data/File.h"

#include <memory>
#include <string_view>
#include <vector>

namespace dslib {

class Archive {
public:
    struct Entry {
        std::uint32_t hash;
        std::uint32_t offset;
        std::int32_t size;
        std::uint32_t unpackedSize;
    };

    // Reads the index from file (null: no members). An open file is read from
    // its position and left open; a closed one is opened for the index. A closed
    // disk file is opened once, as the archive's own copy, which stays open for
    // every member read until the archive and its members are gone: the file
    // itself is never opened. An index that does not fit the file, or an entry
    // that points outside it, leaves the archive without members.
    explicit Archive(File* file);
    Archive(const Archive&) = default;
    Archive& operator=(const Archive&) = default;

    bool has(std::string_view path, std::uint32_t hash) const;
    // The member as a new, unopened file; an empty handle when absent.
    Ref<File> get(std::string_view path, std::uint32_t hash) const;
    bool checkCRC() const;

    std::uint32_t getCount() const { return m_shared ? static_cast<std::uint32_t>(m_shared->index.size()) : 0; }
    std::uint32_t getBase() const { return m_shared ? m_shared->base : 0; }

    // CRC-32 of the path's bytes; 0 for the empty string.
    static std::uint32_t getFileHash(std::string_view path);

private:
    const Entry* find(std::uint32_t hash) const;

    // Copies of an archive share its file and index; the last one frees them.
    struct Shared {
        std::shared_ptr<File> file;
        std::uint32_t base = 0;
        std::vector<Entry> index;
        // The file stays open and members share it (a disk archive).
        bool keptOpen = false;
    };
    std::shared_ptr<Shared> m_shared;
};

} // namespace dslib
