// A compressed archive member on any bytes, with and without a stated length.

#include "FuzzHarness.h"

#include "dslib/data/NcrFile.h"
#include "support/DataReads.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureMemory();
    fuzz::Bytes bytes(data, data + size);
    testsupport::readCompressedMember(bytes, 2000);
    if (dslib::NcrFile::isStaticBufferInUse()) std::abort();
    return 0;
}
