// A resource archive of any bytes read as palette-indexed sprites: the block
// named "pal/walk" (when the index holds it) and the block at an offset taken
// from the input are loaded with their palette, frames and parameters, and
// every frame image is read whole.

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Memory.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/RdtPltResourceLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzz_rdt_plt_sprite {

namespace {

void readAll(dslib::RdtResourceFactory& factory, std::uint32_t offset)
{
    dslib::ResourceRef<dslib::SpriteResourceData, 1> sprite(
        new dslib::RdtPltSpriteResourceLoader(&factory, factory.getFile().get(), offset));
    dslib::SpriteResourceData* s = sprite.get();
    if (!s) return;
    volatile std::uint8_t sink = 0;
    for (unsigned i = 0; i < s->getFrameCount(); ++i) {
        const dslib::SpriteResourceData::FrameInfo* f = s->getFrame(i);
        for (std::uint32_t k = 0; k < f->storedLength; ++k)
            sink = std::uint8_t(sink + f->data[k]);
    }
    if (const dslib::PltResourceData* palette = s->getPalette())
        for (std::uint32_t k = 0; palette->getColours() && k < palette->getLength(); ++k)
            sink = std::uint8_t(sink + palette->getColours()[k]);
    if (dslib::ParamsResourceData* params = s->getParams()) params->find("label", 0, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (dslib::Memory::getHeapCount() == 0) dslib::Memory::init(false);
    if (size > (1u << 20)) return 0;
    dslib::FileMan files;
    dslib::FileMan* const previous = theDSLib->fileMan;
    theDSLib->fileMan = &files;
    if (files.registerRamFile("/fuzz.rdt", data, static_cast<std::uint32_t>(size))) {
        dslib::RdtResourceFactory factory("/fuzz.rdt");
        static const char name[] = "/pal/walk";
        if (const std::uint32_t offset = factory.findResource(name, static_cast<std::uint32_t>(std::strlen(name))))
            readAll(factory, offset);
        if (size >= 4) {
            std::uint32_t offset = 0;
            std::memcpy(&offset, data + size - 4, 4);
            readAll(factory, offset % static_cast<std::uint32_t>(size));
        }
        files.unregisterRamFile("/fuzz.rdt");
    }
    theDSLib->fileMan = previous;
    return 0;
}

} // namespace fuzz_rdt_plt_sprite
