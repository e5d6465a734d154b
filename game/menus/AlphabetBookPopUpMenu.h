#pragma once
// The alphabet book's letter page: a darkened page on which the letter dances
// in its dressed-up form beside its plain glyphs while its song plays and
// Bront sings along in steps (four, five for the letters with a second vowel
// sound). The book creates it once, hidden, shows it for a touched letter and
// updates it every frame, shown or not. Opened by the book's learned mode it
// cannot be closed: when the song has ended it switches to the letter reveal
// with the letter.
//
// A layout that lacks one of the named objects leaves that part out (the
// sprite pointers may be null); the rest still works.

#include <cstdint>

#include "dslib/ui/GenericMenu.h"
#include <vo/Lines.h>

namespace dslib {
class NewSpriteObject;
}

namespace game {

class AlphabetBookPopUpMenu : public dslib::GenericMenu {
public:
    enum popupType : std::uint32_t {
        // Learned on the current assembly-line level.
        LEARNED_THIS_LEVEL = 0,
        // Learned only on an earlier level.
        LEARNED_EARLIER_LEVEL = 1,
    };

    explicit AlphabetBookPopUpMenu(unsigned assemblyLineLevel);
    ~AlphabetBookPopUpMenu() override;

    void update() override;
    void evalButtonPress(dslib::ButtonState::Type type, unsigned id) override;
    dslib::GenericMenuID getClassId() const override { return ID; }
    bool isA(dslib::GenericMenuID id) const override;

    // Shows the page of a letter (0-25) and starts its song.
    void showPopUp(unsigned letter, bool learned, popupType type);
    // Hides the page, stops the song and brings the menu music back.
    void hidePopUp();
    // A, E, I, O, U and Y sing one step more.
    bool hasASecondaryVowelSound() const;

    static const dslib::GenericMenuID ID;
    static constexpr std::uint32_t SECONDARY_VOWEL_MASK = 0x1104111;
    static constexpr unsigned SING_STEPS = 4;
    static constexpr unsigned VOWEL_SING_STEPS = 5;
    static constexpr unsigned DRESSED_GLYPH_TYPE = 3;
    static constexpr unsigned PLAIN_GLYPH_TYPE = 5;
    static constexpr unsigned short COVER_COLOUR = 9513;
    static constexpr int COVER_OPACITY = 2867;
    static constexpr const char* SING_ART = "characters/bront/sing";
    static constexpr const char* BOOK_ART = "characters/bront/book";
    static constexpr vo::Tune MUSIC = vo::music::Global_Mus_UI;
    static constexpr vo::Effect BACK_SFX = vo::fx::h_KROM_BackSfx_6;

    dslib::NewSpriteObject* lowercaseLetter = nullptr;
    dslib::NewSpriteObject* uppercaseCenterLetter = nullptr;
    dslib::NewSpriteObject* uppercaseLetter = nullptr;
    dslib::NewSpriteObject* dressedLetter = nullptr;
    dslib::NewSpriteObject* mascot = nullptr;
    bool singleGlyph = true;
    bool learnedMode = false;
    std::uint32_t letter = 0;
    std::uint32_t lowercaseIndex = 0;
    // The number of the next sing animation, from 1.
    std::uint32_t singStep = 1;
    std::uint32_t singSteps = SING_STEPS;
    std::uint32_t assemblyLevel = 0;
    // The page has gone over to its idle look in this showing. Set once: art
    // of a single frame never counts as playing, and switching again every
    // frame would restart the letter's idle animation.
    bool idle = false;
};

// Shows one of the layout's glyph sprites or hides it; null does nothing.
void showSprite(dslib::Object* object, bool visible);

} // namespace game
