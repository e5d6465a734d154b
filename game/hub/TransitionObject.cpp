/*
 * Turns a press on a hub entrance into a change of game state. The constructor hangs the button
 * under the top screen's root and subscribes to it, so its state events arrive in receive, which
 * filters them and picks the new state by button id. setActive decides whether the button can be
 * touched at all.
 */
#include "game/hub/TransitionObject.h"

#include <boost/make_shared.hpp>

#include "dslib/core/BaseGame.h"
#include "dslib/render/Screens.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Player.h"
#include "game/foundation/StateIds.h"
#include "game/foundation/StateParameters.h"

namespace game {

TransitionObject::TransitionObject(unsigned id, std::string resourceName, dslib::basic_sVector<int> position,
                                   unsigned cameraIndex, int priority)
    : m_button(id, resourceName, true)
{
    m_button.setCameraIndex(static_cast<std::uint8_t>(cameraIndex));
    m_button.setSwappedCameraIndex(static_cast<std::uint8_t>(cameraIndex));
    m_button.setPriority(priority);
    m_button.setPosition(position);
    if (the.screens && the.screens->getTopRoot()) the.screens->getTopRoot()->add(&m_button);
    m_button.subscribe(this);
}

TransitionObject::~TransitionObject()
{
    // The button is a member, so the tree has to drop its pointer before the member is destroyed.
    if (dslib::Object* parent = m_button.getParent()) parent->remove(&m_button);
}

void TransitionObject::receive(const dslib::Event<dslib::ButtonEvent>& event)
{
    // While a touch is held the press belongs to a pen that slid or was
    // carried onto the door; only a fresh press (or the final release art)
    // opens it.
    if (the.player && the.player->m_input.touching && the.player->m_input.touchingLastFrame) return;
    if (event.getData().id != m_button.getId()) return;
    dslib::BaseGame* game = the.game;
    // The event's own button state is not looked at, so one press can deliver several events here;
    // those that come while a transition runs are dropped.
    if (!game || game->getTransitionStep() != dslib::BaseGame::STEP_IDLE) return;
    auto freePlay = [] { return boost::make_shared<MinigameStateParameters>(true, false, false, false, false); };
    switch (m_button.getId()) {
    case 0: game->setGameState(stateid::Vaultrix, freePlay(), true); break;
    case 1: game->setGameState(stateid::Pinwhirl, freePlay(), true); break;
    case 2: game->setGameState(stateid::Strokeby, freePlay(), true); break;
    case 3: game->setGameState(stateid::Thumpwick, freePlay(), true); break;
    case 4: game->setGameState(stateid::AlphabetBook, boost::make_shared<AlphabetStateParameters>(true), true); break;
    default: break;
    }
}

void TransitionObject::setActive(bool active)
{
    if (active) {
        m_button.setFlag(dslib::Object::FLAG_TOUCHABLE, true);
        return;
    }
    // The touch and drag flags go too, so a touch in progress does not outlive the switch.
    // Activation sets only the touchable flag again.
    for (std::uint32_t flag :
         {dslib::Object::FLAG_TOUCHABLE, dslib::Object::FLAG_TOUCHING, dslib::Object::FLAG_WAS_TOUCHING,
          dslib::Object::FLAG_DRAG_CANDIDATE, dslib::Object::FLAG_DRAGGING})
        m_button.setFlag(flag, false);
}

} // namespace game
