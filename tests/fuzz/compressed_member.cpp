// A compressed archive member on any bytes, with and without a stated length.

#include "FuzzHarness.h"

#include "dslib/data/NcrFile.h"
#include "dslib/data/RamFile.h"

#include <cstdlib>

using namespace dslib;

namespace {

void drain(File& f)
{
    std::uint8_t buffer[256];
    while (f.readRaw(buffer, sizeof buffer) == sizeof buffer)
    {
    }
    f.setPosition(-8, File::kOriginEnd);
    f.readRaw(buffer, 16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureMemory();
    fuzz::Bytes bytes(data, data + size);
    const auto n = static_cast<std::uint32_t>(bytes.size());
    RamFile file(bytes.empty() ? nullptr : bytes.data(), n);
    {
        NcrFile member(&file, n, 0, 2000);
        member.setExpectedLength(2000);
        if (member.open(""))
            drain(member);
    }
    {
        NcrFile unchecked(&file, NcrFile::kWhole, 0, 0);
        if (unchecked.open(""))
            drain(unchecked);
    }
    if (NcrFile::isStaticBufferInUse())
        std::abort();
    return 0;
}
