/*
 * Runs one visit to the hub: the constructor builds a hidden cover and hidden pop-ups, the spawn
 * pass turns the level data into mascots, toys, entrances and scenery, and the update drives them
 * frame by frame. The cover's visibility is the shared switch: while it shows, a scene or pop-up
 * is in charge, and touches on mascots and their passing remarks wait. Scenes are queued on the
 * shared cutscene and report back through static callbacks that get the level as a void pointer.
 * Spawning must come before the entry position and entry scene are worked out, because both look
 * mascots up in the spawn list.
 */
#include "game/hub/FactoryLevel.h"

#include <boost/make_shared.hpp>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/FixedPoint.h"
#include "dslib/core/Input.h"
#include "dslib/core/Math.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/Strings.h"
#include "dslib/render/BillboardNewSprite.h"
#include "dslib/render/Screens.h"
#include "dslib/ui/NewLabel.h"
#include "dslib/world/Camera2D.h"
#include "dslib/world/LevelData.h"
#include "game/foundation/Cast.h"
#include "game/foundation/Clickable.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Hud.h"
#include "game/foundation/Klomper.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Mascots.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/SpawnParams.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/TitleSound.h"
#include "game/foundation/ics/Cutscene.h"
#include "game/hub/TransitionObject.h"
#include "game/progress/CVCutscenes.h"
#include "game/progress/MinigameLevelData.h"
#include "game/progress/PlayerMinigameManager.h"
#include "port/Display.h"
#include <vo/Lines.h>

