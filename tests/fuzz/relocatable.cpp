// A relocatable data file on any bytes, used in place and from a copy: every
// relocation word it lists must resolve inside its payload or to nothing.

#include "FuzzHarness.h"

#include "support/DataReads.h"

#include <cstdlib>

namespace fuzz_relocatable {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureMemory();
    const fuzz::Bytes bytes(data, data + size);
    const testsupport::RelocatableRead inPlace = testsupport::readRelocatable(bytes, true);
    const testsupport::RelocatableRead copied = testsupport::readRelocatable(bytes, false);
    if (inPlace.payloadSize != copied.payloadSize || inPlace.relocations != copied.relocations) std::abort();
    return 0;
}

} // namespace fuzz_relocatable
