#include "UiTestBase.h"

#include "dslib/core/Input.h"
#include "dslib/ui/Lock.h"
#include "support/GlContext.h"

namespace lock_test {

using namespace dslib;
using namespace uitest;

namespace {

// A parent that counts the touches handed to it.
class Counter : public Object {
public:
    bool touch(const InputEvent&) override
    {
        ++touches;
        return true;
    }
    int touches = 0;
};

// A touchable sibling placed behind the lock that would take any touch.
class Behind : public Object {
public:
    Behind() { setFlag(FLAG_TOUCHABLE, true); }
    bool checkTouching(const InputEvent& event, bool allowed) const override { return allowed && event.touching; }
};

} // namespace

TEST(LockTest, ClaimsTouchesAnywhereWhileItsParentIsVisible)
{
    Object root;
    Counter ownerObject;
    Lock lockObject(Lock::NONE);
    Behind behindObject;
    Counter* owner = &ownerObject;
    Lock* lock = &lockObject;
    Behind* behind = &behindObject;
    root.setFlag(Object::FLAG_VISIBLE, true);
    owner->setFlag(Object::FLAG_VISIBLE | Object::FLAG_TOUCHABLE, true);
    owner->setPriority(1); // the lock's owner stands in front of what is behind it
    root.add(owner);
    owner->add(lock);
    root.add(behind);
    EXPECT_TRUE(lock->hasFlag(Object::FLAG_NOT_DRAWN));
    EXPECT_FALSE(lock->hasFlag(Object::FLAG_RELATIVE_TO_PARENT));

    for (const auto& at : {Pair{0, 0}, Pair{250, 190}, Pair{1000, 1000}}) {
        SCOPED_TRACE(at.first);
        InputEvent event;
        event.touching = 1;
        event.x = static_cast<std::uint16_t>(at.first);
        event.y = static_cast<std::uint16_t>(at.second);
        EXPECT_TRUE(lock->checkTouching(event, true));
        std::vector<Object*> hits;
        root.touchTree(event, hits, true);
        EXPECT_TRUE(lock->hasFlag(Object::FLAG_TOUCHING));
        EXPECT_FALSE(behind->hasFlag(Object::FLAG_TOUCHING)) << "the touch went through the lock";
    }
    const int before = owner->touches;
    EXPECT_TRUE(lock->touch(InputEvent()));
    EXPECT_EQ(owner->touches, before + 1);

    // A hidden parent, anywhere up the chain, releases the screen.
    root.setFlag(Object::FLAG_VISIBLE, false);
    EXPECT_FALSE(lock->checkTouching(InputEvent(), true));
    Lock orphan(Lock::NONE);
    EXPECT_FALSE(orphan.checkTouching(InputEvent(), true));
    EXPECT_FALSE(orphan.touch(InputEvent()));
    owner->remove(lock);
    root.remove(owner);
    root.remove(behind);
}

TEST(LockTest, GreyLockDimsTheWholeScreen)
{
    testsupport::GlContext gl{256, 192};
    ASSERT_TRUE(gl.ok()) << gl.error();
    gl.setPixelProjection();
    gl.clear(255, 255, 255);
    Lock grey(Lock::GREY);
    EXPECT_FALSE(grey.hasFlag(Object::FLAG_NOT_DRAWN));
    grey.render();
    // White under black at alpha 8 of 31: about three quarters of full brightness, everywhere.
    for (const auto& at : {Pair{0, 0}, Pair{255, 191}, Pair{128, 96}}) {
        SCOPED_TRACE(at.first);
        const std::uint32_t p = gl.pixel(at.first, at.second);
        const int red = int(p >> 24);
        EXPECT_NEAR(red, 186, 8);
    }
}

} // namespace lock_test
