/*
 * Stays subscribed to input for its lifetime and passes frames and events to a menu hub, which
 * exists only when the record asks for it.
 */
#include "game/flow/JsonMenuState.h"

#include <boost/shared_ptr.hpp>

#include "dslib/core/Input.h"
#include "game/foundation/Globals.h"

namespace game {

JsonMenuState::JsonMenuState()
{
    if (dslib::Input* input = the.input) input->subscribe(this);
    const boost::shared_ptr<JSONMenuStateParameters> record = readStateParameters<JSONMenuStateParameters>();
    if (record && record->menuType == JSONMenuStateParameters::MAIN_MENU_HUB)
        m_hub = std::make_unique<MainMenuHub>(record->startMenu, record->hubFlag);
}

JsonMenuState::~JsonMenuState()
{
    // The hub goes while the state is still subscribed; receive() checks for null.
    m_hub.reset();
    if (dslib::Input* input = the.input) input->unsubscribe(this);
}

void JsonMenuState::update()
{
    leaveIfALayoutFailed();
    if (m_hub) m_hub->update();
}

void JsonMenuState::receive(const dslib::Event<dslib::InputEvent>& event)
{
    if (m_hub) m_hub->handleInput(event);
}

} // namespace game
