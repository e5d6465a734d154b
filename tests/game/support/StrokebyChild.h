#pragma once
// A child playing the tracing machine with a stylus, one frame at a time:
// along the letter's points while tracing, lifted between strokes; then the
// belt letters, each tapped once it is on screen.

#include <algorithm>
#include <cstddef>
#include <utility>

#include "dslib/scene/NewSpriteObject.h"
#include "game/minigames/strokeby/Strokeby.h"
#include "support/ScriptedPen.h"

namespace flowtest {

inline void playStrokebyFrame(game::Strokeby& m, testsupport::ScriptedPen& pen)
{
    const game::StrokeTracer& t = m.getTracer();
    const bool penIsDown = pen.next.first >= 0;
    if (m.getMode() == game::Strokeby::MODE_TRACING) {
        if (t.penDown == 0)
            pen.next = penIsDown ? std::pair{-1, -1} : std::pair{t.targetPoint.x.toInt(), t.targetPoint.y.toInt()};
        else {
            const auto& p = t.refPoints[std::min<std::size_t>(t.currentFrame + 1, t.refPoints.size() - 1)];
            pen.next = {p.x.toInt(), p.y.toInt()};
        }
        return;
    }
    if (m.getMode() == game::Strokeby::MODE_TAPPING && !penIsDown) {
        for (dslib::NewSpriteObject* letter : m.getTapLetters())
            if (letter->hasFlag(dslib::Object::FLAG_TOUCHABLE)) {
                const dslib::basic_sBox<int> box = letter->getAbsBoundingBox();
                const int x = (box.min.x.toInt() + box.max.x.toInt()) / 2;
                const int y = (box.min.y.toInt() + box.max.y.toInt()) / 2;
                // Letters come in from the left edge: wait for them.
                if (x >= 0 && x < 320) {
                    pen.next = {x, y};
                    return;
                }
            }
    }
    pen.next = {-1, -1};
}

} // namespace flowtest
