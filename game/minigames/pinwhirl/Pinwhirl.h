#pragma once
// The ball machine. A visit alternates two phases: a picture quiz (the
// monitor shows a letter, Fennet names it and says its sound, three pictures
// appear and the child confirms the one whose word begins with that sound)
// and ball play (a right answer loads three balls, which the child fires from
// a swinging launcher into a pachinko board while steering the catcher cart
// along the bottom). When the store is empty and no ball flies, the next quiz
// starts, until the progression manager says the visit has played its
// rounds; then the machine says goodbye and hands over to the hub, or on the
// assembly line to the results screen and the next stop.
//
// Modes: 2 greeting or tutorial lines, 0 quiz, 1 ball play, 3 leaving (the
// hand-over is queued and waits for the lines and the banner).
//
// Everything spoken and every scripted step goes through the in-game
// cutscene queue; callbacks queued there take the machine as their argument.
// The board's outcomes arrive after each physics step through the
// PachinkoWorldOwner operations.

#include <memory>
#include <string>

#include "dslib/core/Input.h"
#include "dslib/core/Ranged.h"
#include "dslib/core/Sender.h"
#include "dslib/core/Vector.h"
#include "dslib/data/ResourceLoader.h"
#include "game/foundation/CutsceneSprite.h"
#include "game/foundation/GlyphmillMenu.h"
#include "game/foundation/Hud.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Mascots.h"
#include "game/foundation/VoiceLine.h"
#include "game/minigames/MachineLines.h"
#include "game/minigames/pinwhirl/PachinkoWorld.h"
#include "game/minigames/pinwhirl/PegLayout.h"
#include "game/minigames/pinwhirl/QuizCards.h"
#include "game/progress/PlayerMinigameManager.h"

namespace dslib {
class Component;
class NewButton;
class NewSpriteObject;
class Object;
class ResourceData;
} // namespace dslib

namespace game {

extern const vo::VoiceLine<vo::voice::Fennet> FENNET_CONGRATS_VO[3];
extern const vo::VoiceLine<vo::voice::Klom> KLOMPER_MINIGAME_EXITED_VO[5];
extern const vo::VoiceLine<vo::voice::Fennet> FENNET_ENCOURAGE_VO[3];
extern const vo::VoiceLine<vo::voice::Fennet> FENNET_GREETINGS_VO[3];

class Pinwhirl : public GlyphmillMenu, public dslib::Listener<dslib::InputEvent>, public PachinkoWorldOwner {
public:
    enum Mode : int { MODE_QUIZ = 0, MODE_BALL_PLAY = 1, MODE_INTRO = 2, MODE_LEAVING = 3 };
    enum ButtonId : unsigned {
        BUTTON_LAUNCHER = 2,
        BUTTON_CONFIRM = 3,
        BUTTON_MONITOR = 9,
        BUTTON_PICTURE_0 = 10,
        BUTTON_PICTURE_2 = 12,
    };
    using PictureIndex = dslib::Ranged<int, 0, QuizCards::kCards, 0>;
    using ResourceRef = dslib::ResourceRef<dslib::ResourceData, 0>;

    // One picture choice: its button, picture and selection glow, and the
    // image-library name shown.
    struct QuizButton {
        void init(int index, Pinwhirl& game);
        dslib::NewButton* button = nullptr;
        dslib::NewSpriteObject* picture = nullptr;
        dslib::NewSpriteObject* glow = nullptr;
        std::string pictureName;
    };

    // stars points at the state's three star flags; read only on the
    // assembly line, and only here.
    Pinwhirl(bool isFreePlay, const bool* stars);
    ~Pinwhirl() override;

    void receive(const dslib::Event<dslib::ButtonEvent>& event) override;
    void receive(const dslib::Event<dslib::InputEvent>& event) override;
    void update() override;

    bool isTutorialComplete() const { return tutorialComplete; }
    // The layout object named base + decimal index; null when absent.
    dslib::Object* getIndexedObject(const std::string& base, int index) const;
    // "KVAD_" on the tablet, "PachinkoPegs", "Mod" with micromod 5, then 1-5:
    // at random, never the layout chosen last in this run of the program.
    static std::string getPegLayoutName();

    // The quiz.
    void startNewQuiz();
    // The three cards' pictures: the right one for the letter at
    // correctIndex, the others for wrong letters, three different pictures
    // that quizCards lets stand as wrong cards of the letter.
    void chooseQuizPictures();
    void correctAnswer(int index);
    void wrongAnswer(int index);
    unsigned getLetter();
    void queueTutorial();
    // The hint button's help: by mode, and in the quiz alternating between
    // the spoken help and the letter-sound tutorial while nothing is chosen.
    void handleHint();

    // Ball play.
    void updateLauncher();
    void launchBall();
    void hidePoofSprite();
    void klomperBecomesCartSequence();

    // PachinkoWorldOwner: the board's outcomes.
    PegLayout& getPegLayout() override { return pegLayout; }
    dslib::NewSpriteObject* getCatcherSprite() override { return catcherBack; }
    dslib::NewButton* getLauncherButton() override { return launcherButton; }
    void clearAlmostCaught() override { almostCaught = false; }
    void ballAlmostCaught() override;
    void receivePoints(dslib::basic_sVector<int> position) override;
    void ballCaught() override;
    void hitKeyPin() override;
    void dropConfetti() override;
    void adjustStoredBallsBy(int delta) override;
    void pinsAllCleared() override;