namespace game {

// The order here must follow HUM_ENTRANCE_TYPES, since one index serves this table, that one and
// m_machinePos. It differs from the order of HOSTS, so a host index must not be used to pick a
// sound.
const vo::Effect FactoryLevel::MACHINE_SOUNDS[4] = {vo::fx::Factory_Vaultrix_Machine, vo::fx::Factory_Strokeby_Machine,
                                                    vo::fx::Factory_Thumpwick_Machine,
                                                    vo::fx::Factory_Pinwhirl_Machine};
// answerTouches draws an index with a literal 6, so the size of this table and that number change
// together.
const vo::VoiceLine<vo::voice::Klom> FactoryLevel::KLOMPER_TOUCH_VO[6] = {
    vo::Global_Klom_Woo,   vo::Global_Klom_WhoaCool,    vo::Global_Klom_LetterTime_2,
    vo::Global_Klom_Hello, vo::Global_Klom_LearningFun, vo::Global_Klom_LettersFun};
const vo::VoiceLine<vo::voice::Klom> FactoryLevel::klomperDedaveVO[6] = {
    vo::Global_Klomper_Transform1,  vo::Global_Klomper_Transform2,  vo::Global_Klomper_Transform_3,
    vo::Global_Klomper_Transform_4, vo::Global_Klomper_Transform_5, vo::Global_Klomper_Transform_6};
// Records stand in rising letterIndex, and chooseEntryScene takes the first one above the saved
// mark and not above the current letter. With mark 5 and current letter 12, the record at 10 is
// taken; the one at 15 is still ahead.
const FactoryLevel::ProgressScene FactoryLevel::s_cutsceneProgressionData[4] = {
    {5, &CVCutscenes::progressionCutscene1, Bront::CLASS_ID, "Bront"},
    {10, &CVCutscenes::progressionCutscene2, Fennet::CLASS_ID, "FennetAtPinwhirl"},
    {15, &CVCutscenes::progressionCutscene3, Nubbo::CLASS_ID, "NubboAtVaultrix"},
    {20, &CVCutscenes::progressionCutscene4, Fennet::CLASS_ID, "FennetAtThumpwick"},
};

namespace {

constexpr vo::Effect MENU_SELECT_SFX = vo::fx::h_KROM_MenuSelectSfx_6;
constexpr vo::Effect BACK_SFX = vo::fx::h_KROM_BackSfx_6;

// Null before the screens exist; callers test the result and then simply leave their object out of
// the tree.
dslib::Object* topRoot()
{
    return the.screens ? the.screens->getTopRoot() : nullptr;
}

dslib::ResourceRef<dslib::ResourceData, 0> art(const char* name)
{
    return the.resourceManager ? the.resourceManager->get(name) : dslib::ResourceRef<dslib::ResourceData, 0>();
}

// Of the four bits in 0x780, bit 0x80 must be set and the other three clear: flags 0x080 pass,
// 0x180 do not. A null object counts as untouched, which lets answerTouches pass empty host slots
// straight in.
bool newTouch(const dslib::Object* object)
{
    return object && (object->getFlags() & 0x780u) == 0x80u;
}

// A missing actor drops its line without a word, so scenes can be written without testing for each
// mascot.
template <class Actor, class Line>
void say(Actor* actor, const Line& line, unsigned talkState = 7, int pause = 20)
{
    if (actor) actor->say(line, talkState, pause, false);
}

// A line said by the actor of its voice among the cast.
void say(const Cast& cast, const vo::AnyLine& line, unsigned talkState = 7, int pause = 20)
{
    cast.say(line, talkState, pause, false);
}

// A non-null result proves that the.player exists too; setKlomperEntryPosition and the progress
// scene rely on this when they use the.player untested.
Klomper* companion()
{
    return the.player ? the.player->m_avatar : nullptr;
}

std::uint32_t assemblyLineLetter()
{
    if (!the.save) return 0;
    // The letters of all levels lie in one flat table: with n letters per level, index 3 of level
    // 2 is entry 2n + 3. The sum is made in 64 bits so that it cannot wrap round and slip under
    // the range test below.
    const std::uint64_t i = the.save->getCurAssemblyLineLetterIdx() +
                            std::uint64_t{kAssemblyLineLettersPerLevel} * the.save->getAssemblyLineLevel();
    // Past the last level there is no next letter; 0 is returned, the same answer as without a
    // save.
    if (i >= std::uint64_t{kAssemblyLineLevels} * kAssemblyLineLettersPerLevel) return 0;
    return convertAsciiToAlphaNumIdx(AssemblyLineLetters[i]);
}

// What each machine's host says, by FactoryLevel::MachineHost.
struct HostLines {
    const char* name;    // the level data's key and the mascot's instance name
    vo::AnyLine yes;     // a tap on it, cutting into any voice
    vo::AnyLine welcome; // its machine, on the first meeting
    bool welcomesAtHome; // only while it stands on its spawn point
    bool (save::Save::*hasFound)() const;
    void (save::Save::*setFound)();
    void (FactoryLevel::*remind)(CVActor*); // its kind's reminders, once its machine is found
};

// The position in this table is the host's identity: it indexes m_hosts, and
// setKlomperEntryPosition reaches it as the last-state code minus 2, so code 2 is the first row
// and code 5 the last. The assertion below checks only the number of rows, not their order.
constexpr HostLines HOSTS[] = {
    {"NubboAtVaultrix", vo::Factory_Nubbo_Vaultrix_Yes, vo::h_NB_HelloThrChckOtThsClMchnIt_3, true,
     &save::Save::hasFoundVaultrixMachine, &save::Save::setFindVaultrixMachine, &FactoryLevel::playNubboReminder},
    {"FennetAtPinwhirl", vo::Factory_Fennet_Pinwhirl_Yes, vo::h_FN_ThereYArDYKnwWhtThsClMchn_3, false,
     &save::Save::hasFoundPinwhirlMachine, &save::Save::setFindPinwhirlMachine, &FactoryLevel::playFennetReminder},
    {"NubboAtStrokeby", vo::Factory_Nubbo_Strokeby_Yes, vo::h_NB_NowTkLkAtThsItsClldStrkBy_4, false,
     &save::Save::hasFoundStrokebyMachine, &save::Save::setFindStrokebyMachine, &FactoryLevel::playNubboReminder},
    {"FennetAtThumpwick", vo::Factory_Fennet_Thumpwick_Yes, vo::h_FN_ThisIsThmpwickMchnWhrYLrn_5, true,
     &save::Save::hasFoundThumpwickMachine, &save::Save::setFindThumpwickMachine, &FactoryLevel::playFennetReminder},
};
static_assert(std::size(HOSTS) == FactoryLevel::MACHINE_HOSTS);

// A host is made of the class of its lines' voice, so that it says them.
constexpr bool hostsSpeakWithOneVoice()
{
    // Evaluated at compile time, so a row with mixed voices or a third voice stops the build.
    // hostClass depends on it.
    for (const HostLines& host : HOSTS)
        if (host.welcome.voice() != host.yes.voice() ||
            (host.yes.voice() != vo::VoiceId::Nubbo && host.yes.voice() != vo::VoiceId::Fennet))
            return false;
    return true;
}
static_assert(hostsSpeakWithOneVoice(), "each host's lines are Nubbo's or Fennet's, and one host's all of one");

constexpr unsigned hostClass(const HostLines& host)
{
    // The class follows from the voice instead of being stored, so the two cannot disagree. Two
    // outcomes are enough because the assertion above admits only these two voices.
    return host.yes.voice() == vo::VoiceId::Nubbo ? Nubbo::CLASS_ID : Fennet::CLASS_ID;
}

// The entrance types of the humming machines, in the order of MACHINE_SOUNDS:
// catching, tracing, word, ball.
constexpr std::uint32_t HUM_ENTRANCE_TYPES[] = {177, 180, 181, 178};
// Only the lengths are compared; keeping the two tables in the same order is left to whoever edits
// them.
static_assert(std::size(HUM_ENTRANCE_TYPES) == std::size(FactoryLevel::MACHINE_SOUNDS));

} // namespace

FactoryLevel::FactoryLevel(MainGameStateParameters::LastStateInfo code)
    : m_lastStateInfo(code), m_cover(art(COVER_PIXEL_RESOURCE), dslib::NewSpriteObject::TYPE_BILLBOARD, true),
      m_confetti(art(CONFETTI_SPRITE_RESOURCE), dslib::NewSpriteObject::TYPE_BILLBOARD, true),
      m_stylus(art(STYLUS_SPRITE_RESOURCE), dslib::NewSpriteObject::TYPE_BILLBOARD, true), m_stylusHandle(&m_stylus)
{
    // Done before any toy is spawned, so the toys' shared state starts afresh for this visit. Each
    // hook is optional and is tested before use.
    if (ms_toyHooks.reset) ms_toyHooks.reset();
    if (m_hud) m_hud->setHintButtonEnable(false);

    m_cover.setPriority(COVER_PRIORITY);
    m_cover.setCameraIndex(1);
    m_cover.setSwappedCameraIndex(1);
    if (dslib::Object* root = topRoot()) root->add(&m_cover);
    // Being touchable is what lets the visible cover catch touches; hiding it hands them back to
    // the objects beneath.
    m_cover.setFlag(dslib::Object::FLAG_TOUCHABLE, true);
    // It must start hidden, because update reads a visible cover as a scene or pop-up in progress.
    m_cover.setVisible(false);

    for (dslib::NewSpriteObject* sprite : {&m_stylus, &m_confetti}) {
        sprite->setPriority(103);
        sprite->setCameraIndex(1);
        sprite->setSwappedCameraIndex(1);
        if (dslib::Object* root = topRoot()) root->add(sprite);
        sprite->setVisible(false);
    }

    // A player who has finished every letter gets one picked by the minigame manager for practice,
    // and the player object is told of it. Everyone else gets the next letter of the assembly
    // line.
    if (the.save && the.save->hasPlayerMasteredAssemblyLine()) {
        PlayerMinigameManager manager(1);
        m_currentLetter = static_cast<std::int32_t>(convertLetterIndex(manager.getCorrectLetter(), 0));
        if (the.player) the.player->m_featuredLetter = static_cast<std::uint32_t>(m_currentLetter);
    } else {
        m_currentLetter = static_cast<std::int32_t>(assemblyLineLetter());
    }
    // Must follow the choice of m_currentLetter, because the pop-up's glyph is loaded from it.
    buildPopUps();
    // The hook is static and outlives this level, so it points to a static function that touches
    // only the save.
    CVCutscenes::ms_completeCallback = &progressCutsceneCompleteCallback;
    // The yardstick for the star meter scene: update starts that scene once the points differ from
    // this value.
    m_meterSnapshot = the.save ? the.save->getMeterPoints() : 0;
}

// Builds every pop-up part once and hidden; later calls only swap art, ids and visibility. The
// pointers are then used without null tests in updateFullMeter, handleVaultrixPrompt and
// checkForExitRequest, so this has to run in the constructor.
void FactoryLevel::buildPopUps()
{
    m_popUpPanel =
        new dslib::NewSpriteObject(art("ui/panels/letters_PopUp1"), dslib::NewSpriteObject::TYPE_BILLBOARD, true);
    m_popUpPanel->setFlag(dslib::Object::FLAG_OWNED, true);
    m_popUpPanel->setPriority(54);
    m_popUpPanel->setPosition(pixelPoint(dslib::LCD_WIDTH_HALF, dslib::LCD_HEIGHT_HALF - 15));
    m_popUpPanel->setVisible(false);
    m_popUpPanel->setCameraIndex(0);
    m_popUpPanel->setSwappedCameraIndex(0);
    if (dslib::Object* root = topRoot()) root->add(m_popUpPanel);

    const std::string glyph = getFullGlyphResourcePath(static_cast<std::uint32_t>(m_currentLetter), 2);
    m_popUpLetter = new dslib::NewSpriteObject(art(glyph.c_str()), dslib::NewSpriteObject::TYPE_BILLBOARD, true);
    m_popUpLetter->setPriority(55);
    m_popUpLetter->setPosition(pixelPoint(dslib::LCD_WIDTH_HALF - 50, dslib::LCD_HEIGHT_HALF + 43));
    m_popUpLetter->setVisible(false);
    m_popUpLetter->setFlag(dslib::Object::FLAG_OWNED, true);
    m_popUpLetter->setCameraIndex(0);
    m_popUpLetter->setSwappedCameraIndex(0);
    // The letter is a child of the panel, so it goes when the panel goes, but its position is
    // given in screen pixels. With the flag on, the panel's own position would be added to it.
    m_popUpLetter->setFlag(dslib::Object::FLAG_RELATIVE_TO_PARENT, false);
    m_popUpPanel->add(m_popUpLetter);

    std::wstring exitText;
    // Without a string table the label is built with empty text, so the pointer is valid either
    // way.
    if (the.strings) exitText = the.strings->get("EXIT", "GameStrings", -1);
    m_exitLabel = new dslib::NewLabel("/fonts/NeeNoo14.fnt", exitText, dslib::NewLabel::LEFT_OR_TOP,
                                      dslib::NewLabel::LEFT_OR_TOP, "", fx::ONE, false);
    m_exitLabel->setFlag(dslib::Object::FLAG_OWNED, true);
    m_exitLabel->setColor(0x894);
    m_exitLabel->setVisible(false);
    m_exitLabel->setPriority(55);
    m_exitLabel->setAlignment(dslib::NewLabel::CENTER, dslib::NewLabel::CENTER);
    m_exitLabel->setPosition(pixelPoint(0, -35));
    m_exitLabel->setCameraIndex(0);
    m_exitLabel->setSwappedCameraIndex(0);
    if (dslib::Object* root = topRoot()) root->add(m_exitLabel);

    // Both buttons report to receive, which tells them apart by id alone. The subscription must be
    // undone in the destructor, since the screen tree can outlive the level.
    auto makeButton = [this](std::uint32_t id, const char* name, int dx) {
        auto* button = new dslib::NewButton(id, name, true);
        button->setFlag(dslib::Object::FLAG_OWNED, true);
        button->setPriority(55);
        button->setPosition(pixelPoint(dslib::LCD_WIDTH_HALF + dx, dslib::LCD_HEIGHT_HALF + 43));
        button->setVisible(false);
        button->setCameraIndex(0);
        button->setSwappedCameraIndex(0);
        button->subscribe(this);
        if (dslib::Object* root = topRoot()) root->add(button);
        return button;
    };
    // Ids and places are those of the assembly line prompt. The exit prompt gives the same two
    // buttons other ids and places, so each prompt sets both again when it opens.
    m_confirmButton = makeButton(PROMPT_GO, "ui/buttons/confirm", 65);
    m_cancelButton = makeButton(PROMPT_NOT_NOW, "ui/buttons/cancel", 15);
}

FactoryLevel::~FactoryLevel()
{
    // Saves first, while the whole level still stands.
    if (the.save) the.save->saveGame(false, dslib::Persistence::SAVE_TYPE_SAVE, false);
    // Toys came from the make hook, so they go back through the destroy hook and are not deleted
    // here.
    for (Interactable* toy : m_toys)
        if (ms_toyHooks.destroy) ms_toyHooks.destroy(toy);
    m_toys.clear();
    for (TransitionObject* entrance : m_entrances)
        delete entrance;
    m_entrances.clear();
    for (dslib::NewSpriteObject* sprite : m_scenery) {
        // The level owns the scenery but the tree draws it: taking each sprite out before deleting
        // it keeps the tree from holding a dead pointer.
        if (dslib::Object* parent = sprite->getParent()) parent->remove(sprite);
        delete sprite;
    }
    m_scenery.clear();
    // updateFullMeter switches all input off for the reward scene and leaves it off. Without this
    // the next state would open deaf to touches and buttons.
    if (the.input && !the.input->isEnabled(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH))
        the.input->enable(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH);
    if (the.player) the.player->destroyKlomper();
    // These three are members, not heap objects, so the tree must let go of them before their
    // storage ends with the level.
    for (dslib::Object* member : std::initializer_list<dslib::Object*>{&m_stylus, &m_confetti, &m_cover})
        if (dslib::Object* parent = member->getParent()) parent->remove(member);
    // The pop-up objects are owned by the screen tree; they must no longer
    // call back into this level.
    for (dslib::NewButton* button : {m_confirmButton, m_cancelButton})
        if (button) button->unsubscribe(this);
    // The screen tree deletes them (and the letter with the panel) on its
    // next pass.
    for (dslib::Object* object :
         std::initializer_list<dslib::Object*>{m_popUpPanel, m_exitLabel, m_confirmButton, m_cancelButton})
        if (object) object->setFlag(dslib::Object::FLAG_REMOVE_PENDING, true);
}

bool FactoryLevel::stateChangeInProgress() const
{
    // Without a game object this answers false, so callers that go on to change state test
    // the.game as well.
    return the.game && the.game->getTransitionStep() != dslib::BaseGame::STEP_IDLE;
}

void FactoryLevel::setHudBackEnabled(bool enabled)
{
    if (!m_hud) return;
    // The enabled flag of this button also gates the home touch in checkForExitRequest, so
    // disabling it shuts both ways of leaving.
    if (dslib::Object* back = m_hud->getObject("back")) back->setEnabled(enabled);
}

void FactoryLevel::spawnNPC(const dslib::SpawnObject* spawn, CVActor* character)
{
    if (!character) return;
    character->setPosition(pixelPoint(spawn->x, spawn->y));
    character->setCameraIndex(1);
    character->setSwappedCameraIndex(1);
    character->setPriority(50);
    if (dslib::Object* root = topRoot()) root->add(character);
    // The list is what getNPCInstance searches; a character left out of it could not be found by
    // the scenes or by the entry position.
    m_spawnList.push_back(character);
}

// Walks the first spawn group only and sorts each record by its type number. Mascots and
// clickables enter the spawn list, while toys, entrances and scenery go to lists of their own that
// the destructor empties. A type outside the ranges spawns nothing.
void FactoryLevel::spawnLevelObjects()
{
    GameLevelStandard::spawnLevelObjects();
    if (!m_levelData || m_levelData->spawnGroupCount == 0) return;
    const dslib::SpawnGroup& group = m_levelData->spawnGroups[0];
    for (std::uint32_t i = 0; i < group.count; ++i) {
        const dslib::SpawnObject* spawn = &group.objects[i];
        const std::uint32_t type = spawn->type;
        const dslib::basic_sVector<int> at = pixelPoint(spawn->x, spawn->y);
        if (type == 0) {
            if (the.player) the.player->spawnKlomper(spawn, static_cast<std::uint16_t>(m_levelData->width));
        } else if (type == 121) {
            auto* bront = new Bront(spawn, spawnTextAt(spawn, 8));
            spawnNPC(spawn, bront);
            m_bront = bront;
        } else if (type == 122 || type == 123) {
            // A machine's host, by its key; any other key spawns nothing.
            const char* key = spawnTextAt(spawn, 0);
            // The key may be null, and a std::string must not be built from null; an empty name
            // matches no host.
            const std::string name = key ? key : "";
            const unsigned classId = type == 122 ? Nubbo::CLASS_ID : Fennet::CLASS_ID;
            for (unsigned h = 0; h < MACHINE_HOSTS; ++h) {
                // Class and key must both agree. Type 122 with the key NubboAtStrokeby makes a
                // host, while type 122 with FennetAtPinwhirl makes none.
                if (hostClass(HOSTS[h]) != classId || name != HOSTS[h].name) continue;
                CVActor* host = classId == Nubbo::CLASS_ID
                                    ? static_cast<CVActor*>(new Nubbo(spawn, spawnTextAt(spawn, 8)))
                                    : new Fennet(spawn, spawnTextAt(spawn, 8));
                spawnNPC(spawn, host);
                // The spawn point is kept beside the mascot because some hosts give their welcome
                // only while they still stand on it.
                m_hosts[h] = {host, at};
                break;
            }
        } else if ((type >= 157 && type <= 165) || type == 167 || type == 168) {
            auto* clickable = new Clickable(spawn);
            if (dslib::Object* root = topRoot()) root->add(clickable);
            m_spawnList.push_back(clickable);
            // Kept so that soundClickables can follow the animations of these toys; the other
            // clickable types get no sound from this level.
            if (type == 167) m_robotCleaner = clickable;
            if (type == 159) m_monitor = clickable;
            if (type == 160) m_whistle = clickable;
            if (type == 165) m_linkedToy = clickable;
        } else if (type == 166) {
            // The linked toy may not have been spawned yet, in which case null is passed here and
            // the link is made at the end of a later pass.
            auto* lever = new ClickableOperator(spawn, m_linkedToy);
            if (dslib::Object* root = topRoot()) root->add(lever);
            m_spawnList.push_back(lever);
            m_lever = lever;
        } else if ((type >= 170 && type <= 176) || type == 242 || type == 244 || type == 246) {
            // The hook may decline a record by returning null. Only real toys are stored, so the
            // update and destroy loops need no test for null.
            if (ms_toyHooks.make)
                if (Interactable* toy = ms_toyHooks.make(spawn)) m_toys.push_back(toy);
        } else if (type >= 177 && type <= 181) {
            const char* name = spawnTextAt(spawn, 8);
            m_entrances.push_back(
                new TransitionObject(static_cast<unsigned>(spawnIntAt(spawn, 0)), name ? name : "", at, 1, 3));
            // Files the entrance's place under its sound's index: type 181 is third in the table,
            // so it fills m_machinePos[2]. Type 179 is an entrance as well but is not in the
            // table, so it never hums.
            for (unsigned m = 0; m < std::size(HUM_ENTRANCE_TYPES); ++m)
                if (type == HUM_ENTRANCE_TYPES[m]) m_machinePos[m] = at;
        } else if (type >= 182 && type <= 240) {
            // Types 182 to 194 form the back layer. Types 206 to 231 belong to it too, but exist
            // only when g_isKvadra is set; the rest stand in front. So 190 gets priority 1, 200
            // gets 3, and 210 is either skipped or gets 1.
            bool back = type <= 194;
            if (type >= 206 && type <= 231) {
                if (!g_isKvadra) continue;
                back = true;
            }
            const char* name = spawnTextAt(spawn, 0);
            auto* sprite =
                new FactoryWrapSpriteObject(art(name ? name : ""), dslib::NewSpriteObject::TYPE_BILLBOARD, true);
            sprite->setPosition(at);
            sprite->setCameraIndex(1);
            sprite->setSwappedCameraIndex(1);
            sprite->setPriority(back ? 1 : 3);
            // Only the back layer is drawn opaque, and only if the art gave a sprite to mark.
            if (back && sprite->getSprite()) sprite->getSprite()->m_opaque = 1;
            if (type == 205 || (type >= 232 && type <= 236)) sprite->playAnim(true, false);
            if (dslib::Object* root = topRoot()) root->add(sprite);
            m_scenery.push_back(sprite);
        }
        // Tried after each record so that lever and toy may come in either order in the level
        // data; setting the same link again changes nothing.
        if (m_linkedToy && m_lever) m_lever->setLinkedToy(m_linkedToy);
    }
}

CVActor* FactoryLevel::getNPCInstance(unsigned classId, const std::string& name) const
{
    for (GameActor* actor : m_spawnList) {
        // The class test comes first and the cast second, because the list also holds clickables,
        // which are not characters. The first one with the exact name wins, and null means that
        // none was spawned.
        if (!actor->instanceOf(classId)) continue;
        auto* character = dynamic_cast<CVActor*>(actor);
        if (character && character->getInstanceName() == name) return character;
    }
    return nullptr;
}

void FactoryLevel::setKlomperEntryPosition()
{
    // Back from a machine (codes 2 to 5): beside its host; otherwise beside
    // the lead mascot.
    unsigned classId = Bront::CLASS_ID;
    const char* name = "Bront";
    // The subtraction is unsigned on purpose: codes 0 and 1 wrap to huge numbers and fail the
    // range test just as 6 and 8 do, so all of these fall back to Bront. Code 3 gives 1, the
    // Pinwhirl host.
    const unsigned host = static_cast<unsigned>(m_lastStateInfo) - 2;
    if (host < MACHINE_HOSTS) {
        classId = hostClass(HOSTS[host]);
        name = HOSTS[host].name;
    }
    CVActor* mascot = getNPCInstance(classId, name);
    Klomper* klomper = companion();
    if (!mascot || !klomper) return;
    // Only x follows the mascot; y stays the companion's own, so it keeps its footing whatever
    // height the mascot stands at.
    const std::int32_t x = fx::toPixels(mascot->getAbsPosition().x.raw()) + KLOMPER_OFFSET_WHEN_NEXT_TO_NPC_X;
    const std::int32_t y = fx::toPixels(klomper->getAbsPosition().y.raw());
    the.player->setPosition(pixelPoint(x, y));
}

namespace {

// The cover is a one-pixel sprite: stretched six screens wide and a screen
// and a bit high, it lies over every part of the wrapping world the camera
// can show, so that as a veil it dims the whole view and as a shield it takes
// every touch meant for the toys and doors beneath it.
dslib::basic_sVector<int> coverScale()
{
    return dslib::basic_sVector<int>(6 * dslib::LCD_WIDTH, dslib::LCD_HEIGHT + 80, 1);
}

} // namespace

void FactoryLevel::setupAndShowCoverPixel()
{
    dslib::basic_sVector<int> corner;
    if (the.camera2D) corner = the.camera2D->m_topLeft;
    // Starts a screen to the left of the camera's corner and 16 pixels above it, so that the veil
    // has a margin around the view. Without a camera the corner is the origin.
    m_cover.setPosition(dslib::basic_sVector<int>::fromRaw(corner.x.raw() - fx::fromPixels(dslib::LCD_WIDTH),
                                                           corner.y.raw() - fx::fromPixels(16), corner.z.raw()));
    m_cover.setColor(COVER_COLOUR);
    m_cover.setScale(coverScale());
    m_cover.setOpacity(COVER_OPACITY);
    // From here on update takes its covered branch, until some callback or closePopUps hides the
    // cover again.
    m_cover.setVisible(true);
}

void FactoryLevel::shieldHub()
{
    // Unlike the veil, the shield is laid from the world's origin, not from the camera, and gets
    // opacity 1 instead of COVER_OPACITY: it is there for touches, not for looks.
    m_cover.setPosition(dslib::basic_sVector<int>());
    m_cover.setScale(coverScale());
    m_cover.setOpacity(1);
    m_cover.setVisible(true);
}

// ---- the frame --------------------------------------------------------------

void FactoryLevel::update()
{
    GameLevelStandard::update();
    // The confetti stays only while bit 0x01 is set and bit 0x10 is clear; flags 0x11 or 0x00 hide
    // it. This is what ends the burst begun by the progress scene.
    if ((m_confetti.getAnimFlags() & 0x11) != 0x01) m_confetti.setVisible(false);

    soundClickables();
    playSFXOfClosestMachine();

    // The saved flag is set only when the scene ends, so m_starMeterSceneStarted is needed to keep
    // the scene from being started again on every frame until then.
    if (the.save && !m_starMeterSceneStarted && !the.save->isStarMeterIncreaseTutorialComplete() &&
        the.save->getMeterPoints() != m_meterSnapshot)
        starMeterProgressCutscene();

    // A full meter takes the place of the exit check, so no exit prompt can open over the reward
    // scene.
    if (the.save && the.save->getIsMeterFull())
        updateFullMeter();
    else
        checkForExitRequest();

    Klomper* klomper = companion();
    if (m_cover.isVisible()) {
        // The one touch that is answered under the cover: in the intro Bront stands in front of
        // the shield, and touching him leads into the assembly line. The state change test stops
        // further touches from queuing it again once the change has begun.
        if (m_bront && newTouch(m_bront) && shouldQueueIntroCutscene() && !stateChangeInProgress()) {
            m_stylusHandle.hide();
            say(klomper, vo::Global_Klom_LetterTime_1);
            if (the.cutscene) the.cutscene->callback(&enterLetterAssemblyLineCallback, this, &isVODonePlaying);
        }
    } else {
        answerTouches(klomper);
        speakBesideTheNearMascot();
    }

    // Toys and entrances go on moving under the cover; only the touch and speech handling above
    // depends on it.
    for (Interactable* toy : m_toys)
        if (ms_toyHooks.update) ms_toyHooks.update(toy);
    for (TransitionObject* entrance : m_entrances)
        entrance->update();

    // Active only during the walking steps of the movement tutorial. With the target at 350 and
    // the player at 400 the hint says left; exactly on the target neither is said, but the idle
    // time starts again.
    if (ms_checkForInactivity && the.player && the.player->m_inactiveTime >= IDLE_FRAMES) {
        const std::int32_t x = fx::toPixels(the.player->getAbsPosition().x.raw());
        if (m_tutorialTargetX < x) queueVoice(engineSound(), vo::Factory_Nar_MoveLeft_Help, false);
        if (m_tutorialTargetX > x) queueVoice(engineSound(), vo::Factory_Nar_MoveRight_Help, false);
        the.player->resetInactiveTime();
    }
    // Only frames without a voice are counted, so REMINDER_FRAMES measures silence and a long line
    // never eats into the wait for the next reminder.
    if (!voicePlaying(engineSound())) ++m_reminderCounter;
}

namespace {

// The sounding toys tell which animation plays by its frame count alone: each
// of their animations (objects/clickables/<toy>/<toy>_idle, _click1, ...)
// has a length of its own.
struct FrameCue {
    unsigned frameCount; // which animation
    unsigned frame;      // the frame of it that sounds
    vo::Effect sound;
};

// The cue of the animation that plays, or null for any other animation.
template <std::size_t N>
const FrameCue* cueFor(const FrameCue (&cues)[N], unsigned frameCount)
{
    // The first match wins, so two animations in one table must not share a frame count.
    for (const FrameCue& cue : cues)
        if (cue.frameCount == frameCount) return &cue;
    return nullptr;
}

// The robot cleaner's three sweeps: the door opens with the sweep's sound on
// one frame, and shuts on the sweep's last frame.
constexpr unsigned CLEANER_DOOR_OPENS = 5;
// The first number ties each row to the art: if a sweep gains or loses a frame, its row must
// change or the sweep falls silent.
constexpr FrameCue CLEANER_SWEEPS[] = {
    {23, CLEANER_DOOR_OPENS, vo::fx::Clickable_RobotCleaner_Sweep_2}, // robot_click1
    {25, CLEANER_DOOR_OPENS, vo::fx::Clickable_RobotCleaner_2},       // robot_click2
    {20, CLEANER_DOOR_OPENS, vo::fx::Clickable_RobotCleaner_Sweep_1}, // robot_click3
};

// The whistle's three blows, each sounding on a frame of its own.
constexpr FrameCue WHISTLE_BLOWS[] = {
    {17, 5, vo::fx::Clickable_Whistle_Short}, // whistle_click1
    {20, 7, vo::fx::Clickable_Whistle_Cough}, // whistle_click2
    {11, 2, vo::fx::Clickable_Whistle_Long},  // whistle_click3
};

// The monitor: a show that has run to its last frame arms the switch-off,
// which sounds as the resting screen comes back.
constexpr unsigned MONITOR_RESTING_FRAMES = 10;                 // monitor_idle
// 10 must not appear here: shows are tested before the resting screen, so that branch would never
// be reached and the switch-off never heard.
constexpr unsigned MONITOR_SHOW_FRAMES[] = {8, 11, 14, 20, 21}; // monitor_click1 to _click5
constexpr unsigned MONITOR_SWITCHES_OFF = 0;

bool isMonitorShow(unsigned frameCount)
{
    for (unsigned frames : MONITOR_SHOW_FRAMES)
        if (frames == frameCount) return true;
    return false;
}

} // namespace

// Called on each update and driven by the frame on show, not by events. An animation frame can
// last several updates, so each sound needs a guard against starting twice on the same frame.
void FactoryLevel::soundClickables()
{
    if (m_robotCleaner) {
        const unsigned count = m_robotCleaner->getFrameCount(), frame = m_robotCleaner->getFrame();
        if (const FrameCue* sweep = cueFor(CLEANER_SWEEPS, count)) {
            // While the sweep's sound runs, further updates on frame 5 do not start it again.
            if (frame == sweep->frame && !effectPlaying(engineSound(), m_cleanerSound)) {
                m_cleanerSound = playEffect(engineSound(), sweep->sound);
                m_cleanerDoorOpen = true;
            }
            // Frames count from 0, so the 23-frame sweep shuts the door on frame 22. closeDoor
            // clears its own flag, so staying on that frame plays the sound once.
            if (frame == count - 1) closeDoor();
        }
    }
    if (m_monitor && !effectPlaying(engineSound(), m_monitorSound)) {
        const unsigned count = m_monitor->getFrameCount(), frame = m_monitor->getFrame();
        if (isMonitorShow(count)) {
            // The 14-frame show arms on frame 13; a show that is cut short before its last frame
            // leaves the monitor unarmed.
            if (frame == count - 1) m_monitorArmed = true;
        } else if (count == MONITOR_RESTING_FRAMES) {
            if (frame == MONITOR_SWITCHES_OFF && m_monitorArmed)
                m_monitorSound = playEffect(engineSound(), vo::fx::Clickable_Monitor_Off);
            // Disarmed on any resting frame, so the idle loop coming round to frame 0 again stays
            // silent until another show has finished.
            m_monitorArmed = false;
        }
    }
    if (m_whistle && !effectPlaying(engineSound(), m_whistleSound)) {
        const unsigned count = m_whistle->getFrameCount(), frame = m_whistle->getFrame();
        const FrameCue* blow = cueFor(WHISTLE_BLOWS, count);
        if (blow && frame == blow->frame) m_whistleSound = playEffect(engineSound(), blow->sound);
    }
}

// Runs on every update while the meter is full, and moves through its stages by state: veil and
// scene first, then waiting for the scene and the HUD animation, then the change of game state.
void FactoryLevel::updateFullMeter()
{
    setHudBackEnabled(false);
    // After the first pass the cover is up and the panel closed, so the scene is queued just once.
    // If another scene holds the cover, the reward waits until that scene takes it down.
    if (!m_cover.isVisible() || m_popUpPanel->isVisible()) {
        // A pop-up waiting for a touch would keep the reward scene from
        // ever being queued: close it, then veil the hub.
        if (m_popUpPanel->isVisible()) closePopUps();
        // Must come after closePopUps, which hides the cover along with the pop-up.
        setupAndShowCoverPixel();
        queueDedaveCutscene();
    }
    // The player cannot interrupt the reward. The input stays off when this level ends, and the
    // destructor turns it back on.
    if (!stateChangeInProgress() && the.input && the.input->isEnabled(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH))
        the.input->disable(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH);
    // The animation is asked about on each update, even before the scene has ended. Without a HUD
    // there is nothing to wait for.
    const bool animating = m_hud ? m_hud->fullMeterAnimation() : false;
    if (!animating && m_rewardSceneEnded && the.game) {
        the.game->setGameState(stateid::Dedave, boost::make_shared<DedaveStateParameters>(true, 0), true);
        the.save->incrementDedavePlays();
        // Clearing the flag sends the next update down the exit branch, so the state change and
        // the play count happen once per full meter.
        the.save->setMeterFull(false);
    }
}

void FactoryLevel::checkForExitRequest()
{
    if (stateChangeInProgress() || !the.player || !m_hud) return;
    dslib::Object* back = m_hud->getObject("back");
    // The home touch counts only while the back button is enabled. Opening the prompt disables
    // that button, so holding home does not open it again and again.
    const bool home = the.player->isHomeTouched() && back && back->isEnabled();
    if (!home && !m_hud->backPressed) return;
    // The HUD's press is a latch and must be cleared by hand, or the prompt would return on the
    // frame after it was closed.
    m_hud->backPressed = false;
    setHudBackEnabled(false);
    the.player->disableMovement();
    // Ends any scene under way so that its remaining steps do not run behind the prompt.
    if (the.cutscene) the.cutscene->terminate();
    queueVoice(engineSound(), vo::fx::h_KROM_MenuSelectSfx_6, true);
    queueVoice(engineSound(), vo::ExitGame, false);
    m_confirmButton->setPosition(pixelPoint(dslib::LCD_WIDTH_HALF + 30, dslib::LCD_HEIGHT_HALF + 43));
    // The assembly line prompt's buttons serve here under new ids, 30 pixels to either side of the
    // centre, which also takes them away from the letter's place.
    m_confirmButton->setId(EXIT_LEAVE);
    m_cancelButton->setPosition(pixelPoint(dslib::LCD_WIDTH_HALF - 30, dslib::LCD_HEIGHT_HALF + 43));
    m_cancelButton->setId(EXIT_STAY);
    m_popUpPanel->setResource("ui/panels/PopUp", true);
    m_popUpPanel->setVisible(true);
    m_confirmButton->setVisible(true);
    m_exitLabel->setVisible(true);
    m_cancelButton->setVisible(true);
    m_popUpLetter->setVisible(false);
    // Undone with the cover by handleVaultrixPrompt(false), which closes either prompt.
    letCompanionTakeTouches(false);
    shieldHub();
}

void FactoryLevel::answerTouches(Klomper* klomper)
{
    // At most one touch is answered per update: Bront comes first, then the hosts in table order,
    // then the companion.
    if (m_bront && newTouch(m_bront)) {
        handleVaultrixPrompt(true);
        return;
    }
    for (unsigned h = 0; h < MACHINE_HOSTS; ++h) {
        CVActor* mascot = m_hosts[h].mascot;
        if (!newTouch(mascot)) continue;
        // A host cuts off whatever is being said, while the companion below answers only into
        // silence.
        if (dslib::BrontSound* sound = engineSound()) sound->stopVO();
        say(Cast{mascot}, HOSTS[h].yes);
        return;
    }
    if (newTouch(klomper) && !voicePlaying(engineSound())) say(klomper, KLOMPER_TOUCH_VO[dslib::Math::rand(6)]);
}

void FactoryLevel::speakBesideTheNearMascot()
{
    // Being near Bront ends the search even when no line is due, so hosts nearby and the idle
    // remarks are left out.
    if (m_bront && isKlomperNearNPC(m_bront)) {
        if (m_reminderCounter >= REMINDER_FRAMES) {
            static const vo::VoiceLine<vo::voice::Bront>* const lines[9] = {nullptr,
                                                                            &vo::Factory_Bront_Pass_1,
                                                                            &vo::Factory_Bront_Pass_2,
                                                                            &vo::Factory_Bront_Pass_3,
                                                                            &vo::Factory_Bront_Pass_4,
                                                                            &vo::Factory_Bront_Pass_5,
                                                                            &vo::Factory_Bront_Tut_4,
                                                                            &vo::Factory_Bront_Tut_5,
                                                                            &vo::Factory_Bront_Free_Tut_15_alt};
            // One slot in nine is null and says nothing. The counter is reset all the same, so a
            // silent draw costs the full wait again.
            const vo::VoiceLine<vo::voice::Bront>* line = lines[std::rand() % 9];
            if (line) say(m_bront, *line);
            m_reminderCounter = 0;
        }
        return;
    }
    for (unsigned h = 0; h < MACHINE_HOSTS; ++h) {
        CVActor* mascot = m_hosts[h].mascot;
        if (!mascot || !isKlomperNearNPC(mascot)) continue;
        const HostLines& lines = HOSTS[h];
        save::Save& save = *the.save;
        if (!(save.*lines.hasFound)()) {
            // The first meeting does not wait for the reminder counter. The Vaultrix and Thumpwick
            // hosts greet only on their spawn point; if they have been moved, nothing is said and
            // the machine is not marked as found.
            if (!lines.welcomesAtHome || mascot->getPosition() == m_hosts[h].home) {
                say(Cast{mascot}, lines.welcome);
                (save.*lines.setFound)();
                // Starts the wait afresh, so that no reminder follows hard on the welcome.
                m_reminderCounter = 0;
            }
        } else if (m_reminderCounter >= REMINDER_FRAMES) {
            (this->*lines.remind)(mascot);
            m_reminderCounter = 0;
        }
        return;
    }
    // Reached only away from every mascot. The tutorial has its own hints for idle players in
    // update, so the two must not both speak.
    if (the.player && the.player->m_inactiveTime == IDLE_FRAMES && !ms_checkForInactivity) {
        static const vo::VoiceLine<vo::voice::Nar> inactive[7] = {
            vo::Factory_Nar_LAL_Inactive2, vo::Factory_Nar_LAL_Inactive3, vo::Factory_Nar_LAL_Inactive4,
            vo::Factory_Nar_LAL_Inactive5, vo::Factory_Nar_LAL_Inactive6, vo::Factory_Nar_LAL_Inactive7,
            vo::Factory_Nar_LAL_Inactive8,
        };
        queueVoice(engineSound(), inactive[dslib::Math::rand(7)], false);
        the.player->resetInactiveTime();
    }
}

void FactoryLevel::closeDoor()
{
    // The flag pairs each shutting sound with an opening: a sweep whose opening cue never sounded
    // shuts silently.
    if (!m_cleanerDoorOpen) return;
    playEffect(engineSound(), vo::fx::Clickable_RobotCleaner_3);
    m_cleanerDoorOpen = false;
}

void FactoryLevel::playSFXOfClosestMachine()
{
    const int p = fx::toPixels(the.player ? the.player->getAbsPosition().x.raw() : 0);
    const int c = p + KLOMPER_OFFSET_WHEN_NEXT_TO_NPC_X;
    unsigned best = 0;
    int d = std::abs(p - fx::toPixels(m_machinePos[0].x.raw()));
    for (unsigned m = 1; m < 4; ++m) {
        const int mx = fx::toPixels(m_machinePos[m].x.raw());
        if (std::abs(c - mx) < d) {
            best = m;
            d = std::abs(p - mx);
        }
    }
    if (d > HUM_RANGE) return;
    // Loudness falls off in a straight line and is cut to a whole number: 50 pixels inside the
    // edge of the range gives 15, and 3 pixels inside gives 0.9, cut to 0. Standing exactly on the
    // machine is fixed at 59.
    const int v = d == 0 ? 59 : static_cast<int>((HUM_RANGE - d) * 0.3);
    const bool plays = effectPlaying(engineSound(), m_humSound);
    // Changing the volume means stopping the hum and starting it anew, so small changes within the
    // hysteresis are ignored; otherwise it would stutter at every step.
    if (v > m_humVolume + HUM_HYSTERESIS || v < m_humVolume - HUM_HYSTERESIS) {
        m_humVolume = static_cast<std::uint8_t>(v);
        if (plays) stopEffect(engineSound(), m_humSound);
        m_humSound = playEffect(engineSound(), MACHINE_SOUNDS[best], static_cast<std::uint8_t>(v));
    } else if (plays) {
        if (v == 0) {
            stopEffect(engineSound(), m_humSound);
            m_humVolume = 0;
        }
    } else if (v > 0) {
        // Reached when the volume has hardly changed but the sound has run out, so a player
        // standing still goes on hearing the hum.
        m_humSound = playEffect(engineSound(), MACHINE_SOUNDS[best], static_cast<std::uint8_t>(v));
    } else {
        m_humVolume = 0;
    }
}

bool FactoryLevel::isKlomperNearNPC(const CVActor* character) const
{
    if (!character || !the.player) return false;
    const int k = fx::toPixels(the.player->getAbsPosition().x.raw());
    const int x = fx::toPixels(character->getAbsPosition().x.raw());
    // Distance is measured along x alone, and both ends are open: a mascot at 300 is near for 251
    // to 349 and not at 250 or 350.
    return x - 50 < k && k < x + 50;
}

void FactoryLevel::playNubboReminder(CVActor* nubbo)
{
    static const vo::VoiceLine<vo::voice::Nubbo>* const lines[5] = {nullptr, &vo::Factory_Nubbo_ClickableReminder_1,
                                                                    &vo::Factory_Nubbo_ClickableReminder_2,
                                                                    &vo::Factory_LAL_Nubbo_Reminder, nullptr};
    // Two of the five slots are null, so on average two reminders in five are silent. The caller
    // resets the counter either way.
    if (const vo::VoiceLine<vo::voice::Nubbo>* line = lines[std::rand() % 5]) say(Cast{nubbo}, *line);
}

void FactoryLevel::playFennetReminder(CVActor* fennet)
{
    static const vo::VoiceLine<vo::voice::Fennet>* const lines[5] = {nullptr, &vo::Factory_Fennet_ClickableReminder_1,
                                                                     &vo::Factory_Fennet_ClickableReminder_2,
                                                                     &vo::Factory_LAL_Fennet_Reminder, nullptr};
    if (const vo::VoiceLine<vo::voice::Fennet>* line = lines[std::rand() % 5]) say(Cast{fennet}, *line);
}

void FactoryLevel::letCompanionTakeTouches(bool take)
{
    if (Klomper* klomper = companion()) klomper->setFlag(dslib::Object::FLAG_TOUCHABLE, take);
}

void FactoryLevel::closePopUps()
{
    // Hides the parts of either prompt; the back button is enabled separately because only the
    // exit prompt disables it, and the "not now" answer therefore skips this function.
    handleVaultrixPrompt(false);
    setHudBackEnabled(true);
}

void FactoryLevel::receive(const dslib::Event<dslib::ButtonEvent>& event)
{
    const dslib::ButtonEvent& e = event.getData();
    using S = dslib::ButtonState;
    // Acts on the press itself: a button held down reports DOWN after DOWN and is ignored, as is
    // one that was disabled just before.
    if (e.state != S::DOWN || e.previous == S::DOWN || e.previous == S::DISABLED_UP || e.previous == S::DISABLED_DOWN)
        return;
    CVActor* bront = getNPCInstance(Bront::CLASS_ID, "Bront");
    switch (e.id) {
    case PROMPT_GO:
        // A second press during the transition would ask for another state change, so it is
        // dropped.
        if (stateChangeInProgress() || !the.game) return;
        if (the.cutscene) the.cutscene->terminate();
        if (bront) bront->setState(0);
        playEffect(engineSound(), MENU_SELECT_SFX);
        the.game->setGameState(stateid::Vaultrix,
                               boost::make_shared<MinigameStateParameters>(false, false, false, false, false), true);
        break;
    case PROMPT_NOT_NOW:
        // Cuts off the lines the prompt queued. This has to come before Bront's answer below, or
        // the answer would be thrown away with them.
        if (the.cutscene) the.cutscene->terminate();
        if (Klomper* klomper = companion()) klomper->setState(0);
        playEffect(engineSound(), BACK_SFX);
        handleVaultrixPrompt(false);
        say(Cast{bront}, vo::Factory_LAL_Bront_NotNow);
        break;
    case EXIT_LEAVE:
        if (stateChangeInProgress() || !the.game) return;
        playEffect(engineSound(), MENU_SELECT_SFX);
        the.game->setGameState(stateid::JsonMenu, boost::make_shared<JSONMenuStateParameters>(0, 0, 0, 0), true);
        break;
    case EXIT_STAY:
        queueVoice(engineSound(), vo::fx::h_KROM_BackSfx_6, true);
        closePopUps();
        break;
    default: break;
    }
}

// ---- scenes -----------------------------------------------------------------

FactoryLevel::EntryScene FactoryLevel::chooseEntryScene(int* progressRecord) const
{
    // Only PROGRESS writes a real index over this, so a caller may use the record for that result
    // alone.
    if (progressRecord) *progressRecord = -1;
    const save::Save& save = *the.save;
    const bool failed = m_lastStateInfo == MainGameStateParameters::LastStateInfo(6);
    const bool passed = m_lastStateInfo == MainGameStateParameters::LastStateInfo(8);
    // The order of these tests is the priority of the scenes: intro, movement tutorial, closing,
    // progress, and last the plain remarks on the last round. Success or failure is combined only
    // with the movement tutorial and is otherwise heard when nothing bigger is due.
    if (shouldQueueIntroCutscene()) return EntryScene::INTRO;
    if (!save.isMovementTutorialComplete())
        return failed   ? EntryScene::TRY_AGAIN_THEN_MOVEMENT
               : passed ? EntryScene::SUCCESS_THEN_MOVEMENT
                        : EntryScene::MOVEMENT;
    // The closing is due once the level has risen above the one recorded as original, or all
    // letters are mastered, and it plays until the save marks it complete.
    if (!save.isEndCutsceneComplete() &&
        (save.getOriginalAssemblyLineLevel() < save.getAssemblyLineLevel() || save.hasPlayerMasteredAssemblyLine()))
        return EntryScene::CLOSING;
    const unsigned cur = save.getCurAssemblyLineLetterIdx();
    const unsigned high = save.getHighestLevelProgressCutsceneHasBeenPlayedFor();
    if (cur > high) {
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t at = s_cutsceneProgressionData[i].letterIndex;
            // With the mark at 0 and the current letter at 12, the record at 5 is taken because it
            // comes first. The completion callback then sets the mark to 12, so the record at 10
            // is passed over for good.
            if (at <= cur && at > high) {
                if (progressRecord) *progressRecord = i;
                return EntryScene::PROGRESS;
            }
        }
    }
    return failed ? EntryScene::TRY_AGAIN : passed ? EntryScene::SUCCESS : EntryScene::NONE;
}

