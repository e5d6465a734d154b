#pragma once
// Keymap files of the soft keyboard, and a checked view of one.
//
// Layout (all single bytes, so no byte order):
//   0        number of key records N
//   1..3     not read
//   4 + 20i  key record i (AsciiMap), i = 0 .. N - 1
//
// KeymapFile::open refuses a file shorter than its header or its N records, and
// a record whose art name has no terminating zero within its 8 bytes or is no
// plain file name (a slash, backslash, colon or ".."); a refused file gives no
// keys (one debug line). Bytes after the last record are
// ignored. The view points into the caller's bytes and never copies them.

#include <cstddef>
#include <cstdint>

namespace dslib {

// One key as stored in a keymap file.
struct AsciiMap {
    static constexpr std::size_t NAME_SIZE = 8;

    std::uint8_t unused0;
    std::uint8_t x; // pixels; the key stands at x + 16
    std::uint8_t y; // pixels
    std::uint8_t unused3[2];
    char name[NAME_SIZE];   // art name below "Keyboard/Keys/", zero-terminated
    std::uint8_t code;      // character code without shift
    std::uint8_t shiftable; // non-zero: the key has a shifted face and code
    std::uint8_t shiftCode; // character code with shift
    std::uint8_t unused16[4];
};
static_assert(sizeof(AsciiMap) == 20, "key records are 20 bytes in the file");
static_assert(alignof(AsciiMap) == 1, "key records are read in place at any address");

class KeymapFile {
public:
    static constexpr std::size_t HEADER_SIZE = 4;

    // Checks the bytes; on success the view answers their records, otherwise
    // it is empty and the answer is false.
    bool open(const std::uint8_t* data, std::size_t size);

    std::size_t count() const { return m_count; }
    // Record i (i < count()).
    const AsciiMap& record(std::size_t i) const { return m_records[i]; }

private:
    const AsciiMap* m_records = nullptr;
    std::size_t m_count = 0;
};

} // namespace dslib
