/*
 * Drives small scene trees through ordering, ownership, update, rendering, touch, drag and drop,
 * positions and JSON loading. Nearly all objects are Probe instances whose overridden callbacks
 * append a line to g_log, so a test can compare the exact sequence of calls, destructors included.
 * Pen input is made up frame by frame with pen(), and each frame carries the previous position and
 * touch state that the object code relies on. Objects on the stack are unlinked or left without
 * the owned flag, because a parent deletes the owned children it removes.
 */
#include "dslib/core/Object.h"
#include "dslib/core/Input.h"
#include "dslib/core/RootObject.h"
#include "dslib/data/JsonReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace object_test {

using dslib::basic_sBox;
using dslib::basic_sVector;
using dslib::InputEvent;
using dslib::Object;

namespace {

// Shared by all probes. Locals that die at the end of a test still log their destruction, which is
// why SetUp empties it before the next one.
std::vector<std::string> g_log;

// The helpers and callbacks cast Object pointers straight to Probe, so a tree or queue they look
// at must hold nothing but probes.
struct Probe : Object {
    explicit Probe(std::string n, int priority = 0) : name(std::move(n)) { setPriority(priority); }
    // A derived destructor body runs before the base destructor, so a parent logs its own end
    // before any child it deletes.
    ~Probe() override { g_log.push_back("~" + name); }
    void update() override
    {
        // The name is logged before the hook runs, so the order in the log holds even when the
        // hook changes the tree.
        g_log.push_back("update " + name);
        if (onUpdate) onUpdate();
    }
    void dump(unsigned indent) const override { g_log.push_back(std::to_string(indent) + " " + name); }
    void startDragging(const InputEvent&) override { g_log.push_back("start " + name); }
    void dragging(const InputEvent&, Object* target) override
    {
        // A null target, meaning the pen is over no drop target, is logged as "-".
        g_log.push_back("dragging " + name + " over " + (target ? static_cast<Probe*>(target)->name : "-"));
    }
    void endDragging(const InputEvent&, Object* target) override
    {
        g_log.push_back("end " + name + " on " + (target ? static_cast<Probe*>(target)->name : "-"));
    }
    // The answer is false by default, so a probe refuses drops until a test sets acceptsDrop.
    bool canDrop(const InputEvent&, Object*) override { return acceptsDrop; }
    void drop(const InputEvent&, Object* dragged) override
    {
        g_log.push_back("drop " + static_cast<Probe*>(dragged)->name + " into " + name);
    }

    std::string name;
    std::function<void()> onUpdate;
    bool acceptsDrop = false;
};

std::string order(const Object& parent)
{
    std::string text;
    for (const Object* child : parent.getChildren())
        text += (text.empty() ? "" : " ") + static_cast<const Probe*>(child)->name;
    return text;
}

// Both corners have z = 0, because a box that does not span that plane cannot be touched.
basic_sBox<int> pixelBox(int x0, int y0, int x1, int y1)
{
    return basic_sBox<int>(basic_sVector<int>(x0, y0, 0), basic_sVector<int>(x1, y1, 0));
}

// Builds one frame of pen input. lastX and lastY are the position one frame earlier, and the frame
// count is forced to 0 when the pen is up, whatever the caller passes.
InputEvent pen(bool down, bool downBefore, int x, int y, int lastX, int lastY, int framesTouched = 1)
{
    InputEvent e;
    e.touching = down;
    e.touchingLastFrame = downBefore;
    e.x = static_cast<std::uint16_t>(x);
    e.y = static_cast<std::uint16_t>(y);
    e.lastX = static_cast<std::uint16_t>(lastX);
    e.lastY = static_cast<std::uint16_t>(lastY);
    e.framesTouched = static_cast<std::uint16_t>(down ? framesTouched : 0);
    return e;
}

class SceneTree : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
};

