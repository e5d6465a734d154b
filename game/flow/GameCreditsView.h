#pragma once
// The title's credits screen: the toolkit's scrolling credits view on the
// main screen over the credits background, with the companion standing near
// the lower right corner (free to play its idle time-outs) and the menu
// music. Leaving is the credits state's decision (through
// shouldLeaveCredits).

#include "dslib/ui/Credits.h"
#include <vo/Lines.h>

namespace dslib {
class NewSpriteObject;
}

namespace game {

class Klomper;

class GameCreditsView : public dslib::CreditsView {
public:
    // Takes ownership of data.
    GameCreditsView(dslib::CreditsData* data, unsigned song, dslib::CreditsView::CreditsFontSettings fonts);
    ~GameCreditsView() override;

    void update() override;

    dslib::NewSpriteObject* getBackground() const { return m_background; }
    Klomper* getKlomper() const { return m_klomper; }

    static constexpr const char* BACKGROUND_RESOURCE = "ui/bg/credits";
    // Where the background stands on the handheld (pixels); the tablet's
    // screen takes it at the origin.
    static constexpr int BACKGROUND_X = -78;
    static constexpr int BACKGROUND_Y = -14;
    // Where the companion stands (pixels) on the handheld and the tablet.
    static constexpr int KLOMPER_X = 270;
    static constexpr int KLOMPER_Y = 213;
    static constexpr int KVAD_KLOMPER_X = 348;
    static constexpr int KVAD_KLOMPER_Y = 227;
    static constexpr vo::Tune MUSIC = vo::music::Global_Mus_UI;
    static constexpr int MUSIC_VOLUME = 51;

private:
    dslib::NewSpriteObject* m_background = nullptr;
    Klomper* m_klomper = nullptr;
};

} // namespace game
