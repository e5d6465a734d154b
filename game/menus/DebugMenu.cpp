/*
 * Turns button presses and raw touches into direct edits of the save record and the player, then
 * redraws what changed. Button events arrive in receive, which picks a step method by id; the
 * toggles are not among those ids, so update polls the player's touch input and hands new presses
 * to toggleTouched. Levels are not cached here: they are read back from the save at each use,
 * while the letter and the machine live in the menu. A step changes its value first and calls
 * refreshArrows last, because the arrow ranges are worked out from the new values.
 */
#include "game/menus/DebugMenu.h"

#include <string>

#include <boost/shared_ptr.hpp>

#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/data/Strings.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/NewLabel.h"
#include "game/foundation/Globals.h"
#include "game/foundation/GlyphmillState.h"
#include "game/foundation/Letters.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/TitleSound.h"
#include "game/foundation/ics/Cutscene.h"

namespace game {

DEF_GENERIC_MENU_ID(DebugMenu);

namespace {

// The ids that receive expects from the layout's buttons, so the numbers have to agree with the
// layout data. Renumbering one here without the other sends a press to the wrong action.
enum ButtonId : unsigned {
    BACK = 0,
    LETTER_DOWN = 1,
    LETTER_UP = 2,
    ASSEMBLY_DOWN = 3,
    ASSEMBLY_UP = 4,
    FREE_PLAY_DOWN = 5,
    FREE_PLAY_UP = 6,
    SUB_DOWN = 7,
    SUB_UP = 8,
    LETTER_MODE = 9,
    SUB_MODE = 10,
    NEXT_MACHINE = 11,
    START_MACHINE = 12,
};

// Layout names indexed by the Arrow enum, so both lists must keep the same order: entry 4,
// "freePlayLeft", belongs to FREE_PLAY_LEFT. The constructor walks them up to ARROWS.
const char* const kArrowNames[] = {"letterLeft",   "letterRight",   "assemblyLevelLeft", "assemblyLevelRight",
                                   "freePlayLeft", "freePlayRight", "freePlaySubLeft",   "freePlaySubRight"};

void colour(dslib::Object* object, unsigned short value)
{
    if (object) object->setColor(value);
}

void setArt(dslib::NewSpriteObject* sprite, const std::string& name)
{
    if (sprite) sprite->setResource(name, true);
}

} // namespace

// Looks up the layout objects, builds the level tables and then calls init. A lookup that finds
// nothing, or finds an object of another class where a sprite is needed, leaves a null pointer,
// which the drawing helpers skip.
DebugMenu::DebugMenu() : dslib::GenericMenu(LAYOUT), m_wordTable(WordInfoTableID::THUMPWICK)
{
    for (unsigned a = 0; a < ARROWS; ++a)
        m_arrows[a] = getObject(kArrowNames[a]);
    auto sprite = [this](const char* name) { return dynamic_cast<dslib::NewSpriteObject*>(getObject(name)); };
    m_letter = sprite("letter");
    m_assemblyLevel = sprite("assemblyLevel");
    m_freePlayLevel = sprite("freePlayLevel");
    m_freePlaySubLevel = getObject("freePlaySubLevel");
    m_minigameName = getObject("minigameName");
    m_language = getObject("language");
    m_autoLevel = getObject("autoLevel");
    m_showMeterPoints = getObject("showMeterPoints");
    m_fullCutscene = getObject("fullCutscene");
    m_unlockAllLetters = getObject("unlockAllLetters");
    m_languageToggle = getObject("languageToggle");
    m_autoLevelToggle = getObject("autoLevelToggle");
    m_meterPointsToggle = sprite("meterPointsToggle");
    m_cutsceneToggle = sprite("cutsceneToggle");
    // The slot number is also the machine number, so numLevels can index by machine. THUMPWICK has
    // no slot here and uses m_wordTable instead.
    for (unsigned m = 0; m < 3; ++m)
        m_letterTables[m] = std::make_unique<LetterInfoTable>(static_cast<MinigamesEnum::Enum>(m));
    // Has to follow the tables: init reaches numLevels and numSubLevels through refreshArrows.
    init();
}

DebugMenu::~DebugMenu() = default;

bool DebugMenu::isA(dslib::GenericMenuID id) const
{
    return id == ID || id == GENERIC_MENU_ID;
}

// The test for THUMPWICK must come before the array access, since m_letterTables holds just three
// entries.
unsigned DebugMenu::numLevels() const
{
    return machine == MinigamesEnum::THUMPWICK ? m_wordTable.getNumLevels() : m_letterTables[machine]->getNumLevels();
}

unsigned DebugMenu::numSubLevels(unsigned lvl) const
{
    return machine == MinigamesEnum::THUMPWICK ? m_wordTable.getNumSubLevels(lvl)
                                               : m_letterTables[machine]->getNumSubLevels(lvl);
}

// Without a save record this and the two getters below report 0, so the screen can still be drawn.
unsigned DebugMenu::assemblyLevel() const
{
    return the.save ? the.save->getAssemblyLineLevel() : 0;
}

unsigned DebugMenu::level() const
{
    return the.save ? the.save->getMinigameLevel(machine) : 0;
}

unsigned DebugMenu::subLevel() const
{
    return the.save ? the.save->getMinigameSubLevel(machine) : 0;
}

// Letters 0 to 25 are capitals and 26 to 51 lower case. The first assembly level stops at 25, any
// higher one at 51.
unsigned DebugMenu::lastLetter() const
{
    return assemblyLevel() == 0 ? 25 : 51;
}

// Turns a count into a last index, capped by the labels: 20 sublevels give reach 13 and result 12,
// and 4 give 3. An empty table gives 0, because subtracting 1 from an unsigned 0 would wrap to a
// huge limit.
unsigned DebugMenu::lastSubLevel() const
{
    const unsigned count = numSubLevels(level());
    const unsigned reach = count < SUBLEVEL_LABELS ? count : SUBLEVEL_LABELS;
    return reach == 0 ? 0 : reach - 1;
}

// Acts just on a change of state, so refreshArrows can run after each step without enabling an
// enabled arrow again.
void DebugMenu::setArrow(Arrow arrow, bool enabled)
{
    dslib::Object* object = m_arrows[arrow];
    if (object && object->isEnabled() != enabled) object->setEnabled(enabled);
}

void DebugMenu::refreshArrows()
{
    // All four values are read once, so the eight decisions below rest on the same state.
    const unsigned a = assemblyLevel(), l = level(), s = subLevel(), levels = numLevels();
    setArrow(ASSEMBLY_LEFT, a > 0);
    setArrow(ASSEMBLY_RIGHT, a < 1);
    setArrow(FREE_PLAY_LEFT, l > 0);
    // Written as l + 1 < levels because levels - 1 would wrap for an empty table. With one level
    // and l at 0, both free-play arrows go off.
    setArrow(FREE_PLAY_RIGHT, l + 1 < levels);
    setArrow(LETTER_LEFT, m_letterMode && letter > 0);
    setArrow(LETTER_RIGHT, m_letterMode && letter < lastLetter());
    setArrow(SUB_LEFT, !m_letterMode && s > 0);
    setArrow(SUB_RIGHT, !m_letterMode && s < lastSubLevel());
}

// The cast gives null both for a missing object and for one that is not a label, and then nothing
// is written.
void DebugMenu::setLabelText(dslib::Object* label, const std::wstring& text)
{
    if (auto* l = dynamic_cast<dslib::NewLabel*>(label)) l->setText(text);
}

void DebugMenu::setLabel(dslib::Object* label, const char* stringId)
{
    if (!the.strings) return;
    setLabelText(label, the.strings->get(std::string_view(stringId), "GameStrings", -1));
}

void DebugMenu::showLetter()
{
    setArt(m_letter, getFullGlyphResourcePath(letter, LETTER_GLYPH_TYPE));
}

// The stored level counts from 0 and the art from 1, so level 0 shows the picture named "1" under
// NUMBER_RESOURCE_PATH.
void DebugMenu::showAssemblyLevel()
{
    setArt(m_assemblyLevel, NUMBER_RESOURCE_PATH + std::to_string(assemblyLevel() + 1));
}

void DebugMenu::showFreePlayLevel()
{
    setArt(m_freePlayLevel, getFullGlyphResourcePath(level() + 1, LEVEL_GLYPH_TYPE) + "_idle");
}

// Clamps the shown number, not the stored one: sublevel 5 shows NUM_6, while a stored 15 shows
// NUM_13, the last label. The temporary string lives until setLabel returns, so handing over its
// c_str is enough.
void DebugMenu::showSubLevel()
{
    const unsigned s = subLevel();
    setLabel(m_freePlaySubLevel,
             ("NUM_" + std::to_string((s < SUBLEVEL_LABELS ? s : SUBLEVEL_LABELS - 1) + 1)).c_str());
}

// Levels must be drawn from the save before play changes them; the arrows depend on m_letterMode,
// so that is set first. Without a player the book and auto-level marks are grey and the language
// reads US.
void DebugMenu::init()
{
    m_letterMode = false;
    colour(m_letter, GREY);
    showAssemblyLevel();
    showFreePlayLevel();
    showSubLevel();
    refreshArrows();
    const Player* player = the.player;
    if (!player || !player->m_unlockAlphabetBook) colour(m_unlockAllLetters, GREY);
    setLabelText(m_language, player && player->m_language != Language::US ? L"UK" : L"US");
    if (!player || !player->m_autoLevel) colour(m_autoLevelToggle, GREY);
}

void DebugMenu::receive(const dslib::Event<dslib::ButtonEvent>& event)
{
    const dslib::ButtonEvent& button = event.getData();
    // Reacts to the press and ignores the other button states, so one touch makes one step and one
    // sound.
    if (button.state != dslib::ButtonState::GO_DOWN) return;
    playEffect(the.brontSound, SELECT_SFX);
    switch (button.id) {
    case BACK:
        if (the.game) the.game->returnToLastGameState(true);
        break;
    case LETTER_DOWN: decrementLetter(); break;
    case LETTER_UP: incrementLetter(); break;
    case ASSEMBLY_DOWN: decrementAssemblyLevel(); break;
    case ASSEMBLY_UP: incrementAssemblyLevel(); break;
    case FREE_PLAY_DOWN: decrementFreePlayLevel(); break;
    case FREE_PLAY_UP: incrementFreePlayLevel(); break;
    case SUB_DOWN: decrementFreePlaySubLevel(); break;
    case SUB_UP: incrementFreePlaySubLevel(); break;
    case LETTER_MODE: checkLetter(); break;
    case SUB_MODE: checkFreePlaySubLevel(); break;
    case NEXT_MACHINE: cycleMinigames(); break;
    case START_MACHINE: goToMinigame(); break;
    default: break;
    }
}

// m_letterMode must be set before refreshArrows, which uses it to choose the live picker. The
// player then receives the letter already shown, not a fresh one.
void DebugMenu::enterLetterMode()
{
    m_letterMode = true;
    colour(m_freePlaySubLevel, GREY);
    colour(m_letter, WHITE);
    refreshArrows();
    if (the.player) the.player->setLetter(letter);
}

void DebugMenu::enterSubLevelMode()
{
    m_letterMode = false;
    colour(m_letter, GREY);
    colour(m_freePlaySubLevel, WHITE);
    refreshArrows();
    if (the.player) the.player->resetLetter();
}

// Decides by the player's switch rather than by m_letterMode. With no player there is no switch to
// read and letter mode is entered.
void DebugMenu::checkLetter()
{
    if (the.player && the.player->m_forceLetter)
        enterSubLevelMode();
    else
        enterLetterMode();
}

void DebugMenu::checkFreePlaySubLevel()
{
    if (the.player && the.player->m_forceLetter) enterSubLevelMode();
}

// The limit is asked for afresh because it moves with the assembly level: at letter 25 this stops
// on the first level but goes on to 26 on the second.
void DebugMenu::incrementLetter()
{
    if (letter >= lastLetter()) return;
    ++letter;
    if (the.player) the.player->setLetter(letter);
    showLetter();
    refreshArrows();
}

void DebugMenu::decrementLetter()
{
    if (letter == 0) return;
    --letter;
    if (the.player) the.player->setLetter(letter);
    showLetter();
    refreshArrows();
}

// Two assembly levels exist for this screen, 0 and 1. Raising it also lifts the letter limit from
// 25 to 51, hence the arrow refresh.
void DebugMenu::incrementAssemblyLevel()
{
    if (!the.save || assemblyLevel() >= 1) return;
    the.save->incrementAssemblyLineLevel();
    showAssemblyLevel();
    refreshArrows();
}

void DebugMenu::decrementAssemblyLevel()
{
    if (!the.save || assemblyLevel() == 0) return;
    the.save->decrementAssemblyLineLevel();
    showAssemblyLevel();
    // Lower case exists only on the second level: the letter becomes its capital.
    if (letter > 25) {
        // Lower case lies 26 above its capital, so letter 30 becomes 4. Left alone, it would stand
        // beyond the new limit of 25.
        letter -= 26;
        showLetter();
        // Passed on just while a letter is forced, so that sublevel mode does not hand the player
        // a letter.
        if (the.player && the.player->m_forceLetter) the.player->setLetter(letter);
    }
    refreshArrows();
}

void DebugMenu::incrementFreePlayLevel()
{
    if (!the.save || level() + 1 >= numLevels()) return;
    the.save->incrementMinigameLevel(machine);
    showFreePlayLevel();
    // Sublevels belong to a level and their number can differ between levels, so the old one is
    // dropped. This comes before refreshArrows, which would otherwise judge the sublevel arrows by
    // the old value.
    the.save->resetMinigameSublevel(machine);
    setLabel(m_freePlaySubLevel, "NUM_1");
    refreshArrows();
}

// Makes no range test of its own: at level 0 refreshArrows has the left arrow disabled.
void DebugMenu::decrementFreePlayLevel()
{
    if (!the.save) return;
    the.save->decrementMinigameLevel(machine);
    showFreePlayLevel();
    the.save->resetMinigameSublevel(machine);
    setLabel(m_freePlaySubLevel, "NUM_1");
    refreshArrows();
}

void DebugMenu::incrementFreePlaySubLevel()
{
    if (!the.save || subLevel() >= lastSubLevel()) return;
    the.save->incrementMinigameSublevel(machine);
    showSubLevel();
    refreshArrows();
}

void DebugMenu::decrementFreePlaySubLevel()
{
    if (!the.save) return;
    the.save->decrementMinigameSublevel(machine);
    showSubLevel();
    refreshArrows();
}

void DebugMenu::cycleMinigames()
{
    // Wraps round: from the last of the four machines, 3, (3 + 1) % 4 leads back to 0. The save is
    // not changed; the calls below show the levels it holds for the new machine.
    machine = static_cast<MinigamesEnum::Enum>((machine + 1) % MinigamesEnum::COUNT);
    setLabel(m_minigameName, MinigameLabels[machine]);
    showFreePlayLevel();
    showSubLevel();
    refreshArrows();
}

void DebugMenu::goToMinigame()
{
    // Indexed by machine, so the order must match the enum and MinigameLabels. It holds addresses,
    // so the id is read when the machine is started.
    static const dslib::GameStateID* const states[MinigamesEnum::COUNT] = {&stateid::Vaultrix, &stateid::Pinwhirl,
                                                                           &stateid::Strokeby, &stateid::Thumpwick};
    if (!the.game) return;
    the.game->setGameState(*states[machine],
                           boost::shared_ptr<MinigameStateParameters>(new MinigameStateParameters(true, false)), true);
}

// The five areas are tested one by one, so overlapping areas would all react to one touch. The
// first three need a player; the last two keep their state in the menu and flip without one.
void DebugMenu::toggleTouched(const dslib::InputEvent& input)
{
    // A missing area is never hit, which is why the branches below use their toggle sprite without
    // another null test.
    const auto hit = [&input](const dslib::Object* area) {
        return area && area->getAbsBoundingBox().contains(input.getTouchPos());
    };
    Player* player = the.player;
    if (hit(m_unlockAllLetters) && player) {
        const bool on = !player->m_unlockAlphabetBook;
        player->unlockAlphabetBook(on);
        colour(m_unlockAllLetters, on ? WHITE : GREY);
    }
    if (hit(m_languageToggle) && player) {
        // US turns to UK, and any other setting turns back to US.
        const bool uk = player->m_language == Language::US;
        player->setLanguage(uk ? Language::UK : Language::US);
        setLabelText(m_language, uk ? L"UK" : L"US");
    }
    if (hit(m_autoLevelToggle) && player) {
        const bool on = !player->m_autoLevel;
        player->setAutoLevel(on);
        colour(m_autoLevelToggle, on ? WHITE : GREY);
        setLabel(m_autoLevel, on ? "AUTO_LEVEL_ON" : "AUTO_LEVEL_OFF");
    }
    if (hit(m_meterPointsToggle)) {
        pointsShown = !pointsShown;
        if (player) player->setShowMeterPoints(pointsShown);
        if (pointsShown) {
            m_meterPointsToggle->playAnim(true, false);
        } else {
            m_meterPointsToggle->stopAnim();
            // Puts the sprite on its first frame as the resting picture for the off state.
            m_meterPointsToggle->setFrame(0);
        }
        setLabel(m_showMeterPoints, pointsShown ? "SHOW_POINTS_ON" : "SHOW_POINTS_OFF");
    }
    if (hit(m_cutsceneToggle)) {
        fullCutscenes = !fullCutscenes;
        // The menu starts with full cutscenes, so the first touch sends SHORT_CUTSCENES, 2, and
        // the second FULL_CUTSCENES, 2000.
        if (the.cutscene) the.cutscene->setCutsceneLength(fullCutscenes ? FULL_CUTSCENES : SHORT_CUTSCENES);
        setLabel(m_fullCutscene, fullCutscenes ? "FULL_CUTSCENES" : "SHORT_CUTSCENES");
        // The new art goes in before playAnim, so that the animation started is the one just
        // chosen.
        m_cutsceneToggle->setResource(fullCutscenes ? TALKING_KLOMPER_PATH : IDLE_KLOMPER_PATH, true);
        m_cutsceneToggle->playAnim(true, false);
    }
}

void DebugMenu::update()
{
    dslib::GenericMenu::update();
    if (the.player && the.player->m_input.isNewPress()) toggleTouched(the.player->m_input);
}

// The menu member is built before this body runs, so its layout is loaded and init is done when
// the screens are set up.
DebugMenuState::DebugMenuState()
{
    setUpTitleScreens(GlyphmillState::TITLE_CAMERA);
}

DebugMenuState::~DebugMenuState() = default;

void DebugMenuState::update()
{
    dslib::GameState::update();
    menu.update();
}

} // namespace game
