#include "dslib/core/Ref.h"
#include "dslib/core/Manager.h"

#include <gtest/gtest.h>

namespace ref_test {

namespace {

int g_alive = 0;

struct Base {
    Base() { ++g_alive; }
    virtual ~Base() { --g_alive; }
};
struct Derived : Base {};

TEST(Ref, SharingReleaseAndSelfAssignment)
{
    g_alive = 0;
    {
        Ref<Base> a(new Base);
        Ref<Base> b(a);
        EXPECT_EQ(2, a.useCount());
        b.dereference();
        EXPECT_EQ(1, g_alive);
        EXPECT_EQ(1, a.useCount());
        EXPECT_FALSE(b); // a released handle holds no share any more
        b.dereference(); // so a second release cannot take the other handle's share
        EXPECT_EQ(1, a.useCount());
        auto& same = a;
        a = same; // self-assignment keeps the count and the object
        EXPECT_EQ(1, a.useCount());
        EXPECT_EQ(1, g_alive);
        a.dereference();
        EXPECT_EQ(0, g_alive);
        EXPECT_FALSE(a);
        EXPECT_EQ(0, a.useCount());
    }
    EXPECT_EQ(0, g_alive);
}

TEST(Ref, EmptyHandlesAndDerivedToBase)
{
    g_alive = 0;
    Ref<Base> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(nullptr, empty.get());
    empty.dereference(); // nothing to release

    Ref<Derived> d(new Derived);
    Ref<Base> b = d;
    EXPECT_EQ(2, d.useCount());
    Ref<Base> c;
    c = b;
    b = empty; // dropping a share by assignment
    EXPECT_EQ(2, c.useCount());
    d = Ref<Derived>();
    EXPECT_EQ(1, g_alive);
    c = Ref<Base>();
    EXPECT_EQ(0, g_alive); // deleted through the base's virtual destructor
}

TEST(Manager, StartsNotInitialised)
{
    struct M : dslib::Manager {
        void init() { setInitialized(true); }
    } m;
    EXPECT_FALSE(m.isInitialized());
    m.init();
    EXPECT_TRUE(m.isInitialized());
}

} // namespace

} // namespace ref_test