TEST_F(SceneTree, ChildrenStandInPriorityOrder)
{
    Probe root("root");
    Probe a("0a", 0), b("10a", 10), c("5", 5), d("10b", 10);
    for (Probe* p : {&a, &b, &c, &d})
        root.add(p);
    // From 0 upwards the higher priority stands first and a newcomer goes before its equals, hence
    // 10b ahead of 10a.
    EXPECT_EQ("10b 10a 5 0a", order(root));
    Probe m1("-1", -1), m5("-5", -5), m1b("-1b", -1);
    root.add(&m1);
    root.add(&m5);
    root.add(&m1b);
    // Negative priorities come ahead of the others in ascending order, and there a newcomer goes
    // behind its equals: -1b follows -1.
    EXPECT_EQ("-5 -1 -1b 10b 10a 5 0a", order(root));

    // Refused: null, itself, a child that already has a parent.
    root.add(nullptr);
    root.add(&root);
    Probe other("other");
    other.add(&a);
    // The second add is refused, so the child stays with its first parent and is not moved.
    EXPECT_EQ(&root, a.getParent());

    // Re-sorting an owned child moves it without deleting it; it goes before its new equals.
    c.setFlag(Object::FLAG_OWNED, true);
    c.setPriority(10);
    EXPECT_EQ("-5 -1 -1b 5 10b 10a 0a", order(root));
    EXPECT_TRUE(c.hasFlag(Object::FLAG_OWNED));
    // The flag has to go before the loop below: removing an owned child deletes it, and c lives on
    // the stack.
    c.setFlag(Object::FLAG_OWNED, false);
    // No destructor has run, so the move within the list did not go through a deleting removal.
    EXPECT_TRUE(g_log.empty());
    // The loop runs over a copy of the list, since remove changes the list itself.
    for (Object* child : std::vector<Object*>(root.getChildren().begin(), root.getChildren().end()))
        root.remove(child);
}

TEST_F(SceneTree, RemoveAndDestructionDeleteOnlyOwnedChildren)
{
    // On the heap, so that the test chooses the moment of destruction.
    auto* parent = new Probe("parent");
    auto* owned = new Probe("owned");
    owned->setFlag(Object::FLAG_OWNED, true);
    Probe loose("loose");
    Probe stranger("stranger");
    parent->add(owned);
    parent->add(&loose);
    parent->remove(&stranger); // not its child: nothing
    parent->remove(&loose);
    EXPECT_EQ(nullptr, loose.getParent());
    parent->add(&loose);
    delete parent;
    // The owned child dies with its parent. The loose one is not deleted and only loses its parent
    // pointer, which would otherwise dangle.
    EXPECT_EQ((std::vector<std::string>{"~parent", "~owned"}), g_log);
    EXPECT_EQ(nullptr, loose.getParent());

    // A destroyed child leaves its parent's list; the dragged-object pointer is cleared.
    g_log.clear();
    Probe top("top");
    auto* child = new Probe("child");
    child->setFlag(Object::FLAG_OWNED, true);
    top.add(child);
    // Set by hand in place of a real drag. If deletion did not clear it, the next user of this
    // pointer would reach a dead object.
    dslib::RootObject::ms_pDraggedObject = child;
    delete child;
    EXPECT_TRUE(top.getChildren().empty());
    EXPECT_EQ(nullptr, dslib::RootObject::ms_pDraggedObject);
}

TEST_F(SceneTree, UpdateWalkRunsBackToFrontAndHonoursRemovePending)
{
    Probe root("root");
    Probe first("first", 2), inactive("inactive", 1);
    auto* last = new Probe("last", 0);
    auto* grandchild = new Probe("grandchild");
    last->setFlag(Object::FLAG_OWNED, true);
    root.add(&first);
    root.add(&inactive);
    root.add(last);
    last->add(grandchild);
    // The owned flag may also be set after joining, since it is consulted when the child is
    // removed or the parent destroyed.
    grandchild->setFlag(Object::FLAG_OWNED, true);
    inactive.setActive(false);
    // The last child removes itself during its update; its subtree is still updated first.
    last->onUpdate = [&] { last->setFlag(Object::FLAG_REMOVE_PENDING | Object::FLAG_OWNED, true); };
    // A child added during the walk is not visited before the next one.
    Probe late("late", 5);
    // The guard keeps the second walk from adding the same child again, as this hook runs there
    // too.
    first.onUpdate = [&] {
        if (!late.getParent()) root.add(&late);
    };
    root.updateTree();
    // The walk starts at the back of the list, so priority 0 goes first. The pending removal waits
    // until the grandchild has been updated, then deletes both; the inactive child leaves no line.
    EXPECT_EQ((std::vector<std::string>{"update last", "update grandchild", "~last", "~grandchild", "update first"}),
              g_log);
    EXPECT_EQ("late first inactive", order(root));

    // An inactive child is not updated but its remove-pending flag is honoured.
    g_log.clear();
    // This child is not owned, so the walk only unlinks it and no "~inactive" line appears.
    inactive.setFlag(Object::FLAG_REMOVE_PENDING, true);
    root.updateTree();
    // Being first in the list, the child added in the previous walk is now updated last.
    EXPECT_EQ((std::vector<std::string>{"update first", "update late"}), g_log);
    EXPECT_EQ("late first", order(root));
    root.remove(&late);
    root.remove(&first);
}

