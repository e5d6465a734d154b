#pragma once
// The word machine: a three-letter word rides in under three pipes with one
// letter missing, up to three choice letters come out of a cannon onto pads,
// and the child touches a choice (hearing its sound) and confirms it. A
// wrong letter shakes and fades; the right one flies into the gap, and the
// word is forged: the letters rise into the pipes and drop back coloured,
// Klomper turns into a hammer and, at the child's tap, strikes on the middle
// frame of his swing, closing the letters up and sending a star to the
// letter meter. After the rounds the progression manager sets, Fennet says
// goodbye and the machine hands over to the hub (code 5).
//
// The machine is played in free play only. It runs one table of eleven
// states, each a pair of member functions {update, set}; setState runs the
// set operation once and the update runs every frame from the next one on.
// Home leaves at once; back and the end of the visit go through state 10,
// which waits for the voice and the HUD banner.
//
// The layout is outside data: an object the machine looks for and does not
// find is left out of everything the machine does with it.

#include <cstdint>
#include <string>

#include "dslib/core/Vector.h"
#include "game/foundation/CutsceneSprite.h"
#include "game/foundation/GlyphmillMenu.h"
#include "game/foundation/Hud.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Mascots.h"
#include "game/foundation/VoiceLine.h"
#include "game/progress/PlayerMinigameManager.h"

namespace dslib {
class NewButton;
class NewSpriteObject;
class Object;
} // namespace dslib

namespace game {

class Thumpwick : public GlyphmillMenu {
public:
    struct ThumpwickState {
        enum ThumpwickStateEnum : std::int32_t {
            Tutorial = 0,
            TransitionLettersIn = 1,
            PoofLettersIn = 2,
            Playing = 3,
            TransitionLettersOut = 4,
            TransformLetters = 5,
            HammerTutorial = 6,
            KlomperTransform = 7,
            HammerTime = 8,
            PostGame = 9,
            TransitionOutOfMinigame = 10,
            Count = 11,
        };
    };

    // A sprite of the layout and the letter (0-51) it shows.
    struct LetterSlot {
        dslib::NewSpriteObject* sprite = nullptr;
        std::int32_t letter = 0;
    };

    using StateOperation = void (Thumpwick::*)();
    struct StateRow {
        StateOperation update;
        StateOperation set;
    };
    static const StateRow ms_ThumpwickStateMachine[ThumpwickState::Count];

    // The button ids of the layout.
    static constexpr std::uint32_t MONITOR_BUTTON_ID = 1;
    static constexpr std::uint32_t CONFIRM_BUTTON_ID = 9;
    // The machine's row in the save record and the progression tables.
    static constexpr unsigned MINIGAME = 3;
    static constexpr std::int32_t INACTIVITY_FRAMES = 600;
    // The hub's code for a child coming back from this machine.
    static constexpr std::int32_t HUB_CODE = 5;

    static constexpr const char* PAD_UP_RESOURCE = "minigames/Thumpwick/pad_up";
    static constexpr const char* PAD_DOWN_RESOURCE = "minigames/Thumpwick/pad_down";
    static constexpr const char* PAD_DISABLED_RESOURCE = "minigames/Thumpwick/pad_disabled";
    static constexpr const char* REGULAR_PIPE_PATH = "minigames/Thumpwick/TopPipe_Lower";
    static constexpr const char* ORANGE_PIPE_PATH = "minigames/Thumpwick/TopPipeBlank_Lower";
    static constexpr const char* MONITOR_IMAGE_BASE_PATH = "minigames/shared/imageLibrary/";
    static const vo::VoiceLine<vo::voice::Fennet> FENNET_CONGRATS_VO[3];
    // Star points by letter-meter level.
    static constexpr std::int32_t THUMPWICK_POINTS[3] = {25, 25, 25};
    static const std::string KLOMPER_BASE_PATH;

    Thumpwick();
    ~Thumpwick() override;

    void receive(const dslib::Event<dslib::ButtonEvent>& event) override;
    void update() override;

    // A value outside 0..10 is ignored.
    virtual void setState(ThumpwickState::ThumpwickStateEnum state);

    virtual void updateTutorialState();
    virtual void updateTransitionLettersInState();
    virtual void updatePoofLettersInState();
    virtual void updatePlayingState();
    virtual void updateTransitionLettersOut();
    virtual void updateTransformLettersState();
    virtual void updateHammerTutorialState();
    virtual void updateKlomperTransformState();
    virtual void updateHammerTimeState();
    virtual void updatePostGameState();
    virtual void updateTransitionOutOfMinigame();

    virtual void setTutorialState();
    virtual void setTransitionLettersInState();
    virtual void setPoofLettersInState();
    virtual void setPlayingState();
    virtual void setTransitionLettersOut();
    virtual void setTransformLettersState();
    virtual void setHammerTutorialState();
    virtual void setKlomperTransformState();
    virtual void setHammerTimeState();
    virtual void setPostGameState();
    virtual void setTransitionOutOfMinigame();

    // Chooses the word and the choices and dresses the machine for them.
    virtual void startNewRound();

