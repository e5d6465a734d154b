// The in-game cutscene engine: refusals, the queue's pace, the input lock of
// a major cutscene, the no-repeat voice pick and actors that go away.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "CutsceneFixture.h"
#include "dslib/scene/NewSpriteObject.h"
#include "game/foundation/CutsceneSprite.h"
#include "game/foundation/Globals.h"
#include "game/foundation/Mascots.h"
#include "game/foundation/ics/Cutscene.h"

namespace cutscene_test {

namespace {

using cutscenetest::CutsceneTest;
using cutscenetest::Said;
using cutscenetest::Talker;
using Narrated = cutscenetest::LineIn<vo::voice::Nar>;
using game::ics::Cutscene;
using game::ics::NO_WAIT;
using game::ics::WAIT;

// Drives one cutscene engine by hand: a test queues steps, calls update() to move the queue on,
// and reads the outcome from the sound service, the talker, the input source or this log. Callback
// steps and NotedObject both write here, so the order of entries is the order in which steps ran;
// the fixture empties it before each test. The clock stands still until finishVoice() moves it, so
// a voice line lasts for as many updates as a test likes. A step queued into an empty queue starts
// inside the queueing call, which is why many checks come before the first update.
std::vector<std::string> g_log;

// A callback step carries one untyped argument. The tests cast const away from string literals to
// pass them, which is fine because the text is only read here.
void note(void* text)
{
    g_log.push_back(static_cast<const char*>(text));
}
// End condition for a callback step: the step holds the queue until the flag reads true. The flag
// is read through its pointer, so the bool must stay alive while the engine is being updated.
bool flagIsSet(void* flag)
{
    return *static_cast<bool*>(flag);
}
// For steps that matter only through their end condition, such as one that holds the queue with
// flagIsSet.
void ignore(void*)
{}

// A scene object that notes what a cutscene did to it.
class NotedObject : public dslib::Object {
public:
    void setVisible(bool visible) override
    {
        // The call is logged and then passed on to the base class, so a test can check the
        // object's real state as well as the order.
        g_log.push_back(visible ? "show" : "hide");
        Object::setVisible(visible);
    }
    void setPosition(const dslib::basic_sVector<int>& position) override
    {
        g_log.push_back("move");
        Object::setPosition(position);
    }
};

// A scripted character as the engine reaches it: a sprite with an idle and
// a talk animation.
struct Character {
    using Voice = cutscenetest::TestVoice;
    dslib::NewSpriteObject* getSprite() { return sprite; }
    const Cutscene::AnimRef& getIdleAnim() const { return idle; }
    const Cutscene::AnimRef& getTalkAnim() const { return talk; }
    template <class Line>
    void say(const Line& line, const std::string&, int)
    {
        said.push_back(line.name());
    }
    // Not owned: a test points this at a sprite that lives on its own stack.
    dslib::NewSpriteObject* sprite = nullptr;
    Cutscene::AnimRef idle, talk;
    std::vector<std::string> said;
};

class CutsceneEngine : public CutsceneTest {
protected:
    void SetUp() override
    {
        CutsceneTest::SetUp();
        g_log.clear();
        talker = std::make_unique<Talker>(sprite("talker", {4, 4}));
    }
    void TearDown() override
    {
        // Queued steps may still refer to the talker, so the queue is emptied before the talker
        // goes, and the services are deleted after both.
        engine.terminate();
        talker.reset();
        CutsceneTest::TearDown();
    }
    // An actor line that waits for its voice, without lead-in.
    void line(const Said& name, bool allowRepeat = false)
    {
        engine.dialog(talker.get(), name, Cutscene::TALK_STATE, WAIT, 0, allowRepeat);
    }
    Cutscene engine;
    std::unique_ptr<Talker> talker;
};

TEST_F(CutsceneEngine, AnActorLineIsRefusedWhileItIsTheLatestQueuedLineOrTheVoicePlayingNow)
{
    line("A");
    EXPECT_TRUE(table.brontSound->isVOPlaying("A")) << "a line queued into an empty queue starts at once";
    EXPECT_EQ(talker->getCurrentAnimState(), Cutscene::TALK_STATE);
    line("B");
    // The latest queued line is B at this point, so it is the check on the playing voice that
    // refuses this A.
    line("A");
    EXPECT_EQ(engine.getQueueLength(), 2u) << "A, B, A: the second A is the voice playing now";

    line("B");
    EXPECT_EQ(engine.getQueueLength(), 2u) << "B is the latest queued line";
    line("B", true);
    EXPECT_EQ(engine.getQueueLength(), 3u) << "a repeat is queued when allowed";

    // A ends, B starts; A is neither the latest line nor playing any more.
    finishVoice();
    // The finished A leaves the queue, which falls from three steps to two (B and the repeated B).
    // The A queued next brings it back to three.
    engine.update();
    EXPECT_TRUE(table.brontSound->isVOPlaying("B"));
    EXPECT_EQ(talker->states.back(), Cutscene::TALK_STATE);
    line("A");
    EXPECT_EQ(engine.getQueueLength(), 3u) << "A is accepted once it has finished playing";
}

TEST_F(CutsceneEngine, AShortQueueDropsActorStepsButKeepsTheRest)
{
    // The callback and the delay below fill this limit of two exactly, so every case in the table
    // meets a queue that is already at its limit.
    engine.setCutsceneLength(2);
    bool never = false;
    engine.callback(&ignore, &never, &flagIsSet);
    engine.delay(5);
    ASSERT_EQ(engine.getQueueLength(), 2u);

    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers; the engine and
        // the talker have to come in as arguments.
        void (*queue)(Cutscene&, Talker*);
        bool accepted;
    } cases[] = {
        {"actor line", [](Cutscene& c, Talker* t) { c.dialog(t, Said("C"), Cutscene::TALK_STATE, WAIT, 0, false); },
         false},
        {"actor animation", [](Cutscene& c, Talker* t) { c.anim(t, 3, WAIT); }, false},
        {"simultaneous actor animation", [](Cutscene& c, Talker* t) { c.simultaneousDialog(t); }, false},
        {"effect", [](Cutscene& c, Talker*) { c.playSFX(testsupport::MadeUpSounds::effect("tap")); }, true},
        {"delay", [](Cutscene& c, Talker*) { c.delay(1); }, true},
        {"callback", [](Cutscene& c, Talker*) { c.callback(&note, const_cast<char*>("cb"), nullptr); }, true},
        {"plain voice line", [](Cutscene& c, Talker*) { c.dialog(Narrated("C"), WAIT, 0); }, true},
        {"begin", [](Cutscene& c, Talker*) { c.begin(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Accepted steps stay queued from case to case, so the length is read afresh each time.
        // Five of the eight cases are accepted, taking the queue from 2 to 7.
        const std::size_t before = engine.getQueueLength();
        c.queue(engine, talker.get());
        EXPECT_EQ(engine.getQueueLength(), before + (c.accepted ? 1 : 0));
    }
    engine.setCutsceneLength(Cutscene::FULL_LENGTH);
    // The eighth step: seven were left by the cases above.
    line("C");
    EXPECT_EQ(engine.getQueueLength(), 8u) << "the full length takes actor lines again";
}

TEST_F(CutsceneEngine, StepsThatNeedNoWaitingRunInOneUpdateEachStartingAfterThePreviousEnds)
{
    NotedObject object;
    // This delay starts in its queueing call, is still running after the first update and ends in
    // the second, where all the steps behind it run in one go.
    engine.delay(1);
    engine.setVisible(&object, false);
    engine.setPoition(&object, actortest::px(5, 6));
    engine.playSFX(testsupport::MadeUpSounds::effect("tap"));
    engine.callback(&note, const_cast<char*>("callback"), nullptr);
    engine.setVisible(&object, true);

    engine.update();
    EXPECT_TRUE(g_log.empty()) << "the delay holds the chain for one update";
    engine.update();
    EXPECT_EQ(g_log, (std::vector<std::string>{"hide", "move", "callback", "show"}));
    EXPECT_EQ(object.getPosition(), actortest::px(5, 6));
    // The effect leaves no entry in the log, so it is checked through the sound service instead.
    EXPECT_EQ(table.brontSound->getSFXIds().size(), 1u) << "the effect played";
    EXPECT_FALSE(engine.isPlaying());
}

TEST_F(CutsceneEngine, ADelayOfNFramesEndsAtTheNPlusFirstUpdateAfterItsQueueingCall)
{
    for (int n : {0, 1, 3, 7}) {
        SCOPED_TRACE(n);
        for (bool behindAnotherStep : {false, true}) {
            SCOPED_TRACE(behindAnotherStep ? "started within an update" : "started by its queueing call");
            // The callback has no end condition, so the first update finishes it and starts the
            // delay in the same pass.
            if (behindAnotherStep) engine.callback(&note, const_cast<char*>("before"), nullptr);
            engine.delay(n);
            // Started within the first update, it ends at the n-th update
            // after that one: the same count.
            int updates = 0;
            // The cap turns a delay that never ends into a failed count instead of an endless
            // loop.
            while (engine.isPlaying() && updates < 100) {
                engine.update();
                ++updates;
            }
            // For n = 3 the loop makes four updates, whether the delay was first in the queue or
            // behind the callback; for n = 0 it makes one.
            EXPECT_EQ(updates, n + 1);
            // The counter is static, so it belongs to no single engine or run and has to be back
            // at 0 before the next round.
            EXPECT_EQ(Cutscene::ms_delayRemaining, 0);
        }
    }
    engine.delay(-1);
    EXPECT_FALSE(engine.isPlaying()) << "a negative delay queues nothing";
}

TEST_F(CutsceneEngine, ALineBehindOtherStepsGetsItsLeadInDelay)
{
    engine.dialog(Narrated("A"), WAIT, 20);
    EXPECT_EQ(engine.getQueueLength(), 1u) << "no lead-in into an empty queue";
    EXPECT_TRUE(table.brontSound->isVOPlaying("A"));
    // A is still in the queue, so this call adds two steps, a delay of 20 and then the line, which
    // makes three in all.
    engine.dialog(Narrated("B"), NO_WAIT, 20);
    ASSERT_EQ(engine.getQueueLength(), 3u);
    finishVoice();
    engine.update();
    EXPECT_EQ(engine.getFrontSegment()->type, Cutscene::SEGMENT_DELAY);
    // The update that ends A starts the delay and already counts one frame of it: 20 - 1 = 19.
    EXPECT_EQ(Cutscene::ms_delayRemaining, 19);
}

TEST_F(CutsceneEngine, AMajorCutsceneHoldsInputFromItsBeginStepUntilTheQueueRunsEmpty)
{
    // Begin starts in this call but ends only in an update, so the line queued next waits behind
    // it.
    engine.begin();
    line("A");
    EXPECT_TRUE(inputOn()) << "the Begin step has not ended yet";
    engine.update();
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(Cutscene::ms_callEndMajorCutsceneOnQueueEmpty);
    // The clock has not moved since the line started, so its voice still plays and the step cannot
    // end.
    engine.update();
    EXPECT_FALSE(inputOn()) << "the line still plays";
    finishVoice();
    engine.update();
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_TRUE(inputOn()) << "given back in the update in which the last step ends";
    EXPECT_EQ(talker->states.back(), talker->getDefaultState()) << "the line's end returns the actor to idle";
}

TEST_F(CutsceneEngine, TwoBeginStepsInOneRunTakeInputOnceAndOneEndGivesItBack)
{
    // Both rounds use the same engine and input source, so the second also shows that the first
    // left no lock or flag behind.
    for (bool viaTerminate : {false, true}) {
        SCOPED_TRACE(viaTerminate ? "terminate" : "queue runs empty");
        bool done = false;
        engine.begin();
        engine.begin();
        // Keeps the run open once both Begin steps have ended, so the locked state can be looked
        // at before the run is closed.
        engine.callback(&ignore, &done, &flagIsSet);
        engine.update();
        EXPECT_FALSE(inputOn());
        // The source counts how often it was switched off. A count of 2 would need two enables,
        // but the end of a run gives just one, and input would stay off.
        EXPECT_EQ(source->offCount, 1);
        if (viaTerminate) {
            // The flag is still false here, so the run closes because the queue is dropped and not
            // because its last step ended.
            engine.terminate();
        } else {
            done = true;
            engine.update();
        }
        EXPECT_FALSE(engine.isPlaying());
        EXPECT_TRUE(inputOn()) << "input is not left dead";
        EXPECT_FALSE(Cutscene::ms_callEndMajorCutsceneOnQueueEmpty);
    }
}

TEST_F(CutsceneEngine, TheNoRepeatPickAlternatesOverTwoAndNeverRepeatsOverMore)
{
    std::srand(0);
    // In and out: it holds the previous pick and receives the new one. With two choices only the
    // other index is allowed, so from 1 the picks go 0, 1, 0, 1 whatever the random numbers are.
    unsigned last = 1;
    std::vector<unsigned> picks;
    for (int i = 0; i < 8; ++i)
        picks.push_back(Cutscene::chooseRandomVOIndex(&last, 2));
    EXPECT_EQ(picks, (std::vector<unsigned>{0, 1, 0, 1, 0, 1, 0, 1}));

    last = 0;
    EXPECT_EQ(Cutscene::chooseRandomVOIndex(&last, 2), 1u) << "a start of 0 allows only 1 first";

    // Starts from the highest index of five. Each round then checks three things: the pick is in
    // range, it differs from the one before, and it was stored back.
    last = 4;
    for (int i = 0; i < 200; ++i) {
        const unsigned previous = last;
        const unsigned pick = Cutscene::chooseRandomVOIndex(&last, 5);
        ASSERT_LT(pick, 5u);
        ASSERT_NE(pick, previous);
        ASSERT_EQ(pick, last);
    }

    for (unsigned count : {0u, 1u}) {
        SCOPED_TRACE(count);
        // Out of range for both counts, so the final check shows that the stored value is reset to
        // 0 and not left alone.
        last = 7;
        EXPECT_EQ(Cutscene::chooseRandomVOIndex(&last, count), 0u) << "one choice or none, no division by zero";
        EXPECT_EQ(last, 0u);
    }

    // A family's lines through the actor: never the same twice in a row; a
    // family of one has only its line.
    static constexpr auto hello = testsupport::MadeUpSounds::family<cutscenetest::TestVoice, 2>({"Hello1", "Hello2"});
    static constexpr auto once = testsupport::MadeUpSounds::family<cutscenetest::TestVoice, 1>({"Once1"});
    // With 1 as the previous pick, the first line must be index 0, Hello1, then Hello2, then
    // Hello1 again. That leaves 0 stored, and the family of one still gives its index 0 twice.
    last = 1;
    engine.chooseAndPlayVO(talker.get(), hello, &last);
    engine.chooseAndPlayVO(talker.get(), hello, &last);
    engine.chooseAndPlayVO(talker.get(), hello, &last);
    engine.chooseAndPlayVO(talker.get(), once, &last);
    engine.chooseAndPlayVO(talker.get(), once, &last);
    EXPECT_EQ(talker->said, (std::vector<std::string>{"Hello1", "Hello2", "Hello1", "Once1", "Once1"}));
}

TEST_F(CutsceneEngine, StepsDrivingAnActorLetGoWhenItIsDestroyed)
{
    line("A");
    engine.anim(talker.get(), 3, WAIT);
    engine.simultaneousDialog(talker.get());
    engine.callback(&note, const_cast<char*>("after"), nullptr);
    // Three steps hold the actor at this moment: the line, which has started, and two animation
    // steps waiting behind it.
    talker.reset();
    // Nothing may reach the destroyed actor (the address sanitizer watches).
    engine.update();
    EXPECT_EQ(g_log, (std::vector<std::string>{"after"})) << "the actor's steps complete at once";
    engine.update();
    EXPECT_FALSE(engine.isPlaying());
}

TEST_F(CutsceneEngine, TerminateDropsEveryStepWithoutEndingIt)
{
    line("A");
    engine.delay(30);
    // Nothing can end in this update, since the voice still plays; the delay is dropped later
    // without having had its turn.
    engine.update();
    engine.terminate();
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_EQ(Cutscene::ms_delayRemaining, 0);
    EXPECT_EQ(talker->getCurrentAnimState(), Cutscene::TALK_STATE) << "no end: the actor keeps talking";
    EXPECT_TRUE(table.brontSound->isVOPlaying("A")) << "the voice already queued plays on";
}

// A type derived from a line, made from it, with a name() of its own: each
// dialog takes the file of the line it was made from, never that name.
TEST_F(CutsceneEngine, ALineTypeDerivedFromALinePlaysTheFileOfTheLineItWasMadeFrom)
{
    // Made as line A but answering B when asked for its name, so the voice that plays tells which
    // of the two a dialog used.
    struct Renamed : Said {
        Renamed() : Said("A") {}
        const char* name() const { return "B"; }
    };
    const Renamed renamed;
    ASSERT_STREQ(renamed.name(), "B");
    Character c;
    c.idle = c.talk = sprite("char/idle", {2, 2});
    dslib::NewSpriteObject body(c.idle);
    c.sprite = &body;
    const auto heard = [&](const std::function<void()>& say) {
        // terminate() lets a playing voice run on, so the voice is stopped separately. Otherwise
        // the A of one check would still be heard in the next and make it pass for nothing.
        engine.terminate();
        table.brontSound->stopVO();
        say();
        EXPECT_FALSE(table.brontSound->isVOPlaying("B"));
        return table.brontSound->isVOPlaying("A");
    };
    EXPECT_TRUE(heard([&] { engine.dialog(talker.get(), renamed, Cutscene::TALK_STATE, WAIT, 0, false); }))
        << "an actor's line";
    EXPECT_TRUE(heard([&] { engine.dialog(c, renamed, c.talk, WAIT, 0); })) << "a character's line";
    EXPECT_TRUE(heard([&] { engine.dialog(cutscenetest::TestVoice{}, renamed, WAIT, 0); }))
        << "a line said in its voice with no actor";
}

TEST_F(CutsceneEngine, ACharacterLoopsItsLineAnimationFallsBackToTalkingAndIdlesAtTheEnd)
{
    Character c;
    c.idle = sprite("char/idle", {2, 2});
    c.talk = sprite("char/talk", {2, 2});
    const Cutscene::AnimRef wave = sprite("char/wave", {2, 2, 2});
    dslib::NewSpriteObject body(c.idle);
    c.sprite = &body;

    // The queue is empty, so the line starts in this call and the looping wave is on the sprite
    // before any update.
    engine.dialog(c, Said("A"), wave, WAIT, 0);
    EXPECT_EQ(body.getResourceLoader(), wave.getLoader());
    EXPECT_TRUE(body.getAnimFlags() & dslib::NewSpriteObject::ANIM_LOOPING);
    EXPECT_TRUE(table.brontSound->isVOPlaying("A"));
    // Stands in for a line animation that stops while its voice is still playing.
    body.stopAnim();
    engine.update();
    EXPECT_EQ(body.getResourceLoader(), c.talk.getLoader()) << "a stopped line animation falls back to talking";
    EXPECT_TRUE(body.isAnimPlaying());
    finishVoice();
    engine.update();
    EXPECT_EQ(body.getResourceLoader(), c.idle.getLoader());
    EXPECT_TRUE(body.getAnimFlags() & dslib::NewSpriteObject::ANIM_LOOPING);

    // A character animation that is waited for holds the queue while it runs.
    engine.anim(c, std::string("char/wave"), WAIT);
    engine.callback(&note, const_cast<char*>("after"), nullptr);
    EXPECT_FALSE(body.getAnimFlags() & dslib::NewSpriteObject::ANIM_LOOPING);
    engine.update();
    EXPECT_TRUE(g_log.empty());
    body.stopAnim();
    engine.update();
    EXPECT_EQ(g_log, (std::vector<std::string>{"after"}));
}

TEST_F(CutsceneEngine, ASpriteAnimationWithoutANameShowsTheSpriteAndReplaysItsAnimation)
{
    const Cutscene::AnimRef art = sprite("prop/spin", {2, 2});
    dslib::NewSpriteObject prop(art);
    // Hidden beforehand, so that being visible after the call can only come from the animation
    // step.
    prop.setVisible(false);
    // The empty name leaves the sprite's own art in place, and the final argument asks for
    // reversed play. HIDE takes effect only once the animation has ended.
    engine.anim(&prop, "", WAIT, false, game::ics::HIDE, true);
    engine.callback(&note, const_cast<char*>("after"), nullptr);
    EXPECT_TRUE(prop.isVisible());
    EXPECT_TRUE(prop.isAnimPlaying());
    EXPECT_EQ(prop.getResourceLoader(), art.getLoader());
    EXPECT_TRUE(prop.getAnimFlags() & dslib::NewSpriteObject::ANIM_REVERSED);
    engine.update();
    EXPECT_TRUE(g_log.empty()) << "held while the animation runs";
    prop.stopAnim();
    engine.update();
    EXPECT_FALSE(prop.isVisible()) << "hidden at its end";
    EXPECT_EQ(g_log, (std::vector<std::string>{"after"}));

    engine.anim(nullptr, "", WAIT, true, game::ics::HIDE, false);
    engine.update();
    EXPECT_FALSE(engine.isPlaying()) << "a missing sprite is skipped, not used";
}

// The characters and the sprite handles speak and act through the one engine
// of the service table.
TEST_F(CutsceneEngine, CharactersAndSpriteHandlesQueueTheirStepsInTheSharedEngine)
{
    // The character and the handles take no engine as an argument; they find it through this
    // shared entry. It points at the fixture's member and is therefore cleared again at the end of
    // the test.
    game::the.cutscene = &engine;
    // The art for every row is made first, under the same path prefix that the character is then
    // built with.
    for (const auto& row : game::BrontAnimationData)
        sprite(std::string("characters/bront/") + row.suffix, {1, 1, 1, 1});
    auto bront = std::make_unique<game::Bront>(actortest::px(50, 60), "characters/bront/");
    const auto shown = [&] { return bront->getStateHandler()->getCurrentState(); };

    bront->say(cutscenetest::LineIn<vo::voice::Bront>("A"), Cutscene::TALK_STATE, 0, false);
    EXPECT_TRUE(table.brontSound->isVOPlaying("A"));
    EXPECT_EQ(shown(), Cutscene::TALK_STATE);
    bront->act(game::CVActor::STATE_WRONG, WAIT);
    engine.callback(&note, const_cast<char*>("after the act"), nullptr);
    finishVoice();
    engine.update();
    EXPECT_EQ(shown(), unsigned(game::CVActor::STATE_WRONG)) << "the act starts when the line has ended";
    // The act ends with the character's own animation, so the character must be updated along with
    // the engine. The loop stops at the callback's note, or after six frames if it never comes.
    for (int frame = 0; frame < 6 && g_log.empty(); ++frame) {
        bront->update();
        engine.update();
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"after the act"}));

    const Cutscene::AnimRef art = sprite("prop/spin", {2, 2});
    dslib::NewSpriteObject prop(art);
    game::CutsceneSprite handle(&prop);
    handle.hide();
    EXPECT_FALSE(prop.isVisible()) << "a step queued on an empty queue starts at once";
    handle.playAnimOnce(WAIT, "", game::ics::HIDE);
    handle.show();
    // The hide has taken effect but is still at the front, since no update has run; the animation
    // and the show wait behind it.
    EXPECT_EQ(engine.getQueueLength(), 3u);
    engine.update();
    EXPECT_TRUE(prop.isVisible()) << "the animation step shows the sprite";
    EXPECT_TRUE(prop.isAnimPlaying());
    // Ending the animation lets one update run its hide and then the queued show. In the opposite
    // order the sprite would end up hidden.
    prop.stopAnim();
    engine.update();
    EXPECT_TRUE(prop.isVisible()) << "hidden at the animation's end, then shown";
    EXPECT_FALSE(engine.isPlaying());

    game::CutsceneSprite none(nullptr);
    none.playAnimLooping("prop/spin");
    EXPECT_FALSE(engine.isPlaying()) << "a handle without a sprite queues nothing";
    bront.reset();
    game::the.cutscene = nullptr;
}

} // namespace

} // namespace cutscene_test
