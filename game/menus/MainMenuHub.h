#pragma once
// The title menu: the screen the child starts from after the opening story.
// A menu hub over three layouts: the title menu (0), the options menu (3) and
// a debug hub menu (4). Entering a menu drops its buttons and panels in from
// above; all input stays off until the last of them has landed, and presses
// that still arrive before then are dropped without a sound.
//
// From the title menu: start asks for the hub level; badges, micromods and
// credits speak their narration first and change state when it has ended;
// options opens the options menu; debug (shown only with the platform's
// cheats switch on) opens the debug menu state. Every way out makes the title
// menu's buttons untouchable, so a second press cannot ask for a second
// change. The home control opens an exit pop-up over a touch-catching cover;
// confirming it leaves the title, cancelling hides it. After 800 quiet frames
// the opening narration is spoken again.
//
// The pop-up's objects are owned by the screen's object tree, not by the hub;
// the cover belongs to the hub. The layouts must hold the objects the hub
// asks for by name; a missing one is skipped.

#include <cstdint>
#include <memory>

#include "dslib/core/Input.h"
#include "dslib/core/Sender.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/MenuHub.h"
#include "dslib/ui/NewButton.h"
#include <vo/Lines.h>

namespace dslib {
class NewLabel;
class Object;
class SlidingObjectController;
} // namespace dslib

namespace game {

class MainMenuHub : public dslib::BaseMenuHub, public dslib::Listener<dslib::ButtonEvent> {
public:
    enum MenuId : unsigned {
        MENU_TITLE = 0,
        MENU_MICROMODS = 1,
        MENU_BADGES = 2,
        MENU_OPTIONS = 3,
        MENU_DEBUG = 4,
    };
    // Ids the title layout's buttons send.
    enum TitleButton : std::uint32_t {
        BUTTON_START = 0,
        BUTTON_BADGES = 1,
        BUTTON_OPTIONS = 2,
        BUTTON_MICROMODS = 3,
        BUTTON_DEBUG = 4,
        BUTTON_CREDITS = 201,
    };
    // The exit pop-up's buttons.
    enum PopUpButton : std::uint32_t { BUTTON_EXIT_CONFIRM = 60, BUTTON_EXIT_CANCEL = 61 };
    // The options layout's way back to the title menu.
    static constexpr std::uint32_t OPTIONS_BUTTON_BACK = 0;
    // Both editions read the one options layout, drawn for this screen.
    static constexpr int OPTIONS_LAYOUT_WIDTH = 320;
    static constexpr int OPTIONS_LAYOUT_HEIGHT = 240;

    static constexpr const char* COVER_PIXEL_RESOURCE = "ui/coverPixel";
    static constexpr const char* POPUP_RESOURCE = "ui/panels/PopUp";
    static constexpr const char* CONFIRM_RESOURCE = "ui/buttons/confirm";
    static constexpr const char* CANCEL_RESOURCE = "ui/buttons/cancel";
    static constexpr const char* POPUP_FONT = "/fonts/NeeNoo14.fnt";
    static constexpr std::uint16_t POPUP_TEXT_COLOUR = 0x894;
    static constexpr vo::Effect SELECT_SFX = vo::fx::h_KROM_MenuSelectSfx_6;
    static constexpr vo::Effect BACK_SFX = vo::fx::h_KROM_BackSfx_6;
    static constexpr const char* EXIT_VO = "ExitGame.ogg";
    static constexpr const char* WELCOME_VO = "Start_Nar_Begin.ogg";
    static constexpr vo::Tune MUSIC = vo::music::Global_Mus_UI;
    static constexpr std::uint8_t MUSIC_VOLUME = 51;
    // Quiet frames before the opening narration is spoken again.
    static constexpr std::uint32_t REPROMPT_FRAMES = 800;
    static constexpr int NARRATION_DELAY = 20;

    // The hub opens initialMenu with its first update; flag is kept unread.
    MainMenuHub(unsigned initialMenu, unsigned flag);
    ~MainMenuHub() override;

    // Hands the event to the sliding controller; answers the current menu id.
    unsigned handleInput(const dslib::Event<dslib::InputEvent>& event);

    void evalButtonPress(const dslib::Event<dslib::ButtonEvent>& event, unsigned menuId) override;
    void hubUpdate() override;
    void transitionOut() override;
    bool isTransitionOutFinished() override { return isTransitionFinished(); }
    void loadMenu() override;
    void transitionIn() override;
    dslib::BaseMenuHubID getClassId() const override { return ID; }
    bool isA(dslib::BaseMenuHubID id) const override { return id == ID || id == BASE_MENU_HUB_ID; }

    // The exit pop-up's buttons.
    void receive(const dslib::Event<dslib::ButtonEvent>& event) override;

    // True when no in-transition is watched or the watched object's effects
    // have all ended (then the watch ends).
    bool isTransitionFinished();
    // Makes the title menu's five buttons untouchable.
    void disableAllTheThings();
    // Pulses the sprite's scale without end, ending the previous one's pulse.
    void selectSprite(unsigned index, dslib::NewSpriteObject* sprite);

    static void endBadgeVOCallback(void* data);
    static void endMicromodsVOCallback(void* data);
    static void endCreditsVOCallback(void* data);

    // Read by tests.
    dslib::NewSpriteObject& getCover() { return m_cover; }
    dslib::NewSpriteObject* getPopUpPanel() const { return m_popUpPanel; }
    dslib::NewLabel* getPopUpText() const { return m_popUpText; }
    dslib::NewButton* getConfirmButton() const { return m_confirmButton; }
    dslib::NewButton* getCancelButton() const { return m_cancelButton; }
    dslib::Object* getDebugButton() const { return m_debugButton; }
    dslib::Object* getTrackedObject() const { return m_tracker; }

    static const dslib::BaseMenuHubID ID;

    // The options menu's buttons: each level one step down or up.
    static constexpr std::uint32_t OPTIONS_MUSIC_DOWN = 10;
    static constexpr std::uint32_t OPTIONS_MUSIC_UP = 11;
    static constexpr std::uint32_t OPTIONS_VOICES_DOWN = 12;
    static constexpr std::uint32_t OPTIONS_VOICES_UP = 13;

private:
    void setupTitleMenu();
    void evalTitleMenu(const dslib::ButtonEvent& event);
    void evalOptionsMenu(const dslib::ButtonEvent& event);
    // Fits the options layout, drawn for the handheld's screen, to a larger one.
    void setupOptionsMenu();
    // The options menu's two level meters show the levels kept.
    void showSoundLevels();
    // Back to the title menu, with the back sound (the back arrow, home).
    void leaveOptionsMenu();
    void openExitPopUp();
    void setPopUpVisible(bool visible);
    // The current menu's recorded object of that name (null without one).
    dslib::Object* menuObject(const char* name) const;

    dslib::Object* m_tracker = nullptr;
    [[maybe_unused]] bool m_flag = false;
    std::unique_ptr<dslib::SlidingObjectController> m_slidingController;
    unsigned m_inDirection = 0;
    dslib::NewSpriteObject* m_selectedSprite = nullptr;
    unsigned m_selectedIndex = 0;
    dslib::Object* m_debugButton = nullptr;
    dslib::NewSpriteObject m_cover;
    dslib::NewSpriteObject* m_popUpPanel = nullptr;
    dslib::NewLabel* m_popUpText = nullptr;
    dslib::NewButton* m_confirmButton = nullptr;
    dslib::NewButton* m_cancelButton = nullptr;
};

} // namespace game
