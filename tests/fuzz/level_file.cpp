// A level data file on any bytes: loaded as a relocatable resource and read
// into native records, every string and parameter block of which is walked;
// a refusal must leave no data behind.

#include "FuzzHarness.h"

#include <cstdlib>
#include <cstring>

#include "dslib/data/BinaryResource.h"
#include "dslib/data/RamFile.h"
#include "game/foundation/LevelFile.h"
#include "game/foundation/LevelSchema.h"

namespace fuzz_level_file {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureMemory();
    // Declared before the loader and the blob, so the buffer they are given is destroyed after
    // them.
    fuzz::Bytes bytes(data, data + size);
    auto* file = new dslib::RamFile(bytes.empty() ? nullptr : bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    dslib::ResourceRef<dslib::BinaryResourceData, 1> blob(
        new dslib::BinaryResourceLoader(Ref<dslib::File>(file), 4, -1));
    if (!blob.get()) return 0;
    game::LevelFile level;
    if (!level.read(*blob.get())) {
        // A refused read has to leave data() null and give an error text; if either fails, the run
        // aborts.
        if (level.data() || level.error().empty()) std::abort();
        return 0;
    }
    const dslib::LevelData& d = *level.data();
    if (d.layerCount > game::LevelFile::MAX_LAYERS) std::abort();
    // Volatile, so the compiler can't drop the reads below, whose only purpose is to touch the
    // memory.
    volatile std::size_t sink = 0;
    for (unsigned i = 0; i < d.layerCount; ++i) {
        sink = sink + std::strlen(d.layers[i].name);
        if (d.layers[i].tileset) sink = sink + std::strlen(static_cast<const char*>(d.layers[i].tileset));
    }
    for (unsigned g = 0; g < d.spawnGroupCount; ++g)
        for (std::uint32_t i = 0; i < d.spawnGroups[g].count; ++i) {
            const dslib::SpawnObject& s = d.spawnGroups[g].objects[i];
            const char* layout = game::levelschema::paramLayout(s.type);
            // A spawn without a block, or of a type with no layout, has nothing to walk.
            if (!s.params || !layout) continue;
            // Walk the native block as its layout lays it out.
            const auto* p = static_cast<const std::uint8_t*>(s.params);
            std::size_t at = 0;
            for (const char* f = layout; *f; ++f) {
                const std::size_t n = game::levelschema::nativeSize(*f);
                // Rounds the offset up to a multiple of the field's size: 4 with a size of 8 gives
                // (4 + 7) / 8 * 8 = 8, while 8 stays 8. This has to match how the block was built,
                // or the pointers below would be read from the wrong bytes.
                at = (at + n - 1) / n * n;
                if (*f == 's') {
                    const char* text = nullptr;
                    // Copying the pointer out avoids reading raw bytes through a cast; a null one
                    // is accepted as no string.
                    std::memcpy(&text, p + at, sizeof text);
                    if (text) sink = sink + std::strlen(text);
                } else {
                    // For other fields only the first byte is read.
                    sink = sink + p[at];
                }
                at += n;
            }
        }
    if (d.collision)
        for (unsigned i = 0; i < d.collision->count; ++i)
            sink = sink + static_cast<std::size_t>(d.collision->vectors[i].halfLength);
    return 0;
}

} // namespace fuzz_level_file
