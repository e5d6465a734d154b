// A 2D actor applying a sprite whose parameter block is made of any bytes:
// frame durations, then records {name index, type, frame key (2), second key
// (2), value length, value}. The actor reads its pivot, bounds, boxes and
// sound-trigger texts, plays, steps, sounds its triggers and answers its boxes.

#include "dslib/core/RootObject.h"
#include "game/foundation/GameActor2D.h"
#include "support/SceneFixtures.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const names[] = {"center",        "bounds",          "looping",    "attackbox",
                                        "vulnerablebox", "attackselectbox", "sfxtrigger", "other"};
    if (size < 1) return 0;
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
    {
        game::GameActor2D actor(nullptr, testsupport::makeSprite(frames, params));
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
