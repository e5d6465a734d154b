#pragma once
// Reading the records of a resource archive's blocks, shared by the sprite
// and palette loaders. A record is {u16 tag, u32 length N, N bytes}; a member
// inside one is {u32 header: method in bits 4-7 (0 stored, else zlib), length
// in bits 8-31; data}. Every function checks lengths against the file or the
// buffer first and answers false on damage, never reading past either.

#include "dslib/core/LittleEndian.h"

#include <cstdint>
#include <vector>

namespace dslib {

class File;

namespace rdt {

// Reads exactly n bytes at the current position.
bool readExact(File& file, void* out, std::uint32_t n);
bool readU16(File& file, std::uint16_t& v);
bool readU32(File& file, std::uint32_t& v);

// Goes to the record at offset and reads its head; the length must lie inside
// the file. The position is then at the record's content.
bool readRecordHead(File& file, std::uint32_t offset, std::uint32_t& length);
bool readRecord(File& file, std::uint32_t offset, std::vector<std::uint8_t>& content);

// Inflates exactly `size` bytes into out; true only when the stream holds
// exactly that many bytes and ends cleanly.
bool inflateExact(const std::uint8_t* in, std::uint32_t inSize, std::uint8_t* out, std::uint32_t size);
bool unpackMember(const std::uint8_t* in, std::uint32_t inSize, std::vector<std::uint8_t>& out);

// The head of a sprite block: {u16 tag, u32 length, u32 type, u16 A,
// A x u32 parameter offsets, u16 B, B x u32 record offsets}.
bool readSpriteBlockHead(File& file, std::uint32_t offset, std::vector<std::uint32_t>& params,
                         std::vector<std::uint32_t>& records);

} // namespace rdt
} // namespace dslib