    // Cutscene callbacks (argument: the machine).
    static void introCompleteCallback(void* machine);
    static void startQuizModeTutorialCallback(void* machine);
    static void setTutorialHasPlayed(void* machine);
    static void enableMachineButtons(void* machine);
    static void disableMachineButtons(void* machine);
    static void enableLauncherButton(void* machine);
    static void display_T_TutorialCallback(void* machine);
    static void klomperBecomesCartSequenceCompleteCallback(void* machine);

    static constexpr unsigned MINIGAME = 1;
    static constexpr unsigned PEG_MICROMOD = 5;
    static constexpr unsigned TRUCK_MICROMOD = 7;
    static constexpr int MAX_STORED_BALLS = 4;
    static constexpr int BALLS_PER_RIGHT_ANSWER = 3;
    static constexpr int LAUNCH_HOLD_FRAMES = 20;
    static constexpr int SWING_STEP = 205;
    // The launcher swings between these turns either way (65536 to a full
    // turn: one sixteenth).
    static constexpr int SWING_LIMIT = 4096;
    static constexpr int SWING_PAUSE_FRAMES = 5;
    static constexpr int CATCHER_DEAD_ZONE_PX = 3;
    static constexpr unsigned IDLE_PROMPT_FRAMES = 600;
    static constexpr unsigned RIGHT_ANSWER_POINTS = 25;
    static constexpr unsigned PINWHIRL_POINTS[3] = {5, 5, 5};
    static constexpr const char* LIGHT_ON_RESOURCE_NAME = "minigames/pinwhirl/ballSlot_filled";
    static constexpr const char* LIGHT_OFF_RESOURCE_NAME = "minigames/pinwhirl/ballSlot_empty";
    static constexpr const char* TRANSPARENT_PIXEL = "minigames/pinwhirl/transparentPixel";
    static constexpr const char* BALL_RESOURCE = "minigames/pinwhirl/ball";
    static constexpr const char* IMAGE_LIBRARY = "minigames/shared/imageLibrary/";

    // Statics that outlive a visit.
    static inline unsigned previousPegLayout = 5;
    static inline unsigned lastPlayedVOClip = 2;
    static inline std::int32_t curSfx = -1;

    // The machine's state, in the order it is built.
    bool isFreePlay;
    bool stars[3] = {false, false, false};
    bool noWrongAnswer = true;
    int mode = MODE_INTRO;
    bool tutorialComplete = false;
    dslib::Component* menuPanel = nullptr;
    bool truckCatcher = false;
    PegLayout pegLayout;
    std::unique_ptr<PachinkoPhysicsWorld> physicsWorld;
    dslib::NewSpriteObject* launcher = nullptr;
    dslib::NewSpriteObject* catcherBack = nullptr;
    dslib::NewSpriteObject* catcherFront = nullptr;
    dslib::NewSpriteObject* confetti = nullptr;
    // idle, walk, catch, front idle, front walk, front catch
    ResourceRef catcherArt[6];
    CutsceneSprite poof;
    bool almostCaught = false;
    bool swingDirection = true;
    bool tabletHintTouch = false;
    int launchHold = 0;
    int swingPause = 0;
    dslib::NewSpriteObject* letterDisplay = nullptr;
    dslib::NewSpriteObject* launcherLetter = nullptr;
    dslib::NewButton* launcherButton = nullptr;
    dslib::NewButton* confirmButton = nullptr;
    dslib::NewSpriteObject* sparkles = nullptr;
    QuizButton quizButtons[QuizCards::kCards];
    dslib::NewSpriteObject* lights[4] = {};
    Fennet fennet;
    Klomper klomper;
    dslib::basic_sVector<int> tutorialPosition;
    CutsceneSprite tutorialStylus;
    std::uint16_t storedBalls = 0;
    PictureIndex correctIndex = 0;
    int previousCorrectIndex = -1;
    bool pictureSelected = false;
    bool hintStage = false;
    PictureIndex selectedIndex = 0;
    PlayerMinigameManager minigameManager;
    // Which pictures may be dealt as wrong cards of a quiz's letter.
    QuizCards quizCards;
    Hud hud;
    unsigned letter = 0;
    bool firstTry = true;

private:
    enum CatcherArt { ART_IDLE = 0, ART_WALK = 1, ART_CATCH = 2 };
    void showCatcherArt(CatcherArt art);
    void greet();
    void setMachineButtonsTouchable(bool touchable);
    void setHintButton(bool on);
    void stopQueueAndVoice();
    void fennetSays(const vo::VoiceLine<vo::voice::Fennet>& line, int pause = 20, bool repeat = false);
    void klomperSays(const vo::VoiceLine<vo::voice::Klom>& line);
    void sayLetterName(int pause = 20, bool repeat = false);
    void sayLetterSound();
    void loopLauncherButton();
    void rewindButton(dslib::NewButton* button);
    void queueStylusAt(const dslib::Object* object, int dy);
    void hideStylus();
    void prepareNextQuiz();
    void endVisit();
    void idlePrompt();
    void backPressed();
    void homePressed();
    void quizButton(unsigned id);
    void catcherIdle();
    void leaveToHub(int lastState);
    // The object at that name moved from its panel into the peg board's.
    void moveToBoard(dslib::Object* object);
    void moveOffBoard(dslib::Object* object);
};

} // namespace game
