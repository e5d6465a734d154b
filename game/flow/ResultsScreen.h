#pragma once
// The results conveyor shown between the machines of the assembly line. A
// belt with one star holder per machine of the line (two on assembly level 0,
// three on level 1) and a signal light above each.
//
// Opened by the hub with the intro flag, the lead mascot introduces the
// machines one by one, lighting each light as he names it. Otherwise the
// stars slide in along the moving belt (stars earned on earlier machines lit
// from the start); when they stop, the star and light of the machine just
// played switch on, confetti drops on that star with a cheer and a
// congratulation, and the mascot names the line's letter. Either way the
// screen leaves for the next queued state once the voices are over (after 60
// voice-free frames on the results road). Which machine was just played is
// the front of the engine's state history; the results state itself is never
// recorded there.
//
// The layout must hold every object named below; a missing one is skipped.

#include <string>

#include "dslib/core/Vector.h"
#include "game/foundation/GlyphmillMenu.h"
#include "game/foundation/Mascots.h"
#include <vo/Lines.h>

namespace dslib {
class NewSpriteObject;
class Object;
} // namespace dslib

namespace game {

class ResultsScreen : public GlyphmillMenu {
public:
    // The steps of m_state; NO_STEP runs nothing.
    enum Step : int {
        STEP_STARS_IN = 0,
        STEP_DROP_CONFETTI = 1,
        STEP_CONFIRM = 2,
        STEP_TUTORIAL = 3,
        NO_STEP = 4,
    };
    using StepOperation = void (ResultsScreen::*)();
    static const StepOperation ms_ResultsScreenStateTable[NO_STEP];

    static constexpr const char* RESOURCE_PATH = "/ui/result/";
    static constexpr vo::Tune MUSIC = vo::music::Global_Mus_UI;
    static constexpr unsigned char MUSIC_VOLUME = 51;
    static constexpr vo::Effect SELECT_SFX = vo::fx::h_KROM_MenuSelectSfx_6;
    // Voice-free frames the confirm step waits for.
    static constexpr unsigned CONFIRM_FRAMES = 60;
    // Frames the stars take to slide in, and how far left they start (px).
    static constexpr unsigned SLIDE_FRAMES = 150;
    static constexpr int SLIDE_DISTANCE = 500;
    static constexpr int BRONT_PRIORITY = 50;
    // How far right the mascot stands on level 0 (px).
    static constexpr int BRONT_SHIFT_LEVEL_0 = 68;
    static constexpr unsigned TALK_STATE = 7;
    static constexpr int LINE_DELAY = 20;

    // stars: the three earned-star flags (catching, ball, tracing machine);
    // null reads as none earned.
    explicit ResultsScreen(const bool* stars);
    ~ResultsScreen() override;

    void receive(const dslib::Event<dslib::ButtonEvent>& event) override;
    void update() override;

    void celebrate();
    void setStarsTransitionIn();
    void starsTransitionIn();
    void dropConfettiState();
    void confirmState();
    void tutorialState();

    int getState() const { return m_state; }
    int getIntroStep() const { return m_introStep; }
    unsigned getConfirmCount() const { return m_confirmCount; }
    int getAssemblyLevel() const { return m_assemblyLevel; }
    int getLetter() const { return m_letter; }
    bool showsIntro() const { return m_showIntro; }
    Bront& getBront() { return m_bront; }

private:
    // The machine whose star was earned and which is the history's front:
    // 0 catching, 1 ball, 2 tracing, -1 none.
    int justPlayedMachine() const;
    void setArt(dslib::Object* object, const char* suffix);
    // Asks for the next queued state; an empty queue leads to the hub.
    void leave();

    bool m_stars[3] = {false, false, false};
    bool m_showIntro = false;
    unsigned m_confirmCount = 0;
    int m_state = NO_STEP;
    int m_introStep = 0;
    Bront m_bront;
    dslib::Object* m_starVaulty = nullptr;
    dslib::Object* m_starWhirly = nullptr;
    dslib::Object* m_starStroky = nullptr;
    dslib::NewSpriteObject* m_light1 = nullptr;
    dslib::NewSpriteObject* m_light2 = nullptr;
    dslib::NewSpriteObject* m_light3 = nullptr;
    dslib::NewSpriteObject* m_confetti = nullptr;
    dslib::Object* m_nextButton = nullptr;
    int m_assemblyLevel = 0;
    int m_letterPosition = 0;
    int m_letter = 0;
};

} // namespace game
