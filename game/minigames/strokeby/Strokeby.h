#pragma once
// The tracing machine. Each round shows one letter in grey; the child traces
// it stroke by stroke (a start mark where the stylus goes down, an end mark
// where the stroke ends), and the letter fills with colour behind the stylus.
// When the letter is traced, the machine runs and three copies of the letter
// ride along the belt for the child to tap. Then the next letter comes, until
// the progression manager ends the visit. The host Nubbo talks the child
// through it; the companion Klomper stands by for the tutorial and the end.
//
// The machine is one class in three files: this one (the machine, its rounds,
// tutorial, hints and exits), the tracing hooks (StrokebyTracing.cpp, over the
// rules of StrokeTracer) and the belt (TappingBelt.cpp).
//
// The letters come from "minigames/Strokeby/letters/" (a folder per letter,
// "en-gb/" first in the UK locale); each frame of the filling letter carries
// a "vulnerablebox" whose centre is the pen tip at that frame. Missing art is
// the engine's placeholder; the layout must hold every object named below.

#include <climits>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "dslib/core/Input.h"
#include "dslib/core/Sender.h"
#include "dslib/core/Vector.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/foundation/CutsceneSprite.h"
#include "game/foundation/GlyphmillMenu.h"
#include "game/foundation/Hud.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Mascots.h"
#include "game/foundation/VoiceLine.h"
#include "game/minigames/MachineLines.h"
#include "game/minigames/strokeby/StrokeTracer.h"
#include "game/progress/PlayerMinigameManager.h"

namespace dslib {
class Component;
}

namespace game {

class Strokeby : public GlyphmillMenu, public dslib::Listener<dslib::InputEvent> {
public:
    using FailureType = StrokeTracer::FailureType;

    enum Mode : std::uint32_t {
        MODE_TRACING = 0,
        MODE_TAPPING = 1,
        MODE_INTRO = 2,
        MODE_STROKE_TUTORIAL = 3,
        MODE_TAPPING_TUTORIAL = 4,
        MODE_COUNT = 5,
    };

    // stars: the assembly line's three star flags, read here only.
    Strokeby(bool freePlay, bool* stars);
    ~Strokeby() override;

    void update() override;
    void receive(const dslib::Event<dslib::InputEvent>& event) override;
    using GlyphmillMenu::receive;
    dslib::GenericMenuID getClassId() const override { return ID; }
    bool isA(dslib::GenericMenuID id) const override { return id == ID || GlyphmillMenu::isA(id); }

    // Rounds.
    void startNewLetter(bool sayNextLine);
    void letterComplete();
    void playIntroCutscene();
    void playStrokeTutorial();
    bool isTutorialComplete() const;

    static void introCompleteCallback(void* machine);
    static void strokeTutorialCompleteCallback(void* machine);
    static void endTappingTutorialCallback(void* machine);

    // Tracing (the rules are the tracer's).
    void extractRefPointData();
    void startNewStroke();
    void strokeFailed(FailureType type) { tracer.strokeFailed(type); }
    std::int32_t getLevelAdjustment() const { return tracer.getLevelAdjustment(); }
    std::uint32_t getMaxStrokeIndex() const { return tracer.getMaxStrokeIndex(); }
    std::uint32_t getMaxFrameIndex() const { return tracer.getMaxFrameIndex(); }
    void updateStrokeSound();
    void stopStrokeSound();
    void showIndicator(dslib::NewSpriteObject* sprite, const dslib::basic_sVector<int>& point);
    void hideIndicator(dslib::NewSpriteObject* sprite);

    // The belt.
    void enterTappingMode();
    void createTapLetter(dslib::basic_sVector<int>& position);
    void clearTapLetters();

    // Read by tests and the debug menu.
    std::uint32_t getMode() const { return mode; }
    std::uint32_t getLetter() const { return letter; }
    bool isLeaving() const { return leaving; }
    bool isRoundCorrect() const { return roundCorrect; }
    bool hadAFailureRun() const { return hadFailureRun; }
    std::uint32_t getTapCount() const { return tapCount; }
    const std::list<dslib::NewSpriteObject*>& getTapLetters() const { return tapLetters; }
    const StrokeTracer& getTracer() const { return tracer; }
    StrokeTracer& getTracer() { return tracer; }
    dslib::NewSpriteObject& getPaintLetter() { return paintLetter; }
    dslib::NewSpriteObject& getDisabledLetter() { return disabledLetter; }
    dslib::NewSpriteObject* getStartIndicator() const { return startIndicator; }
    dslib::NewSpriteObject* getEndIndicator() const { return endIndicator; }
    Hud& getHud() { return hud; }
    const Nubbo& getNubbo() const { return nubbo; }
    const Klomper& getKlomper() const { return klomper; }

