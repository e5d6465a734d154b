/*
 * Provides a coloured flash over one screen and a looping tap marker, both of which attach
 * themselves to a screen's root when built. The flash runs through fade-in, hold and fade-out, one
 * step per update(), then flags itself for removal. The marker starts hidden, and its setVisible
 * controls the animation together with the visibility.
 */
#include "game/foundation/Flasher.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/Screens.h"
#include "game/foundation/Pixels.h"
#include "port/Display.h"

namespace game {

namespace {

dslib::ResourceRef<dslib::ResourceData, 0> named(const char* name)
{
    dslib::ResourceManager* manager = theDSLib ? theDSLib->resourceManager : nullptr;
    return manager ? manager->get(name) : dslib::ResourceRef<dslib::ResourceData, 0>();
}

// opacity / n as a 20.12 division, truncated toward zero.
std::int32_t part(std::int32_t opacity, std::uint32_t n)
{
    // With n = 4, full opacity 4096 gives 1024. n must not be 0; update() calls this only while
    // the matching counter is above 0.
    return fx::div(opacity, std::int64_t(n) * fx::ONE);
}

} // namespace

Flasher* Flasher::NewFlasher(unsigned fadeIn, unsigned hold, unsigned fadeOut, bool onTopScreen, unsigned short colour)
{
    return new Flasher(fadeIn, hold, fadeOut, onTopScreen, colour);
}

Flasher::Flasher(unsigned fadeIn, unsigned hold, unsigned fadeOut, bool onTopScreen, unsigned short colour)
    : dslib::NewSpriteObject(named(RESOURCE), TYPE_BILLBOARD, true), m_fadeIn(fadeIn), m_hold(hold), m_fadeOut(fadeOut)
{
    setFlags(getFlags() | FLAG_OWNED);
    setColor(colour);
    setCameraIndex(0);
    setSwappedCameraIndex(0);
    // In front of everything: the largest priority a scene node holds.
    setPriority(0x7FFF);
    setPosition(dslib::basic_sVector<int>());
    setOpacity(0);
    if (dslib::BillboardNewSprite* sprite = getSprite()) {
        // The scale is the LCD size in pixels, so art one pixel in size covers the screen.
        sprite->m_scale = pixelPoint(dslib::LCD_WIDTH, dslib::LCD_HEIGHT);
        if (dslib::LCD_WIDTH != 1 || dslib::LCD_HEIGHT != 1) sprite->m_flags |= dslib::BillboardNewSprite::APPLY_SCALE;
    }
    dslib::Screens* screens = theDSLib ? theDSLib->screens : nullptr;
    // Without screens or a root the flasher stays unattached.
    if (dslib::Object* root = screens ? (onTopScreen ? screens->getTopRoot() : screens->getBottomRoot()) : nullptr)
        root->add(this);
}

void Flasher::update()
{
    if (m_fadeIn > 0) {
        // Dividing the remaining distance by the remaining steps makes an even ramp: from 0 with 4
        // steps it gives 1024, 2048, 3072, 4096. The last step divides by 1 and lands exactly on
        // ONE, whatever truncation lost before. The counter must therefore drop after the
        // division.
        m_opacityValue += part(fx::ONE - m_opacityValue, m_fadeIn);
        --m_fadeIn;
    } else if (m_hold > 0) {
        --m_hold;
        // Sets full opacity outright, which matters when there was no fade-in.
        m_opacityValue = fx::ONE;
    } else if (m_fadeOut > 0) {
        // The same scheme downwards, reaching exactly 0 on the last step.
        m_opacityValue -= part(m_opacityValue, m_fadeOut);
        --m_fadeOut;
    } else {
        // Reached one call after the last step, or on the first call when all three durations are
        // 0.
        setFlags(getFlags() | FLAG_REMOVE_PENDING);
    }
    setOpacity(m_opacityValue);
}

NewSpriteObject3D::NewSpriteObject3D(const dslib::ResourceRef<dslib::ResourceData, 0>& resource)
    : dslib::NewSpriteObject(resource, TYPE_BILLBOARD, true)
{}

void NewSpriteObject3D::render()
{
    // The object's own z also serves as the render depth.
    if (getSprite()) getSprite()->render(getAbsPosition(), getAbsPosition().z.raw());
}

TappableIndicator::TappableIndicator(int priority) : NewSpriteObject3D(named(RESOURCE))
{
    setPriority(priority);
    dslib::Screens* screens = theDSLib ? theDSLib->screens : nullptr;
    if (dslib::Object* root = screens ? screens->getBottomRoot() : nullptr) root->add(this);
    // Runs this class's setVisible, so the animation is stopped as well.
    setVisible(false);
}

void TappableIndicator::setVisible(bool on)
{
    dslib::NewSpriteObject::setVisible(on);
    if (on) {
        // Showing restarts the loop from its first frame, also when the marker is already visible.
        setFrame(0);
        playAnim(true, false);
    } else
        stopAnim();
}

} // namespace game
