#pragma once
// The title's credits screen: the toolkit's scrolling credits view on the
// main screen over the credits background, with the menu music. Leaving is
// the credits state's decision (through shouldLeaveCredits).

#include "dslib/ui/Credits.h"

namespace dslib {
class NewSpriteObject;
}

namespace game {

class GameCreditsView : public dslib::CreditsView {
public:
    // Takes ownership of data.
    GameCreditsView(dslib::CreditsData* data, unsigned song, dslib::CreditsView::CreditsFontSettings fonts);
    ~GameCreditsView() override;

    void update() override;

    dslib::NewSpriteObject* getBackground() const { return m_background; }

    static constexpr const char* BACKGROUND_RESOURCE = "ui/bg/credits";
    // Where the background stands on the handheld (pixels); the tablet's
    // screen takes it at the origin.
    static constexpr int BACKGROUND_X = -78;
    static constexpr int BACKGROUND_Y = -14;
    static constexpr const char* MUSIC = "Global_Mus_UI.ogg";
    static constexpr int MUSIC_VOLUME = 51;

private:
    dslib::NewSpriteObject* m_background = nullptr;
};

} // namespace game
