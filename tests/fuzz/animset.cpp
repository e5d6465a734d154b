// Animset billboard sprites on any bytes: the input is the animation table,
// then "\n--\n", then the frame-image table. An accepted pair is played
// through every animation and frame, with its boxes read.

#include "FuzzHarness.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/BinaryResource.h"
#include "dslib/data/RamFile.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/BillBoardSprite.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace fuzz_animset {

using namespace dslib;

namespace {

// Serves named byte blocks as binary resources, each over an exactly sized
// copy so that the sanitizer sees every read past the end.
class MemoryFactory : public ResourceFactory {
public:
    MemoryFactory() : ResourceFactory("Memory") {}
    void set(const std::string& name, const fuzz::Bytes& bytes)
    {
        auto copy = std::make_unique<std::uint8_t[]>(bytes.empty() ? 1 : bytes.size());
        if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
        m_blocks[name] = {std::move(copy), bytes.size()};
    }
    ResourceRef<ResourceData, 0> create(const std::string& name) override
    {
        auto it = m_blocks.find(name);
        if (it == m_blocks.end()) return {};
        Ref<File> file(new RamFile(it->second.first.get(), static_cast<std::uint32_t>(it->second.second)));
        return ResourceRef<ResourceData, 0>(new BinaryResourceLoader(file, 4, -1));
    }

private:
    std::map<std::string, std::pair<std::unique_ptr<std::uint8_t[]>, std::size_t>> m_blocks;
};

const BillBoardSpriteAnimset ANIMSET{"sprites/fuzz.anm", "sprites/fuzz.img"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureMemory();
    static ResourceManager manager;
    static MemoryFactory* factory = [] {
        auto* made = new MemoryFactory(); // the manager owns its factories
        manager.appendLoader(made);
        theDSLib->resourceManager = &manager;
        return made;
    }();
    const std::vector<fuzz::Bytes> parts = fuzz::splitParts(data, size, 2);
    manager.clear();
    factory->set("/sprites/fuzz.anm", parts[0]);
    factory->set("/sprites/fuzz.img", parts[1]);
    for (bool visibleBox : {false, true}) {
        BillBoardSprite s(ANIMSET, 0, visibleBox);
        volatile std::uint32_t sum = 0;
        for (unsigned anim = 0; anim < s.getAnimationCount() && anim < 64; ++anim) {
            s.setAnimation(anim);
            for (unsigned f = 0; f <= s.getFrameCount() && f < 256; ++f) {
                s.setFrame(f);
                sum = sum + s.getTriggerEvent() + static_cast<std::uint32_t>(s.getFrameDelay(f));
                for (unsigned b = 0; b < s.getAttackBoxCount(); ++b)
                    sum = sum + static_cast<std::uint32_t>(s.getAttackBoxes()[b].max.x.raw());
                for (unsigned b = 0; b < s.getVulnerableBoxCount(); ++b)
                    sum = sum + static_cast<std::uint32_t>(s.getVulnerableBoxes()[b].min.y.raw());
                sum = sum + static_cast<std::uint32_t>(s.getVisibleBox()->max.y.raw() + s.getCenter().x.raw());
            }
            for (int u = 0; u < 8; ++u)
                s.update();
        }
    }
    manager.clear();
    return 0;
}

} // namespace fuzz_animset
