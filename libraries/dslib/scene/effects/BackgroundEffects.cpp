/*
 * Implements frame-timed effects on backgrounds and their palettes, among them a fade that can
 * load a background when it ends and a wipe stepped through the shared Wiper. Effects that
 * register a hook record it in m_installed, so repeated calls add no second one and deinit, which
 * their destructors also call, removes it once. Palette effects with nothing to work on clear
 * m_alive in init.
 */
#include "dslib/scene/effects/BackgroundEffects.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Interrupts.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/Background.h"

namespace dslib {

BGFadeEffect::BGFadeEffect(unsigned endFrame, int targetOpacity, unsigned startFrame, int startOpacity)
    : FadeEffect(endFrame, targetOpacity, startFrame, startOpacity)
{}

void BGFadeEffect::init()
{
    FadeEffect::init();
}

void BGFadeEffect::run()
{
    FadeEffect::run();
    // The background is loaded only on the end frame of a fade to full opacity, and only if a name
    // is set. The test follows the base run so that it sees the counter as that call leaves it.
    if (m_frameCounter != m_endFrame || getTargetOpacity() != fx::ONE || m_backgroundName.empty()) return;
    BGManager* manager = theDSLib ? theDSLib->bgManager : nullptr;
    if (!manager) return;
    manager->setBg(m_screenChoice == SCREEN_CHOICE_1 ? 0u : 1u, m_backgroundName, false);
}

// A colour takes two bytes and the range includes both ends: indices 3 to 10 start 6 bytes in and
// cover 8 colours. A single colour has nothing to rotate, so its end frame is 0; a reversed range
// gives a count below 1, which init rejects.
BGPalRotateEffect::BGPalRotateEffect(unsigned paletteAddress, unsigned char firstIndex, unsigned char lastIndex,
                                     unsigned interval, unsigned startFrame, unsigned endFrame, bool)
    : BackgroundEffect(startFrame, firstIndex == lastIndex ? 0u : endFrame), m_interval(interval),
      m_destination(paletteAddress + 2u * firstIndex), m_colourCount(int(lastIndex) - int(firstIndex) + 1)
{}

BGPalRotateEffect::~BGPalRotateEffect()
{
    deinit();
}

void BGPalRotateEffect::init()
{
    if (m_colourCount < 1) {
        m_alive = false;
        return;
    }
    if (m_installed) return;
    delete[] m_buffer;
    // The buffer must exist before the handler is registered, since a vertical blank can come
    // right after. deinit goes the other way round and removes the handler before freeing the
    // buffer.
    m_buffer = new std::uint16_t[static_cast<unsigned>(m_colourCount)]();
    Interrupts::addVBlankHandler(&palRotateEffectVblankHandler, this);
    m_installed = true;
}

void BGPalRotateEffect::deinit()
{
    if (!m_installed) return;
    Interrupts::removeVBlankHandler(&palRotateEffectVblankHandler, this);
    delete[] m_buffer;
    m_buffer = nullptr;
    m_installed = false;
}

BGPalSwapEffect::BGPalSwapEffect(unsigned destination, const std::uint16_t* sourceColours,
                                 const std::uint16_t* targetColours, unsigned colourCount, unsigned startFrame,
                                 unsigned endFrame)
    : BackgroundEffect(startFrame, endFrame), m_destination(destination), m_sourceColours(sourceColours),
      m_targetColours(targetColours), m_colourCount(colourCount)
{}

void BGPalSwapEffect::init()
{
    if (m_colourCount == 0 || !m_sourceColours) m_alive = false;
}

namespace {
// The background's frame hook carries a 32-bit argument, too small for a
// pointer here; the shake's hook does nothing, so it needs none.
void shakeHook(std::uint32_t)
{
    BGShakeEffect::callback(nullptr);
}
} // namespace

BGShakeEffect::BGShakeEffect(unsigned startFrame, unsigned endFrame, const basic_uVector<int>& fromAmplitude,
                             const basic_uVector<int>& toAmplitude, int first, int second)
    : BackgroundEffect(startFrame, endFrame), m_first(first), m_second(second), m_from(fromAmplitude), m_to(toAmplitude)
{}

BGShakeEffect::~BGShakeEffect()
{
    deinit();
}

void BGShakeEffect::run()
{
    // With no target yet, the hook is left for a later run to install.
    if (m_installed || !m_target) return;
    m_target->setCallbackA(&shakeHook, 0);
    m_installed = true;
}

void BGShakeEffect::deinit()
{
    if (!m_installed) return;
    if (m_target) m_target->setCallbackA(nullptr, 0);
    m_installed = false;
}

BGSineEffect::BGSineEffect(unsigned startFrame, unsigned endFrame, unsigned short a, unsigned short b, int c, int d,
                           unsigned short e, bool f, bool g, bool h, unsigned i)
    : BackgroundEffect(startFrame, endFrame), m_a(a), m_b(b), m_c(c), m_d(d), m_e(e), m_f(f), m_g(g), m_h(h), m_i(i)
{}

// The effect has no end frame of its own because run decides when to finish; a speed of 0 becomes
// 1.
BGWipeEffect::BGWipeEffect(int speed, unsigned holdTicks, bool screen, Wiper::Effect kind)
    : BackgroundEffect(0, NEVER_ENDS), m_speed(speed == 0 ? 1 : speed), m_holdTicks(holdTicks), m_kind(kind),
      m_screen(screen)
{}

// Steps through starting the wipe out, waiting for it, holding, starting the wipe in and waiting
// again. Without a wiper it finishes at once, as there would be nothing to wait for.
void BGWipeEffect::run()
{
    Wiper* wiper = theDSLib ? theDSLib->wiper : nullptr;
    if (!wiper) {
        finish();
        return;
    }
    // Only the low eight bits, read as signed, reach the wiper, so speeds need to lie between -128
    // and 127.
    const int speed = static_cast<std::int8_t>(m_speed);
    switch (m_state) {
    case 0:
        if (wiper->isWipeOutReady(m_screen)) {
            wiper->wipeOut(m_kind, m_screen, nullptr, speed, 0);
            m_state = 1;
        }
        return;
    case 1:
        if (!wiper->isReady(m_screen)) return;
        m_state = 2;
        // Falling through spends the first hold tick in the call that sees the wipe out end. With
        // 2 ticks, that call and the next count down and the third may start the wipe in; with 0
        // it may start at once.
        [[fallthrough]];
    case 2:
        if (m_holdTicks > 0)
            --m_holdTicks;
        else if (wiper->isWipeInReady(m_screen)) {
            wiper->wipeIn(m_kind, m_screen, nullptr, speed, 0);
            m_state = 3;
        }
        return;
    case 3:
        if (!wiper->isReady(m_screen)) return;
        m_state = 4;
        [[fallthrough]];
    default: finish(); return;
    }
}

} // namespace dslib
