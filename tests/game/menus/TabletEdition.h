#pragma once
// The tablet edition for the life of one object: its layouts (the edition
// flag) on its 480 x 272 screen, as the device reports it (each frame's view
// sets the engine's screen size from that); what was set before comes back
// afterwards.
// And where an object's box stands against the screen of the running edition.

#include <cstdint>

#include "dslib/core/Object.h"
#include "game/foundation/HostLink.h"
#include "port/Display.h"

namespace menutest {

class TabletEdition {
public:
    TabletEdition()
    {
        g_isKvadra = true;
        dslib::LCD_WIDTH = g_backingScreenWidth = 480;
        dslib::LCD_HEIGHT = g_backingScreenHeight = 272;
    }
    ~TabletEdition()
    {
        g_isKvadra = m_edition;
        g_backingScreenWidth = m_backingWidth;
        g_backingScreenHeight = m_backingHeight;
        dslib::LCD_WIDTH = m_width;
        dslib::LCD_HEIGHT = m_height;
    }
    TabletEdition(const TabletEdition&) = delete;
    TabletEdition& operator=(const TabletEdition&) = delete;

private:
    bool m_edition = g_isKvadra;
    int m_width = dslib::LCD_WIDTH;
    int m_height = dslib::LCD_HEIGHT;
    std::int32_t m_backingWidth = g_backingScreenWidth;
    std::int32_t m_backingHeight = g_backingScreenHeight;
};

// The whole box on the screen, nothing cut at an edge.
inline bool wholeOnScreen(const dslib::Object& object)
{
    const auto box = object.getAbsBoundingBox();
    return box.min.x.toInt() >= 0 && box.min.y.toInt() >= 0 && box.max.x.toInt() <= dslib::LCD_WIDTH &&
           box.max.y.toInt() <= dslib::LCD_HEIGHT;
}

// No part of the box on the screen.
inline bool wholeOffScreen(const dslib::Object& object)
{
    const auto box = object.getAbsBoundingBox();
    return box.max.x.toInt() <= 0 || box.max.y.toInt() <= 0 || box.min.x.toInt() >= dslib::LCD_WIDTH ||
           box.min.y.toInt() >= dslib::LCD_HEIGHT;
}

} // namespace menutest