void FactoryLevel::checkForAndStartProgressCutscene()
{
    // chooseEntryScene reads the save without testing it, so this guard must stay in front of the
    // call.
    if (!the.save) return;
    int record = -1;
    switch (chooseEntryScene(&record)) {
    case EntryScene::INTRO: queueIntroCutscene(); break;
    case EntryScene::TRY_AGAIN_THEN_MOVEMENT:
        queueLALTryAgainCutscene();
        queueMovementTutorialCutscene();
        break;
    case EntryScene::SUCCESS_THEN_MOVEMENT:
        queueLALSuccessCutscene();
        queueMovementTutorialCutscene();
        break;
    case EntryScene::MOVEMENT: queueMovementTutorialCutscene(); break;
    case EntryScene::CLOSING: queueClosingCutscene(); break;
    case EntryScene::TRY_AGAIN: queueLALTryAgainCutscene(); break;
    case EntryScene::SUCCESS: queueLALSuccessCutscene(); break;
    case EntryScene::NONE: break;
    case EntryScene::PROGRESS: {
        const ProgressScene& scene = s_cutsceneProgressionData[record];
        Klomper* klomper = companion();
        CVActor* mascot = getNPCInstance(scene.classId, scene.instanceName);
        // The script gets the companion first and the mascot second, leaving out whichever is
        // missing.
        std::vector<CVActor*> actors;
        if (klomper) actors.push_back(klomper);
        if (mascot) actors.push_back(mascot);
        if (klomper && mascot)
            the.player->setPosition(mascot->getAbsPosition() + pixelPoint(KLOMPER_OFFSET_WHEN_NEXT_TO_NPC_X, 0));
        // The script reports its end through ms_completeCallback, which moves the saved mark so
        // that the scene is not chosen again.
        scene.script(actors);
        if (klomper) {
            // update hides the burst when its animation is over, so nothing here has to.
            m_confetti.setVisible(true);
            m_confetti.setPosition(klomper->getAbsPosition());
            m_confetti.playAnim(false, false);
        }
        break;
    }
    }
}

