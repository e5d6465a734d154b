#pragma once
// One of the nine letters the catching machine blows into the air. It is no
// scene object itself: it drives a sprite of the machine's layout (borrowed,
// never deleted), shows a letter, digit or symbol on it, moves it with
// frame-stepped effects and tests touches against it. A round takes it
// through a fixed sequence: parked invisibly at home inside the machine,
// blown out to its layout place, bobbing while it waits, staggering when
// time runs short, then caught (swells and vanishes), faded (wrong touch) or
// falling back home (round over).
//
// A letter without a sprite does nothing and never reports a touch.

#include <cstdint>

#include "dslib/core/Vector.h"

namespace dslib {
class NewSpriteObject;
}

namespace game {

class VaultrixLetter {
public:
    enum Behavior : std::uint32_t {
        BEHAVIOR_INVISIBLE = 0,
        BEHAVIOR_WAIT_FOR_TOUCH = 1,
        BEHAVIOR_FADE = 2,
        BEHAVIOR_FLYING = 3,
        BEHAVIOR_STAGGERING = 4,
        BEHAVIOR_FALLING = 5,
        BEHAVIOR_BLOWING_UP = 6,
        BEHAVIOR_NONE = 7,
    };
    using BehaviorFunction = void (VaultrixLetter::*)();
    static const BehaviorFunction LettersBehaviorTable[BEHAVIOR_NONE];

    // The glyph sets whose glyphs can never be a correct catch.
    static constexpr std::uint32_t GLYPHS_SYMBOLS = 13;
    static constexpr std::uint32_t GLYPHS_DIGITS = 14;

    // Frames of the blow, fade, swell and fall.
    static constexpr unsigned MOVE_FRAMES = 30;
    static constexpr unsigned STAGGER_DROP_FRAMES = 10;
    static constexpr int STAGGER_DROP_PX = 8;
    static constexpr int BOB_AMPLITUDE_PX = 2;
    // Phase steps per frame (65536 is a full turn).
    static constexpr unsigned short BOB_SPEED = 550;
    static constexpr unsigned short STAGGER_BOB_SPEED = 1092;
    static constexpr unsigned STAGGER_BOB_END = 65536;
    static constexpr unsigned BOB_START_SPREAD = 10;

    explicit VaultrixLetter(dslib::basic_uVector<int> home);
    VaultrixLetter(const VaultrixLetter&) = default;
    VaultrixLetter& operator=(const VaultrixLetter&) = default;

    // Binds the sprite (null is ignored), takes its absolute position as the
    // place the letter flies to, and parks it at home.
    void initObjectResource(dslib::NewSpriteObject* sprite);
    void update();
    void setBackToOriginalPos();
    void changeLetter(unsigned letter, std::uint32_t glyphSet);
    // Whole pixels, box edges included; false while not touchable.
    bool letterIsTouched(const dslib::basic_sVector<int>& point) const;

    void setBehaviorInvisible();
    void setBehaviorBlowingUp();
    void setBehaviorWaitToBeTouched();
    void setBehaviorStaggering();
    void setBehaviorFlyToHUD();
    void setBehaviorFading();
    void setBehaviorFalling();

    std::int32_t getLetter() const { return m_letter; }
    std::uint32_t getBehavior() const { return m_behavior; }
    dslib::NewSpriteObject* getSprite() const { return m_sprite; }
    const dslib::basic_uVector<int>& getHome() const { return m_home; }
    const dslib::basic_uVector<int>& getLayoutPosition() const { return m_layoutPosition; }
    bool isTouchable() const { return m_touchable != 0; }
    bool isLetter() const { return m_isLetter != 0; }

private:
    void behaviorInvisible() {}
    void behaviorWaitForTouch() {}
    void behaviorFade();
    void behaviorFlying();
    void behaviorStaggering() {}
    void behaviorFalling();
    void behaviorBlowingUp();
    bool effectsDone() const;

    std::int32_t m_letter = -1;
    std::uint32_t m_behavior = BEHAVIOR_INVISIBLE;
    dslib::NewSpriteObject* m_sprite = nullptr;
    dslib::basic_uVector<int> m_home;
    dslib::basic_uVector<int> m_layoutPosition;
    std::uint8_t m_touchable = 0;
    std::uint8_t m_isLetter = 1;
};

} // namespace game
