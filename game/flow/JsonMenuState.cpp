#include "game/flow/JsonMenuState.h"

#include <boost/shared_ptr.hpp>

#include "dslib/core/Input.h"
#include "game/foundation/Globals.h"

namespace game {

JsonMenuState::JsonMenuState()
{
    if (dslib::Input* input = the.input) input->subscribe(this);
    const boost::shared_ptr<JSONMenuStateParameters> record = readStateParameters<JSONMenuStateParameters>();
    if (record && record->menuType == JSONMenuStateParameters::MAIN_MENU_HUB) {
        // The title menu hub, opened at record->startMenu with
        // record->hubFlag, has no class in the title yet: no hub.
    }
}

JsonMenuState::~JsonMenuState()
{
    m_hub.reset();
    if (dslib::Input* input = the.input) input->unsubscribe(this);
}

void JsonMenuState::update()
{
    if (m_hub) m_hub->update();
}

void JsonMenuState::receive(const dslib::Event<dslib::InputEvent>& event)
{
    (void)event;
    // The hub takes input through its own handler once the title menu hub
    // is in the title.
}

} // namespace game
