#pragma once
// Shared set-up of the toolkit tests: button art in a real resource manager,
// an event recorder, touch snapshots and a draw walk over a tree.

#include "dslib/core/Object.h"
#include "dslib/core/RootObject.h"
#include "dslib/ui/NewButton.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace uitest {

using Vec = dslib::basic_sVector<int>;
using Box = dslib::basic_sBox<int>;
using State = dslib::ButtonState;
using Pair = std::pair<int, int>; // (state, previous)

inline Vec px(int x, int y)
{
    return Vec(x, y, 0);
}
inline Box pxBox(int x0, int y0, int x1, int y1)
{
    return Box(px(x0, y0), px(x1, y1));
}

// Every button event as (state, previous), in order.
class EventLog : public dslib::Listener<dslib::ButtonEvent> {
public:
    void receive(const dslib::Event<dslib::ButtonEvent>& e) override
    {
        pairs.emplace_back(e.getData().state, e.getData().previous);
        ids.push_back(e.getData().id);
    }
    std::vector<Pair> take() { return std::exchange(pairs, {}); }
    std::vector<Pair> pairs;
    std::vector<std::uint32_t> ids;
};

// What the touch walk leaves on an object for a pen that goes down, stays, or goes up.
inline void penDown(dslib::Object& o)
{
    o.setFlags((o.getFlags() & ~dslib::Object::FLAG_WAS_TOUCHING) | dslib::Object::FLAG_TOUCHING);
    o.touch(dslib::InputEvent());
}
inline void penUp(dslib::Object& o)
{
    o.setFlags((o.getFlags() & ~dslib::Object::FLAG_TOUCHING) | dslib::Object::FLAG_WAS_TOUCHING);
    o.touch(dslib::InputEvent());
    o.setFlags(o.getFlags() & ~dslib::Object::FLAG_WAS_TOUCHING);
}

// Queues the tree's drawables as the render walk does and draws them, last
// queued first (so children show over their parents).
inline void drawTree(dslib::Object& root)
{
    std::vector<dslib::Object*> queue;
    root.renderTree(0, queue);
    for (auto it = queue.rbegin(); it != queue.rend(); ++it)
        (*it)->render();
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override { dslib::RootObject::ms_frameTime = 1; }
    // One sprite per suffix under base + suffix: side x side, one frame of the colour.
    void art(const std::string& base, std::initializer_list<std::pair<const char*, std::uint32_t>> states,
             int side = 16)
    {
        for (const auto& s : states) {
            testsupport::SpriteFrameSpec f;
            f.width = f.height = side;
            f.rgba = s.second;
            library.add(base + s.first, {f});
        }
    }
    // A frame of the button in its loop: update, then the draw walk.
    static void frame(dslib::Object& o)
    {
        o.update();
        o.render();
    }
    testsupport::SpriteLibrary library;
};

} // namespace uitest