bool FactoryLevel::shouldQueueIntroCutscene() const
{
    if (!the.save) return false;
    const save::Save& save = *the.save;
    if (save.getOriginalAssemblyLineLevel() != save.getAssemblyLineLevel()) return false;
    // Level 1 has its own tutorial flag and all other levels share the second one. The answer
    // stays true until that flag is set, and update relies on this to recognise the intro while it
    // plays.
    return save.getAssemblyLineLevel() == 1 ? !save.isStrokebyTutorialComplete() : !save.isPinwhirlTutorialComplete();
}

void FactoryLevel::playWelcomeBackCutscene()
{
    // Spoken only on arrival with code 0, and only to players who already know the machine; other
    // codes have entry scenes of their own.
    if (m_lastStateInfo != MainGameStateParameters::LastStateInfo(0) || !the.save ||
        !the.save->isVaultrixTutorialComplete())
        return;
    say(m_bront, (std::rand() & 1) ? vo::plain(vo::Factory_Bront_Greeting_1) : vo::Factory_Bront_Greeting_2);
}

void FactoryLevel::queueIntroCutscene()
{
    if (the.player) the.player->disableMovement();
    setHudBackEnabled(false);
    shieldHub();
    if (!m_bront) return;
    // Lifts Bront above the shield and slips the cover just beneath him. From his spawn priority
    // of 50 he goes to 52 and the cover to 51, so he alone of the mascots can still be touched.
    const int p = m_bront->getPriority();
    m_bront->setPriority(p + 2);
    m_cover.setPriority(p + 1);
    say(m_bront, vo::Factory_Bront_Tut_1);
    say(m_bront, vo::Factory_Bront_Tut_2);
    say(m_bront, vo::Factory_Bront_Tut_3);
    m_stylus.setPosition(m_bront->getAbsPosition() - pixelPoint(0, 75));
    // The pointer goes on looping above him until his touch hides it in update.
    m_stylusHandle.playAnimLooping("");
}

