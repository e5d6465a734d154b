#pragma once
// The catching machine. The child pumps it five times, it blows a handful of
// letters into the air, and the child touches every copy of the target
// letter before the 300-frame round runs out; wrong letters fade, caught ones
// burst into stars. Nubbo hosts and talks the child through it, Klomper
// works the pump. A round in which no target was caught is blown again with
// the same letters; a round with every caught target and no wrong touch is
// correct and sends the target out as a talking letter on the conveyor.
//
// The machine runs a table of seven states from update(); the progression
// manager picks the letters, counts the rounds and ends the game. In free
// play the difficulty follows the machine's own free-play level and stars go
// to the letter meter; on the assembly line it is the first stop and hands
// its stars on to the results screen and the ball machine.
//
// Every object the layout is asked for may be missing: the machine then does
// without it (a missing letter slot stays unbound, a missing gauge never
// moves), so outside layout data cannot make it read through a null pointer.

#include <cstdint>
#include <string>
#include <vector>

#include "dslib/core/Input.h"
#include "dslib/core/Sender.h"
#include "dslib/core/Vector.h"
#include "game/foundation/CutsceneSprite.h"
#include "game/foundation/GlyphmillMenu.h"
#include "game/foundation/Hud.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Mascots.h"
#include "game/foundation/VoiceLine.h"
#include "game/minigames/vaultrix/VaultrixLetter.h"
#include "game/progress/PlayerMinigameManager.h"

namespace dslib {
class NewSpriteObject;
}

namespace game {

class Vaultrix : public GlyphmillMenu, public dslib::Listener<dslib::InputEvent> {
public:
    enum State : std::uint32_t {
        STATE_TUTORIAL = 0,
        STATE_PUMPING = 1,
        STATE_BLOWING = 2,
        STATE_PLAYING = 3,
        STATE_FALLING = 4,
        STATE_POST_TUTORIAL = 5,
        STATE_EXIT_VAULTRIX = 6,
        STATE_COUNT = 7,
    };
    enum KLOMPER_STATE : std::uint32_t {
        KLOMPER_IDLE = 0,
        KLOMPER_PUMP = 1,
        KLOMPER_OFF = 2,
        KLOMPER_ON = 3,
        KLOMPER_STANDING = 4,
    };
    using StateFunction = void (Vaultrix::*)();
    static const StateFunction VaultrixStateTable[STATE_COUNT];

    static constexpr unsigned VAULTRIX_POINTS[3] = {25, 25, 25};
    static const vo::VoiceLine<vo::voice::Nubbo> NUBBO_CONGRATS_VO[3];
    static const vo::VoiceLine<vo::voice::Nubbo> NUBBO_ENCOURAGE_VO[3];
    static const vo::VoiceLine<vo::voice::Klom> KLOMPER_FAILED_LAL[3];
    static constexpr const char* vaultrixDir = "minigames/vaultrix/";
    static constexpr const char* klomperDir = "characters/klomper/";
    static constexpr const char* nubboDir = "characters/nubbo/";
    // The "new letter" line picked last, kept across visits so that no two
    // rounds in a row hear the same one; the first pick never takes the
    // third.
    static inline unsigned lastNewLetterVOClip = 2;

    static constexpr unsigned LETTER_SLOTS = 9;
    static constexpr unsigned PUMPS_TO_BLOW = 5;
    static constexpr unsigned ROUND_TIME_LIMIT = 300;
    static constexpr unsigned ROUND_START_DELAY = 30;
    static constexpr unsigned STAGGER_FRAME = 200;
    static constexpr unsigned BLOW_WAIT_LIMIT = 149;
    static constexpr std::uint32_t INACTIVITY_LIMIT = 599;
    static constexpr int LINE_DELAY = 20;
    static constexpr std::uint8_t MUSIC_VOLUME = 51;
    static constexpr int DESCENDER_LIFT_PX = 18;
    static constexpr unsigned TALKING_LETTER_DROP_FRAMES = 50;
    static constexpr unsigned TALKING_LETTER_HOLD_FRAMES = 60;
    static constexpr unsigned TALKING_LETTER_EXIT_FRAMES = 60;
    static constexpr int TALKING_LETTER_EXIT_MARGIN_PX = 10;
    static constexpr int PRIORITY_CHARACTERS = 100;
    // Glyph sets: the display and most letters, the easiest level's hint
    // letters, the talking letter, the decoy symbols and digits.
    static constexpr std::uint32_t GLYPHS_PLAIN = 4;
    static constexpr std::uint32_t GLYPHS_HINT = 6;
    static constexpr std::uint32_t GLYPHS_TALKING = 11;
    // Talk animations of the praising and the encouraging lines.
    static constexpr unsigned TALK_PRAISE = 8;
    static constexpr unsigned TALK_ENCOURAGE = 11;

