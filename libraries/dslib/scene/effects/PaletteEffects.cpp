/*
 * Turns runs of 16-bit colours by elapsed clock time. The sprite effects change the live palette
 * in place: init saves the run, doRotate turns ticks into whole steps and hands each to the
 * subclass's step, and deinit writes the saved bytes back. Stepping is driven either by run or by
 * a vertical-blank handler, depending on m_frameHook. PalRotateEffect turns a private copy taken
 * in init and queues that from run, leaving the resource's colours alone.
 */
#include "dslib/scene/effects/PaletteEffects.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Interrupts.h"
#include "dslib/render/DmaList.h"
#include "dslib/render/Sprite.h"
#include "dslib/render/SpriteObject.h"
#include "port/Tick.h"

#include <algorithm>
#include <cstring>

namespace dslib {

// Called without a null check. A replacement must not run backwards: tick differences are
// unsigned, so a negative one becomes a huge pause.
PaletteEffectClock::TickSource PaletteEffectClock::ms_tickSource = &OS_GetTick;

namespace {

std::uint64_t now()
{
    return PaletteEffectClock::ms_tickSource();
}

// An effect whose first and last colour are the same has nothing to turn.
unsigned endFrameFor(unsigned char first, unsigned char last, unsigned endFrame)
{
    return first == last ? 0 : endFrame;
}

void queueCopy(const void* source, std::uintptr_t destination, std::uint32_t length)
{
    if (theDSLib && theDSLib->dmaList) theDSLib->dmaList->add(source, destination, length, DmaList::TRANSFER_OAM_SUB);
}

} // namespace

// The clock is read here and not in init, so the first doRotate also counts the time since
// construction, up to the step cap.
OamPalEffectBase::OamPalEffectBase(unsigned char first, unsigned char last, unsigned short intervalMs,
                                   unsigned startFrame, unsigned endFrame, bool frameHook)
    : EffectObject(startFrame, endFrameFor(first, last, endFrame)), m_first(first), m_last(last), m_lastTick(now()),
      m_interval(OS_MilliSecondsToTicks(intervalMs)), m_frameHook(frameHook)
{}

OamPalEffectBase::~OamPalEffectBase()
{
    deinit();
}

std::uint8_t* OamPalEffectBase::livePalette() const
{
    auto* object = dynamic_cast<SpriteObject*>(getTarget());
    const Sprite* sprite = object ? object->getSprite() : nullptr;
    if (!sprite || sprite->getType() != Sprite::TYPE_NONE) return nullptr;
    if (m_sprite && sprite != m_sprite) return nullptr; // not the sprite the colours were saved from
    // Both ends are inclusive indices: a run 2..5 needs a palette of at least 6 colours.
    if (m_last < m_first || sprite->getPaletteSize() <= m_last) return nullptr;
    return sprite->getPaletteBytes();
}

void OamPalEffectBase::init()
{
    // A second init must not save again, or colours already turned would become the ones deinit
    // restores. Without a usable palette the flag stays false, so a later init tries again.
    if (m_initialised) return;
    std::uint8_t* palette = livePalette();
    if (!palette) return;
    auto* object = static_cast<SpriteObject*>(getTarget());
    m_sprite = object->getSprite();
    const unsigned count = unsigned(m_last) - m_first + 1;
    m_saved.assign(palette + 2 * m_first, palette + 2 * (m_first + count));
    if (m_frameHook) Interrupts::addVBlankHandler(&OamPalEffectBase::frameHandler, this);
    m_initialised = true;
}

void OamPalEffectBase::deinit()
{
    if (!m_initialised) return;
    m_initialised = false;
    if (m_frameHook) Interrupts::removeVBlankHandler(&OamPalEffectBase::frameHandler, this);
    // livePalette compares against m_sprite, so that is cleared only afterwards. If the target has
    // another sprite by now, the saved colours are dropped.
    if (std::uint8_t* palette = livePalette()) std::memcpy(palette + 2 * m_first, m_saved.data(), m_saved.size());
    m_saved.clear();
    m_sprite = nullptr;
}

void OamPalEffectBase::run()
{
    if (!m_frameHook) doRotate();
}

bool OamPalEffectBase::frameHandler(void* effect)
{
    static_cast<OamPalEffectBase*>(effect)->doRotate();
    return true;
}

void OamPalEffectBase::doRotate()
{
    std::uint8_t* palette = m_initialised ? livePalette() : nullptr;
    // A zero interval would keep the loop below from ever ending.
    if (!palette || m_interval == 0) return;
    const std::uint64_t tick = now();
    m_accumulated += tick - m_lastTick;
    m_lastTick = tick;
    // With an interval of 100 ticks, 250 elapsed ticks give two steps and leave 50 for the next
    // call; 950 are cut to 400, giving four steps, and the rest is lost.
    m_accumulated = std::min(m_accumulated, MAX_STEPS_PER_CALL * m_interval);
    while (m_accumulated >= m_interval) {
        m_accumulated -= m_interval;
        step(palette + 2 * m_first, unsigned(m_last) - m_first + 1);
    }
}

// Colours are moved as bytes: the palette start may be odd.
void OamPalEffectBase::rotateForward(std::uint8_t* run, unsigned count)
{
    // The last colour moves to the front: A B C D becomes D A B C. count is at least 1, since
    // livePalette rejects last below first.
    std::rotate(run, run + 2 * (count - 1), run + 2 * count);
}

void OamPalEffectBase::rotateBackward(std::uint8_t* run, unsigned count)
{
    std::rotate(run, run + 2, run + 2 * count);
}

OamPalRotateEffect::OamPalRotateEffect(unsigned char first, unsigned char last, unsigned short intervalMs,
                                       unsigned startFrame, unsigned endFrame, bool frameHook)
    : OamPalEffectBase(first, last, intervalMs, startFrame, endFrame, frameHook)
{}

void OamPalRotateEffect::step(std::uint8_t* run, unsigned count)
{
    rotateForward(run, count);
}

OamPalPingPongEffect::OamPalPingPongEffect(bool forward, unsigned char first, unsigned char last,
                                           unsigned short intervalMs, unsigned startFrame, unsigned endFrame,
                                           bool frameHook)
    : OamPalEffectBase(first, last, intervalMs, startFrame, endFrame, frameHook), m_direction(forward ? 1 : -1)
{}

void OamPalPingPongEffect::step(std::uint8_t* run, unsigned count)
{
    if (m_direction > 0)
        rotateForward(run, count);
    else
        rotateBackward(run, count);
    // A run 2..5 turns three steps one way and three back, which brings the colours into their
    // starting order again before the next round.
    if (++m_steps == static_cast<std::uint8_t>(m_last - m_first)) {
        m_steps = 0;
        m_direction = static_cast<std::int8_t>(-m_direction);
    }
}

PalRotateEffect::PalRotateEffect(const ResourceRef<PltResourceData, 0>& palette, unsigned char first,
                                 unsigned char last, unsigned short intervalMs, unsigned startFrame, unsigned endFrame)
    : EffectObject(startFrame, endFrameFor(first, last, endFrame)), m_lastTick(now()), m_palette(palette),
      m_interval(OS_MilliSecondsToTicks(intervalMs)), m_first(first), m_last(last)
{
    if (m_palette) m_palette.getLoader()->load();
}

PalRotateEffect::~PalRotateEffect()
{
    // deinit reads the palette data, so it has to come before the unload that matches the
    // constructor's load.
    deinit();
    if (m_palette) m_palette.getLoader()->unload();
}

void PalRotateEffect::init()
{
    if (m_initialised) return;
    const PltResourceData* data = m_palette.get();
    const unsigned count = static_cast<std::uint16_t>(unsigned(m_last) - m_first + 1);
    // A run the palette does not hold stays empty and is never copied.
    if (data && data->getColours() && m_last >= m_first && (m_first + count) * 2u <= data->getLength()) {
        m_working.resize(count);
        std::memcpy(m_working.data(), data->getColours() + 2 * m_first, count * 2u);
    }
    // Set even when no run was copied, so unlike the sprite effects a repeated init does not look
    // again.
    m_initialised = true;
}

void PalRotateEffect::run()
{
    if (m_interval == 0) return;
    const std::uint64_t tick = now();
    m_accumulated += tick - m_lastTick;
    m_lastTick = tick;
    // The same as stepping one interval at a time, without a loop as long
    // as the pause was.
    const std::uint64_t steps = m_accumulated / m_interval;
    m_accumulated %= m_interval;
    if (m_working.empty()) return;
    // For 950 ticks at an interval of 100, 9 steps on four colours leave a turn of 1, the same as
    // one rotateForward.
    const std::size_t turn = steps % m_working.size();
    std::rotate(m_working.begin(), m_working.end() - turn, m_working.end());
    queueCopy(m_working.data(), calculateDestination(), static_cast<std::uint32_t>(m_working.size() * 2));
}

void PalRotateEffect::deinit()
{
    if (!m_initialised) return;
    m_initialised = false;
    if (!m_working.empty()) {
        m_working.clear();
        if (const PltResourceData* data = m_palette.get())
            queueCopy(data->getColours(), calculateDestination(), data->getLength());
    }
}

} // namespace dslib