void FactoryLevel::queueMovementTutorialCutscene()
{
    if (the.player) the.player->disableMovement();
    setHudBackEnabled(false);
    shieldHub();
    // The start is taken once, so both targets are measured from it and not from where the first
    // walk ends. From 400 the player walks left to 350, then right to 425.
    const dslib::basic_sVector<int> p = the.player ? the.player->getAbsPosition() : dslib::basic_sVector<int>();
    say(m_bront, vo::Factory_Bront_Free_Tut_1);
    say(m_bront, vo::Factory_Bront_Free_Tut_16);
    ics::Cutscene* cutscene = the.cutscene;
    if (!cutscene) return;
    // Queues one walk: arm the idle hints, allow movement until the done test holds, then stop the
    // player again so that the next line is heard standing still.
    auto walk = [&](int dx, bool (*done)(void*)) {
        m_stylusHandle.setPosition(p + pixelPoint(dx, -25));
        m_stylusHandle.show();
        cutscene->callback(&checkForInactivity, nullptr, nullptr);
        cutscene->callback(&enableMovementCallback, this, done);
        cutscene->callback(&disableMovementCallback, nullptr, nullptr);
        m_stylusHandle.hide();
    };
    walk(-50, &doneMovingLeftCallBack);
    say(m_bront, vo::Factory_Bront_Free_Tut_17);
    walk(25, &doneMovingRightCallBack);
    say(m_bront, vo::Factory_Bront_Free_Tut_18);
    cutscene->callback(&endMovementTutorialCallback, this, nullptr);
}