TEST_F(SceneTree, RenderWalkQueuesVisibleObjectsOfThePass)
{
    // Stands in for the screens with two queues. An index beyond 1 falls back to queue 0, and the
    // main member decides whether the normal or the swapped camera index of an object is used.
    struct Cameras : Object::RenderTargets {
        bool main = true;
        std::vector<Object*> queues[2];
        bool isMainScreenShown() const override { return main; }
        std::vector<Object*>* getCameraQueue(int index) override { return &queues[index < 2 ? index : 0]; }
    } cameras;

    Probe root("root");
    Probe a("a", 2), b("b", 1), hidden("hidden", 0), otherPass("otherPass", 0), container("container", -1);
    Probe aChild("aChild"), hiddenChild("hiddenChild"), containerChild("containerChild");
    root.add(&a);
    root.add(&b);
    root.add(&hidden);
    root.add(&otherPass);
    root.add(&container);
    a.add(&aChild);
    hidden.add(&hiddenChild);
    container.add(&containerChild);
    // Hiding an object hides its whole subtree, so hiddenChild is missing from the queue too.
    hidden.setVisible(false);
    otherPass.setRenderType(1);
    // Not drawn is weaker than invisible: the container itself stays out, but its child is still
    // queued.
    container.setFlag(Object::FLAG_NOT_DRAWN, true);
    b.setCameraIndex(1);
    // The normal index 1 puts b into the second camera queue. With the screens swapped, 7 is out
    // of range and leads to queue 0.
    b.setSwappedCameraIndex(7); // beyond the cameras: the first one

    auto names = [](const std::vector<Object*>& q) {
        std::string text;
        for (Object* o : q)
            text += (text.empty() ? "" : " ") + static_cast<Probe*>(o)->name;
        return text;
    };

    // A static pointer to a local, so it has to be reset before the test ends.
    Object::ms_pRenderTargets = &cameras;
    std::vector<Object*> queue;
    root.renderTree(0, queue);
    // Siblings are taken from the front of the list, and a child is queued ahead of its parent,
    // hence aChild before a.
    EXPECT_EQ("containerChild aChild a", names(queue));
    EXPECT_EQ("b", names(cameras.queues[1]));

    cameras.main = false;
    cameras.queues[1].clear();
    queue.clear();
    root.renderTree(0, queue);
    // Only the main flag has changed since the first pass, and b has moved from queue 1 to queue
    // 0.
    EXPECT_EQ("b", names(cameras.queues[0]));
    Object::ms_pRenderTargets = nullptr;

    // A plain object marks itself not drawn once rendered.
    a.render();
    queue.clear();
    root.renderTree(0, queue);
    // Without render targets the camera index has no effect and b joins the queue passed in.
    // Object a is left out after its render call, while its child still appears.
    EXPECT_EQ("containerChild aChild b", names(queue));
    for (Probe* p : {&a, &b, &hidden, &otherPass, &container})
        root.remove(p);
}

