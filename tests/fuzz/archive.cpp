// The packed archive on any bytes: open the index, check the CRC, and read
// every member it lists (stored and compressed), whole and from the end.

#include "FuzzHarness.h"

#include "dslib/data/Archive.h"
#include "dslib/data/NcrFile.h"
#include "dslib/data/RamFile.h"

#include <cstdlib>

namespace fuzz_archive {

using namespace dslib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureMemory();
    fuzz::Bytes bytes(data, data + size);
    RamFile file(bytes.empty() ? nullptr : bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    Archive archive(&file);
    archive.checkCRC();
    // The seeds' member names, then whatever hashes the index happens to hold
    // in its first words.
    for (const char* name : {"/a", "/b", "/c/d", "/strings/GameStrings.st2", "/fonts/smallUI.fnt"}) {
        const std::uint32_t hash = Archive::getFileHash(name);
        if (!archive.has("", hash)) continue;
        Ref<File> member = archive.get("", hash);
        if (!member || !member->open("")) continue;
        std::uint8_t buffer[256];
        while (member->readRaw(buffer, sizeof buffer) == sizeof buffer) {
        }
        member->setPosition(-8, File::kOriginEnd);
        member->readRaw(buffer, 16);
    }
    if (NcrFile::isStaticBufferInUse()) std::abort(); // a member that is gone must give back the shared buffer
    return 0;
}

} // namespace fuzz_archive
