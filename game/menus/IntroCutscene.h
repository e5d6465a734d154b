#pragma once
// The opening story: the three mascots and the companion stand on one screen
// and introduce the letter works while the companion turns into a kite and
// then into a truck. The first line is spoken at once; a pointer then invites
// the child to tap the lead mascot, and that tap starts the rest of the story
// (even while the first line still plays). When the story ends it is marked
// as seen in the save record and the title menu opens.
//
// A child who has seen the story before may leave it with the skip button or
// a tap anywhere but on the lead mascot; on the first run the skip button is
// hidden and only the home control leaves. Leaving early never marks the
// story as seen: the state's teardown drops the rest of the script.
//
// Every step runs on the in-game cutscene queue, one after another; no major
// cutscene is opened, so input stays on throughout.

#include "game/foundation/CutsceneSprite.h"
#include "game/foundation/GlyphmillMenu.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Mascots.h"
#include <vo/Lines.h>

namespace dslib {
class NewButton;
class NewPanel;
} // namespace dslib

namespace game {

class IntroCutscene : public GlyphmillMenu {
public:
    // The skip button's id in the layout.
    static constexpr std::uint32_t SKIP_BUTTON = 0;
    static constexpr vo::Effect SKIP_SFX = vo::fx::h_KROM_MenuSelectSfx_6;
    static constexpr vo::Tune MUSIC = vo::music::Global_Mus_Minigame1;
    static constexpr std::uint8_t MUSIC_VOLUME = 51;
    // A touch that began this frame: touching, and neither was touching, a
    // drag candidate nor dragging.
    static constexpr std::uint32_t NEW_TOUCH_MASK = 0x780;
    static constexpr std::uint32_t NEW_TOUCH_FLAGS = 0x80;

    // Character states the script uses (rows of their state tables).
    enum ScriptState : unsigned {
        NORMAL = 1,
        FRONT_IDLE = 5,
        FRONT_TALK = 6,
        TALK = 7,
        KITE = 20,
        KITE_TALK = 21,
        KITE_PROUD = 22,
        CHEER = 23,
        TRUCK = 24,
        TRUCK_TALK = 25,
    };

    IntroCutscene();
    ~IntroCutscene() override;

    void receive(const dslib::Event<dslib::ButtonEvent>& event) override;
    void update() override;
    dslib::GenericMenuID getClassId() const override { return ID; }
    bool isA(dslib::GenericMenuID id) const override { return id == ID || GlyphmillMenu::isA(id); }

    // The first line and the pointer; then the story waits for the tap.
    void startIntro();
    // Queues the whole rest of the story.
    void continueIntro();
    void tapState() { m_waitingForTap = true; }
    // Asks for the title menu with the default record and a wipe.
    static void toTheGlyphmill();

    static void setFennetNubboBrontDefaultToNormal(void* intro);
    static void setKlomperDefaultToKite(void* intro);
    static void setKlomperDefaultToNormal(void* intro);
    static void setKlomperDefaultToTruck(void* intro);
    static void introCompleteCallback(void* intro);

    bool isWaitingForTap() const { return m_waitingForTap; }
    dslib::NewButton* getSkipButton() const { return m_skipButton; }
    Fennet& getFennet() { return m_fennet; }
    Nubbo& getNubbo() { return m_nubbo; }
    Bront& getBront() { return m_bront; }
    Klomper& getKlomper() { return m_klomper; }
    CutsceneSprite& getStylus() { return m_stylus; }
    CutsceneSprite& getTransform() { return m_transform; }

    static const dslib::GenericMenuID ID;

private:
    bool m_waitingForTap = false;
    dslib::NewPanel* m_menuPanel = nullptr;
    dslib::NewButton* m_skipButton = nullptr;
    CutsceneSprite m_stylus;
    CutsceneSprite m_transform;
    Fennet m_fennet;
    Nubbo m_nubbo;
    Bront m_bront;
    Klomper m_klomper;
};

} // namespace game