    // stars (three flags) is read once here and may be null.
    Vaultrix(bool freePlay, bool* stars);
    ~Vaultrix() override;

    void update() override;
    void receive(const dslib::Event<dslib::InputEvent>& event) override;
    using dslib::GenericMenu::receive;

    // The state entries; each sets the state and does its entry work.
    void setStateTutorial();
    void setStatePumping();
    void setStateBlowing();
    void setStatePlaying();
    void setStateFalling();
    void setStatePostTutorial();
    void setStateExitVaultrix();

    // The difficulty of the round about to start.
    unsigned getNumLetters() const;
    unsigned getNumLettersCorrect() const;
    unsigned getRoundTimeLimit() const { return ROUND_TIME_LIMIT; }
    bool isRoundOver() const;
    bool canTouchALetter() const;
    bool canTouchPump() const;
    bool pumpIsTouched() const;
    bool isTutorialComplete() const;
    bool talkingLetterIsReady() const;

    void startGameRound();
    void updateRound();
    void evaluatePlayerScore();
    void postRoundCleanUp();
    void populateLetterContainer();

    // The machine's dressing: Klomper on the machine, the gauge, the pipe,
    // the talking letter and the greeting.
    void setKlomperTo(KLOMPER_STATE state);
    void resetGauge();
    void updateGauge(bool up);
    void updatePipe();
    void launchTalkingLetter();
    void setNubboToGreetThePlayer();
    void resetDisplay();
    // A cutscene step: the tutorial's letter on the display.
    static void display_T_TutorialCallback(void* vaultrix);

    // Read by the state and by tests.
    std::uint32_t getState() const { return m_state; }
    std::int32_t getTargetLetter() const { return m_targetLetter; }
    std::int32_t getTargetsLeft() const { return m_targetsLeft; }
    std::uint32_t getLetterCount() const { return m_letterCount; }
    std::uint32_t getRoundFrames() const { return m_roundFrames; }
    std::uint32_t getGaugeFrame() const { return m_gaugeFrame; }
    std::uint32_t getPumps() const { return m_pumps; }
    std::uint32_t getCorrectCount() const { return m_correctCount; }
    std::uint32_t getWrongCount() const { return m_wrongCount; }
    std::uint32_t getKlomperState() const { return m_klomperState; }
    std::int32_t getLandingHeight() const { return m_landingHeight; }
    bool isReplayRound() const { return m_replayRound != 0; }
    bool isFreePlay() const { return m_freePlay != 0; }
    bool isExitPending() const { return m_exitPending != 0; }
    bool isBackPending() const { return m_backPending != 0; }
    bool noRoundFailed() const { return m_noRoundFailed != 0; }
    const bool* getStars() const { return m_stars; }
    const std::vector<VaultrixLetter>& getLetters() const { return m_letters; }
    PlayerMinigameManager& getProgression() { return m_progression; }
    Hud& getHud() { return m_hud; }
    Nubbo& getNubbo() { return m_nubbo; }
    Klomper& getKlomper() { return m_klomper; }
    dslib::NewSpriteObject* getLetterDisplay() const { return m_letterDisplay; }
    dslib::NewSpriteObject* getMonitor() const { return m_monitor; }
    dslib::NewSpriteObject* getPumpMeter() const { return m_pumpMeter; }
    dslib::NewSpriteObject* getPump() const { return m_pump; }
    dslib::NewSpriteObject* getKlomperSprite() const { return m_klomperSprite; }
    dslib::NewSpriteObject* getConveyor() const { return m_conveyor; }
    dslib::NewSpriteObject* getTalkingLetter() const { return m_talkingLetter; }
    dslib::NewSpriteObject* getPipe() const { return m_pipe; }
    dslib::NewSpriteObject* getSparkle(unsigned i) const { return i == 0 ? m_sparkle1 : m_sparkle2; }
    dslib::NewSpriteObject* getTutorialStylus() const { return m_tutorialStylus.getSprite(); }