TEST_F(SceneTree, TouchBoxEdgesAreWholePixelsInclusive)
{
    struct Case {
        int x, y;
        bool inside;
    };
    // Both edges belong to the box: x = 10 and x = 20 hit, 9 and 21 miss, and likewise y = 5 and
    // 25 against 4 and 26.
    const Case cases[] = {{10, 15, true}, {20, 15, true}, {9, 15, false}, {21, 15, false},
                          {15, 5, true},  {15, 25, true}, {15, 4, false}, {15, 26, false}};
    Probe o("o");
    o.setFlag(Object::FLAG_TOUCHABLE, true);
    o.setBoundingBox(pixelBox(10, 5, 20, 25));
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        EXPECT_EQ(k.inside, o.checkTouching(pen(true, false, k.x, k.y, 0, 0), true));
    }
    // Fractions: a box from 10.5 to 20.75 still accepts 10 and 20 (whole-unit parts).
    o.setBoundingBox(basic_sBox<int>(basic_sVector<int>::fromRaw(43008, 0), basic_sVector<int>::fromRaw(84992, 4096)));
    // 43008 is 10.5 * 4096. Only its whole part 10 is compared, so a pen at 10 is inside although
    // it lies left of 10.5.
    EXPECT_TRUE(o.checkTouching(pen(true, false, 10, 0, 0, 0), true));
    EXPECT_TRUE(o.checkTouching(pen(true, false, 20, 1, 0, 0), true));
    // The box must span z = 0.
    o.setBoundingBox(basic_sBox<int>(basic_sVector<int>(10, 5, 1), basic_sVector<int>(20, 25, 2)));
    EXPECT_FALSE(o.checkTouching(pen(true, false, 15, 15, 0, 0), true));
    // Not allowed, or no pen: never.
    o.setBoundingBox(pixelBox(10, 5, 20, 25));
    // The pen is well inside the restored box, so only the false argument can cause the refusal.
    EXPECT_FALSE(o.checkTouching(pen(true, false, 15, 15, 0, 0), false));
    // The last position was inside, but with the pen up that does not count.
    EXPECT_FALSE(o.checkTouching(pen(false, true, 15, 15, 15, 15), true));
}

TEST_F(SceneTree, TouchWalkFindsTheFrontmostDeepestObject)
{
    Probe root("root");
    // The negative priority puts front ahead of behind in the child list, and the touch walk asks
    // it first.
    Probe front("front", -1), behind("behind", 0), inner("inner");
    root.add(&front);
    root.add(&behind);
    front.add(&inner);
    for (Probe* p : {&front, &behind, &inner, &root}) {
        // All four objects share one box, so order and depth alone decide who gets the touch.
        p->setFlag(Object::FLAG_TOUCHABLE, true);
        p->setBoundingBox(pixelBox(0, 0, 50, 50));
    }
    std::vector<Object*> hits;
    EXPECT_TRUE(root.touchTree(pen(true, false, 10, 10, 0, 0), hits, true));
    // The deepest hit, inner, takes the touch, and neither its parent, its sibling branch nor the
    // root is flagged or listed.
    ASSERT_EQ(1u, hits.size()); // only objects with touch state; the parents stay out
    EXPECT_EQ(&inner, hits[0]);
    EXPECT_TRUE(inner.hasFlag(Object::FLAG_TOUCHING));
    EXPECT_FALSE(front.hasFlag(Object::FLAG_TOUCHING));
    EXPECT_FALSE(behind.hasFlag(Object::FLAG_TOUCHING));
    EXPECT_FALSE(root.hasFlag(Object::FLAG_TOUCHING));

    // Held and moved outside: still touching; the flags move on a frame at release.
    hits.clear();
    // The pen is far outside the box now. A touch that has begun stays with its object for as long
    // as the pen is held.
    root.touchTree(pen(true, true, 200, 200, 10, 10, 2), hits, true);
    EXPECT_TRUE(inner.hasFlag(Object::FLAG_TOUCHING | Object::FLAG_WAS_TOUCHING));
    hits.clear();
    // On the release frame the touching flag falls while the was-touching flag remains, so the
    // object is listed once more and can react to the release.
    root.touchTree(pen(false, true, 0, 0, 200, 200), hits, true);
    EXPECT_FALSE(inner.hasFlag(Object::FLAG_TOUCHING));
    EXPECT_TRUE(inner.hasFlag(Object::FLAG_WAS_TOUCHING));
    ASSERT_EQ(1u, hits.size());
    EXPECT_EQ(&inner, hits[0]);

    // An invisible child is not touchable.
    hits.clear();
    // An idle frame, with the pen up now and before, separates the earlier release from the next
    // press.
    root.touchTree(pen(false, false, 0, 0, 0, 0), hits, true);
    inner.setVisible(false);
    hits.clear();
    root.touchTree(pen(true, false, 10, 10, 0, 0), hits, true);
    EXPECT_FALSE(inner.hasFlag(Object::FLAG_TOUCHING));
    // With inner invisible, the same press falls to its parent.
    EXPECT_TRUE(front.hasFlag(Object::FLAG_TOUCHING));
    root.remove(&front);
    root.remove(&behind);
}