    // The round's word; writes missingIndex.
    std::string getCorrectWord();
    // 1 on level 0, else 2.
    static std::int32_t getNumOfDistractors();
    static bool isTutorialComplete();
    void FennetPromptToFindLetter();
    void playWelcomeBackCutscene();

    // Cutscene callbacks; data is the machine.
    static void welcomeBackCutsceneComplete(void* data);
    static void tutorialCutsceneComplete(void* data);
    static void hammerTutorialCutsceneComplete(void* data);
    static void makeMonitorGlowForTutCutscene(void* data);

    // What the machine shows and where it stands, for its owner and tests.
    std::int32_t getCurrentState() const { return currentState; }
    const std::string& getWord() const { return word; }
    std::int32_t getMissingIndex() const { return missingIndex; }
    std::int32_t getCorrectSlot() const { return correctSlot; }
    std::int32_t getSelectedSlot() const { return selectedSlot; }
    std::int32_t getHammerStep() const { return hammerStep; }
    std::int32_t getHammerFrames() const { return hammerFrames; }
    std::int32_t getLettersOutStep() const { return lettersOutStep; }
    bool getHadWrongPick() const { return hadWrongPick; }
    bool isLeaving() const { return leaving; }
    const LetterSlot& getChoice(int slot) const { return choices[slot]; }
    const LetterSlot& getWordLetter(int n) const { return wordLetters[n]; }
    dslib::NewSpriteObject* getKlomperSprite() const { return klomperSprite; }
    dslib::NewSpriteObject* getTopPipe(int n) const { return topPipes[n]; }
    dslib::NewSpriteObject* getPad(int n) const { return pads[n]; }
    dslib::NewButton* getConfirmButton() const { return confirmButton; }
    dslib::NewButton* getMonitorButton() const { return monitorButton; }
    const dslib::basic_sVector<int>& getWordLetterHome(int n) const { return wordLetterHome[n]; }
    Hud& getHud() { return hud; }
    Fennet& getFennet() { return fennet; }
    Klomper& getKlomper() { return klomper; }
    PlayerMinigameManager& getProgression() { return progression; }

    // The two random slots a round's distractors go to: a = r1 mod 3, b =
    // r2 mod 2 stepped over a. The right letter takes the third slot; with
    // one distractor the later of a and b stays empty. Answers the right
    // letter's slot and writes which slots hold distractors.
    static std::int32_t assignSlots(int r1, int r2, std::int32_t distractors, bool distractorIn[3]);

private:
    void sayFennet(const vo::VoiceLine<vo::voice::Fennet>& line, unsigned talkState = CVActor::STATE_TALK,
                   int delay = 20, bool repeat = false);
    void sayKlomper(const vo::VoiceLine<vo::voice::Klom>& line);
    static bool stateChangePending();

    Fennet fennet;
    Klomper klomper;
    Hud hud;
    dslib::basic_sVector<int> klomperHomePosition;
    dslib::basic_sVector<int> klomperTeleportPosition;
    std::int32_t currentState = ThumpwickState::TransitionLettersIn;
    std::int32_t poofWait = 0;
    std::int32_t poofSlot = 2;
    std::int32_t hammerFrames = 0;
    std::int32_t lettersOutFrames = 0;
    std::int32_t selectedSlot = -1;
    std::int32_t missingIndex = -1;
    std::int32_t correctSlot = -1;
    std::int32_t transformStep = 0;
    std::int32_t hammerStep = 0;
    std::int32_t klomperTransformStep = 0;
    std::int32_t postGameStep = 0;
    std::int32_t lettersOutStep = 1;
    dslib::NewSpriteObject* monitor = nullptr;
    dslib::NewSpriteObject* monitorImage = nullptr;
    dslib::NewSpriteObject* mechanicalHand = nullptr;
    dslib::NewSpriteObject* poofEffectCannon = nullptr;
    dslib::NewSpriteObject* poofEffectLetter = nullptr;
    dslib::NewSpriteObject* klomperSprite = nullptr;
    dslib::NewSpriteObject* klomperEffect = nullptr;
    dslib::NewSpriteObject* klomperEffect2 = nullptr;
    dslib::NewSpriteObject* conveyor = nullptr;
    dslib::NewButton* monitorButton = nullptr;
    dslib::NewButton* confirmButton = nullptr;
    dslib::NewSpriteObject* topPipes[3] = {};
    dslib::NewSpriteObject* pads[3] = {};
    dslib::NewSpriteObject* drops[3] = {};
    dslib::NewSpriteObject* hit1 = nullptr;
    dslib::NewSpriteObject* hit2 = nullptr;
    CutsceneSprite tutorialStylus;
    LetterSlot choices[3];
    LetterSlot wordLetters[3];
    dslib::basic_sVector<int> wordLetterHome[3];
    dslib::basic_sVector<int> choiceHome[3];
    std::string word;
    PlayerMinigameManager progression;
    bool firstTry = true;
    bool leaving = false;
    bool hadWrongPick = false;
    bool pickPending = false;
};

} // namespace game
