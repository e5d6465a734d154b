#pragma once
// Colour-cycling effects. OamPalRotateEffect rotates a run of colours in a
// hardware-kind sprite's palette, OamPalPingPongEffect turns it back and
// forth, PalRotateEffect rotates a copy of a palette resource's colours and
// hands it to the memory-copy list. Time is real time (microsecond ticks of
// ms_tickSource) with an interval in milliseconds per step, not frames.
//
// The sprite-palette effects act only on a SpriteObject whose sprite is of
// the hardware kind (type 0) and has a palette holding the whole run
// first..last; on anything else, with first > last or with an interval of
// 0 they change nothing, and deinit restores nothing. They restore the
// colours they saved when they end. First equal to last ends the effect at
// once (end frame 0).

#include "dslib/core/EffectObject.h"
#include "dslib/data/PltResourceData.h"
#include "dslib/data/ResourceLoader.h"

#include <cstdint>
#include <vector>

namespace dslib {

class Sprite;

// The clock every palette effect reads; tests replace it.
struct PaletteEffectClock {
    using TickSource = std::uint64_t (*)();
    static TickSource ms_tickSource;
};

// What the two sprite-palette effects share: finding the palette, saving and
// restoring the run, the real-time stepping and the frame hook.
class OamPalEffectBase : public EffectObject {
public:
    // At most this many steps per call, however long the pause was.
    static constexpr std::uint64_t MAX_STEPS_PER_CALL = 4;

    OamPalEffectBase(unsigned char first, unsigned char last, unsigned short intervalMs, unsigned startFrame,
                     unsigned endFrame, bool frameHook);
    ~OamPalEffectBase() override;

    void init() override;
    void deinit() override;
    void run() override;
    void doRotate();

protected:
    // One step of the effect over the run's colours (first..last).
    virtual void step(std::uint8_t* run, unsigned count) = 0;
    static void rotateForward(std::uint8_t* run, unsigned count);
    static void rotateBackward(std::uint8_t* run, unsigned count);

    std::uint8_t m_first;
    std::uint8_t m_last;

private:
    // The palette bytes of the target's sprite while it is the sprite saved
    // from; null otherwise.
    std::uint8_t* livePalette() const;
    static bool frameHandler(void* effect);

    std::uint64_t m_lastTick;
    std::uint64_t m_accumulated = 0;
    std::uint64_t m_interval;
    std::vector<std::uint8_t> m_saved;
    const Sprite* m_sprite = nullptr;
    bool m_frameHook;
    bool m_initialised = false;
};

class OamPalRotateEffect : public OamPalEffectBase {
public:
    OamPalRotateEffect(unsigned char first, unsigned char last, unsigned short intervalMs, unsigned startFrame,
                       unsigned endFrame, bool frameHook);

protected:
    void step(std::uint8_t* run, unsigned count) override;
};

class OamPalPingPongEffect : public OamPalEffectBase {
public:
    OamPalPingPongEffect(bool forward, unsigned char first, unsigned char last, unsigned short intervalMs,
                         unsigned startFrame, unsigned endFrame, bool frameHook);

protected:
    void step(std::uint8_t* run, unsigned count) override;

private:
    std::uint8_t m_steps = 0;
    std::int8_t m_direction;
};

class PalRotateEffect : public EffectObject {
public:
    // Counts the handle and keeps the palette loaded until destruction.
    PalRotateEffect(const ResourceRef<PltResourceData, 0>& palette, unsigned char first, unsigned char last,
                    unsigned short intervalMs, unsigned startFrame, unsigned endFrame);
    ~PalRotateEffect() override;

    void init() override;
    void deinit() override;
    void run() override;
    // Where the rotated colours are copied; none in this class.
    virtual std::uintptr_t calculateDestination() { return 0; }

    // The rotated run (empty before init or when the palette lacks the run).
    const std::vector<std::uint16_t>& getWorkingColours() const { return m_working; }

private:
    std::uint64_t m_lastTick;
    ResourceRef<PltResourceData, 0> m_palette;
    std::uint64_t m_interval;
    std::uint64_t m_accumulated = 0;
    std::vector<std::uint16_t> m_working;
    std::uint8_t m_first;
    std::uint8_t m_last;
    bool m_initialised = false;
};

} // namespace dslib
