#pragma once
// The reads the data robustness tests and the fuzz targets run over a reader's
// output, so that both drive the readers the same way: every byte the reader
// hands out is touched, which lets the sanitizers see a bad offset.

#include <cstdint>
#include <vector>

namespace dslib {
class File;
}

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// Reads a file to its end in small pieces, then seeks back from the end and
// reads across it.
void drain(dslib::File& f);

// Opens the bytes as a compressed archive member whose unpacked length is
// stated as `expected`, and drains it; then opens them once more as a whole
// member of unknown length and drains that. Answers whether the checked open
// succeeded; `read`, when given, receives what it read (at most expected + 1
// bytes).
bool readCompressedMember(Bytes& bytes, std::uint32_t expected, Bytes* read = nullptr);

// What the loader made of a relocatable data file. A loader always gives a
// resource: a file that does not open is empty, one that is not relocatable
// is its bytes whole.
struct RelocatableRead {
    std::uint32_t payloadSize = 0;
    std::size_t relocations = 0;
};

// Loads the bytes as a relocatable data file with 4-byte words, used in place
// (inPlace) or through a file that only offers a copy, then follows every
// relocation word and reads every payload byte.
RelocatableRead readRelocatable(Bytes bytes, bool inPlace);

} // namespace testsupport
