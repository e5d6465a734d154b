/*
 * Plays the opening story as a queue of spoken lines, poses and callbacks, in two parts with a tap
 * between them. The constructor places the characters and queues the first line; update waits for
 * a touch on m_bront and then queues all the rest at once through continueIntro. Callbacks inside
 * that queue change the characters' resting poses in step with the story, and the last one records
 * the intro as seen and leaves. The recorded flag also decides whether a viewer may leave early,
 * by the skip button or a tap.
 */
#include "game/menus/IntroCutscene.h"

#include <boost/shared_ptr.hpp>

#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/ui/NewButton.h"
#include "dslib/ui/NewPanel.h"
#include "game/foundation/Globals.h"
#include "game/foundation/MenuAssetSelector.h"
#include "game/foundation/Player.h"
#include "game/foundation/Save.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"
#include "game/foundation/TitleSound.h"
#include <vo/Lines.h>

namespace game {

DEF_GENERIC_MENU_ID(IntroCutscene);

namespace {

constexpr int LINE_DELAY = 20;

// With no game object, no transition counts as running.
bool transitionRunning()
{
    const dslib::BaseGame* game = the.baseGame;
    return game && game->getTransitionStep() != dslib::BaseGame::STEP_IDLE;
}

bool introSeenBefore()
{
    return the.save && the.save->isIntroCutsceneComplete();
}

// The data must have been queued as an IntroCutscene pointer, as continueIntro does with this. A
// pointer to a base class passed as void* could give a wrong address here.
IntroCutscene* intro(void* data)
{
    return static_cast<IntroCutscene*>(data);
}

// The characters stand where the layout's markers of their roles stand and
// belong to the intro, not to the panel they are shown in.
template <class Character>
void placeOnPanel(Character& character, dslib::NewPanel* panel)
{
    character.setFlag(dslib::Object::FLAG_OWNED, false);
    character.setDefaultState(IntroCutscene::FRONT_IDLE);
    if (panel) panel->add(&character);
}

} // namespace

IntroCutscene::IntroCutscene()
    : GlyphmillMenu(MenuAssetSelector::getMenuAssetName(MENU_ASSET_INTRO)), m_waitingForTap(false),
      m_menuPanel(getMenuPanel()), m_skipButton(dynamic_cast<dslib::NewButton*>(getObject("skip"))),
      m_stylus(this, "stylus"), m_transform(this, "transform"),
      m_fennet(getReferenceSpritePosition("fennet"), "characters/fennet/"),
      m_nubbo(getReferenceSpritePosition("nubbo"), "characters/nubbo/"),
      m_bront(getReferenceSpritePosition("bront"), "characters/bront/"),
      m_klomper(getReferenceSpritePosition("klomper"), false, "characters/klomper/")
{
    placeOnPanel(m_fennet, m_menuPanel);
    placeOnPanel(m_nubbo, m_menuPanel);
    placeOnPanel(m_bront, m_menuPanel);
    placeOnPanel(m_klomper, m_menuPanel);
    // On a first viewing the button is both hidden and disabled, so it can be neither seen nor
    // pressed. update applies the same condition to a tap elsewhere.
    if (!introSeenBefore() && m_skipButton) {
        m_skipButton->setEnabled(false);
        m_skipButton->setVisible(false);
    }
    logExit = false;
    playMusic(the.brontSound, MUSIC, MUSIC_VOLUME, true);
    // Comes last because it already makes m_bront speak, who must have his default pose and his
    // place by then.
    startIntro();
}

// The callbacks from continueIntro carry this object's raw address. A destructor body runs before
// the members are destroyed, so the queue ends while the characters still exist.
IntroCutscene::~IntroCutscene()
{
    // Nothing queued may drive the characters once they are gone.
    if (the.cutscene) the.cutscene->terminate();
}

void IntroCutscene::startIntro()
{
    m_bront.say(vo::Intro_Bront_1, FRONT_TALK, LINE_DELAY, false);
    m_stylus.playAnimLooping("");
    tapState();
}

// Queues everything in one call, so the order of the statements is the order of the story. The
// tests on cutscene guard just the direct calls to the engine.
void IntroCutscene::continueIntro()
{
    ics::Cutscene* cutscene = the.cutscene;
    m_bront.say(vo::Intro_Bront_2, FRONT_TALK, LINE_DELAY, false);
    m_fennet.say(vo::Intro_Fennet_3, FRONT_TALK, LINE_DELAY, false);
    m_nubbo.say(vo::Intro_Nubbo_4, FRONT_TALK, LINE_DELAY, false);
    // A line shared by several characters has its pause queued by itself, then sayWithNext for
    // each companion, and last the say that carries the sound, with a delay of 0.
    if (cutscene) cutscene->delay(LINE_DELAY);
    m_fennet.sayWithNext(FRONT_TALK);
    m_nubbo.say(vo::Intro_NubboFennet_5, FRONT_TALK, 0, false);
    if (cutscene) cutscene->callback(&setFennetNubboBrontDefaultToNormal, this, nullptr);

    m_klomper.say(vo::Intro_Klom_6, FRONT_TALK, LINE_DELAY, false);
    // A change of shape takes three steps: the new pose starts without holding the queue, the
    // transform animation covers it and is waited for, and the callback then makes the pose the
    // resting one. Setting the resting pose directly here would change it at queueing time, long
    // before the story gets there.
    m_klomper.act(KITE, ics::NO_WAIT);
    m_transform.playAnimOnce(ics::WAIT, "", ics::HIDE);
    if (cutscene) cutscene->callback(&setKlomperDefaultToKite, this, nullptr);
    m_fennet.say(vo::Intro_Fennet_7, TALK, LINE_DELAY, false);
    m_klomper.say(vo::Intro_Klom_8, KITE_TALK, LINE_DELAY, false);
    m_klomper.act(KITE_PROUD, ics::NO_WAIT);
    m_fennet.say(vo::Intro_Finish_Fennet_1, TALK, LINE_DELAY, false);
    m_klomper.say(vo::Global_Klom_Okay, KITE_TALK, LINE_DELAY, false);
    m_klomper.act(NORMAL, ics::NO_WAIT);
    m_transform.playAnimOnce(ics::WAIT, "", ics::HIDE);
    if (cutscene) cutscene->callback(&setKlomperDefaultToNormal, this, nullptr);

    m_klomper.say(vo::Intro_Finish_Klom_2, TALK, LINE_DELAY, false);
    m_bront.say(vo::Intro_Finish_Bront_3, FRONT_TALK, LINE_DELAY, false);
    m_klomper.act(CHEER, ics::NO_WAIT);
    m_nubbo.say(vo::Intro_Finish_Nubbo_4, FRONT_TALK, LINE_DELAY, false);
    m_fennet.say(vo::Intro_Finish_Fennet_5, FRONT_TALK, LINE_DELAY, false);
    m_klomper.say(vo::Intro_Finish_Klom_6, FRONT_TALK, LINE_DELAY, false);
    m_bront.say(vo::Intro_Finish_Bront_7, FRONT_TALK, LINE_DELAY, false);
    m_klomper.act(TRUCK, ics::NO_WAIT);
    m_transform.playAnimOnce(ics::WAIT, "", ics::HIDE);
    if (cutscene) cutscene->callback(&setKlomperDefaultToTruck, this, nullptr);
    if (cutscene) cutscene->delay(LINE_DELAY);
    m_bront.sayWithNext(FRONT_TALK);
    m_fennet.sayWithNext(FRONT_TALK);
    m_nubbo.sayWithNext(FRONT_TALK);
    m_klomper.say(vo::Intro_Finish_NubboFennetKlom_8, TRUCK_TALK, 0, false);
    // Must stay the last entry, since it leaves for another state.
    if (cutscene) cutscene->callback(&introCompleteCallback, this, nullptr);
}

void IntroCutscene::update()
{
    GlyphmillMenu::update();
    Player* player = the.player;
    if (!player) return;
    if (player->isHomeTouched()) player->returnHome();
    if (!player->m_input.isNewPress()) return;

    // The masked bits must equal the expected pattern; a test for non-zero would also accept part
    // of it.
    if (m_waitingForTap && (m_bront.getFlags() & NEW_TOUCH_MASK) == NEW_TOUCH_FLAGS) {
        m_stylus.hide();
        // Cleared before continuing, so a second tap cannot queue the story twice.
        m_waitingForTap = false;
        continueIntro();
        // Without this return, the same tap would go on to the test below and leave the intro when
        // it has been seen before.
        return;
    }
    // On a repeat viewing any other new press leaves, unless a transition is already under way.
    if (introSeenBefore() && !transitionRunning()) toTheGlyphmill();
}

void IntroCutscene::receive(const dslib::Event<dslib::ButtonEvent>& event)
{
    const dslib::ButtonEvent& press = event.getData();
    if (press.state != dslib::ButtonState::GO_DOWN || press.id != SKIP_BUTTON) return;
    // Tested before the sound, so a press during a transition is silent as well as without effect.
    if (transitionRunning()) return;
    playEffect(the.brontSound, SKIP_SFX);
    toTheGlyphmill();
}

// Uses no member of the intro, which lets the static completion callback call it too.
void IntroCutscene::toTheGlyphmill()
{
    if (dslib::BaseGame* game = the.baseGame)
        game->setGameState(stateid::JsonMenu, boost::shared_ptr<JSONMenuStateParameters>(new JSONMenuStateParameters()),
                           true);
}

// Runs from the queue after the shared greeting; until then these three rest in FRONT_IDLE, set by
// placeOnPanel.
void IntroCutscene::setFennetNubboBrontDefaultToNormal(void* data)
{
    IntroCutscene* self = intro(data);
    self->m_fennet.setDefaultState(NORMAL);
    self->m_nubbo.setDefaultState(NORMAL);
    self->m_bront.setDefaultState(NORMAL);
}

void IntroCutscene::setKlomperDefaultToKite(void* data)
{
    intro(data)->m_klomper.setDefaultState(KITE);
}

void IntroCutscene::setKlomperDefaultToNormal(void* data)
{
    intro(data)->m_klomper.setDefaultState(NORMAL);
}

void IntroCutscene::setKlomperDefaultToTruck(void* data)
{
    intro(data)->m_klomper.setDefaultState(TRUCK);
}

// Marks the intro as seen before asking for the next state, so the next viewing offers the skip
// button. Leaving early through toTheGlyphmill does not set the mark, but that way is open just
// when it is already set.
void IntroCutscene::introCompleteCallback(void*)
{
    if (the.save) the.save->setIntroCutsceneComplete();
    toTheGlyphmill();
}

} // namespace game
