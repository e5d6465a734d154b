#pragma once
// The hub: the wrapping letter works. A standard level extended by the hub's
// own objects (mascots, clickables, toys, machine entrances, scenery), its
// two pop-ups (the machine prompt and the exit question), the cover that dims
// the world or shields it from touches, and the scenes the save record asks
// for. The hub state builds it with where the child comes from, then calls
// spawnLevelObjects, setLevelMusic, setKlomperEntryPosition,
// playWelcomeBackCutscene and checkForAndStartProgressCutscene, and update
// once a frame. Every way out is a change of game state; the destructor saves.
//
// A mascot missing from the level data is skipped wherever the hub would
// have it act. A full meter always ends in the letter reveal: a pop-up that
// is open when the meter fills is closed first, so that the reward scene is
// queued and the child is never left without a way on.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "dslib/core/BrontSound.h"
#include "dslib/core/Sender.h"
#include "dslib/core/Vector.h"
#include "dslib/ui/NewButton.h"
#include "game/foundation/CutsceneSprite.h"
#include "game/foundation/FactoryWrapSpriteObject.h"
#include "game/foundation/GameLevelStandard.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/VoiceLine.h"
#include <vo/Lines.h>

namespace dslib {
class NewLabel;
class NewSpriteObject;
struct SpawnObject;
} // namespace dslib

namespace game {

class Bront;
class CVActor;
class Clickable;
class ClickableOperator;
class Interactable;
class Klomper;
class TransitionObject;

// How the hub makes, steps and deletes its letter toys: the title's own toys
// (HubToys.cpp) unless a test puts others in their place.
struct HubToyHooks {
    // The toy of the record's type (170-176, 242-246), or null.
    Interactable* (*make)(const dslib::SpawnObject* spawn) = nullptr;
    void (*update)(Interactable* toy) = nullptr;
    void (*destroy)(Interactable* toy) = nullptr;
    // Resets the state the toys share between visits.
    void (*reset)() = nullptr;
};
// The hooks of the title's own toys (HubToys.cpp).
HubToyHooks titleToyHooks();

class FactoryLevel : public GameLevelStandard, public dslib::Listener<dslib::ButtonEvent> {
public:
    static constexpr const char* COVER_PIXEL_RESOURCE = "ui/coverPixel";
    static constexpr const char* STYLUS_SPRITE_RESOURCE = "ui/tutorials/StylusTap";
    static constexpr const char* CONFETTI_SPRITE_RESOURCE = "objects/clickables/button1/button1_confettiAll";
    static constexpr int KLOMPER_OFFSET_WHEN_NEXT_TO_NPC_X = 70; // whole pixels
    static const vo::Effect MACHINE_SOUNDS[4];
    static const vo::VoiceLine<vo::voice::Klom> KLOMPER_TOUCH_VO[6];
    static const vo::VoiceLine<vo::voice::Klom> klomperDedaveVO[6];

    // Pop-up button ids.
    static constexpr std::uint32_t PROMPT_GO = 50, PROMPT_NOT_NOW = 51, EXIT_LEAVE = 60, EXIT_STAY = 61;
    // Frames without voice-over before the next reminder or idle line.
    static constexpr std::uint32_t REMINDER_FRAMES = 400;
    // The player's inactivity count at which the hub's idle line plays.
    static constexpr std::uint32_t IDLE_FRAMES = 800;
    static constexpr int HUM_RANGE = 200; // whole pixels
    static constexpr int HUM_HYSTERESIS = 10;
    static constexpr std::uint16_t COVER_COLOUR = 0x2529;
    static constexpr int COVER_OPACITY = 3277;
    static constexpr int COVER_PRIORITY = 53;

    // One letter-progress scene: the letter index of the teaching order at
    // which it plays, its script and the mascot beside which it plays.
    struct ProgressScene {
        std::uint32_t letterIndex;
        void (*script)(const std::vector<CVActor*>& actors);
        std::uint32_t classId;
        const char* instanceName;
    };
    static const ProgressScene s_cutsceneProgressionData[4];

    // The mascots who host a machine, in the order the hub answers them; the
    // last-state codes 2 to 5 name the same machines in the same order.
    enum MachineHost : unsigned { AT_VAULTRIX, AT_PINWHIRL, AT_STROKEBY, AT_THUMPWICK, MACHINE_HOSTS };

    explicit FactoryLevel(MainGameStateParameters::LastStateInfo code);
    ~FactoryLevel() override;

    void update() override;
    void spawnLevelObjects() override;
    void receive(const dslib::Event<dslib::ButtonEvent>& event) override;
    using GameLevelStandard::receive;

    void spawnNPC(const dslib::SpawnObject* spawn, CVActor* character);
    CVActor* getNPCInstance(unsigned classId, const std::string& name) const;
    void setKlomperEntryPosition();
    void setupAndShowCoverPixel();

    // Frame pieces.
    void playSFXOfClosestMachine();
    void closeDoor();
    bool isKlomperNearNPC(const CVActor* character) const;
    void playNubboReminder(CVActor* nubbo);
    void playFennetReminder(CVActor* fennet);

    // Scenes.
    void playWelcomeBackCutscene();
    void checkForAndStartProgressCutscene();
    bool shouldQueueIntroCutscene() const;
    void queueIntroCutscene();
    void queueMovementTutorialCutscene();
    void queueClosingCutscene();
    void queueLALSuccessCutscene();
    void queueLALTryAgainCutscene();
    void starMeterProgressCutscene();
    void queueDedaveCutscene();
    void handleVaultrixPrompt(bool show);

