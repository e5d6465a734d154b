/*
 * Checks the life of effects in an object's two lists by logging every hook call into g_log and
 * comparing the whole log, which pins the order across effects as well. pushEffect() only queues
 * an effect; a later runEffects() moves it to the running list, steps it, stops it and finally
 * deletes it. The owner deletes what it is given, so the tests create effects with new and do not
 * free them. frames() plays the part of the game loop and writes "|" before each frame.
 */
#include "dslib/core/EffectObject.h"
#include "dslib/core/Object.h"
#include "dslib/core/RootObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace effect_list_test {

using dslib::EffectObject;
using dslib::Object;

namespace {

std::vector<std::string> g_log;

// An effect that does nothing but log its hooks under its name.
struct Step : EffectObject {
    Step(std::string n, unsigned start, unsigned end, bool blocking = false)
        : EffectObject(start, end), name(std::move(n))
    {
        setBlocking(blocking);
    }
    ~Step() override { g_log.push_back(name + ".delete"); }
    void init() override { g_log.push_back(name + ".init"); }
    void deinit() override { g_log.push_back(name + ".deinit"); }
    // The counter is part of the entry, so the log shows which tick was run and not just that one
    // was.
    void run() override { g_log.push_back(name + ".run" + std::to_string(getFrameCounter())); }
    void doStop() override { g_log.push_back(name + ".stop"); }
    void setTarget(Object* target) override
    {
        g_log.push_back(name + ".target");
        // The base must still be called, as this override only adds the log entry.
        EffectObject::setTarget(target);
    }
    std::string name;
};

struct FinishListener : dslib::Listener<dslib::TemplateEffectFinishEvent<Object>> {
    void receive(const dslib::Event<dslib::TemplateEffectFinishEvent<Object>>& e) override
    {
        // The cast holds because the tests subscribe this listener to Step effects only. The
        // effect is still alive here; deletion comes in a later frame.
        g_log.push_back("finished " + static_cast<Step*>(e.getData().effect)->name);
    }
};

struct StopSender : dslib::Sender<dslib::TemplateEffectStopEvent<Object>> {};

// Runs the owner's lists for a number of frames, logging a frame marker first.
void frames(Object& owner, int count, unsigned ticks = 1)
{
    // The tick count is a static shared by every object, so it is set back to 1 afterwards. It is
    // stored in 8 bits, so ticks may not exceed 255.
    dslib::RootObject::ms_frameTime = static_cast<std::uint8_t>(ticks);
    for (int i = 0; i < count; ++i) {
        g_log.push_back("|");
        owner.runEffects();
    }
    dslib::RootObject::ms_frameTime = 1;
}

class EffectList : public ::testing::Test {
protected:
    // The log is global, and owners destroyed at the end of a test still write to it.
    void SetUp() override { g_log.clear(); }
};

TEST_F(EffectList, TimelineFromJoiningToDeletion)
{
    Object owner;
    FinishListener listener;
    auto* e = new Step("E", 0, 2);
    e->subscribe(&listener);
    owner.pushEffect(e);
    owner.pushEffect(e); // already queued: ignored
    frames(owner, 6);
    // init is logged twice, on joining the running list and in the first frame that steps the
    // effect. The end is inclusive: with 0 to 2 there are three runs, the stop comes at counter 3,
    // and deletion waits one frame more.
    EXPECT_EQ((std::vector<std::string>{"|", "E.target", "E.init", "|", "E.init", "E.run0", "|", "E.run1", "|",
                                        "E.run2", "|", "E.stop", "finished E", "|", "E.deinit", "E.delete"}),
              g_log);
    EXPECT_TRUE(owner.getRunningEffects().empty());
}

TEST_F(EffectList, StartFramesEndlessEffectsAndMultiTickFrames)
{
    Object owner;
    auto* late = new Step("L", 5, EffectObject::NEVER_ENDS);
    owner.pushEffect(late);
    // The first frame only lets the effect join, so the counter starts in the next one.
    frames(owner, 1);
    g_log.clear();
    frames(owner, 5); // counters 0..4: nothing runs yet
    for (const std::string& entry : g_log)
        EXPECT_EQ(std::string::npos, entry.find(".run")) << entry;
    g_log.clear();
    frames(owner, 1, 3); // three ticks at once: counters 5, 6, 7
    EXPECT_EQ((std::vector<std::string>{"|", "L.run5", "L.run6", "L.run7"}), g_log);
    g_log.clear();
    frames(owner, 1, 200);
    // One frame marker and 200 runs, all within a single runEffects() call.
    EXPECT_EQ(201u, g_log.size()); // never finishes by itself
    EXPECT_TRUE(late->isAlive());

    // Start beyond end: never runs, finishes when the counter passes the end.
    g_log.clear();
    Object other;
    other.pushEffect(new Step("S", 5, 1));
    frames(other, 4);
    // The counter reaches 0, 1 and 2 in the frames after joining; 2 is past the end 1, so the
    // effect stops before its start 5 is ever reached.
    EXPECT_EQ((std::vector<std::string>{"|", "S.target", "S.init", "|", "S.init", "|", "|", "S.stop"}), g_log);

    // A frame with no elapsed tick steps nothing.
    g_log.clear();
    frames(owner, 1, 0);
    EXPECT_EQ((std::vector<std::string>{"|"}), g_log);
}

TEST_F(EffectList, BlockingEffectsPlayOneAfterAnother)
{
    Object owner;
    owner.pushEffect(new Step("A", 0, 0));
    owner.pushEffect(new Step("B", 0, 1, true));
    owner.pushEffect(new Step("C", 0, 0));
    frames(owner, 1);
    // A blocking effect may join beside those ahead of it, but nothing behind it joins until it is
    // gone.
    EXPECT_EQ((std::vector<std::string>{"|", "A.target", "A.init", "B.target", "B.init"}), g_log); // C waits
    g_log.clear();
    frames(owner, 4);
    // B is deleted and C joins within one frame, so the running list is stepped before the queue
    // is emptied into it. C itself first runs in the frame after.
    EXPECT_EQ((std::vector<std::string>{"|", "A.init", "A.run0", "B.init", "B.run0", // B blocks the queue
                                        "|", "A.stop", "B.run1", "|", "A.deinit", "A.delete", "B.stop", "|", "B.deinit",
                                        "B.delete", "C.target", "C.init"}),
              g_log);

    // A blocking effect at the front holds back the effects behind it in the running list too.
    g_log.clear();
    Object second;
    second.pushEffect(new Step("X", 0, 0, true));
    frames(second, 1);
    second.pushEffect(new Step("Y", 0, 0));
    g_log.clear();
    frames(second, 3);
    // Y joins in the very frame that deletes X.
    EXPECT_EQ((std::vector<std::string>{"|", "X.init", "X.run0", "|", "X.stop", "|", "X.deinit", "X.delete", "Y.target",
                                        "Y.init"}),
              g_log);
}

TEST_F(EffectList, SetEffectAndClearEffects)
{
    Object owner;
    FinishListener listener;
    auto* x = new Step("X", 0, 100);
    x->subscribe(&listener);
    owner.pushEffect(x);
    frames(owner, 1);
    auto* y = new Step("Y", 0, 100);
    owner.pushEffect(y);
    g_log.clear();
    auto* e = new Step("E", 0, 100);
    // setEffect() treats the lists differently: queued effects are deleted inside the call, while
    // the running X is only marked and goes in the next frame, just before E joins.
    owner.setEffect(e);
    EXPECT_EQ((std::vector<std::string>{"Y.delete"}), g_log); // queued ones go at once, without deinit
    g_log.clear();
    frames(owner, 1);
    EXPECT_EQ((std::vector<std::string>{"|", "X.deinit", "X.delete", "E.target", "E.init"}), g_log); // no finish event

    // An effect that is already queued survives setEffect and is queued once.
    g_log.clear();
    auto* q = new Step("Q", 0, 100);
    owner.pushEffect(q);
    owner.setEffect(q);
    // Passing a queued effect must neither delete it nor add it a second time, as either would
    // leave a pointer to a deleted effect.
    ASSERT_EQ(1u, owner.getQueuedEffects().size());
    EXPECT_EQ(q, owner.getQueuedEffects().front());
    EXPECT_TRUE(g_log.empty());
    frames(owner, 1);
    EXPECT_EQ((std::vector<std::string>{"|", "E.deinit", "E.delete", "Q.target", "Q.init"}), g_log);

    // clearEffects keeps the one named, wherever it stands.
    owner.pushEffect(new Step("R", 0, 100));
    g_log.clear();
    // Q is running by now while R is still queued, so the kept effect is found in the other list.
    owner.clearEffects(q);
    EXPECT_EQ((std::vector<std::string>{"R.delete"}), g_log);
    ASSERT_EQ(1u, owner.getRunningEffects().size());
    g_log.clear();
    frames(owner, 1);
    // Q goes on from where it stood: it is stepped for the first time and does not join again.
    EXPECT_EQ((std::vector<std::string>{"|", "Q.init", "Q.run0"}), g_log);
}

TEST_F(EffectList, StopEventsFromABatch)
{
    Object owner;
    FinishListener listener;
    StopSender batch;
    auto* quiet = new Step("Quiet", 0, 100);
    auto* loud = new Step("Loud", 0, 100);
    for (Step* s : {quiet, loud}) {
        s->subscribe(&listener);
        owner.pushEffect(s);
    }
    frames(owner, 2);
    // An effect is itself a listener for stop events, so one sender can stop a whole group.
    batch.subscribe(quiet);
    g_log.clear();
    // The flag chooses between a silent stop and one that calls doStop() and sends the finish
    // event.
    batch.send(dslib::TemplateEffectStopEvent<Object>{false});
    EXPECT_TRUE(g_log.empty()); // no stop hook, no finish event
    batch.unsubscribe(quiet);
    batch.subscribe(loud);
    batch.send(dslib::TemplateEffectStopEvent<Object>{true});
    batch.send(dslib::TemplateEffectStopEvent<Object>{true}); // already stopped: nothing more
    EXPECT_EQ((std::vector<std::string>{"Loud.stop", "finished Loud"}), g_log);
    g_log.clear();
    frames(owner, 1);
    // Both kinds of stop end alike, with deinit and deletion in the next frame, in list order.
    EXPECT_EQ((std::vector<std::string>{"|", "Quiet.deinit", "Quiet.delete", "Loud.deinit", "Loud.delete"}), g_log);
}

TEST_F(EffectList, DestroyingTheOwnerEndsEveryEffect)
{
    {
        Object owner;
        owner.pushEffect(new Step("Run", 0, 100));
        frames(owner, 1);
        owner.pushEffect(new Step("Wait", 0, 100));
        g_log.clear();
    }
    // The queued effect goes first and gets no deinit, because it was never initialised. The
    // running one gets its deinit but no stop hook.
    EXPECT_EQ((std::vector<std::string>{"Wait.delete", "Run.deinit", "Run.delete"}), g_log);
}

} // namespace

} // namespace effect_list_test