void FactoryLevel::queueClosingCutscene()
{
    Player::logTrackingAchievement(47);
    // Either host may be absent from the level data, so each use below is tested or goes through
    // Cast.
    CVActor* fennet = m_hosts[AT_PINWHIRL].mascot;
    CVActor* nubbo = m_hosts[AT_VAULTRIX].mascot;
    Klomper* klomper = companion();
    if (m_bront) {
        if (fennet) fennet->setPosition(m_bront->getPosition() - pixelPoint(1400, 0));
        if (nubbo) nubbo->setPosition(m_bront->getPosition() + pixelPoint(120, 0));
    }
    setHudBackEnabled(false);
    ics::Cutscene* cutscene = the.cutscene;
    if (!cutscene) return;
    cutscene->begin();
    say(m_bront, vo::End_Bront_1);
    // The cast finds the speaker by the voice of each line, so one object serves both hosts.
    const Cast hosts{fennet, nubbo};
    say(hosts, vo::End_Fennet_2);
    say(hosts, vo::End_Nubbo_3);
    if (klomper) {
        klomper->act(9, ics::WAIT);
        say(klomper, vo::End_Klom_4, 6);
        say(klomper, vo::End_Klom_5, 6);
        klomper->act(10, ics::WAIT);
    }
    say(m_bront, vo::End_Bront_6, 6);
    say(klomper, vo::End_Klom_7, 6);
    say(klomper, vo::End_Klom_8, 6);
    cutscene->delay(20);
    // The last line is shared: both hosts are set to speak along before Bront's line is queued,
    // and these calls must stay in front of it.
    if (fennet) fennet->sayWithNext(6);
    if (nubbo) nubbo->sayWithNext(6);
    say(m_bront, vo::End_NubboFennetBront_9, 6, 0);
    // This scene never enables the back button again, because its last callback leaves for the
    // menu.
    cutscene->callback(&endClosingCutsceneCallback, nullptr, nullptr);
}

