#pragma once
// A player on a clock the test steps one engine frame (1/60 s) at a time,
// and the pictures and palettes the animations are made of.

#include "dslib/core/Memory.h"
#include "dslib/render/FLCPlayer.h"
#include "support/FlcWriter.h"

#include <cstdint>
#include <vector>

namespace flctest {

using testsupport::FlcWriter;
using testsupport::Rgb;

constexpr std::uint64_t kFrameTicks = 16667; // one engine frame in microseconds

inline void ensureMemory()
{
    if (dslib::Memory::getHeapCount() == 0) dslib::Memory::init(false);
}

class TestPlayer : public dslib::FLCPlayer {
public:
    explicit TestPlayer(unsigned layer = 0) : FLCPlayer(layer, nullptr) {}
    void step()
    {
        clock += kFrameTicks;
        update();
    }
    std::uint64_t clock = 1000000;

protected:
    std::uint64_t now() const override { return clock; }
};

inline std::vector<Rgb> rampPalette()
{
    std::vector<Rgb> p(256);
    for (int i = 0; i < 256; ++i)
        p[i] = Rgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)};
    return p;
}

// The 5-5-5-1 texel of a colour.
inline std::uint16_t texel(const Rgb& c)
{
    return static_cast<std::uint16_t>((c.r >> 3) << 11 | (c.g >> 3) << 6 | (c.b >> 3) << 1 | 1);
}

// A picture with runs and noise, so that every encoder uses all its packet kinds.
inline std::vector<std::uint8_t> pattern(int w, int h, unsigned seed)
{
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h);
    unsigned s = seed * 2654435761u + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1103515245u + 12345u;
            const bool run = ((x / 16) + (y / 8)) % 2 == 0;
            p[static_cast<std::size_t>(y) * w + x] =
                static_cast<std::uint8_t>(run ? (x / 16 + seed) & 0xFF : (s >> 16) & 0xFF);
        }
    return p;
}

inline std::vector<std::uint8_t> filled(int w, int h, std::uint8_t v)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, v);
}

} // namespace flctest
