/*
 * Sets the console's two remembered settings; a refused screen configuration leaves the previous
 * one standing.
 */
#include "dslib/tools/DebugConsole.h"

namespace dslib {

void ConsoleManager::setVisible(bool visible)
{
    m_visible = visible;
    if (visible) checkTextOverflow(true);
}

void ConsoleManager::setScreenConfig(unsigned flags)
{
    if (flags & 3u) m_screenConfig = flags;
}

} // namespace dslib