void FactoryLevel::queueLALSuccessCutscene()
{
    Klomper* klomper = companion();
    say(m_bront, vo::LAL_Return_Bront_1);
    static const vo::VoiceLine<vo::voice::Klom> second[3] = {vo::Return_Klom_2_A, vo::LAL_Return_Klom_2_B,
                                                             vo::LAL_Return_Klom_2_C};
    static const vo::VoiceLine<vo::voice::Klom> third[3] = {vo::LAL_Return_Klom_3_A, vo::LAL_Return_Klom_3_B,
                                                            vo::LAL_Return_Klom_3_C};
    // The two answers are drawn independently, which gives nine possible exchanges from six lines.
    say(klomper, second[std::rand() % 3]);
    say(klomper, third[std::rand() % 3]);
}

void FactoryLevel::queueLALTryAgainCutscene()
{
    static const vo::VoiceLine<vo::voice::Bront> lines[3] = {
        vo::Factory_LAL_Bront_TryAgain, vo::Factory_LAL_Bront_TryAgain_2, vo::Factory_LAL_Bront_TryAgain_3};
    say(m_bront, lines[std::rand() % 3]);
}

void FactoryLevel::starMeterProgressCutscene()
{
    setupAndShowCoverPixel();
    setHudBackEnabled(false);
    if (m_hud) m_hud->playMeterBounce(true);
    // Set before the early return below, so that update does not try again on every frame when
    // there is no cutscene.
    m_starMeterSceneStarted = true;
    // The scene can break in at any moment, so running steps and speech are cleared before it
    // begins.
    if (the.cutscene) the.cutscene->terminate();
    if (dslib::BrontSound* sound = engineSound()) sound->stopVO();
    if (!the.cutscene) return;
    the.cutscene->begin();
    Klomper* klomper = companion();
    say(klomper, vo::h_KLM_WhoaDdYSThtBrntSdIfMtrGtsF_5);
    say(klomper, vo::h_KLM_AndHSdAllIHvTDIsExplrArn_3);
    say(klomper, vo::h_KLM_YoullHlpMFllMyLttrMtrUpR_4);
    the.cutscene->callback(&starMeterProgressCutsceneCallback, this, nullptr);
}

void FactoryLevel::queueDedaveCutscene()
{
    ics::Cutscene* cutscene = the.cutscene;
    if (!cutscene) {
        // With no scene to play it counts as ended at once; otherwise updateFullMeter would wait
        // for ever with the input switched off.
        m_rewardSceneEnded = true;
        return;
    }
    cutscene->begin();
    // The first step sends the meter's contents towards the companion, so the HUD is already
    // emptying when it speaks.
    cutscene->callback(&dedaveStarToKlomper, this, nullptr);
    Klomper* klomper = companion();
    say(klomper, klomperDedaveVO[std::rand() % 6]);
    say(klomper, vo::LAL_Return_Klom_3_B);
    if (klomper) klomper->act(9, ics::WAIT);
    cutscene->callback(&endDedaveCutsceneCallback, this, nullptr);
}

