// A compressed archive member on any bytes, with and without a stated length.

#include "FuzzHarness.h"

#include "dslib/data/NcrFile.h"
#include "support/DataReads.h"

#include <cstdlib>

namespace fuzz_compressed_member {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureMemory();
    fuzz::Bytes bytes(data, data + size);
    testsupport::readCompressedMember(bytes, 2000);
    if (dslib::NcrFile::isStaticBufferInUse()) std::abort();
    return 0;
}

} // namespace fuzz_compressed_member
