#include "game/flow/StandInState.h"

#include <string>

#include "dslib/core/Object.h"
#include "dslib/render/Screens.h"
#include "dslib/ui/NewLabel.h"
#include "game/foundation/Globals.h"
#include "port/Display.h"

namespace game {

StandInState::StandInState(dslib::GameStateID id, bool recorded) : m_id(id), m_recorded(recorded)
{
    dslib::Screen* main = the.screens ? the.screens->getTopRoot() : nullptr;
    if (!main) return;
    const std::string name = getName();
    m_label = new dslib::NewLabel(FONT, std::wstring(name.begin(), name.end()), dslib::NewLabel::LEFT_OR_TOP,
                                  dslib::NewLabel::LEFT_OR_TOP, "", 4096, false);
    m_label->setFlag(dslib::Object::FLAG_OWNED, false);
    // Drawn in screen pixels, whatever camera the title's screens use.
    m_label->setCameraIndex(0);
    m_label->setSwappedCameraIndex(0);
    m_label->setPosition(dslib::basic_sVector<int>::fromRaw(MARGIN * 4096, MARGIN * 4096));
    main->add(m_label);
}

StandInState::~StandInState()
{
    if (!m_label) return;
    // The screen may be walking its children: let it delete the label.
    if (m_label->getParent())
        m_label->setFlags(m_label->getFlags() | dslib::Object::FLAG_REMOVE_PENDING | dslib::Object::FLAG_OWNED);
    else
        delete m_label;
}

} // namespace game
