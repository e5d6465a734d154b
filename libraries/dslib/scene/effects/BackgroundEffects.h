#pragma once
// Effects that change the screens' backgrounds.
//
// BGFadeEffect is an object effect: it fades a cover object and, on the one
// step on which the cover has just become fully opaque, switches the
// background image behind it. The other five run in the background's own
// effect list. This device has no palette hardware, line interrupts or
// per-line scroll registers, so the palette rotation, palette swap, shake and
// sine wave keep their settings and install hooks that do nothing; the wipe
// effect drives the screen wiper.
//
// Bad settings are not errors: a rotation whose last index is below its first
// and a swap without colours drop themselves on their first step.

#include "dslib/core/TemplateEffect.h"
#include "dslib/core/Vector.h"
#include "dslib/render/BGSpec.h"
#include "dslib/render/Wiper.h"
#include "dslib/scene/effects/FadeEffects.h"

#include <cstdint>
#include <string>

namespace dslib {

class Background;

// A fade of the cover object that sets the named background when the cover
// reaches full opacity (4096) at its end frame. An empty name only fades.
class BGFadeEffect : public FadeEffect {
public:
    BGFadeEffect(unsigned endFrame, int targetOpacity, unsigned startFrame, int startOpacity);
    void init() override;
    void run() override;

    void setBackgroundName(const std::string& name) { m_backgroundName = name; }
    // 1 sets layer 0 (top screen), any other value layer 1.
    void setScreenChoice(ScreenChoice choice) { m_screenChoice = choice; }

private:
    std::string m_backgroundName;
    ScreenChoice m_screenChoice = SCREEN_CHOICE_1;
};

using BackgroundEffect = TemplateEffect<Background>;

class BGPalRotateEffect : public BackgroundEffect {
public:
    BGPalRotateEffect(unsigned paletteAddress, unsigned char firstIndex, unsigned char lastIndex, unsigned interval,
                      unsigned startFrame, unsigned endFrame, bool flag);
    ~BGPalRotateEffect() override;
    void init() override;
    void deinit() override;
    void run() override {}

    static bool palRotateEffectVblankHandler(void*) { return true; }

    bool isInstalled() const { return m_installed; }
    int getColourCount() const { return m_colourCount; }

private:
    [[maybe_unused]] std::uint64_t m_value = 0;
    [[maybe_unused]] std::uint64_t m_interval;
    [[maybe_unused]] std::uint64_t m_accumulated = 0;
    std::uint16_t* m_buffer = nullptr;
    [[maybe_unused]] unsigned m_destination;
    std::int32_t m_colourCount;
    bool m_installed = false;
    [[maybe_unused]] std::uint8_t m_byte = 0;
};

class BGPalSwapEffect : public BackgroundEffect {
public:
    BGPalSwapEffect(unsigned destination, const std::uint16_t* sourceColours, const std::uint16_t* targetColours,
                    unsigned colourCount, unsigned startFrame, unsigned endFrame);
    void init() override;
    void run() override {}

private:
    [[maybe_unused]] unsigned m_destination;
    const std::uint16_t* m_sourceColours;
    [[maybe_unused]] const std::uint16_t* m_targetColours;
    unsigned m_colourCount;
};

class BGShakeEffect : public BackgroundEffect {
public:
    BGShakeEffect(unsigned startFrame, unsigned endFrame, const basic_uVector<int>& fromAmplitude,
                  const basic_uVector<int>& toAmplitude, int first, int second);
    ~BGShakeEffect() override;
    void deinit() override;
    void run() override;

    static void callback(void*) {}

    bool isInstalled() const { return m_installed; }

private:
    [[maybe_unused]] std::int32_t m_words[6] = {0, 0, 0, 0, 0, 0};
    [[maybe_unused]] int m_first;
    [[maybe_unused]] int m_second;
    basic_uVector<int> m_from;
    basic_uVector<int> m_to;
    bool m_installed = false;
};

class BGSineEffect : public BackgroundEffect {
public:
    BGSineEffect(unsigned startFrame, unsigned endFrame, unsigned short a, unsigned short b, int c, int d,
                 unsigned short e, bool f, bool g, bool h, unsigned i);
    void deinit() override {}
    void run() override {}

    static bool hblankCopyBGOFS(void*) { return true; }
    static bool onVBlank(void*) { return true; }

private:
    [[maybe_unused]] unsigned short m_a, m_b;
    [[maybe_unused]] int m_c, m_d;
    [[maybe_unused]] unsigned short m_e;
    [[maybe_unused]] bool m_f, m_g, m_h;
    [[maybe_unused]] unsigned m_i;
};

// Wipes a screen out, holds it hidden for the hold ticks, wipes it back in,
// and finishes once the wipe-in is over. Waits while the wiper is busy.
class BGWipeEffect : public BackgroundEffect {
public:
    BGWipeEffect(int speed, unsigned holdTicks, bool screen, Wiper::Effect kind);
    void run() override;

    int getState() const { return m_state; }

private:
    std::int32_t m_speed;
    std::uint32_t m_holdTicks;
    std::int32_t m_kind;
    std::int32_t m_state = 0;
    bool m_screen;
};

} // namespace dslib