TEST_F(SceneTree, DragStartsPastTheMovementOrHoldThreshold)
{
    struct Case {
        const char* what;
        int dx, dy, framesTouched;
        bool draggable;
        bool starts;
    };
    // A drag needs more than 4 pixels of movement on an axis or more than 20 frames of holding.
    // The last case exceeds both limits and still fails for want of the draggable flag.
    const Case cases[] = {
        {"4 pixels is not enough", 4, 0, 2, true, false},
        {"5 pixels across", 5, 0, 2, true, true},
        {"5 pixels up", 0, -5, 2, true, true},
        {"held 20 frames", 0, 0, 20, true, false},
        {"held 21 frames", 0, 0, 21, true, true},
        {"not draggable", 9, 9, 30, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new object for each case, so that touch state from one does not leak into the next.
        Probe o("o");
        o.setFlag(Object::FLAG_TOUCHABLE, true);
        o.setFlag(Object::FLAG_DRAGGABLE, k.draggable);
        o.setBoundingBox(pixelBox(0, 0, 100, 100));
        std::vector<Object*> hits;
        // The press has to come first: checkDragging is then asked about the following frame, in
        // which the pen is held and has moved by dx and dy.
        o.touchTree(pen(true, false, 50, 50, 0, 0), hits, true); // the object walks itself here
        EXPECT_TRUE(o.hasFlag(Object::FLAG_TOUCHING));
        EXPECT_EQ(k.starts, o.checkDragging(pen(true, true, 50 + k.dx, 50 + k.dy, 50, 50, k.framesTouched), true));
    }
}

TEST_F(SceneTree, DragAndDropProtocol)
{
    Probe root("root");
    Probe dragged("dragged", 1), bin("bin", 0), refuser("refuser", 2);
    root.add(&dragged);
    root.add(&bin);
    root.add(&refuser);
    // Being droppable itself and lying under the first pen position, the dragged object would be
    // its own target if it were not skipped.
    dragged.setFlag(Object::FLAG_DRAGGABLE | Object::FLAG_TOUCHABLE | Object::FLAG_DROPPABLE, true);
    dragged.setBoundingBox(pixelBox(0, 0, 10, 10));
    bin.setFlag(Object::FLAG_DROPPABLE, true);
    bin.setBoundingBox(pixelBox(100, 100, 120, 120));
    bin.acceptsDrop = true;
    refuser.setFlag(Object::FLAG_DROPPABLE, true);
    refuser.setBoundingBox(pixelBox(200, 0, 220, 20));

    dragged.drag(pen(true, true, 5, 5, 0, 0));        // over nothing (itself is skipped)
    dragged.drag(pen(true, true, 210, 10, 5, 5));     // over the refuser
    dragged.drag(pen(false, true, 210, 10, 210, 10)); // release there: no drop
    // The first call logs both start and dragging. The release logs dragging once more and then
    // the end, which names the refuser even though no drop took place.
    EXPECT_EQ((std::vector<std::string>{"start dragged", "dragging dragged over -", "dragging dragged over refuser",
                                        "dragging dragged over refuser", "end dragged on refuser"}),
              g_log);
    EXPECT_TRUE(dragged.hasFlag(Object::FLAG_WAS_TOUCHING));
    EXPECT_FALSE(dragged.hasFlag(Object::FLAG_TOUCHING | Object::FLAG_DRAG_CANDIDATE));

    g_log.clear();
    // The dragging flag is cleared by hand so that the next call counts as a new drag and logs a
    // start again.
    dragged.setFlag(Object::FLAG_DRAGGING, false);
    dragged.drag(pen(true, true, 110, 110, 100, 100));
    dragged.drag(pen(false, true, 110, 110, 110, 110));
    dragged.drag(pen(false, false, 110, 110, 110, 110)); // pen up on both frames: nothing more
    // Here the drop comes before the end. The last line belongs to the third call: dragging is
    // still reported with the pen up, but drop and end need the frame of the release.
    EXPECT_EQ((std::vector<std::string>{"start dragged", "dragging dragged over bin", "dragging dragged over bin",
                                        "drop dragged into bin", "end dragged on bin", "dragging dragged over bin"}),
              g_log);
    for (Probe* p : {&dragged, &bin, &refuser})
        root.remove(p);
}

TEST_F(SceneTree, AbsolutePositionFollowsTheParentUntilMovedAway)
{
    Probe root("root"), child("child"), grandchild("grandchild");
    root.add(&child);
    child.add(&grandchild);
    root.setPosition(basic_sVector<int>(10, 20, 0));
    child.setPosition(basic_sVector<int>(1, 2, 0));
    grandchild.setPosition(basic_sVector<int>(100, 0, 0));
    // The sum along the chain: x is 10 + 1 + 100 = 111, y is 20 + 2 + 0 = 22.
    EXPECT_EQ(basic_sVector<int>(111, 22, 0), grandchild.getAbsPosition());
    root.setPosition(basic_sVector<int>(0, 0, 0));
    // Moving the root must reach the grandchild two levels down, even though its position has
    // already been asked for once.
    EXPECT_EQ(basic_sVector<int>(101, 2, 0), grandchild.getAbsPosition());
    // The offset adds to the child's position and is passed on to its descendants: y becomes 2 + 3
    // = 5.
    child.setOffset(basic_sVector<int>(0, 3, 0));
    EXPECT_TRUE(child.hasFlag(Object::FLAG_HAS_OFFSET));
    EXPECT_EQ(basic_sVector<int>(101, 5, 0), grandchild.getAbsPosition());
    child.setFlag(Object::FLAG_RELATIVE_TO_PARENT, false);
    // The flag changes how the position is worked out, so the stored absolute position is dropped
    // along with it.
    child.invalidateWorldPosition();
    root.setPosition(basic_sVector<int>(50, 50, 0));
    // The child now stands at its own (1, 2) plus the offset (0, 3), so the root's move to (50,
    // 50) does not show. The grandchild still follows the child.
    EXPECT_EQ(basic_sVector<int>(101, 5, 0), grandchild.getAbsPosition());
    EXPECT_EQ(&root, grandchild.getRoot());

    // The box is scaled about the position, then moved to the absolute position.
    child.setBoundingBox(pixelBox(-2, -2, 2, 2));
    const basic_sBox<int> abs = child.getAbsBoundingBox();
    // The child is at (1, 5), so the corners -2 and 2 become (-1, 3) and (3, 7).
    EXPECT_EQ(basic_sVector<int>(-1, 3, 0), abs.min);
    EXPECT_EQ(basic_sVector<int>(3, 7, 0), abs.max);
    child.remove(&grandchild);
    root.remove(&child);
}

TEST_F(SceneTree, JsonKeys)
{
    struct Case {
        const char* json;
        int opacity, priority;
        bool visible, relative, touchable;
        int x, y;
    };
    // Opacity runs from 0 to 31 and is scaled to 4096: 16 * 4096 / 31 gives 2114 and 1 gives 132,
    // while 99 and -5 are clamped to the ends. In the first case the outer priority 7 replaces the
    // inherited 3.
    const Case cases[] = {
        {R"({"inheritable":{"opacity":31,"priority":3},"priority":7})", 4096, 7, true, true, false, 0, 0},
        {R"({"inheritable":{"opacity":16,"visible":false}})", 2114, 0, false, true, false, 0, 0},
        {R"({"opacity":1})", 132, 0, true, true, false, 0, 0},
        {R"({"opacity":99})", 4096, 0, true, true, false, 0, 0},
        {R"({"opacity":-5})", 0, 0, true, true, false, 0, 0},
        {R"({"position":[12,-3],"positionRelative":false,"touchable":true})", 4096, 0, true, false, true, 12, -3},
        {R"({"visible":0,"priority":-2})", 4096, -2, false, true, false, 0, 0},
        {R"({"Position":[1,2]})", 4096, 0, true, true, false, 1, 2}, // keys fold case
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.json);
        dslib::Json::JsonReader reader;
        dslib::Json::JsonValue value;
        ASSERT_TRUE(reader.parse(k.json, value));
        Probe o("o");
        // The answer is 1 for a value that was read and 0 for a null one.
        EXPECT_EQ(1, o.assignFromJsonData(&value));
        EXPECT_EQ(k.opacity, o.getOpacity());
        EXPECT_EQ(k.priority, o.getPriority());
        EXPECT_EQ(k.visible, o.isVisible());
        EXPECT_EQ(k.relative, o.hasFlag(Object::FLAG_RELATIVE_TO_PARENT));
        EXPECT_EQ(k.touchable, o.hasFlag(Object::FLAG_TOUCHABLE));
        EXPECT_EQ(basic_sVector<int>(k.x, k.y, 0), o.getPosition());
    }
    Probe o("o");
    EXPECT_EQ(0, o.assignFromJsonData(nullptr));
    // No value, no passes; an "inheritable" block is a copy read first.
    dslib::Json::JsonValue inherited;
    EXPECT_EQ(0, o.getNumPassesForJsonData(nullptr, inherited));
    {
        dslib::Json::JsonReader reader;
        dslib::Json::JsonValue plain, templated;
        ASSERT_TRUE(reader.parse(R"({"priority":1})", plain));
        ASSERT_TRUE(reader.parse(R"({"inheritable":{"priority":3},"priority":1})", templated));
        EXPECT_EQ(1, o.getNumPassesForJsonData(&plain, inherited));
        // One pass for the inheritable block and one for the value itself. Reading the block first
        // lets the value's own keys override it, and inherited receives the block.
        EXPECT_EQ(2, o.getNumPassesForJsonData(&templated, inherited));
        EXPECT_EQ(3, inherited["priority"].asInt());
    }

    // "touchable": false also ends a touch or drag in progress at once.
    o.setFlags(o.getFlags() | 0x790 | Object::FLAG_DRAGGABLE);
    dslib::Json::JsonReader reader;
    dslib::Json::JsonValue value;
    ASSERT_TRUE(reader.parse(R"({"touchable":false})", value));
    o.assignFromJsonData(&value);
    EXPECT_EQ(0u, o.getFlags() & 0x790);
    EXPECT_TRUE(o.hasFlag(Object::FLAG_DRAGGABLE));
}

