#pragma once
// Animset art for the older widgets: the two binary resources of a billboard
// animset (animation table and frame images, laid out as BillBoardSprite
// reads them) served under <name>.anm and <name>.img.

#include "dslib/render/BillBoardSprite.h"
#include "support/SceneFixtures.h"

#include <cstdint>
#include <string>
#include <vector>

namespace uitest {

// One animation: every frame shows image 0 for its delay in updates.
struct LegacyAnim {
    bool loop = true;
    bool absent = false;
    int x0 = 0, y0 = 0, x1 = 16, y1 = 16; // the animation's box, whole pixels
    std::vector<int> delays{1};
};

inline dslib::SpriteAnimset legacyAnimset(testsupport::SpriteLibrary& library, const std::string& name,
                                          const std::vector<LegacyAnim>& anims)
{
    using Bytes = std::vector<std::uint8_t>;
    auto put32 = [](Bytes& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    std::size_t frames = 0;
    for (const LegacyAnim& a : anims)
        frames += a.delays.size();
    Bytes table(4 + 36 * anims.size() + 16 * frames);
    put32(table, 0, static_cast<std::uint32_t>(anims.size()));
    std::size_t frameAt = 4 + 36 * anims.size();
    for (std::size_t i = 0; i < anims.size(); ++i) {
        const LegacyAnim& a = anims[i];
        const std::size_t r = 4 + 36 * i;
        table[r] = a.loop;
        table[r + 1] = a.absent;
        const int box[6] = {a.x0 * 4096, a.y0 * 4096, 0, a.x1 * 4096, a.y1 * 4096, 0};
        for (int k = 0; k < 6; ++k)
            put32(table, r + 4 + 4 * k, static_cast<std::uint32_t>(box[k]));
        table[r + 28] = static_cast<std::uint8_t>(a.delays.size());
        put32(table, r + 32, static_cast<std::uint32_t>(frameAt));
        for (int delay : a.delays) {
            table[frameAt + 2] = static_cast<std::uint8_t>(delay); // image 0, no boxes
            frameAt += 16;
        }
    }
    Bytes images(4 + 16);
    put32(images, 0, 1);
    images[4 + 4] = 16; // width
    images[4 + 6] = 16; // height
    library.addFile(name + ".anm", table);
    library.addFile(name + ".img", images);
    dslib::SpriteAnimset animset;
    animset.animationData = name + ".anm";
    animset.frameImages = name + ".img";
    animset.kind = dslib::SpriteAnimset::KIND_BILLBOARD;
    return animset;
}

} // namespace uitest
