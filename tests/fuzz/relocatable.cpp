// A relocatable data file on any bytes, used in place and from a copy: every
// relocation word it lists must resolve inside its payload or to nothing.

#include "FuzzHarness.h"

#include "dslib/data/BinaryResource.h"
#include "dslib/data/RamFile.h"

using namespace dslib;

namespace {

// Memory the loader cannot use in place: it reads a copy.
struct CopiedFile : RamFile
{
    using RamFile::RamFile;
    const void* getData() const override { return nullptr; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureMemory();
    for (bool inPlace : {true, false})
    {
        fuzz::Bytes copy(data, data + size);
        std::uint8_t* at = copy.empty() ? nullptr : copy.data();
        const auto n = static_cast<std::uint32_t>(copy.size());
        File* f = inPlace ? static_cast<File*>(new RamFile(at, n)) : static_cast<File*>(new CopiedFile(at, n));
        ResourceRef<BinaryResourceData, 1> r(new BinaryResourceLoader(Ref<File>(f), 4, -1));
        if (!r.get())
            continue;
        volatile std::uint8_t sink = 0;
        for (std::uint32_t word : r->getRelocations())
            if (const std::uint8_t* p = r->resolve(word))
                sink = static_cast<std::uint8_t>(sink + *p);
        for (std::uint32_t i = 0; i < r->getPayloadSize(); ++i)
            sink = static_cast<std::uint8_t>(sink + r->getPayload()[i]);
    }
    return 0;
}
