// A 2D actor applying a sprite whose parameter block is made of any bytes:
// frame durations, then records {name index, type, frame key (2), second key
// (2), value length, value}. The actor reads its pivot, bounds, boxes and
// sound-trigger texts, plays, steps, sounds its triggers and answers its boxes.

#include "SpriteParamsInput.h"
#include "dslib/core/RootObject.h"
#include "game/foundation/GameActor2D.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_actor_params {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const fuzz::SpriteParamsInput in = fuzz::readSpriteParamsInput(data, size);
    {
        game::GameActor2D actor(nullptr, testsupport::makeSprite(in.frames, in.params));
        actor.play(true, false);
        for (int i = 0; i < 8; ++i) {
            actor.update();
            actor.checkToPlaySFX();
            // Summed wide: the boxes themselves may hold any value.
            volatile std::int64_t sink = std::int64_t(actor.getAttackBox().min.x.raw()) +
                                         actor.getVulnerableBoxCount() + actor.getAttackBoxID(1) +
                                         std::int64_t(actor.getAbsBoundingBox().max.y.raw()) +
                                         actor.getAttackSelBoxCount() + actor.getSoundTriggers().size();
            (void)sink;
        }
        actor.play(false, true);
        actor.update();
    }
    return 0;
}

} // namespace fuzz_actor_params