    // Callbacks of the scenes (data: the level or null).
    static void checkForInactivity(void*);
    static void enableMovementCallback(void* level);
    static void disableMovementCallback(void*);
    static bool doneMovingLeftCallBack(void* level);
    static bool doneMovingRightCallBack(void* level);
    static void endMovementTutorialCallback(void* level);
    static void starMeterProgressCutsceneCallback(void* level);
    static void dedaveStarToKlomper(void* level);
    static void endDedaveCutsceneCallback(void* level);
    static void progressCutsceneCompleteCallback(void*);
    static bool isVODonePlaying(void*);
    static void enterLetterAssemblyLineCallback(void*);
    static void endClosingCutsceneCallback(void*);

    // The scene's choice on entry, without playing it (tests and the level).
    enum class EntryScene {
        INTRO,
        TRY_AGAIN_THEN_MOVEMENT,
        SUCCESS_THEN_MOVEMENT,
        MOVEMENT,
        CLOSING,
        PROGRESS,
        TRY_AGAIN,
        SUCCESS,
        NONE
    };
    EntryScene chooseEntryScene(int* progressRecord) const;

    static inline bool ms_checkForInactivity = false;
    static inline HubToyHooks ms_toyHooks = titleToyHooks();

    // Open to tests.
    MainGameStateParameters::LastStateInfo getLastStateInfo() const { return m_lastStateInfo; }
    const std::vector<Interactable*>& getToys() const { return m_toys; }
    const std::vector<TransitionObject*>& getEntrances() const { return m_entrances; }
    const std::vector<dslib::NewSpriteObject*>& getScenery() const { return m_scenery; }
    FactoryWrapSpriteObject& getCover() { return m_cover; }
    dslib::NewSpriteObject& getStylus() { return m_stylus; }
    dslib::NewSpriteObject* getPopUpPanel() const { return m_popUpPanel; }
    dslib::NewSpriteObject* getPopUpLetter() const { return m_popUpLetter; }
    dslib::NewLabel* getExitLabel() const { return m_exitLabel; }
    dslib::NewButton* getConfirmButton() const { return m_confirmButton; }
    dslib::NewButton* getCancelButton() const { return m_cancelButton; }
    dslib::basic_sVector<int> getMachinePosition(unsigned machine) const { return m_machinePos[machine & 3]; }
    ClickableOperator* getLever() const { return m_lever; }
    Clickable* getLinkedToy() const { return m_linkedToy; }
    std::uint8_t getHumVolume() const { return m_humVolume; }
    std::int32_t getHumSound() const { return m_humSound; }
    std::uint32_t m_reminderCounter = 0;
    std::int32_t getCurrentLetter() const { return m_currentLetter; }
    int getTutorialTargetX() const { return m_tutorialTargetX; }
    bool isRewardSceneEnded() const { return m_rewardSceneEnded; }

private:
    // Frame pieces.
    void soundClickables();
    void updateFullMeter();
    void checkForExitRequest();
    void answerTouches(Klomper* klomper);
    void speakBesideTheNearMascot();

    void shieldHub();
    void setHudBackEnabled(bool enabled);
    bool stateChangeInProgress() const;
    void closePopUps();
    void buildPopUps();
    // The companion stands in the middle of the view, behind the pop-ups, and
    // is tried for touches before them: while a pop-up is up he lets the
    // touches through to its buttons.
    void letCompanionTakeTouches(bool take);

    std::vector<Interactable*> m_toys;
    std::vector<TransitionObject*> m_entrances;
    std::vector<dslib::NewSpriteObject*> m_scenery;
    int m_tutorialTargetX = 0;
    Bront* m_bront = nullptr;
    // The machines' hosts, by MachineHost: each mascot (null until spawned)
    // and the spawn point on which it stood.
    struct HostSlot {
        CVActor* mascot = nullptr;
        dslib::basic_sVector<int> home;
    };
    HostSlot m_hosts[MACHINE_HOSTS];
    MainGameStateParameters::LastStateInfo m_lastStateInfo;
    FactoryWrapSpriteObject m_cover;
    dslib::NewSpriteObject m_confetti;
    dslib::NewSpriteObject m_stylus;
    dslib::NewSpriteObject* m_popUpPanel = nullptr;
    dslib::NewSpriteObject* m_popUpLetter = nullptr;
    dslib::NewLabel* m_exitLabel = nullptr;
    dslib::NewButton* m_confirmButton = nullptr;
    dslib::NewButton* m_cancelButton = nullptr;
    CutsceneSprite m_stylusHandle;
    // By hum machine index: 0 catching (177), 1 tracing (180), 2 word (181),
    // 3 ball (178).
    dslib::basic_sVector<int> m_machinePos[4];
    Clickable* m_robotCleaner = nullptr;
    Clickable* m_monitor = nullptr;
    Clickable* m_whistle = nullptr;
    Clickable* m_linkedToy = nullptr;
    ClickableOperator* m_lever = nullptr;
    std::int32_t m_whistleSound = dslib::BrontSound::NO_ID;
    std::int32_t m_humSound = dslib::BrontSound::NO_ID;
    std::int32_t m_cleanerSound = dslib::BrontSound::NO_ID;
    std::int32_t m_monitorSound = dslib::BrontSound::NO_ID;
    std::uint32_t m_meterSnapshot = 0;
    std::int32_t m_currentLetter = -1;
    std::uint8_t m_humVolume = 0;
    bool m_starMeterSceneStarted = false;
    bool m_rewardSceneEnded = false;
    bool m_cleanerDoorOpen = false;
    bool m_monitorArmed = false;
};

} // namespace game
