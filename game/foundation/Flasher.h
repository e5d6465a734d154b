#pragma once
// A full-screen colour flash that fades in, holds and fades out over given
// numbers of updates and then removes itself; a sprite object drawn at its own
// depth; and on it a blinking stylus hint for things the player may tap.

#include <cstdint>

#include "dslib/scene/NewSpriteObject.h"

namespace game {

class Flasher : public dslib::NewSpriteObject {
public:
    static constexpr const char* RESOURCE = "ui/coverPixel";

    // The flasher is owned by the screen root it is added to (the top
    // screen's or the bottom screen's).
    static Flasher* NewFlasher(unsigned fadeIn, unsigned hold, unsigned fadeOut, bool onTopScreen,
                               unsigned short colour);
    Flasher(unsigned fadeIn, unsigned hold, unsigned fadeOut, bool onTopScreen, unsigned short colour);

    // One step of the fade; after the last, marked for removal.
    void update() override;
    std::int32_t getFlashOpacity() const { return m_opacityValue; }

private:
    std::uint32_t m_fadeIn;
    std::uint32_t m_hold;
    std::uint32_t m_fadeOut;
    std::int32_t m_opacityValue = 0;
};

class NewSpriteObject3D : public dslib::NewSpriteObject {
public:
    explicit NewSpriteObject3D(const dslib::ResourceRef<dslib::ResourceData, 0>& resource);
    // Drawn at the absolute position with its z as depth.
    void render() override;
};

class TappableIndicator : public NewSpriteObject3D {
public:
    static constexpr const char* RESOURCE = "ui/sprites/helperStylus";
    // Hidden, on the bottom screen's root.
    explicit TappableIndicator(int priority);
    // Shown: the animation loops from its start; hidden: stopped.
    void setVisible(bool on) override;
};

} // namespace game