TEST_F(SceneTree, RecursiveQueriesDumpAndText)
{
    Probe root("root"), child("child"), grandchild("grandchild");
    root.add(&child);
    child.add(&grandchild);
    EXPECT_TRUE(grandchild.isVisibleRecursive());
    // Disabling the root reaches the grandchild through the recursive query, while the active
    // state is tracked separately and stays true.
    root.setEnabled(false);
    EXPECT_FALSE(grandchild.isEnabledRecursive());
    EXPECT_TRUE(grandchild.isActiveRecursive());
    EXPECT_FALSE(grandchild.isTouchableRecursive());

    // The second argument limits the depth: 1 stops after the direct children, and 0 sets no
    // limit.
    root.dumpTree(0, 1);
    EXPECT_EQ((std::vector<std::string>{"0 root", "1 child"}), g_log);
    g_log.clear();
    root.dumpTree(0, 0);
    EXPECT_EQ((std::vector<std::string>{"0 root", "1 child", "2 grandchild"}), g_log);

    // The raw values are 1.5 and -0.5. The text shows 1 and -1, so positions are floored to whole
    // units and not cut towards zero.
    child.setPosition(basic_sVector<int>::fromRaw(6144, -2048, 0));
    const std::string text = child.toString();
    // The pointer value differs from run to run, so only the text on either side of it is
    // compared.
    EXPECT_EQ(0u, text.find("<Object:  [ptr="));
    EXPECT_NE(std::string::npos, text.find("] [pos=<1,-1,0>]>"));
    EXPECT_TRUE(child.instanceOf(0));
    EXPECT_FALSE(child.instanceOf(1));
    child.remove(&grandchild);
    root.remove(&child);
}

} // namespace

} // namespace object_test
