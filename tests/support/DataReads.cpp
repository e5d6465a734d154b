/*
 * Drives the file and resource readers over given bytes and touches what they return, so that a
 * bad offset leads to a real memory access. Archive members are opened twice, with and without an
 * expected length, and read through drain; relocatable files are loaded from memory in place or by
 * copy, then followed word by word.
 */
#include "support/DataReads.h"

#include "dslib/data/BinaryResource.h"
#include "dslib/data/NcrFile.h"
#include "dslib/data/RamFile.h"

namespace testsupport {

using namespace dslib;

namespace {

// Memory the loader cannot use in place: it reads a copy.
struct CopiedFile : RamFile {
    using RamFile::RamFile;
    const void* getData() const override { return nullptr; }
};

std::uint32_t size32(const Bytes& b)
{
    return static_cast<std::uint32_t>(b.size());
}

} // namespace

void drain(File& f)
{
    std::uint8_t buffer[256];
    // A short read ends the loop. A length that is a multiple of 256 therefore takes one more
    // read, which returns less.
    while (f.readRaw(buffer, sizeof buffer) == sizeof buffer) {
    }
    // Starts 8 bytes before the end and asks for 16, so the read has to stop at the end.
    f.setPosition(-8, File::kOriginEnd);
    f.readRaw(buffer, 16);
}

bool readCompressedMember(Bytes& bytes, std::uint32_t expected, Bytes* read)
{
    RamFile file(bytes.empty() ? nullptr : bytes.data(), size32(bytes));
    NcrFile member(&file, size32(bytes), 0, expected);
    member.setExpectedLength(expected);
    const bool opened = member.open("");
    if (opened) {
        if (read) {
            // One byte of room more than expected makes a reader that delivers too much visible;
            // the second resize then keeps just what was read.
            read->resize(std::size_t(expected) + 1);
            read->resize(member.readRaw(read->data(), size32(*read)));
        }
        drain(member);
    }
    // This second pass runs even when the first open failed, and its outcome does not affect the
    // result.
    NcrFile unchecked(&file, NcrFile::kWhole, 0, 0);
    if (unchecked.open("")) drain(unchecked);
    return opened;
}

RelocatableRead readRelocatable(Bytes bytes, bool inPlace)
{
    std::uint8_t* at = bytes.empty() ? nullptr : bytes.data();
    File* f = inPlace ? static_cast<File*>(new RamFile(at, size32(bytes)))
                      : static_cast<File*>(new CopiedFile(at, size32(bytes)));
    ResourceRef<BinaryResourceData, 1> r(new BinaryResourceLoader(Ref<File>(f), 4, -1));
    RelocatableRead result;
    if (!r.get()) return result;
    result.payloadSize = r->getPayloadSize();
    result.relocations = r->getRelocations().size();
    // Being volatile, it keeps the compiler from dropping reads whose values nobody uses.
    volatile std::uint8_t sink = 0;
    for (std::uint32_t word : r->getRelocations())
        if (const std::uint8_t* p = r->resolve(word)) sink = static_cast<std::uint8_t>(sink + *p);
    for (std::uint32_t i = 0; i < r->getPayloadSize(); ++i)
        sink = static_cast<std::uint8_t>(sink + r->getPayload()[i]);
    return result;
}

} // namespace testsupport
