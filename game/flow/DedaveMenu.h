#pragma once
// The first half of the letter reveal: the letter machine between the lead
// mascot and the companion. It plays the opening dialogue (input off until it
// has played), lets the child step through the letters in free play (the
// arrows wrap between A and Z; the mascot names the letter once the child has
// left the arrows alone for NAME_QUIET_FRAMES frames) and confirm it with the
// switch or by touching the letter, prompts a child who does nothing for
// HELP_FRAMES frames, answers the hint button for the whole scene, and on
// confirmation hands the letter to the transformation menu and starts it.
//
// The state sets freePlay and letter before init. The layout must hold every
// object named in the constructor (on the tablet also button 10's object).
// Random draws come from progressRand().

#include <cstdint>

#include "dslib/ui/NewButton.h"
#include "game/foundation/CutsceneSprite.h"
#include "game/foundation/GlyphmillMenu.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Mascots.h"

namespace dslib {
class NewSpriteObject;
class Object;
} // namespace dslib

namespace game {

class DedaveTransformationMenu;

class DedaveMenu : public GlyphmillMenu {
public:
    enum ButtonId : unsigned { CONFIRM = 0, PREVIOUS = 1, NEXT = 2, TABLET_HINT = 10 };
    static constexpr std::uint32_t NAME_QUIET_FRAMES = 15;
    static constexpr std::uint32_t HELP_FRAMES = 600;
    static constexpr unsigned TALK_STATE = 7;
    static constexpr int LINE_DELAY = 20;
    static constexpr int CHARACTER_PRIORITY = 100;

    DedaveMenu();
    ~DedaveMenu() override;

    void init(DedaveTransformationMenu& transformation);
    void queueFreePlayDialog();
    void queueAssemblyLineDialog();
    // Ends the opening dialogue; menu is the DedaveMenu (null does nothing).
    static void endIntroToDedaveCallback(void* menu);
    void tapLetter();
    void evalButtonPress(dslib::ButtonState::Type state, unsigned id) override;
    void update() override;

    // Set by the state before init.
    bool freePlay = true;
    std::uint32_t letter = 0;

    bool isConfirmed() const { return m_confirmed; }
    bool isLowerCase() const { return m_lowerCase; }
    bool isLetterChanged() const { return m_letterChanged; }
    std::uint32_t getHelpToggle() const { return m_helpToggle; }
    dslib::NewButton* getSwitch() const { return m_switch; }
    dslib::NewSpriteObject* getLetterDisplay() const { return m_letterDisplay; }
    Bront& getBront() { return m_bront; }
    Klomper& getKlomper() { return m_klomper; }

private:
    void showLetter();
    // The letter as shown and handed on: lower case while m_lowerCase is set.
    std::uint32_t shownLetter() const;
    void showStylusHint();
    dslib::Object* tabletHintButton() const;

    DedaveTransformationMenu* m_transformation = nullptr;
    CutsceneSprite m_stylus;
    dslib::NewButton* m_switch = nullptr;
    dslib::Object* m_left = nullptr;
    dslib::Object* m_right = nullptr;
    dslib::NewSpriteObject* m_letterDisplay = nullptr;
    bool m_confirmed = false;
    std::uint32_t m_helpToggle = 0;
    bool m_letterChanged = false;
    bool m_lowerCase = false;
    Bront m_bront;
    Klomper m_klomper;
};

} // namespace game
