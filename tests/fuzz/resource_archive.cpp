// The resource archive on any bytes, with the title's sprite loader: find
// and load every resource its index names (sprite blocks, their frames and
// their parameter records), plus names it does not hold.

#include "FuzzHarness.h"

#include "dslib/data/ParamsResource.h"
#include "dslib/data/RdtResourceFactory.h"
#include "dslib/data/SpriteResourceData.h"

#include <memory>
#include <string>
#include <vector>

namespace fuzz_resource_archive {

using namespace dslib;

namespace {

void useSprite(SpriteResourceData& sprite)
{
    for (unsigned i = 0; i < sprite.getFrameCount() && i < 16; ++i) {
        std::unique_ptr<std::uint8_t[]> image(sprite.getDecompressedData(i));
        (void)sprite.getSize(i);
        (void)sprite.getDataOffset(i);
    }
    if (ParamsResourceData* params = sprite.getParams()) params->find("label", 0, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::services();
    RdtiPhoneSpriteResourceLoader::install();
    fuzz::serveRamFile("/fuzz.rdt", data, size);
    RdtResourceFactory factory("/fuzz.rdt");
    std::vector<std::string> names;
    factory.getResourceList(names);
    if (names.size() > 64) names.resize(64);
    for (const char* extra : {"sprites/a", "sprites/zz", "fx"})
        names.push_back(extra);
    for (const std::string& name : names) {
        const std::string path = name.empty() || name[0] != '/' ? "/" + name : name;
        factory.findResource(path.c_str(), static_cast<std::uint32_t>(path.size()));
        ResourceRef<ResourceData, 1> r(factory.create(path).getLoader());
        if (ResourceData* d = r.get(); d && d->getType() == ResourceData::kSprite)
            useSprite(static_cast<SpriteResourceData&>(*d));
    }
    factory.visitNamesMatchingPrefix("sprites/", [](const std::string&) {});
    return 0;
}

} // namespace fuzz_resource_archive
