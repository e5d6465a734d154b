#pragma once

// Set-up shared by the fuzz targets. A target process runs millions of inputs,
// so everything here is made once per process and reused: the engine's memory
// layer, and the data services (file manager, localisation, string tables)
// over an empty temporary install folder that is removed at exit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dslib {
class FileMan;
class Strings;
} // namespace dslib

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

// The engine's one heap, registered once.
void ensureMemory();

struct Services {
    dslib::FileMan* fileMan;
    dslib::Strings* strings;
    std::string installDir; // ends with '/'
};
// The data services, installed on first use.
const Services& services();

// Registers a copy of the input as a RAM file at path (replacing what was
// there); the copy lives until the next call for the same path.
void serveRamFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// Splits an input into `count` parts at each "\n--\n" separator, so that a
// target whose reader takes several files can be fuzzed from one input;
// missing parts are empty.
std::vector<Bytes> splitParts(const std::uint8_t* data, std::size_t size, std::size_t count);

// A fresh empty folder under the process's temporary folder, for readers that
// take a path on disk; removed with everything in it at exit.
std::string scratchFolder();

} // namespace fuzz
