// A sprite object reading a parameter block made of any bytes: frame
// durations, then records {name index, type, frame key (2), second key (2),
// value length, value}. The object reads its parameters and sound triggers,
// steps its animation and answers its boxes.

#include "dslib/core/RootObject.h"
#include "dslib/scene/NewSpriteObject.h"
#include "support/SceneFixtures.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const names[] = {"center",          "bounds",     "looping", "attackbox", "vulnerablebox",
                                        "attackselectbox", "sfxtrigger", "other"};
    if (size < 1)
        return 0;
    std::size_t at = 0;
    const unsigned frameCount = 1 + data[at++] % 4;
    std::vector<testsupport::SpriteFrameSpec> frames(frameCount);
    for (auto& f : frames) {
        f.width = f.height = 4;
        f.duration = at < size ? std::uint16_t(data[at++] % 4) : 1;
    }
    std::vector<writer::RdtParam> params;
    while (at + 7 <= size) {
        writer::RdtParam p;
        p.name = names[data[at] % 8];
        p.type = std::uint16_t(data[at + 1] % 8);
        p.primary = std::int16_t(std::int8_t(data[at + 2]));
        p.secondary = std::int16_t(std::int8_t(data[at + 4]));
        const std::size_t length = data[at + 6] % 24;
        at += 7;
        const std::size_t take = length < size - at ? length : size - at;
        p.value.assign(data + at, data + at + take);
        at += take;
        params.push_back(p);
    }
    dslib::NewSpriteObject::ms_pSFXTableFunc = [](const std::string& name) { return name.size() < 3 ? -1 : 7; };
    dslib::RootObject::ms_frameTime = 3;
    {
        dslib::NewSpriteObject o(testsupport::makeSprite(frames, params), dslib::NewSpriteObject::TYPE_BILLBOARD, true);
        o.loadSFXParams();
        o.playAnimUsingDefaults(false);
        for (int i = 0; i < 8; ++i) {
            o.update();
            // Summed wide: the boxes themselves may hold any value.
            volatile std::int64_t sink = std::int64_t(o.getAttackBox().min.x.raw()) + o.getVulnerableBoxCount() +
                                         std::int64_t(o.getAbsBoundingBox().max.y.raw()) + o.getAttackSelBoxCount();
            (void)sink;
        }
        o.setCenter(dslib::NewSpriteObject::PIVOT_CENTRE);
    }
    dslib::NewSpriteObject::ms_pSFXTableFunc = nullptr;
    dslib::RootObject::ms_frameTime = 1;
    return 0;
}