    static const dslib::GenericMenuID ID;

    static constexpr const char* BASE_RESOURCE_PATH = "minigames/Strokeby/";
    static constexpr std::uint32_t STROKEBY_PAINTLETTER_POINTS[3] = {25, 25, 25};
    static constexpr std::uint32_t STROKEBY_TAPLETTER_POINTS[3] = {5, 5, 5};
    // The new-letter line chosen last, kept across visits so that no two
    // letters in a row hear the same one.
    static inline unsigned lastNewLetterVOClip = 2;
    // How far a belt letter glides (px), over how many frames.
    static constexpr int BELT_TARGET_X_DISPLACEMENT_PX = 500;
    static constexpr unsigned BELT_GLIDE_FRAMES = 670;
    // The raw 20.12 step between belt letters (-40 px), times 1, 2 and 3.
    static constexpr std::int32_t TAP_LETTER_SEPARATION_RAW = static_cast<std::int32_t>(0xD8000000u);
    static constexpr int IDLE_PROMPT_FRAMES = 600;
    static constexpr std::uint8_t MUSIC_VOLUME = 51;
    static constexpr unsigned TALK = 7, CORRECT_ANSWER = 8, WRONG_ANSWER = 11;
    static constexpr int LINE_PAUSE = 20;

private:
    // What the tracer asks of the machine.
    struct TracerHooks : StrokeTracer::Hooks {
        Strokeby* machine = nullptr;
        void showFrame(unsigned frame) override;
        void showStartMark(const dslib::basic_sVector<int>& point) override;
        void strokeSetUp(unsigned stroke, const dslib::basic_sVector<int>& end) override;
        void penWentDown() override;
        void strokeFinished(bool lastStroke) override;
        void failureRun(FailureType type) override;
        void writingSound(bool on) override;
    };

    void strokyModeUpdate() {}
    void tappingModeUpdate();
    void introModeUpdate() {}
    void strokeTutorialModeUpdate() {}
    void tappingTutorialModeUpdate() {}
    void tracingReceive(const dslib::InputEvent& input);
    void tappingReceive(const dslib::InputEvent& input);
    void endRound();
    void endVisit();
    // Once leaving, the back button is off and no hint is offered.
    void switchOffBackAndHint();
    void removeTapLetter(std::list<dslib::NewSpriteObject*>::iterator it);
    void findBeltEnds();
    template <class Actor, class Line>
    void say(Actor& who, const Line& line, unsigned state = TALK)
    {
        who.say(line, state, LINE_PAUSE, false);
    }
    bool ukLocale() const;
    void hideStyluses();

    using ModeUpdate = void (Strokeby::*)();
    static const ModeUpdate ms_modeUpdateFunction[MODE_COUNT];

    bool isFreePlay;
    bool stars[3] = {false, false, false};
    std::uint32_t letter = 0;
    std::uint32_t mode = MODE_INTRO;
    dslib::Component* menuPanel = nullptr;
    PlayerMinigameManager minigameManager;
    Hud hud;
    dslib::NewSpriteObject* startIndicator = nullptr;
    dslib::NewSpriteObject* endIndicator = nullptr;
    dslib::NewSpriteObject* stylus = nullptr;
    CutsceneSprite tutorialStylusDown;
    CutsceneSprite tutorialStylusAcross;
    Nubbo nubbo;
    Klomper klomper;
    dslib::NewSpriteObject disabledLetter;
    dslib::NewSpriteObject paintLetter;
    StrokeTracer tracer;
    TracerHooks tracerHooks;
    bool strokeTutorialShown = false;
    bool hadFailureRun = false;
    std::list<dslib::NewSpriteObject*> tapLetters;
    dslib::NewSpriteObject* conveyor = nullptr;
    bool roundCorrect = true;
    bool leaving = false;
    dslib::basic_sVector<int> beltReference;
    // Where the belt's letters show, in whole screen columns: from the belt's
    // left end to its right end where it stops short of the screen's edge
    // (the tablet's belt), else the screen's edge cuts them (INT_MIN, INT_MAX).
    // And the belt's right end, past which a letter has left it. Found as the
    // belt starts.
    int beltShowsFrom = INT_MIN;
    int beltShowsTo = INT_MAX;
    int beltRightEnd = 0;
    std::int32_t strokeSound = -1;
    std::uint32_t tapCount = 0;
};

} // namespace game