// Opens the assembly line prompt, or closes whichever pop-up is open. Closing gives back movement,
// the view and the companion's touches; opening takes them away in the same call, so the two
// halves must stay in step.
void FactoryLevel::handleVaultrixPrompt(bool show)
{
    if (!show) {
        if (the.player) the.player->enableMovement();
        for (dslib::Object* object : std::initializer_list<dslib::Object*>{m_popUpPanel, m_exitLabel, m_popUpLetter,
                                                                           m_confirmButton, m_cancelButton})
            object->setVisible(false);
        m_cover.setVisible(false);
        letCompanionTakeTouches(true);
        return;
    }
    if (the.player) the.player->disableMovement();
    // Comes before the lines queued below, which it would otherwise cut off.
    if (the.cutscene) the.cutscene->terminate();
    queueVoice(engineSound(), vo::fx::h_KROM_MenuSelectSfx_6, true);
    shieldHub();
    const bool mastered = the.save && the.save->hasPlayerMasteredAssemblyLine();
    const char* panel =
        the.save && the.save->getAssemblyLineLevel() == 0 ? "ui/panels/letters_PopUp1" : "ui/panels/letters_PopUp2";
    m_confirmButton->setPosition(pixelPoint(dslib::LCD_WIDTH_HALF + 65, dslib::LCD_HEIGHT_HALF + 43));
    // The exit prompt may have used the buttons last. Without the ids being set again, confirming
    // here would leave for the menu.
    m_confirmButton->setId(PROMPT_GO);
    m_cancelButton->setPosition(pixelPoint(dslib::LCD_WIDTH_HALF + 15, dslib::LCD_HEIGHT_HALF + 43));
    m_cancelButton->setId(PROMPT_NOT_NOW);
    m_popUpPanel->setResource(panel, true);
    for (dslib::Object* object :
         std::initializer_list<dslib::Object*>{m_popUpPanel, m_popUpLetter, m_confirmButton, m_cancelButton})
        object->setVisible(true);
    m_exitLabel->setVisible(false);
    letCompanionTakeTouches(false);
    // The two lines have different types, so one goes through vo::plain to give the conditional a
    // common type.
    say(m_bront, mastered ? vo::plain(vo::Factory_LAL_Bront_Practice) : vo::Factory_LAL_Bront_Initial);
    // The save may have moved on since the level was built, so the letter is read again. A
    // practice letter is kept as the constructor chose it.
    if (!mastered) m_currentLetter = static_cast<std::int32_t>(assemblyLineLetter());
    say(m_bront, vo::letterLine<vo::voice::Bront>(static_cast<std::uint32_t>(m_currentLetter), 0));
    say(companion(), vo::Global_Klom_OhBoy);
}

// ---- callbacks --------------------------------------------------------------

void FactoryLevel::checkForInactivity(void*)
{
    ms_checkForInactivity = true;
    // Idle time gathered while Bront was talking must not count, or the hint would come at the
    // very start of the walk.
    if (the.player) the.player->resetInactiveTime();
}

void FactoryLevel::enableMovementCallback(void* data)
{
    if (the.player) the.player->enableMovement();
    // The target is read from the pointer sprite when this step runs, so what the player is shown
    // and what the done tests compare are one place.
    if (auto* level = static_cast<FactoryLevel*>(data))
        level->m_tutorialTargetX = fx::toPixels(level->m_stylus.getAbsPosition().x.raw());
}

void FactoryLevel::disableMovementCallback(void*)
{
    if (the.player) the.player->disableMovement();
}

bool FactoryLevel::doneMovingLeftCallBack(void* data)
{
    auto* level = static_cast<FactoryLevel*>(data);
    // With nothing to test the step counts as done, so the scene cannot hang on it.
    if (!level || !the.player) return true;
    const int t = fx::toPixels(the.player->getWorldTouchPos().x.raw());
    const int p = fx::toPixels(the.player->getAbsPosition().x.raw());
    // Asked again on each poll: a touch to the right of the player, or the right of the pad, stops
    // movement, so only leftward steps get through.
    if (t > p || the.player->isDPadRightTouched())
        the.player->disableMovement();
    else
        the.player->enableMovement();
    // With the target at 350, position 351 is not yet there and 350 is. Arriving also turns the
    // idle hints off until the next walk arms them.
    if (level->m_tutorialTargetX < p) return false;
    ms_checkForInactivity = false;
    return true;
}

bool FactoryLevel::doneMovingRightCallBack(void* data)
{
    auto* level = static_cast<FactoryLevel*>(data);
    if (!level || !the.player) return true;
    const int t = fx::toPixels(the.player->getWorldTouchPos().x.raw());
    const int p = fx::toPixels(the.player->getAbsPosition().x.raw());
    // The mirror of the left walk: movement is allowed only for a touch to the right or the right
    // of the pad, and a touch exactly on the player now counts as standing still.
    if (t > p || the.player->isDPadRightTouched())
        the.player->enableMovement();
    else
        the.player->disableMovement();
    // With the target at 425 the walk is done at 425 or beyond.
    if (level->m_tutorialTargetX > p) return false;
    ms_checkForInactivity = false;
    return true;
}

void FactoryLevel::endMovementTutorialCallback(void* data)
{
    auto* level = static_cast<FactoryLevel*>(data);
    if (level) {
        level->m_cover.setVisible(false);
        level->setHudBackEnabled(true);
    }
    if (the.player) the.player->enableMovement();
    // From now on chooseEntryScene passes over the tutorial and can reach the closing and progress
    // scenes.
    if (the.save) the.save->setMovementTutorialComplete();
}

void FactoryLevel::starMeterProgressCutsceneCallback(void* data)
{
    // Recorded before the level is tested, so the scene does not come back even if no level was
    // passed in.
    if (the.save) the.save->setStarMeterIncreaseTutorialComplete();
    auto* level = static_cast<FactoryLevel*>(data);
    if (!level) return;
    if (level->m_hud) level->m_hud->stopMeterBounce();
    level->setHudBackEnabled(true);
    level->m_cover.setVisible(false);
}

void FactoryLevel::dedaveStarToKlomper(void* data)
{
    auto* level = static_cast<FactoryLevel*>(data);
    if (!level || !level->m_hud || !the.player) return;
    dslib::basic_sVector<int> corner;
    if (the.camera2D) corner = the.camera2D->m_topLeft;
    const dslib::basic_sVector<int> k = the.player->getAbsPosition();
    // The HUD works in screen positions, so the camera's corner is taken off the world position,
    // with a shift of 10 pixels right and 7 up. A player at x 300 with the corner at 200 gives
    // 110.
    level->m_hud->setShouldEmptyMeter(
        dslib::basic_sVector<int>::fromRaw(k.x.raw() - corner.x.raw() + fx::fromPixels(10),
                                           k.y.raw() - corner.y.raw() - fx::fromPixels(7), k.z.raw() - corner.z.raw()));
}

void FactoryLevel::endDedaveCutsceneCallback(void* data)
{
    // updateFullMeter waits for this flag before it changes the game state.
    if (auto* level = static_cast<FactoryLevel*>(data)) level->m_rewardSceneEnded = true;
}

void FactoryLevel::progressCutsceneCompleteCallback(void*)
{
    // Stores the current letter and not the threshold of the record played: a scene due at 10 and
    // seen at 12 stores 12.
    if (the.save) the.save->setHighestLevelProgressCutsceneHasBeenPlayedFor(the.save->getCurAssemblyLineLetterIdx());
}

bool FactoryLevel::isVODonePlaying(void*)
{
    return !voicePlaying(engineSound());
}

void FactoryLevel::enterLetterAssemblyLineCallback(void*)
{
    if (!the.game) return;
    // Two states are queued, the results screen and then the machine, and the call at the end
    // starts the first. The queue must be filled before that call.
    the.game->enqueueGameState(stateid::ResultsScreen,
                               boost::make_shared<MinigameStateParameters>(false, true, false, false, false), true);
    the.game->enqueueGameState(stateid::Vaultrix,
                               boost::make_shared<MinigameStateParameters>(false, false, false, false, false), true);
    the.game->setGameStateFromQueue();
}

void FactoryLevel::endClosingCutsceneCallback(void*)
{
    // Saved before the transition test, so the scene counts as seen even if another state change
    // is already under way.
    if (the.save) the.save->setEndCutsceneComplete();
    if (!the.game || the.game->getTransitionStep() != dslib::BaseGame::STEP_IDLE) return;
    the.game->setGameState(stateid::JsonMenu, boost::make_shared<JSONMenuStateParameters>(0, 0, 0, 0), true);
}

} // namespace game
