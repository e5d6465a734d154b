/*
 * Checks how senders, listeners and broadcast members keep their links while messages are on their
 * way. Each receiver writes what it hears into g_heard, and its onReceive hook lets a test change
 * links or destroy objects in the middle of a send. Both sides of a link know each other, so
 * whichever dies first removes itself from the other. The comparisons of g_heard therefore show
 * both the order of delivery and who was skipped.
 */
#include "dslib/core/BroadcastMember.h"
#include "dslib/core/Sender.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace event_model_test {

namespace {

struct Ping {
    int value;
};

struct TestSender : dslib::Sender<Ping> {};

std::vector<std::string> g_heard;

struct Recorder : dslib::Listener<Ping> {
    explicit Recorder(std::string n) : name(std::move(n)) {}
    void receive(const dslib::Event<Ping>& e) override
    {
        // For a direct send both sender fields name the same object and the flag is 0.
        EXPECT_EQ(e.sender, e.currentSender);
        EXPECT_EQ(0, e.flag);
        // The entry is written before the hook runs, as the hook may delete this recorder. Nothing
        // after the hook may touch a member.
        g_heard.push_back(name + ":" + std::to_string(e.getData().value));
        if (onReceive) onReceive(e);
    }
    std::string name;
    std::function<void(const dslib::Event<Ping>&)> onReceive;
};

class EventModel : public ::testing::Test {
protected:
    // The log is global, so each test has to start with it empty.
    void SetUp() override { g_heard.clear(); }
};

TEST_F(EventModel, NewestSubscriberHearsFirstAndDoubleLinksHearTwice)
{
    TestSender s;
    Recorder a("A"), b("B"), c("C");
    s.subscribe(&a);
    s.subscribe(&b);
    s.subscribe(&c);
    s.subscribe(&a);
    // A null listener is ignored and adds no link.
    s.subscribe(nullptr);
    s.send(Ping{1});
    // New links go to the front, and A was linked first and last, so it hears the message at both
    // ends.
    EXPECT_EQ((std::vector<std::string>{"A:1", "C:1", "B:1", "A:1"}), g_heard);

    s.unsubscribe(&a); // both links go
    EXPECT_FALSE(s.isSubscribed(&a));
    EXPECT_TRUE(a.getSenders().empty());
    s.unsubscribe(&a); // not linked: nothing
    g_heard.clear();
    s.send(Ping{2});
    EXPECT_EQ((std::vector<std::string>{"C:2", "B:2"}), g_heard);
}

TEST_F(EventModel, ChangesDuringASend)
{
    // Each case runs act inside B's receive. first is what the send in progress still delivers,
    // second what the next send delivers with the changed links.
    struct Case {
        const char* what;
        std::function<void(TestSender&, Recorder& a, Recorder& b, Recorder& c, Recorder*& dyn)> act; // run in B
        std::vector<std::string> first, second;
    };
    const std::vector<Case> cases = {
        {"B unsubscribes itself",
         [](TestSender& s, Recorder&, Recorder& b, Recorder&, Recorder*&) { s.unsubscribe(&b); },
         {"C:1", "B:1", "A:1"},
         {"C:2", "A:2"}},
        {"B unsubscribes A (behind it)",
         [](TestSender& s, Recorder& a, Recorder&, Recorder&, Recorder*&) { s.unsubscribe(&a); },
         {"C:1", "B:1"},
         {"C:2", "B:2"}},
        {"B unsubscribes C (already heard)",
         [](TestSender& s, Recorder&, Recorder&, Recorder& c, Recorder*&) { s.unsubscribe(&c); },
         {"C:1", "B:1", "A:1"},
         {"B:2", "A:2"}},
        {"B subscribes a new listener",
         [](TestSender& s, Recorder&, Recorder&, Recorder&, Recorder*& dyn) {
             // Keeps the hook from making more than one D. D goes to the front, which the running
             // send has already passed, so D hears only the next message.
             if (!dyn) {
                 dyn = new Recorder("D");
                 s.subscribe(dyn);
             }
         },
         {"C:1", "B:1", "A:1"},
         {"D:2", "C:2", "B:2", "A:2"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        g_heard.clear();
        TestSender s;
        Recorder a("A"), b("B"), c("C");
        Recorder* dyn = nullptr;
        s.subscribe(&a);
        s.subscribe(&b);
        s.subscribe(&c);
        b.onReceive = [&](const dslib::Event<Ping>&) { k.act(s, a, b, c, dyn); };
        s.send(Ping{1});
        EXPECT_EQ(k.first, g_heard);
        g_heard.clear();
        // Without the hook the second send shows only what the first one left behind.
        b.onReceive = nullptr;
        s.send(Ping{2});
        EXPECT_EQ(k.second, g_heard);
        // Null in the cases that create no D, where delete does nothing. D is deleted while its
        // sender still lives and so has to unlink itself.
        delete dyn;
    }
}

TEST_F(EventModel, ListenerDestroyedDuringSendIncludingTheNextOne)
{
    TestSender s;
    Recorder a("A");
    auto* b = new Recorder("B");
    auto* c = new Recorder("C");
    s.subscribe(&a);
    s.subscribe(b);
    s.subscribe(c);
    // C deletes B (the next one to be visited), then itself.
    c->onReceive = [&](const dslib::Event<Ping>&) {
        delete b;
        delete c;
    };
    s.send(Ping{7});
    // The send must not hold on to B as its next stop: with B gone it goes on to A.
    EXPECT_EQ((std::vector<std::string>{"C:7", "A:7"}), g_heard);
    // The destroyed listeners took their links with them, leaving A's.
    EXPECT_EQ(1u, s.getListeners().size());
}

TEST_F(EventModel, NestedSendsAndSenderDestroyedInsideReceive)
{
    auto* s = new TestSender;
    Recorder a("A"), b("B");
    s->subscribe(&a);
    s->subscribe(&b);
    int depth = 0;
    b.onReceive = [&](const dslib::Event<Ping>& e) {
        // The first call, at depth 0, sends 2 from inside the send of 1; the nested call then
        // deletes the sender while both sends are still under way.
        if (depth++ == 0)
            s->send(Ping{e.getData().value + 1});
        else
            delete s; // inner send's receiver kills the sender
    };
    s->send(Ping{1});
    // A is missing, because neither send goes on once its sender is gone.
    EXPECT_EQ((std::vector<std::string>{"B:1", "B:2"}), g_heard);
    EXPECT_TRUE(a.getSenders().empty());
    EXPECT_TRUE(b.getSenders().empty());
}

TEST_F(EventModel, EitherSideMayDieFirst)
{
    TestSender s1, s2;
    {
        Recorder a("A");
        s1.subscribe(&a);
        s2.subscribe(&a);
        s1.subscribe(&a);
        // Links are counted one by one: two from s1 and one from s2.
        EXPECT_EQ(3u, a.getSenders().size());
    }
    EXPECT_TRUE(s1.getListeners().empty());
    EXPECT_TRUE(s2.getListeners().empty());

    Recorder b("B");
    {
        TestSender s3;
        s3.subscribe(&b);
        s1.subscribe(&b);
    }
    // s3 died first and removed its own link, so only the one from s1 is left.
    ASSERT_EQ(1u, b.getSenders().size());
    EXPECT_EQ(&s1, b.getSenders().front());
}

struct Shout {
    int value;
};

// Joins the members of its message type by being constructed and leaves by being destroyed, with
// no sender involved.
struct Member : dslib::BroadcastMember<Shout> {
    explicit Member(std::string n) : name(std::move(n)) {}
    void receive(const Shout& m) override
    {
        g_heard.push_back(name + ":" + std::to_string(m.value));
        if (onReceive) onReceive();
    }
    std::string name;
    std::function<void()> onReceive;
};

// A message type without members, for the broadcast that nobody hears.
struct Unheard {};

TEST_F(EventModel, BroadcastReachesNewestMemberFirst)
{
    dslib::BroadcastMember<Unheard>::broadcast(Unheard{}); // no members: nothing
    Member m1("M1");
    auto* m2 = new Member("M2");
    dslib::BroadcastMember<Shout>::broadcast(Shout{1});
    // Deleting the member is enough to leave; the second broadcast reaches M1 alone.
    delete m2;
    dslib::BroadcastMember<Shout>::broadcast(Shout{2});
    EXPECT_EQ((std::vector<std::string>{"M2:1", "M1:1", "M1:2"}), g_heard);
}

TEST_F(EventModel, BroadcastSurvivesMembersDestroyedDuringIt)
{
    Member m1("M1");
    auto* m2 = new Member("M2");
    auto* m3 = new Member("M3");
    // Members destroying themselves inside their own receive.
    m3->onReceive = [&] { delete m3; };
    // Each member deletes itself as its last act, and the broadcast still has to find the next
    // one.
    m2->onReceive = [&] { delete m2; };
    dslib::BroadcastMember<Shout>::broadcast(Shout{1});
    EXPECT_EQ((std::vector<std::string>{"M3:1", "M2:1", "M1:1"}), g_heard);

    g_heard.clear();
    auto* m4 = new Member("M4");
    auto* m5 = new Member("M5");
    // M5 is the newest and is visited first, so M4 is gone before its turn and the broadcast
    // passes on to M1.
    m5->onReceive = [&] { delete m4; }; // the one to be visited next
    dslib::BroadcastMember<Shout>::broadcast(Shout{2});
    EXPECT_EQ((std::vector<std::string>{"M5:2", "M1:2"}), g_heard);
    delete m5;
}

} // namespace

} // namespace event_model_test
