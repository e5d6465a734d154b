#pragma once
// The micromods menu: nine slots, three to a page on three sliding pages
// (slot 8 is never shown). A present micromod's slot toggles it on and off for
// the current player; switching one on is narrated and, the first time for
// this player, earns the micromod badge. An absent micromod's slot says so.
// Back and home return to the screen before (the state is never recorded).
//
// A slot counts as present when it carries the touchable flag, which the menu
// sets while it builds (the layout must not). Objects missing from the layout
// are left out.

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

class MicromodsMenu : public dslib::GenericMenu {
public:
    MicromodsMenu();
    ~MicromodsMenu() override;

    void receive(const dslib::Event<dslib::ButtonEvent>& event) override;
    void update() override;
    dslib::GenericMenuID getClassId() const override { return ID; }
    bool isA(dslib::GenericMenuID id) const override;

    void scrollLeft();
    void scrollRight();
    void moveMicromodsLeft();
    void moveMicromodsRight();

    // The slot art of micromod i with one of the suffixes below.
    static std::string slotArt(unsigned i, const char* suffix);

    static const dslib::GenericMenuID ID;
    static constexpr unsigned SLOTS = 9;
    static constexpr unsigned PER_PAGE = 3;
    // The slot of micromod 8, which is never shown.
    static constexpr unsigned HIDDEN_SLOT = 8;
    static constexpr unsigned BACK_ID = 99;
    static constexpr unsigned LEFT_ID = 100;
    static constexpr unsigned RIGHT_ID = 101;
    static constexpr std::uint32_t SLOT_TOUCH_FLAGS = 0x790;
    static constexpr const char* MICROMOD_BASE_RESOURCE = "ui/micromods/";
    static constexpr const char* MICROMOD_DISABLED_RESOURCE = "_disabled_up";
    static constexpr const char* MICROMOD_UP_RESOURCE = "_up";
    static constexpr const char* MICROMOD_DOWN_RESOURCE = "_down";
    static constexpr vo::Tune MUSIC = vo::music::Global_Mus_UI;
    static constexpr vo::Effect BACK_SFX = vo::fx::h_KROM_BackSfx_6;
    static constexpr vo::Effect PAGE_SFX = vo::fx::h_KROM_MenuSelectSfx_6;
    static constexpr vo::Effect CLICK_VO = vo::fx::h_KROM_DefaultClickSfx_6;
    static constexpr const char* ABSENT_VO = "Micromods_Nar_No_1.ogg";

    bool m_isScrolling = false;
    int m_pageWidth = 0;
    dslib::Object* m_backButton = nullptr;
    dslib::Object* m_leftButton = nullptr;
    dslib::Object* m_rightButton = nullptr;
    dslib::NewSpriteObject* m_pageIndicator = nullptr;
    dslib::Object* m_selection = nullptr;
    dslib::NewSpriteObject* m_micromodSlots[SLOTS] = {};

private:
    void touchSlot(unsigned i);
};

class MicromodsMenuState : public GlyphmillState {
public:
    MicromodsMenuState();
    ~MicromodsMenuState() override;

    dslib::GameStateID getId() const override { return ID; }
    bool shouldBeRecorded() const override { return false; }
    void update() override;

    static inline dslib::GameStateID& ID = stateid::MicromodsMenu;

    MicromodsMenu menu;
};

} // namespace game
