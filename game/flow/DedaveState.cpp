/*
 * Turns the stored state parameters into the letter machine's settings, joins the machine to the
 * transformation menu and updates both each frame.
 */
#include "game/flow/DedaveState.h"

#include <boost/shared_ptr.hpp>

#include "dslib/ui/NewPanel.h"

namespace game {

DedaveState::DedaveState()
{
    if (const boost::shared_ptr<DedaveStateParameters> record = readStateParameters<DedaveStateParameters>()) {
        m_menu.freePlay = record->isFreePlay;
        m_menu.letter = record->letter;
    } else {
        m_menu.freePlay = true;
        m_menu.letter = 0;
    }
    // freePlay and letter must be set before this call, and the machine needs the transformation
    // to hand its letter on.
    m_menu.init(m_transformation);
    if (dslib::NewPanel* panel = m_menu.getMenuPanel()) panel->setPriority(MENU_PRIORITY);
    if (dslib::NewPanel* panel = m_transformation.getMenuPanel()) panel->setPriority(TRANSFORMATION_PRIORITY);
}

DedaveState::~DedaveState() = default;

void DedaveState::update()
{
    GlyphmillState::update();
    m_menu.update();
    m_transformation.update();
}

} // namespace game
