#pragma once
// The second half of the letter reveal: the smoke, the wiping and the reveal.
// Once the letter machine hands over the letter and starts the intro, a
// full-screen cover fades in over COVER_FRAMES frames while eleven puffs form
// and thicken after random delays; when the cover is opaque, the companion
// turned into the letter, the large letter, a backdrop and a platform stand
// beneath the smoke. Rubbing thins the cover and every still puff under the
// finger by the brush (8 on a touch-down, else 8 per pixel moved); a puff at
// DISSOLVE_OPACITY or below dissolves. The eleventh dissolve reveals the
// letter (confetti, stinger, the narrator names it, the companion cheers; in
// free play the transformation badge), and REVEAL_UPDATES updates later, once
// no voice plays and no switch runs, the title returns to the hub.
//
// The layout must hold the objects named in the constructor; on the tablet it
// may also hold "SmokeHelp". Random draws come from progressRand().

#include <cstdint>

#include "game/foundation/GlyphmillMenu.h"
#include <vo/Lines.h>

namespace dslib {
class NewSpriteObject;
class Object;
} // namespace dslib

namespace game {

class DedaveTransformationMenu : public GlyphmillMenu {
public:
    static constexpr int PUFF_COUNT = 11;
    static constexpr int REVEAL_UPDATES = 200;
    static constexpr unsigned COVER_FRAMES = 120;
    static constexpr int PUFF_START_OPACITY = 2662;
    static constexpr int PUFF_FULL_OPACITY = 3686;
    static constexpr unsigned PUFF_FADE_FRAMES = 30;
    static constexpr unsigned PUFF_DELAY_RANGE = 90;
    static constexpr int DISSOLVE_OPACITY = 2662;
    static constexpr unsigned DISSOLVE_FRAMES = 90;
    // A puff above this opacity drifts; at or below it, it forms.
    static constexpr int IDLE_OPACITY = 340;
    static constexpr int BRUSH = 8;
    static constexpr unsigned CHATTER_FRAMES = 40;
    static constexpr std::uint32_t HELP_FRAMES = 600;
    static constexpr const char* PUFF_TOUCH = "minigames/DedaveChangeO/CloudPuff_touch";
    static constexpr const char* PUFF_IDLE = "minigames/DedaveChangeO/CloudPuff_idle";
    static constexpr vo::Effect WIPE_SFX = vo::fx::Dedave_SFX_WipeSmoke;
    static constexpr vo::Effect REVEAL_STINGER = vo::fx::Dedave_Stinger_Reveal;
    static constexpr unsigned HINT_BUTTON = 11;

    DedaveTransformationMenu();
    ~DedaveTransformationMenu() override;

    void setFreePlay(bool freePlay) { m_freePlay = freePlay; }
    // Binds the companion's and the large letter's art (0-25 upper case,
    // 26-51 lower case).
    void setLetter(unsigned letter);
    void activateIntro();
    void activateInteraction();
    void evalButtonPress(dslib::ButtonState::Type state, unsigned id) override;
    void update() override;

    int getWiped() const { return m_wiped; }
    int getRevealCountdown() const { return m_revealCountdown; }
    unsigned getLetter() const { return m_letter; }
    dslib::NewSpriteObject* getPuff(int i) const { return i >= 0 && i < PUFF_COUNT ? m_puffs[i] : nullptr; }
    dslib::NewSpriteObject* getCover() const { return m_cover; }
    dslib::NewSpriteObject* getKlomper() const { return m_klomper; }
    dslib::NewSpriteObject* getConfetti() const { return m_confetti; }

    // The wipe sound's id, shared by every visit; -1 while none was started.
    static std::int32_t ms_wipeSound;

private:
    void updateIntro();
    void updateInteraction();
    void wipe();
    void close();
    static void setResource(dslib::NewSpriteObject* sprite, const std::string& name);

    dslib::Object* m_smokeHelp = nullptr;
    dslib::NewSpriteObject* m_klomper = nullptr;
    dslib::NewSpriteObject* m_letterSprite = nullptr;
    dslib::Object* m_background = nullptr;
    dslib::NewSpriteObject* m_cover = nullptr;
    dslib::NewSpriteObject* m_puffs[PUFF_COUNT] = {};
    dslib::Object* m_stylus = nullptr;
    dslib::NewSpriteObject* m_platform = nullptr;
    dslib::NewSpriteObject* m_confetti = nullptr;
    int m_wiped = 0;
    int m_revealCountdown = REVEAL_UPDATES;
    unsigned m_chatterCounter = 0;
    unsigned m_letter = 0;
    bool m_freePlay = false;
};

} // namespace game
