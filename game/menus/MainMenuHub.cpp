#include "game/menus/MainMenuHub.h"

#include <algorithm>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/core/Sound.h"
#include "dslib/core/StringUtils.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/data/Strings.h"
#include "dslib/render/Screens.h"
#include "dslib/scene/BatchTransition.h"
#include "dslib/scene/effects/FadeEffects.h"
#include "dslib/scene/effects/ScaleRotateEffects.h"
#include "dslib/ui/NewLabel.h"
#include "dslib/ui/NewPanel.h"
#include "dslib/world/SlidingObjectController.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/MenuAssetSelector.h"
#include "game/foundation/Pixels.h"
#include "game/foundation/Player.h"
#include "game/foundation/SoundLevels.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/TitleSound.h"
#include "game/foundation/ics/Cutscene.h"
#include "port/Display.h"
#include "title/CPlayerProfile.h"
#include "title/CSystem.h"
#include <vo/Lines.h>

namespace game {

DEF_MENU_HUB_ID(MainMenuHub);

namespace {

// Flags a layout object loses when it stops taking touches.
constexpr std::uint32_t TOUCH_FLAGS = dslib::Object::FLAG_TOUCHABLE | dslib::Object::FLAG_TOUCHING |
                                      dslib::Object::FLAG_WAS_TOUCHING | dslib::Object::FLAG_DRAG_CANDIDATE |
                                      dslib::Object::FLAG_DRAGGING;

constexpr const char* TITLE_BUTTONS[] = {"btnStart", "button_badges", "button_micromods", "button_credits",
                                         "button_debug"};

// The pop-up and the cover stand above every menu object and draw through
// the screen's own camera.
constexpr int COVER_PRIORITY = 499;
constexpr int POPUP_PRIORITY = 500;
constexpr int POPUP_CONTENT_PRIORITY = 501;
constexpr int POPUP_CAMERA = 0;

// The drop-in of a menu's buttons and panels: 20 frames each, 50 pixels
// beyond the screen edge, each after a random 10-14 frame delay.
constexpr unsigned TRANSITION_FRAMES = 20;
constexpr unsigned TRANSITION_MARGIN = 50;
constexpr unsigned TRANSITION_MAX_DELAY = 15;
constexpr unsigned TRANSITION_MIN_DELAY = 10;
constexpr unsigned ENTER_FROM_ABOVE = dslib::BatchTransition::FLAG_ABOVE;

constexpr unsigned BUTTON_TYPE = dslib::NewButton::CLASS_ID;
constexpr unsigned PANEL_TYPE = dslib::NewPanel::CLASS_ID;
constexpr unsigned LABEL_TYPE = dslib::NewLabel::CLASS_ID;

// The sound the leaving menu asks of the numbered sound layer.
constexpr int LEAVE_SOUND = 96;

dslib::ResourceRef<dslib::ResourceData, 0> resource(const char* name)
{
    dslib::ResourceManager* resources = the.resourceManager;
    return resources ? resources->get(name) : dslib::ResourceRef<dslib::ResourceData, 0>();
}

dslib::Object* mainScreen()
{
    return the.screens ? the.screens->getTopRoot() : nullptr;
}

void addToMainScreen(dslib::Object* object)
{
    if (dslib::Object* screen = mainScreen()) screen->add(object);
}

void playSelect()
{
    playEffect(the.brontSound, MainMenuHub::SELECT_SFX);
}

// A press, not a release nor a look change of a disabled button.
bool isPress(const dslib::ButtonEvent& event)
{
    using dslib::ButtonState;
    return event.state == ButtonState::DOWN && event.previous != ButtonState::DOWN &&
           event.previous != ButtonState::DISABLED_UP && event.previous != ButtonState::DISABLED_DOWN;
}

void switchTo(dslib::GameStateID id)
{
    if (dslib::BaseGame* game = the.baseGame) game->setGameState(id, {}, true);
}

} // namespace

MainMenuHub::MainMenuHub(unsigned initialMenu, unsigned flag)
    : m_flag(flag != 0), m_inDirection(ENTER_FROM_ABOVE), m_cover(resource(COVER_PIXEL_RESOURCE))
{
    // The cover belongs to the hub, never to the tree it is shown in.
    m_cover.setFlag(dslib::Object::FLAG_OWNED, false);
    addMenu(new dslib::MenuMetaInfo(MENU_TITLE, MenuAssetSelector::getMenuAssetName(MENU_ASSET_TITLE)));
    addMenu(new dslib::MenuMetaInfo(MENU_DEBUG, "DebugMenu"));
    addMenu(new dslib::MenuMetaInfo(MENU_OPTIONS, "Options"));
    changeToMenu(initialMenu);
    if (the.input) the.input->disable(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH);
    m_slidingController = std::make_unique<dslib::SlidingObjectController>(8);
    if (the.baseGame) the.baseGame->clearGameStateQueue();
    if (the.player) the.player->resetInactiveTime();
}

MainMenuHub::~MainMenuHub()
{
    m_tracker = nullptr;
    m_slidingController.reset();
    if (the.cutscene) the.cutscene->terminate();
    if (m_confirmButton) m_confirmButton->unsubscribe(this);
    if (m_cancelButton) m_cancelButton->unsubscribe(this);
    // The menu goes before the cover, so nothing the menu tears down still
    // points at it.
    delete m_currentMenu;
    m_currentMenu = nullptr;
}

unsigned MainMenuHub::handleInput(const dslib::Event<dslib::InputEvent>& event)
{
    if (m_slidingController) m_slidingController->touchInput(event);
    return getCurrentMenuId();
}

void MainMenuHub::evalButtonPress(const dslib::Event<dslib::ButtonEvent>& event, unsigned menuId)
{
    if (!isTransitionFinished()) return;
    switch (menuId) {
    case MENU_TITLE: evalTitleMenu(event.getData()); break;
    case MENU_OPTIONS: evalOptionsMenu(event.getData()); break;
    default: break; // the micromods, badges and debug hub menus answer nothing
    }
}

void MainMenuHub::evalTitleMenu(const dslib::ButtonEvent& event)
{
    if (!isPress(event)) return;
    playSelect();
    ics::Cutscene* cutscene = the.cutscene;
    auto narrateThen = [this, cutscene](auto voice, const auto& line, void (*then)(void*)) {
        if (the.brontSound) the.brontSound->stopVO();
        disableAllTheThings();
        if (!cutscene) return;
        cutscene->begin();
        cutscene->dialog(voice, line, ics::WAIT, NARRATION_DELAY);
        cutscene->callback(then, nullptr, nullptr);
    };
    switch (event.id) {
    case BUTTON_START:
        if (dslib::BaseGame* game = the.baseGame)
            game->setGameState(stateid::MainGame,
                               boost::shared_ptr<MainGameStateParameters>(
                                   new MainGameStateParameters(MainGameStateParameters::FROM_MAIN_MENU)),
                               true);
        disableAllTheThings();
        break;
    case BUTTON_BADGES: narrateThen(vo::voice::Nar{}, vo::Start_Nar_Badges, &endBadgeVOCallback); break;
    case BUTTON_OPTIONS:
        if (getCurrentMenuId() == MENU_OPTIONS) break;
        if (cutscene) cutscene->dialog(vo::Start_Nar_Options, ics::WAIT, NARRATION_DELAY);
        changeToMenu(MENU_OPTIONS);
        break;
    case BUTTON_MICROMODS: narrateThen(vo::voice::Nar{}, vo::Start_Nar_Micromods, &endMicromodsVOCallback); break;
    case BUTTON_DEBUG: switchTo(stateid::DebugMenu); break;
    case BUTTON_CREDITS: narrateThen(vo::voice::Klom{}, vo::Credits_Klomper_People, &endCreditsVOCallback); break;
    default: break;
    }
}

void MainMenuHub::evalOptionsMenu(const dslib::ButtonEvent& event)
{
    // The options menu sets the music's and the voices' loudness, each a step
    // at a time; the level holds at once (the music plays on at it, a voice
    // says it) and is kept for the next launch. Back leads to the title menu.
    if (!isPress(event)) return;
    if (event.id == OPTIONS_BUTTON_BACK) {
        leaveOptionsMenu();
        return;
    }
    // The levels step from those playing and the meters show those playing:
    // a file that could not be written (said once by its writer) leaves this
    // run's sound as it was set, and the next launch at the levels last kept.
    SoundLevels levels = playingSoundLevels(the.brontSound);
    switch (event.id) {
    case OPTIONS_MUSIC_DOWN: levels.music = std::max(0, levels.music - 1); break;
    case OPTIONS_MUSIC_UP: levels.music = std::min(SoundLevels::STEPS, levels.music + 1); break;
    case OPTIONS_VOICES_DOWN: levels.voices = std::max(0, levels.voices - 1); break;
    case OPTIONS_VOICES_UP: levels.voices = std::min(SoundLevels::STEPS, levels.voices + 1); break;
    default: return;
    }
    playSelect();
    applySoundLevels(the.brontSound, levels);
    saveSoundLevels(levels);
    if ((event.id == OPTIONS_VOICES_DOWN || event.id == OPTIONS_VOICES_UP) && the.brontSound)
        queueVoice(the.brontSound, vo::Start_Nar_Options, true);
    showSoundLevels();
}

void MainMenuHub::leaveOptionsMenu()
{
    playEffect(the.brontSound, BACK_SFX);
    changeToMenu(MENU_TITLE);
}

void MainMenuHub::showSoundLevels()
{
    const SoundLevels levels = playingSoundLevels(the.brontSound);
    for (auto [name, level] :
         {std::pair<const char*, int>{"music_level", levels.music}, {"voices_level", levels.voices}})
        if (auto* meter = dynamic_cast<dslib::NewSpriteObject*>(menuObject(name)))
            meter->setFrame(static_cast<unsigned>(level));
}

void MainMenuHub::setupOptionsMenu()
{
    // On a larger screen the background, which covers any screen, stays at
    // the corner; the way back keeps to the bottom left corner, where it is
    // on the handheld; everything else keeps to the middle.
    showSoundLevels();
    const int wider = std::max(0, dslib::LCD_WIDTH - OPTIONS_LAYOUT_WIDTH);
    const int taller = std::max(0, dslib::LCD_HEIGHT - OPTIONS_LAYOUT_HEIGHT);
    if (!m_currentMenu || (wider == 0 && taller == 0)) return;
    const dslib::Object* background = menuObject("background");
    const dslib::Object* back = menuObject("back");
    for (const auto& [hash, object] : m_currentMenu->getRecordedObjects()) {
        if (!object || object == background) continue;
        const dslib::basic_sVector<int> shift =
            object == back ? pixelPoint(0, taller) : pixelPoint(wider / 2, taller / 2);
        object->setPosition(object->getPosition() + shift);
    }
}

void MainMenuHub::receive(const dslib::Event<dslib::ButtonEvent>& event)
{
    const dslib::ButtonEvent& press = event.getData();
    if (!isPress(press)) return;
    if (press.id == BUTTON_EXIT_CONFIRM) {
        if (the.player) the.player->returnHome();
    } else if (press.id == BUTTON_EXIT_CANCEL) {
        queueVoice(the.brontSound, vo::fx::h_KROM_BackSfx_6, true);
        setPopUpVisible(false);
    }
}

bool MainMenuHub::isTransitionFinished()
{
    if (!m_tracker) return true;
    if (!m_tracker->getRunningEffects().empty() || !m_tracker->getQueuedEffects().empty()) return false;
    m_tracker = nullptr;
    return true;
}

void MainMenuHub::disableAllTheThings()
{
    for (const char* name : TITLE_BUTTONS)
        if (dslib::Object* button = menuObject(name)) button->setFlags(button->getFlags() & ~TOUCH_FLAGS);
}

void MainMenuHub::selectSprite(unsigned index, dslib::NewSpriteObject* sprite)
{
    if (!sprite) return;
    if (m_selectedSprite) m_selectedSprite->killEffects();
    m_selectedSprite = sprite;
    m_selectedIndex = index;
    // The pulse replaces whatever the sprite had queued.
    sprite->setEffect(new dslib::ScalePulseEffect(1024, 550, fx::ONE));
}

void MainMenuHub::endBadgeVOCallback(void*)
{
    switchTo(stateid::BadgesMenu);
}

void MainMenuHub::endMicromodsVOCallback(void*)
{
    switchTo(stateid::MicromodsMenu);
}

void MainMenuHub::endCreditsVOCallback(void*)
{
    switchTo(stateid::Credits);
}

void MainMenuHub::hubUpdate()
{
    dslib::Input* input = the.input;
    if (input) {
        const bool landed = isTransitionFinished();
        const bool on = input->isEnabled(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH);
        if (landed && !on)
            input->enable(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH);
        else if (!landed && on)
            // Input given back by others (the hub's level when it goes, the
            // switch's own fade-in) must not let a press meet the buttons
            // before they have landed: it would be dropped unheard.
            input->disable(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH);
    }
    if (!m_currentMenu) return;

    Player* player = the.player;
    const dslib::Object* start = menuObject("btnStart");
    // Home asks to leave the title from the title menu; on the options screen
    // it leads back to the title menu, as home leaves the badges and the
    // add-ons for where they were opened.
    const bool home = player && player->isHomeTouched();
    if (home && getCurrentMenuId() == MENU_OPTIONS && isTransitionFinished())
        leaveOptionsMenu();
    else if (home && start && start->hasFlag(dslib::Object::FLAG_TOUCHABLE))
        openExitPopUp();
    if (player && player->m_inactiveTime >= REPROMPT_FRAMES) {
        queueVoice(the.brontSound, vo::Start_Nar_Begin, false);
        player->resetInactiveTime();
    }
    m_currentMenu->update();
    if (the.cutscene) the.cutscene->update();
}

void MainMenuHub::openExitPopUp()
{
    if (the.cutscene) the.cutscene->terminate();
    if (dslib::BrontSound* sound = the.brontSound) {
        queueVoice(sound, vo::fx::h_KROM_MenuSelectSfx_6, true);
        queueVoice(sound, vo::ExitGame, false);
    }
    setPopUpVisible(true);
}

void MainMenuHub::setPopUpVisible(bool visible)
{
    // Shown cover first, so it already catches the touches meant for the
    // menu; hidden last.
    dslib::Object* order[] = {&m_cover, m_popUpPanel, m_confirmButton, m_popUpText, m_cancelButton};
    dslib::Object* hideOrder[] = {m_popUpPanel, m_popUpText, m_confirmButton, m_cancelButton, &m_cover};
    for (dslib::Object* object : visible ? order : hideOrder)
        if (object) object->setVisible(visible);
}

void MainMenuHub::loadMenu()
{
    dslib::BaseMenuHub::loadMenu();
}

void MainMenuHub::setupTitleMenu()
{
    m_cover.setPriority(COVER_PRIORITY);
    m_cover.setPosition(pixelPoint(0, 0));
    m_cover.setScale(dslib::basic_sVector<int>(dslib::LCD_WIDTH, dslib::LCD_HEIGHT, 1));
    m_cover.setCameraIndex(POPUP_CAMERA);
    m_cover.setSwappedCameraIndex(POPUP_CAMERA);
    m_cover.setOpacity(1);
    m_cover.setFlag(dslib::Object::FLAG_TOUCHABLE, true);
    m_cover.setVisible(false);
    if (!m_cover.getParent()) addToMainScreen(&m_cover);

    // The pop-up is made once: the screen's tree keeps it while the hub goes
    // from menu to menu and back.
    if (!m_popUpPanel) {
        m_popUpPanel = new dslib::NewSpriteObject(resource(POPUP_RESOURCE), dslib::NewSpriteObject::TYPE_BILLBOARD);
        m_popUpPanel->setFlag(dslib::Object::FLAG_OWNED, true);
        m_popUpPanel->setPriority(POPUP_PRIORITY);
        m_popUpPanel->setPosition(pixelPoint(dslib::LCD_WIDTH_HALF, dslib::LCD_HEIGHT_HALF - 15));
        m_popUpPanel->setVisible(false);
        m_popUpPanel->setCameraIndex(POPUP_CAMERA);
        addToMainScreen(m_popUpPanel);

        std::wstring exitText;
        if (the.strings) exitText = the.strings->get("EXIT", "GameStrings", -1);
        m_popUpText = new dslib::NewLabel(POPUP_FONT, exitText, dslib::NewLabel::LEFT_OR_TOP,
                                          dslib::NewLabel::LEFT_OR_TOP, "", fx::ONE, false);
        m_popUpText->setFlag(dslib::Object::FLAG_OWNED, true);
        m_popUpText->setColor(POPUP_TEXT_COLOUR);
        m_popUpText->setVisible(false);
        m_popUpText->setPriority(POPUP_CONTENT_PRIORITY);
        m_popUpText->setAlignment(dslib::NewLabel::CENTER, dslib::NewLabel::CENTER);
        m_popUpText->setPosition(pixelPoint(0, -35));
        m_popUpText->setCameraIndex(POPUP_CAMERA);
        addToMainScreen(m_popUpText);

        auto makeButton = [this](std::uint32_t id, const char* art, int dx) {
            auto* button = new dslib::NewButton(id, art, true);
            button->setFlag(dslib::Object::FLAG_OWNED, true);
            button->setPriority(POPUP_CONTENT_PRIORITY);
            button->setPosition(pixelPoint(dslib::LCD_WIDTH_HALF + dx, dslib::LCD_HEIGHT_HALF + 43));
            button->setVisible(false);
            button->setCameraIndex(POPUP_CAMERA);
            button->subscribe(this);
            addToMainScreen(button);
            return button;
        };
        m_confirmButton = makeButton(BUTTON_EXIT_CONFIRM, CONFIRM_RESOURCE, 30);
        m_cancelButton = makeButton(BUTTON_EXIT_CANCEL, CANCEL_RESOURCE, -30);
    }

    const auto player = PXM::CSystem().GetCurrentPlayerID();
    const unsigned grade = static_cast<unsigned>(PXM::CPlayerProfile(player).GetGrade());
    auto* gradeLabel = dynamic_cast<dslib::NewLabel*>(menuObject("grade"));
    if (gradeLabel) {
        gradeLabel->setText(dslib::stringToWstring(std::to_string(grade)));
        gradeLabel->reposition();
    }

    m_debugButton = menuObject("button_debug");
    if (g_isKvadra)
        if (dslib::Object* help = menuObject("help")) help->setEnabled(false);
    if (!PXM::CSystem().AreCheatsEnabled()) {
        if (m_debugButton) {
            m_debugButton->setEnabled(false);
            m_debugButton->setVisible(false);
        }
        if (gradeLabel) gradeLabel->setVisible(false);
    }

    if (dslib::BrontSound* sound = the.brontSound) {
        queueVoice(sound, vo::Start_Nar_Begin, false);
        playMusic(sound, MUSIC, MUSIC_VOLUME, true);
    }
    if (auto* start = dynamic_cast<dslib::NewButton*>(menuObject("btnStart")))
        if (dslib::NewSpriteObject* sprite = start->getSprite()) sprite->playAnim(true, false);
}

void MainMenuHub::transitionIn()
{
    const unsigned id = getCurrentMenuId();
    if (id == MENU_TITLE)
        setupTitleMenu();
    else if (id == MENU_OPTIONS)
        setupOptionsMenu();
    else if (id > MENU_DEBUG)
        return;

    std::vector<dslib::Object*> objects;
    dslib::BatchTransition batch(TRANSITION_FRAMES, TRANSITION_MARGIN, TRANSITION_MAX_DELAY, TRANSITION_MIN_DELAY,
                                 nullptr);
    if (id == MENU_TITLE) {
        getAllCurrentMenuObjectOfType(BUTTON_TYPE, objects);
        getAllCurrentMenuObjectOfType(PANEL_TYPE, objects);
        m_tracker = batch.transition(objects, dslib::BatchTransition::TRANSITION_MOVE_IN,
                                     m_inDirection | dslib::BatchTransition::FLAG_SPRING |
                                         dslib::BatchTransition::FLAG_RANDOM_DELAY);
    } else if (id == MENU_OPTIONS) {
        if (m_currentMenu) m_currentMenu->getObjectsOfType(LABEL_TYPE, objects, dslib::GenericMenu::SEARCH_RECORDED);
        m_tracker = batch.transition(objects, dslib::BatchTransition::TRANSITION_FADE_IN,
                                     dslib::BatchTransition::FLAG_FADE_TO_OWN_OPACITY);
    } else {
        getAllCurrentMenuObjectOfType(BUTTON_TYPE, objects);
        getAllCurrentMenuObjectOfType(PANEL_TYPE, objects);
        m_tracker = batch.transition(objects, dslib::BatchTransition::TRANSITION_FADE_IN,
                                     dslib::BatchTransition::FLAG_FADE_TO_OWN_OPACITY);
    }
}

void MainMenuHub::transitionOut()
{
    dslib::Input* input = the.input;
    if (input && input->isEnabled(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH))
        input->disable(dslib::INPUT_SOURCE_ALL, dslib::INPUT_BOTH);
    if (m_slidingController) m_slidingController->resetPositions();
    if (dslib::Object* back = menuObject("back")) back->pushEffect(new dslib::FadeEffect(TRANSITION_FRAMES, 0, 0, -1));
    if (the.sound) the.sound->playSound(LEAVE_SOUND, 60, 100, 0, 0);
}

dslib::Object* MainMenuHub::menuObject(const char* name) const
{
    return m_currentMenu ? m_currentMenu->getObject(name) : nullptr;
}

} // namespace game
