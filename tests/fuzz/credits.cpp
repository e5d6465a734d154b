// The credits data file on any bytes: read the records, and when the file is
// accepted build the roll's lines from them.

#include "FuzzHarness.h"

#include "dslib/ui/Credits.h"

#include <memory>

namespace fuzz_credits {

using namespace dslib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::services();
    std::vector<CreditsRecord> records;
    if (!CreditsFile::read(data, size, records)) return 0;
    CreditsDataBuilder builder("/fonts/none.fnt", 0x7FFF, "/fonts/none.fnt", 0x7FFF, 10, 20, 0, 0);
    const std::unique_ptr<CreditsData> credits(
        builder.createFromCSVStructs(records.data(), static_cast<unsigned>(records.size()), "fuzz"));
    volatile int sink = credits->getItemCount();
    (void)sink;
    return 0;
}

} // namespace fuzz_credits
