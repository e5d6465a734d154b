#pragma once
// The alphabet book: the 26 letters in the assembly line's teaching order,
// each asleep until the child has learned it. In browse mode (the hub's door)
// an awake letter opens its page with its song (AlphabetBookPopUpMenu), a
// sleeping one snores, and back or home return to the hub. In learned mode (a
// fully starred assembly-line run) the run's letter wakes under a spotlight
// on a darkened page, Bront congratulates the child, the page plays the song
// and then hands the letter to the letter reveal; nothing else leaves.
//
// Button ids after set-up: 100 + letter for letters learned on the current
// level, 300 + letter for letters learned only on an earlier level, 200 +
// letter for sleeping letters, 0 for back. The layout gives every letter
// button 100 + its letter.

#include <cstdint>
#include <memory>

#include "dslib/core/GameState.h"
#include "dslib/ui/GenericMenu.h"
#include "game/foundation/GlyphmillState.h"
#include "game/foundation/StateIds.h"
#include "game/menus/AlphabetBookPopUpMenu.h"
#include <vo/Lines.h>

namespace game {

class AlphabetBookMenu : public dslib::GenericMenu {
public:
    AlphabetBookMenu();
    ~AlphabetBookMenu() override;

    // Wakes and puts to sleep the letters, then starts the mode's narration.
    void init();
    void update() override;
    void evalButtonPress(dslib::ButtonState::Type type, unsigned id) override;
    dslib::GenericMenuID getClassId() const override { return ID; }
    bool isA(dslib::GenericMenuID id) const override;

    void setupLetters();
    // Wakes the run's letter under the spotlight.
    void learnedLetter();

    static const dslib::GenericMenuID ID;
    static constexpr unsigned LETTERS = 26;
    static constexpr unsigned AWAKE_ID = 100;
    static constexpr unsigned ASLEEP_ID = 200;
    static constexpr unsigned EARLIER_LEVEL_ID = 300;
    static constexpr unsigned BACK_ID = 0;
    static constexpr unsigned BOOK_GLYPH_TYPE = 1;
    static constexpr std::uint32_t IDLE_FRAMES = 800;
    // The page waits this long for the congratulation before it opens.
    static constexpr std::uint32_t POP_UP_DELAY = 120;
    static constexpr unsigned short COVER_COLOUR = 9513;
    static constexpr int COVER_OPACITY = 2867;
    static constexpr vo::Tune MUSIC = vo::music::Global_Mus_UI;
    static constexpr vo::Effect SLEEP_SFX = vo::fx::AB_SFX_LetterSleep;
    static constexpr vo::Effect SELECT_SFX = vo::fx::h_KROM_MenuSelectSfx_6;
    static constexpr vo::Effect BACK_SFX = vo::fx::h_KROM_BackSfx_6;

    bool browseMode = true;
    bool allAsleep = true;
    bool gotLetterQueued = false;
    std::uint32_t idlePromptToggle = 0;
    std::uint32_t assemblyLevel = 0;
    // Position of the run in progress in the teaching order (0-25).
    std::uint32_t assemblyPosition = 0;
    // Upper-case letter (0-25) of the run in progress.
    std::uint32_t assemblyLetter = 0;
    // Frames since learned mode started; 0 when not counting.
    std::uint32_t popUpTimer = 0;
    std::unique_ptr<AlphabetBookPopUpMenu> popUp;

private:
    // Back to the hub, saying the child comes from the book.
    void leaveForHub();
};

class AlphabetBookState : public GlyphmillState {
public:
    AlphabetBookState();
    ~AlphabetBookState() override;

    dslib::GameStateID getId() const override { return ID; }
    void update() override;

    static inline dslib::GameStateID& ID = stateid::AlphabetBook;

    AlphabetBookMenu menu;
};

} // namespace game
