/*
 * Checks that one delegate type can hold nothing, a free function or an object with its method,
 * and that copies and comparisons follow the binding.
 */
#include "dslib/core/Delegate.h"

#include <gtest/gtest.h>

#include <string>

namespace delegate_test {

namespace {

int g_calls = 0;
void freeAction()
{
    ++g_calls;
}

struct Target {
    std::string log;
    void onChange(const std::string& from, const std::string& to) { log += from + ">" + to + ";"; }
    int twice(int v) const { return v * 2; }
};

TEST(Delegate, EmptyFreeAndMemberBindings)
{
    dslib::Delegate<void()> none;
    EXPECT_TRUE(none.empty());
    // A null function pointer makes an empty delegate, not one that would call null.
    EXPECT_FALSE(dslib::Delegate<void()>(static_cast<void (*)()>(nullptr)));

    // The counter is global, so it is reset for repeated runs.
    g_calls = 0;
    dslib::Delegate<void()> f(&freeAction);
    ASSERT_TRUE(f);
    f();
    dslib::Delegate<void()> copy = f;
    copy();
    EXPECT_EQ(2, g_calls);

    Target t;
    dslib::Delegate<void(const std::string&, const std::string&)> hook(&t, &Target::onChange);
    hook("", "A");
    hook("A", "B");
    EXPECT_EQ(">A;A>B;", t.log);

    const Target& ct = t;
    dslib::Delegate<int(int)> twice(&ct, &Target::twice);
    EXPECT_EQ(14, twice(7));
    // Equality means the same object and the same method, even for separately built delegates.
    EXPECT_TRUE(twice == dslib::Delegate<int(int)>(&ct, &Target::twice));
    EXPECT_FALSE(f == none);
}

} // namespace

} // namespace delegate_test
