#pragma once
// The credits roll. It reads the credits data file, has the credits builder
// turn its records into lines in the credits fonts, and lets the title's
// credits view scroll them up the screen. It leaves for the title menu when
// the view has shown everything and its end wait is over, or at once on a
// new touch or a new press of the home button. It is never kept in the
// engine's history.

#include <memory>

#include "dslib/core/GameState.h"
#include "dslib/core/Input.h"
#include "dslib/core/Sender.h"
#include "game/flow/GameCreditsView.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"

namespace game {

class CreditsState : public dslib::GameState, public dslib::Listener<dslib::InputEvent> {
public:
    CreditsState();
    ~CreditsState() override;

    dslib::GameStateID getId() const override { return ID; }
    bool shouldBeRecorded() const override { return false; }
    void update() override;
    void receive(const dslib::Event<dslib::InputEvent>& event) override;

    // Switches, with the wipe, to the title menu.
    void exitCredits();

    GameCreditsView* getView() const { return m_view.get(); }

    static constexpr const char* DATA_FILE = "csv/credits.dat";
    static constexpr const char* TABLE = "Credits";
    static constexpr const char* TITLE_FONT = "/fonts/NeeNoo14.fnt";
    static constexpr const char* BODY_FONT = "/fonts/BigUI.fnt";
    static constexpr unsigned short WHITE = 0x7FFF;
    // Pixels under a title (and a blank line), and under each record's last
    // line (twice more between two titles).
    static constexpr int TITLE_SPACING = 10;
    static constexpr int SECTION_SPACING = 20;
    static constexpr unsigned SONG = 1;
    static constexpr int LINE_PRIORITY = 40;
    static constexpr unsigned short LINE_COLOUR = 0x380A;
    static constexpr unsigned char BACKGROUND_PRIORITY = 3;
    // The engine's key bit of the home button.
    static constexpr unsigned short HOME_KEY = 0x0008;
    static constexpr const char* LEAVE_VOICE = "h_KROM_MenuSelectSfx_6.ogg";

    static inline dslib::GameStateID& ID = stateid::Credits;

private:
    std::unique_ptr<GameCreditsView> m_view;
};

} // namespace game
