#pragma once

// Builds a packed archive: a u32 member count, a 16-byte index entry per member
// sorted by the CRC-32 of its normalised path, the member bytes, and a trailing
// CRC-32 of everything before it.

#include "lib/Bytes.h"

#include <string>
#include <vector>

namespace writer {

class ArchiveWriter {
public:
    // Adds one member under the normalised form of path, stored as it is or as a
    // zlib-compressed member. Throws std::runtime_error when another member has
    // the same normalised path or the same path hash.
    void add(const std::string& path, Bytes data, bool compress = false);

    std::size_t size() const { return m_members.size(); }

    Bytes build() const;

private:
    struct Member {
        std::string path;
        std::uint32_t hash;
        Bytes data;
        bool compress;
    };
    std::vector<Member> m_members;
};

} // namespace writer
