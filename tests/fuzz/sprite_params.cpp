// A sprite object reading a parameter block made of any bytes: frame
// durations, then records {name index, type, frame key (2), second key (2),
// value length, value}. The object reads its parameters and sound triggers,
// steps its animation and answers its boxes.

#include "SpriteParamsInput.h"
#include "dslib/core/RootObject.h"
#include "dslib/scene/NewSpriteObject.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_sprite_params {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const fuzz::SpriteParamsInput in = fuzz::readSpriteParamsInput(data, size);
    dslib::NewSpriteObject::ms_pSFXTableFunc = [](const std::string& name) { return name.size() < 3 ? -1 : 7; };
    dslib::RootObject::ms_frameTime = 3;
    {
        dslib::NewSpriteObject o(testsupport::makeSprite(in.frames, in.params), dslib::NewSpriteObject::TYPE_BILLBOARD,
                                 true);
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

} // namespace fuzz_sprite_params