    // The level that sets the difficulty: the free-play level in free play,
    // the assembly level on the line.
    unsigned currentLevel() const;
    // The easiest level helps with hint glyphs, sparkles and decoys that are
    // no letters.
    bool isEasiestLevel() const { return currentLevel() == 0; }
    // The hardest level hides the display: the child only hears the letter.
    bool isTopLevel() const;
    bool monitorHelps() const;

private:
    void stateTutorial();
    void statePumping();
    void stateBlowing();
    void statePlaying();
    void stateFalling();
    void statePostTutorial();
    void stateExitVaultrix() {}

    dslib::NewSpriteObject* sprite(const char* name) const;
    // Cuts off the queued lines and the voice before a reaction.
    static void cutOffSpeech();
    static void sayNarrator(const vo::VoiceLine<vo::voice::Nar>& line);
    void sayTargetName();
    void showTargetOnDisplay();
    bool handleExits();
    void handleMonitor();
    void handleBackButton();
    void handleMachineSound();
    void handleHint(bool& pressedBefore, const char* line);
    void playStylusPrompt();
    void sendTalkingLetterOff();
    bool lettersAllInvisible() const;
    unsigned meterFrames() const;
    bool oneShotFinished(const dslib::NewSpriteObject* s) const;
    static bool effectsIdle(const dslib::NewSpriteObject* s);
    void switchToHub(std::int32_t lastState);
    void writeActivityStart() const;
    void addCharacter(CVActor& actor);

    dslib::NewSpriteObject* m_letterDisplay = nullptr;
    dslib::NewSpriteObject* m_monitor = nullptr;
    dslib::NewSpriteObject* m_pumpMeter = nullptr;
    dslib::NewSpriteObject* m_pump = nullptr;
    dslib::NewSpriteObject* m_klomperSprite = nullptr;
    dslib::NewSpriteObject* m_conveyor = nullptr;
    Nubbo m_nubbo;
    Klomper m_klomper;
    dslib::NewSpriteObject* m_talkingLetter = nullptr;
    dslib::NewSpriteObject* m_pumpBack = nullptr;
    dslib::NewSpriteObject* m_pumpFront = nullptr;
    dslib::NewSpriteObject* m_pipe = nullptr;
    dslib::NewSpriteObject* m_sparkle1 = nullptr;
    dslib::NewSpriteObject* m_sparkle2 = nullptr;
    std::uint32_t m_sparkle1Letter = 0;
    std::uint32_t m_sparkle2Letter = 0;
    CutsceneSprite m_tutorialStylus;
    dslib::InputEvent m_input{};
    dslib::basic_sVector<int> m_talkingLetterStart;
    dslib::basic_sVector<int> m_klomperHome;
    dslib::basic_sVector<int> m_klomperOffPos;
    std::int32_t m_machineSound = 0;
    std::uint32_t m_letterCount = LETTER_SLOTS;
    std::int32_t m_targetLetter = -1;
    std::int32_t m_targetsLeft = -1;
    std::uint32_t m_roundFrames = 0;
    std::uint32_t m_gaugeFrame = 0;
    std::int32_t m_landingHeight = 0;
    std::uint32_t m_pumps = 0;
    std::uint32_t m_klomperState = KLOMPER_IDLE;
    std::uint32_t m_gaugeTick = 0;
    std::uint32_t m_correctCount = 0;
    std::uint32_t m_wrongCount = 0;
    std::uint32_t m_startDelay = 0;
    std::uint8_t m_letterSent = 0;
    std::uint8_t m_helpSaid = 0;
    // Frames the blow has waited for its letters to arrive; every visit
    // starts its own count, so a blow left half-way does not shorten the next.
    std::uint32_t m_timeWaited = 0;
    std::uint32_t m_state = STATE_PUMPING;
    std::vector<VaultrixLetter> m_letters;
    PlayerMinigameManager m_progression;
    Hud m_hud;
    std::uint8_t m_replayRound = 0;
    std::uint8_t m_freePlay = 0;
    std::uint8_t m_playingHintPressed = 0;
    std::uint8_t m_exitPending = 0;
    std::uint8_t m_backPending = 0;
    bool m_stars[3] = {false, false, false};
    std::uint8_t m_noRoundFailed = 1;
    std::uint8_t m_pumpingHintPressed = 0;
    std::uint8_t m_promptIndex = 0;
    std::uint8_t m_digitShown = 0;
    std::uint8_t m_symbolShown = 0;
    // The pipe plays the last pump's swelling once, then rests.
    bool m_pipeSwelling = false;
    // Whether the hardest level hid the display for this game.
    bool m_displayHidden = false;
};

} // namespace game
