#pragma once
// The tester's screen (layout "Debug" on both editions). It sets the current
// player's assembly-line level and each machine's free-play level and
// sublevel, forces a letter on the machines, flips five play switches (every
// book letter awake, US or UK letter locale, automatic levelling, numeric
// meter points, short or full cutscenes) and starts any machine in free play.
//
// Two pickers share the screen and one is live at a time: the letter picker
// (letter mode: the player's forced-letter switch on) and the sublevel picker
// (sublevel mode). The live one is white with its arrows enabled within its
// range; the other is grey with both arrows off. The screen always opens in
// sublevel mode. The arrows keep every value in range, also for tables with a
// single level or sublevel and for sublevels beyond the thirteen labels.
//
// The menu writes into the save record, the player object and the cutscene
// engine but never saves: the next save of the game takes its changes along.

#include <cstdint>
#include <memory>

#include "dslib/core/GameState.h"
#include "dslib/ui/GenericMenu.h"
#include "game/foundation/Slot.h"
#include "game/foundation/StateIds.h"
#include "game/progress/LetterInfoTable.h"
#include "game/progress/WordInfoTable.h"
#include <vo/Lines.h>

namespace dslib {
class NewLabel;
class NewSpriteObject;
} // namespace dslib

namespace game {

class DebugMenu : public dslib::GenericMenu {
public:
    DebugMenu();
    ~DebugMenu() override;

    void receive(const dslib::Event<dslib::ButtonEvent>& event) override;
    void update() override;
    dslib::GenericMenuID getClassId() const override { return ID; }
    bool isA(dslib::GenericMenuID id) const override;

    // Brings the screen in line with the save record and the player.
    void init();
    void decrementLetter();
    void incrementLetter();
    void decrementAssemblyLevel();
    void incrementAssemblyLevel();
    void decrementFreePlayLevel();
    void incrementFreePlayLevel();
    void decrementFreePlaySubLevel();
    void incrementFreePlaySubLevel();
    // Switches between letter mode and sublevel mode.
    void checkLetter();
    // Switches to sublevel mode; nothing in sublevel mode.
    void checkFreePlaySubLevel();
    void cycleMinigames();
    void goToMinigame();

    // The selected machine's number of levels and of sublevels of a level.
    unsigned numLevels() const;
    unsigned numSubLevels(unsigned level) const;
    bool isLetterMode() const { return m_letterMode; }

    static const dslib::GenericMenuID ID;
    static constexpr const char* LAYOUT = "Debug";
    static constexpr const char* NUMBER_RESOURCE_PATH = "objects/letters/cvcurry_black/";
    static constexpr const char* IDLE_KLOMPER_PATH = "characters/klomper/idle";
    static constexpr const char* TALKING_KLOMPER_PATH = "characters/klomper/talk1";
    static constexpr const char* MinigameLabels[MinigamesEnum::COUNT] = {"VAULTRIX", "PINWHIRL", "STROKEBY",
                                                                         "THUMPWICK"};
    static constexpr unsigned SUBLEVEL_LABELS = 13;
    static constexpr vo::Effect SELECT_SFX = vo::fx::h_KROM_MenuSelectSfx_6;
    static constexpr unsigned short WHITE = 0x7fff;
    static constexpr unsigned short GREY = 0x4210;
    static constexpr unsigned SHORT_CUTSCENES = 2;
    static constexpr unsigned FULL_CUTSCENES = 2000;
    static constexpr unsigned LETTER_GLYPH_TYPE = 4;
    static constexpr unsigned LEVEL_GLYPH_TYPE = 12;

    bool pointsShown = false;
    bool fullCutscenes = true;
    std::uint32_t letter = 0;
    MinigamesEnum::Enum machine = MinigamesEnum::VAULTRIX;

private:
    enum Arrow {
        LETTER_LEFT,
        LETTER_RIGHT,
        ASSEMBLY_LEFT,
        ASSEMBLY_RIGHT,
        FREE_PLAY_LEFT,
        FREE_PLAY_RIGHT,
        SUB_LEFT,
        SUB_RIGHT,
        ARROWS
    };

    unsigned assemblyLevel() const;
    unsigned level() const;
    unsigned subLevel() const;
    unsigned lastLetter() const;
    // The last sublevel the picker reaches: the table's, within the labels.
    unsigned lastSubLevel() const;
    void setArrow(Arrow arrow, bool enabled);
    // Enables each arrow exactly when it leads to a value in range and its
    // picker is live.
    void refreshArrows();
    void enterLetterMode();
    void enterSubLevelMode();
    void showLetter();
    void showAssemblyLevel();
    void showFreePlayLevel();
    void showSubLevel();
    void setLabel(dslib::Object* label, const char* stringId);
    void setLabelText(dslib::Object* label, const std::wstring& text);
    void toggleTouched(const dslib::InputEvent& input);

    bool m_letterMode = false;
    std::unique_ptr<LetterInfoTable> m_letterTables[3];
    WordInfoTable m_wordTable;
    dslib::Object* m_arrows[ARROWS] = {};
    dslib::NewSpriteObject* m_letter = nullptr;
    dslib::NewSpriteObject* m_assemblyLevel = nullptr;
    dslib::NewSpriteObject* m_freePlayLevel = nullptr;
    dslib::Object* m_freePlaySubLevel = nullptr;
    dslib::Object* m_minigameName = nullptr;
    dslib::Object* m_language = nullptr;
    dslib::Object* m_autoLevel = nullptr;
    dslib::Object* m_showMeterPoints = nullptr;
    dslib::Object* m_fullCutscene = nullptr;
    dslib::Object* m_unlockAllLetters = nullptr;
    dslib::Object* m_languageToggle = nullptr;
    dslib::Object* m_autoLevelToggle = nullptr;
    dslib::NewSpriteObject* m_meterPointsToggle = nullptr;
    dslib::NewSpriteObject* m_cutsceneToggle = nullptr;
};

// Not a title state of the usual kind: it does not step the in-game cutscene
// queue and stops no sound when it goes. Never recorded in the history.
class DebugMenuState : public dslib::GameState {
public:
    DebugMenuState();
    ~DebugMenuState() override;

    dslib::GameStateID getId() const override { return ID; }
    bool shouldBeRecorded() const override { return false; }
    void update() override;

    static inline dslib::GameStateID& ID = stateid::DebugMenu;

    DebugMenu menu;
};

} // namespace game
