#pragma once
// The badges menu: the thirty badges, ten to a page on three sliding pages.
// An earned badge is an enabled button with a shine looping on it and names
// itself when touched; a badge not yet earned is shown disabled and, touched,
// says how it is earned. Back and home return to the screen before (the state
// is never recorded). The menu changes nothing in the save record.
//
// Objects missing from the layout are left out.

#include <cstdint>

#include "dslib/core/GameState.h"
#include "dslib/ui/GenericMenu.h"
#include "game/foundation/GlyphmillState.h"
#include "game/foundation/StateIds.h"
#include <vo/Lines.h>

namespace dslib {
class NewSpriteObject;
}

namespace game {

class BadgesMenu : public dslib::GenericMenu {
public:
    BadgesMenu();
    ~BadgesMenu() override;

    void receive(const dslib::Event<dslib::ButtonEvent>& event) override;
    void update() override;
    dslib::GenericMenuID getClassId() const override { return ID; }
    bool isA(dslib::GenericMenuID id) const override;

    void scrollLeft();
    void scrollRight();
    void moveBadgesLeft();
    void moveBadgesRight();

    static const dslib::GenericMenuID ID;
    static constexpr unsigned BADGES = 30;
    static constexpr unsigned PER_PAGE = 10;
    static constexpr unsigned BACK_ID = 99;
    static constexpr unsigned LEFT_ID = 100;
    static constexpr unsigned RIGHT_ID = 101;
    static constexpr const char* BADGE_SHINE_ANIMATION = "ui/badges/PHMedal/badge_shine1";
    static constexpr vo::Tune MUSIC = vo::music::Global_Mus_UI;
    static constexpr const char* WELCOME_VO = "Badges_Nar_Welcome_1.ogg";
    static constexpr const char* EARNED_VO = "Badge_Nar_Earned.ogg";
    static constexpr vo::Effect CLICK_VO = vo::fx::h_KROM_DefaultClickSfx_6;

    bool m_isScrolling = false;
    int m_pageWidth = 0;
    dslib::Object* m_backButton = nullptr;
    dslib::Object* m_leftButton = nullptr;
    dslib::Object* m_rightButton = nullptr;
    dslib::NewSpriteObject* m_pageIndicator = nullptr;
    // Null for a badge not earned; owned by its badge.
    dslib::NewSpriteObject* m_badgeShines[BADGES] = {};
    dslib::Object* m_badgeButtons[BADGES] = {};
};

class BadgesMenuState : public GlyphmillState {
public:
    BadgesMenuState();
    ~BadgesMenuState() override;

    dslib::GameStateID getId() const override { return ID; }
    bool shouldBeRecorded() const override { return false; }
    void update() override;

    static inline dslib::GameStateID& ID = stateid::BadgesMenu;

    BadgesMenu menu;
};

} // namespace game
