// The blob reader on any bytes: the first bytes describe a record (a list of
// reads, fills and alignments), the rest is the stream it is read from. The
// reader must stay inside the source whatever the record asks for.

#include "FuzzHarness.h"

#include "dslib/data/Blob.h"

#include <cstdlib>
#include <vector>

namespace fuzz_blob_stream {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::size_t steps = std::min<std::size_t>(data[0] % 16, (size - 1) / 2);
    const std::uint8_t* record = data + 1;
    fuzz::Bytes source(data + 1 + 2 * steps, data + size);
    const bool copy = data[0] & 0x80;
    blob::ReadBlob reader(source.empty() ? nullptr : source.data(), static_cast<std::uint32_t>(source.size()), 16, 16,
                          copy);
    std::vector<std::uint8_t> into;
    for (std::size_t i = 0; i < steps; ++i) {
        const std::uint8_t kind = record[2 * i], amount = record[2 * i + 1];
        switch (kind % 3) {
        case 0:
            into.assign(amount, 0);
            reader.rw(into.empty() ? nullptr : into.data(), amount);
            break;
        case 1: reader.rw(blob::Fill{amount, 0}); break;
        default: reader.rw(blob::Align{amount, 0}); break;
        }
        if (reader.getPosition() > reader.getSourceLength()) std::abort();
    }
    return 0;
}

} // namespace fuzz_blob_stream
