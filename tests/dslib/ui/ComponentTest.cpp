/*
 * Moves the focus between linked components with key input and checks the repeat while a key is
 * held. The focus and the wait count are static and shared by all components, so the test settles
 * the focus with a call without keys before each run.
 */
#include "UiTestBase.h"

#include "dslib/core/Input.h"
#include "dslib/ui/Component.h"

namespace component_test {

using namespace dslib;
using namespace uitest;

namespace {

// A key counts as freshly pressed when it is in now but not in last, and as held when it is in
// both.
InputEvent keys(std::uint16_t now, std::uint16_t last)
{
    InputEvent e;
    e.keys = now;
    e.lastKeys = last;
    return e;
}

} // namespace

TEST(ComponentTest, KeyNavigationMovesTheFocusWithRepeat)
{
    Component a(1), b(2), c(3);
    a.addTarget(KEY_RIGHT, &b, 3);
    a.addTarget(KEY_RIGHT | KEY_DOWN, &c, 3);
    EXPECT_EQ(a.getTarget(KEY_RIGHT), &b);
    EXPECT_EQ(a.getTarget(KEY_DOWN), nullptr) << "masks must match exactly";
    a.removeTarget(KEY_LEFT);
    EXPECT_EQ(a.getTarget(KEY_RIGHT | KEY_DOWN), &c);

    a.target();
    a.checkTouching(keys(0, 0), true); // the focus settles: last target = a
    a.removeTarget(&c);
    a.checkTouching(keys(KEY_RIGHT, 0), true);
    EXPECT_TRUE(b.isTarget()) << "a fresh press moves the focus";
    EXPECT_EQ(Component::ms_wait, 6);

    // Held on a component that has the focus back: repeats after the count runs out.
    a.target();
    a.checkTouching(keys(0, 0), true);
    int frames = 0;
    // The fresh press left a wait of 6. Six held calls use it up, the sixth moves the focus and
    // the wait becomes the shorter 3. The limit of 20 stops a focus that never moves from hanging
    // the test.
    while (!b.isTarget() && frames < 20) {
        a.checkTouching(keys(KEY_RIGHT, KEY_RIGHT), true);
        ++frames;
    }
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(Component::ms_wait, 3);

    // The outer null wins over the inherited 5 and is read as 0.
    const Json::JsonValue v = testsupport::parseJson(R"({"inheritable": {"id": 5}, "id": null})");
    a.assignFromJsonData(&v);
    EXPECT_EQ(a.getId(), 0u) << "a JSON null counts as present";
    EXPECT_NE(b.toString().find("::<Component: [id=2] enabled target>"), std::string::npos);
}

} // namespace component_test
