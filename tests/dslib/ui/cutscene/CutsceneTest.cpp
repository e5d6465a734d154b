// The cutscene runtime on a small engine frame: delay kinds, tap to continue
// with its prompt, sound and paging, button handlers, named objects,
// animation delays and background fades.

#include "CutsceneFixture.h"

#include "dslib/core/Sound.h"
#include "dslib/data/FileMan.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/FontOverlay.h"
#include "dslib/render/Screens.h"
#include "dslib/render/SpriteObject.h"
#include "dslib/scene/NewSpriteObject.h"
#include "dslib/ui/LabelledButtons.h"
#include "dslib/ui/NewLabel.h"
#include "dslib/ui/QuestionDialog.h"
#include "port/Display.h"
#include "support/TextFixtures.h"

#include <string>
#include <vector>

namespace cutscene_test {

using namespace dslib;
using namespace cutscenetest;

namespace {

using Kind = CutsceneImpl::delayType;

// An object that tells when it is deleted.
class Tracked : public Object {
public:
    // Clears the caller's flag at birth and sets it at death; the flag must outlive the object.
    explicit Tracked(bool& deleted) : m_deleted(deleted) { m_deleted = false; }
    ~Tracked() override { m_deleted = true; }

private:
    bool& m_deleted;
};

// Global because the handler is a plain function without captures; a test that reads it clears it
// first.
std::vector<std::pair<ButtonState::Type, int>> g_presses;
// Ends an event wait on a press (every state it hears is recorded with the segment).
void recordPress(ButtonState::Type state, CutsceneImpl* c)
{
    // The segment is noted before advance moves it on, so a press in segment 1 gives GO_DOWN with
    // 1 and the DOWN after it with 2.
    g_presses.emplace_back(state, int(c->segment()));
    if (state == ButtonState::GO_DOWN) c->advance(0, CutsceneImpl::NO_DELAY);
}

int countLines(const std::string& text, const std::string& needle)
{
    int n = 0;
    // Counts occurrences, not lines: a text found twice in one line counts twice.
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(CutsceneTest, EachDelayKindHoldsTheNextSegmentBackForItsTime)
{
    struct Case {
        const char* name;
        std::function<void(ScriptedCutscene&)> segment0;
        int segment1At; // -1: not within 130 frames
        const char* message;
    };
    // Segment 0 runs on frame 1 in every case. A wait of 120 holds frames 2 to 121 back and lets
    // segment 1 run on 122; a wait of 0 still holds frame 2 back and gives 3. The wipe wait set by
    // advance behaves like 0 despite its count, while after a jump the 5 holds frames 2 to 6 and
    // gives 7.
    const Case cases[] = {
        {"120 frames: on the 121st frame after", [](ScriptedCutscene& c) { c.advance(120, CutsceneImpl::WAIT_FRAMES); },
         122, nullptr},
        {"0 frames still wait one", [](ScriptedCutscene& c) { c.advance(0, CutsceneImpl::WAIT_FRAMES); }, 3, nullptr},
        {"a wipe wait ignores its count", [](ScriptedCutscene& c) { c.advance(5, CutsceneImpl::WAIT_FOR_WIPE); }, 3,
         nullptr},
        {"a jump to a wipe wait counts first",
         [](ScriptedCutscene& c) { c.jumpToSegment(1, 5, CutsceneImpl::WAIT_FOR_WIPE); }, 7, nullptr},
        {"no delay", [](ScriptedCutscene& c) { c.advance(9, CutsceneImpl::NO_DELAY); }, 2, nullptr},
        {"an event wait only ends by a handler",
         [](ScriptedCutscene& c) { c.advance(10, CutsceneImpl::WAIT_FOR_EVENT); }, -1, nullptr},
        {"an unknown kind runs at once, with a message", [](ScriptedCutscene& c) { c.advance(3, Kind(9)); }, 2,
         "unknown delay kind 9 before segment 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script has one function, yet segment 1 is recorded when its turn comes.
        start({c.segment0});
        testing::internal::CaptureStdout();
        // 200 frames go past the longest wait, and would also show a message that is repeated from
        // frame to frame.
        for (int f = 0; f < 200; ++f)
            frame();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(cutscene->ranAt(0), 1);
        EXPECT_EQ(cutscene->ranAt(1), c.segment1At);
        if (c.message)
            EXPECT_EQ(countLines(out, c.message), 1) << out;
        else
            EXPECT_EQ(out.find("CutsceneImpl"), std::string::npos) << out;
    }
}

TEST_F(CutsceneTest, AWipeWaitLastsUntilTheWipeIsOver)
{
    start({[](ScriptedCutscene& c) {
               c.wipeOutScreen(SCREEN_CHOICE_1, Wiper::FADE_BLACK);
               c.advance(0, CutsceneImpl::WAIT_FOR_WIPE);
           },
           [](ScriptedCutscene& c) {
               c.wipeInScreen(SCREEN_CHOICE_1, Wiper::FADE_BLACK);
               c.advance(0, CutsceneImpl::WAIT_FOR_WIPE);
           }});
    std::vector<bool> busy{false}; // busy[f]: a wipe still ran after frame f
    for (int f = 1; f <= 200; ++f) {
        frame();
        busy.push_back(!table.wiper->isReady(true));
    }
    const int outEnds = cutscene->ranAt(1);
    const int inEnds = cutscene->ranAt(2);
    ASSERT_GT(outEnds, 3) << "the wipe-out takes frames";
    ASSERT_GT(inEnds, outEnds + 2);
    // The cutscene updates before the wiper in a frame, so a segment that runs on frame n has seen
    // the wiper as frame n - 1 left it. Hence the last busy frame is n - 2 and the first free one
    // n - 1.
    EXPECT_TRUE(busy[std::size_t(outEnds - 2)]);
    EXPECT_FALSE(busy[std::size_t(outEnds - 1)]) << "the segment runs on the first frame with no wipe";
    EXPECT_TRUE(busy[std::size_t(inEnds - 2)]);
    EXPECT_FALSE(busy[std::size_t(inEnds - 1)]);
}

TEST_F(CutsceneTest, TapToContinueArmsOnANewTouchAfterTheCountDown)
{
    struct Case {
        const char* name;
        unsigned count;
        std::vector<int> touches;
        int tapSound;
        bool promptEnabled;
        int dialogsOnScreen;
        int segment1At;
        int segment2At;
        int sounds;
    };
    // Segment 0 waits for a tap after `count` frames, segment 1 for a tap at once.
    const Case cases[] = {
        {"a touch on the frame the prompt appears", 0, {2, 5}, 5, true, 0, 3, 6, 1},
        {"touches while counting down do not arm", 5, {3, 6, 9, 12}, 5, true, 0, 10, 13, 2},
        {"without a prompt a tap ends the wait silently", 0, {2, 5}, 5, false, 0, 3, 6, 0},
        {"no tap sound", 0, {2, 5}, -1, true, 0, 3, 6, 0},
        {"a question dialog swallows touches", 0, {2, 5}, 5, true, 1, -1, -1, 0},
    };
    // Without a count, segment 0 runs on frame 1 and the touch on frame 2 ends the wait, so
    // segment 1 runs on 3; the touch on 5 brings segment 2 on 6. Of these two taps just the second
    // is heard, as the first falls on the frame the prompt appears. With a count of 5 the touches
    // on 3 and 6 are passed over, 9 and 12 end the two waits, and both are heard.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuestionDialog::ms_dialogsOnScreen = c.dialogsOnScreen;
        const unsigned count = c.count;
        ScriptedCutscene& cs = start({[count](ScriptedCutscene& s) { s.advance(count, CutsceneImpl::TAP_TO_CONTINUE); },
                                      [](ScriptedCutscene& s) { s.advance(0, CutsceneImpl::TAP_TO_CONTINUE); }},
                                     c.tapSound);
        cs.setPromptEnabled(c.promptEnabled);
        // The sound service lives through all the cases, so a case counts the requests it adds.
        const int soundsBefore = table.sound->getPlayRequests();
        for (int f = 1; f <= 20; ++f) {
            const bool touch = std::find(c.touches.begin(), c.touches.end(), f) != c.touches.end();
            // Two frames with the pen up lie between the touches of a case, so each one is a new
            // touch.
            frame(touch ? 100 : -1, touch ? 100 : -1);
        }
        EXPECT_EQ(cs.ranAt(1), c.segment1At);
        EXPECT_EQ(cs.ranAt(2), c.segment2At);
        EXPECT_EQ(table.sound->getPlayRequests() - soundsBefore, c.sounds);
        // Once made, the prompt stays under its name and is hidden when a wait ends; with prompts
        // turned off it is never made. Under a dialog the wait goes on, so the prompt stays
        // visible.
        const Object* prompt = cs.getObj(CutsceneImpl::PROMPT_NAME);
        if (!c.promptEnabled) {
            EXPECT_EQ(prompt, nullptr);
        } else if (c.segment2At > 0) {
            ASSERT_NE(prompt, nullptr);
            EXPECT_FALSE(prompt->isVisible()) << "the prompt goes when the wait ends";
        } else {
            ASSERT_NE(prompt, nullptr);
            EXPECT_TRUE(prompt->isVisible());
        }
        QuestionDialog::ms_dialogsOnScreen = 0;
    }
}

TEST_F(CutsceneTest, ThePromptStandsOnTheBottomScreenAboveTheScene)
{
    ScriptedCutscene& cs = start({[](ScriptedCutscene& s) {
        s.addNew<NewSpriteObject>("a", "prompt", px(0, 0), SCREEN_CHOICE_1);
        s.advance(0, CutsceneImpl::TAP_TO_CONTINUE);
    }});
    frame();
    // Frame 1 runs the segment; the prompt comes up on frame 2.
    frame();
    const Object* prompt = cs.getObj(CutsceneImpl::PROMPT_NAME);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getParent(), table.screens->getBottomRoot());
    EXPECT_EQ(prompt->getPriority(), CutsceneImpl::PROMPT_PRIORITY);
    EXPECT_EQ(prompt->getPosition(), px(LCD_WIDTH_HALF, LCD_HEIGHT - 12));
    // The front child is drawn last. The prompt hangs from the bottom root and is found here under
    // the top one: in the one-screen layout both are the same object.
    EXPECT_EQ(root().getChildren().front(), prompt) << "drawn over every other object";
}

TEST_F(CutsceneTest, TapsTurnThePagesOfEveryTextBeforeTheyEndTheWait)
{
    std::vector<NewLabel*> labels;
    ScriptedCutscene& cs = start({[&labels](ScriptedCutscene& s) {
        for (const auto& [name, text] : {std::pair{"a", L"AAAA BBBB CCCC"}, std::pair{"b", L"DD"}}) {
            // The box is made small before the text is set: one word is one page, so the pages of
            // the first text start at 0, 5 and 10 (four letters and a space), and the second text
            // has a single page.
            NewLabel* label = s.addText(name, "fonts/test", px(20, 20), SCREEN_CHOICE_1);
            FontOverlay* overlay = label->getOverlay();
            overlay->boxWidth = 30;  // one word a line
            overlay->boxHeight = 10; // one line a page
            label->setText(text);
            labels.push_back(label);
        }
        s.advance(0, CutsceneImpl::TAP_TO_CONTINUE);
    }});
    std::vector<std::pair<unsigned, unsigned>> offsets; // (a, b) after each tap
    // The first tap waits for frame 3, since a draw has to lay the text out before its pages are
    // known.
    for (int f = 1; f <= 10; ++f) {
        const bool touch = f == 3 || f == 5 || f == 7;
        frame(touch ? 50 : -1, touch ? 50 : -1);
        if (touch) offsets.emplace_back(labels[0]->getOverlay()->textOffset, labels[1]->getOverlay()->textOffset);
    }
    // The second text stays on its one page while the first still turns. The tap on frame 7 finds
    // no text with a page left, changes no offset and ends the wait.
    const std::vector<std::pair<unsigned, unsigned>> expected = {{5, 0}, {10, 0}, {10, 0}};
    EXPECT_EQ(offsets, expected);
    EXPECT_EQ(cs.ranAt(1), 8) << "the third tap ends the wait";
}

TEST_F(CutsceneTest, ButtonHandlersRespectTheGuardTime)
{
    testsupport::SpriteFrameSpec f;
    library->add("btn_up", {f});
    struct Case {
        CutsceneImpl::ButtonDelayBehavior behavior;
        int pressAfter; // frame
        bool handled;
    };
    // Segment 1 waits for an event with a guard of 30 frames (0 from frame 31
    // on); a press passes through GO_DOWN to DOWN.
    const Case cases[] = {
        {CutsceneImpl::DROP_DURING_DELAY, 10, false},
        {CutsceneImpl::DROP_DURING_DELAY, 31, true},
        {CutsceneImpl::RUN_DURING_DELAY, 10, true},
        {CutsceneImpl::RUN_DURING_DELAY, 31, true},
    };
    // After frame 10 the guard has counted down from 30 to 21, so a dropping button ignores the
    // press; after frame 31 it has reached 0. RUN_DURING_DELAY pays no heed to the guard.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.behavior) + " after frame " + std::to_string(c.pressAfter));
        g_presses.clear();
        NewButton* button = nullptr;
        const auto behavior = c.behavior;
        ScriptedCutscene& cs = start({[&button, behavior](ScriptedCutscene& s) {
            button = s.addButton("go", "btn", px(10, 10), &recordPress, SCREEN_CHOICE_1, behavior);
            s.advance(30, CutsceneImpl::WAIT_FOR_EVENT);
        }});
        for (int f = 1; f <= 40; ++f) {
            frame();
            // The press is made between two frames, so the handler runs outside the cutscene's
            // update and its effect shows on the next frame.
            if (f == c.pressAfter) button->setState(ButtonState::GO_DOWN, true);
        }
        // A dropped press leaves no trace: the DOWN that follows GO_DOWN is not heard either.
        const std::vector<std::pair<ButtonState::Type, int>> expected =
            c.handled
                ? std::vector<std::pair<ButtonState::Type, int>>{{ButtonState::GO_DOWN, 1}, {ButtonState::DOWN, 2}}
                : std::vector<std::pair<ButtonState::Type, int>>{};
        EXPECT_EQ(g_presses, expected);
        EXPECT_EQ(cs.ranAt(2), c.handled ? c.pressAfter + 1 : -1);
    }
}

TEST_F(CutsceneTest, AButtonNameMadeTwiceMapsToTheNewButtonAndKeepsTheOldHandler)
{
    testsupport::SpriteFrameSpec f;
    library->add("btn_up", {f});
    g_presses.clear();
    ScriptedCutscene& cs = start({});
    NewButton* first =
        cs.addButton("b", "btn", px(0, 0), &recordPress, SCREEN_CHOICE_1, CutsceneImpl::RUN_DURING_DELAY);
    unsigned firstId = 0;
    ASSERT_TRUE(cs.getButtonId("b", firstId));
    NewButton* second =
        cs.addButton("b", "btn", px(0, 0), &recordPress, SCREEN_CHOICE_1, CutsceneImpl::RUN_DURING_DELAY);
    unsigned secondId = 0;
    ASSERT_TRUE(cs.getButtonId("b", secondId));
    // The second button gets an id of its own although the name is the same, so both buttons can
    // keep a handler.
    EXPECT_EQ(secondId, firstId + 1);
    EXPECT_EQ(cs.getObj("b"), second);
    // The older button is marked, not yet deleted, so it can still be pressed before the next tree
    // update.
    EXPECT_TRUE(first->hasFlag(Object::FLAG_REMOVE_PENDING | Object::FLAG_OWNED));
    first->setState(ButtonState::GO_DOWN, true);
    ASSERT_FALSE(g_presses.empty()) << "the first id keeps its handler";
    EXPECT_EQ(g_presses.front().first, ButtonState::GO_DOWN);
    root().updateTree(); // the parent deletes the first button
    // Without a handler no button is made, and the name stays free.
    EXPECT_EQ(cs.addButton("c", "btn", px(0, 0), nullptr, SCREEN_CHOICE_1, CutsceneImpl::RUN_DURING_DELAY), nullptr);
    EXPECT_FALSE(cs.hasObj("c"));
}

TEST_F(CutsceneTest, TheSpriteBehindAName)
{
    testsupport::SpriteFrameSpec f;
    library->add("btn_up", {f});
    library->add("pic", {f});
    ScriptedCutscene& cs = start({});
    NewSpriteObject* sprite = cs.addNew<NewSpriteObject>("sprite", "pic", px(0, 0), SCREEN_CHOICE_1);
    NewButton* button = cs.addNew<NewButton>("button", "btn", px(0, 0), SCREEN_CHOICE_1);
    cs.addObj("foreign button", new NewButton(0, "btn", true), px(0, 0), SCREEN_CHOICE_1, 1);
    cs.addObj("old sprite", new SpriteObject(), px(0, 0), SCREEN_CHOICE_1, 1);
    cs.addText("label", "fonts/test", px(0, 0), SCREEN_CHOICE_1);
    struct Case {
        const char* name;
        NewSpriteObject* expected;
    };
    const Case cases[] = {
        {"sprite", sprite},          {"button", button->getSprite()},
        {"foreign button", nullptr}, // a button not made by addNew<NewButton> has no id here
        {"old sprite", nullptr},     // the older sprite object class is no NewSpriteObject
        {"label", nullptr},          {"nobody", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cs.getNSO(c.name), c.expected);
    }
    // Guards the button case above, which would also pass with two null pointers.
    ASSERT_NE(button->getSprite(), nullptr);
}

TEST_F(CutsceneTest, NamedObjectsArePlacedReplacedAndReleased)
{
    ScriptedCutscene& cs = start({});
    // One flag per object: a, the one that replaces it, loose and kept.
    bool deleted[4] = {};
    auto* a = new Tracked(deleted[0]);
    // Set here to show that addObj takes it off again: a named object belongs to the cutscene, not
    // to its parent.
    a->setFlag(Object::FLAG_OWNED, true);
    cs.addObj("a", a, px(3, 4), SCREEN_CHOICE_1, 77);
    EXPECT_EQ(a->getParent(), &root());
    EXPECT_FALSE(a->hasFlag(Object::FLAG_OWNED));
    EXPECT_EQ(a->getPriority(), 77);
    EXPECT_EQ(a->getPosition(), px(3, 4));
    EXPECT_EQ(a->getCameraIndex(), 0);
    EXPECT_EQ(cs.getPosition("a"), px(3, 4));

    // Not a clash: without that exception the object would be marked for removal and deleted by
    // the tree update below.
    cs.addObj("a", a, px(5, 5), SCREEN_CHOICE_1, 77); // the same object again
    root().updateTree();
    EXPECT_FALSE(deleted[0]);
    EXPECT_EQ(cs.getObj("a"), a);

    cs.addObj("a", new Tracked(deleted[1]), px(0, 0), SCREEN_CHOICE_1, 1); // a clash
    EXPECT_TRUE(a->hasFlag(Object::FLAG_REMOVE_PENDING | Object::FLAG_OWNED));
    root().updateTree();
    EXPECT_TRUE(deleted[0]) << "its parent deleted the older object";

    cs.addObj("nothing", nullptr, px(0, 0), SCREEN_CHOICE_1, 1);
    EXPECT_FALSE(cs.hasObj("nothing"));

    auto* loose = new Tracked(deleted[2]);
    cs.addObj("loose", loose, px(0, 0), SCREEN_CHOICE_1, 1);
    // With no parent left there is no tree update that could delete the object later, so delObj
    // deletes it itself.
    root().remove(loose);
    cs.delObj("loose");
    EXPECT_TRUE(deleted[2]) << "an object without a parent goes at once";

    auto* kept = new Tracked(deleted[3]);
    cs.addObj("kept", kept, px(0, 0), SCREEN_CHOICE_1, 1);
    // Drops the name and leaves the object in the tree; from here the test has to delete it.
    cs.abandonObj("kept");
    EXPECT_FALSE(cs.hasObj("kept"));
    EXPECT_EQ(kept->getParent(), &root());

    // An abandoned name answers like one never used: no object, full opacity, position zero, no
    // effects. The two calls at the end must find nothing to do.
    for (const char* unknown : {"nobody", "kept"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(cs.getObj(unknown), nullptr);
        EXPECT_EQ(cs.getOpacity(unknown), 4096);
        EXPECT_EQ(cs.getPosition(unknown), VECTOR_ZERO);
        EXPECT_FALSE(cs.hasEffects(unknown));
        cs.delObj(unknown);
        cs.abandonObj(unknown);
    }
    cutscene.reset(); // the runtime releases what it still names
    // The flags are read after a tree update because a release may leave the deletion to the
    // parent.
    root().updateTree();
    EXPECT_TRUE(deleted[1]);
    EXPECT_FALSE(deleted[3]);
    EXPECT_TRUE(table.input->getListeners().empty());
    // Taken out of the tree first, so the root keeps no pointer to a deleted child.
    root().remove(kept);
    delete kept;
}

TEST_F(CutsceneTest, AHeldBackAnimationStartsOnceFromItsFirstFrame)
{
    testsupport::SpriteFrameSpec f;
    f.duration = 4;
    library->add("anim", {f, f, f});
    struct Case {
        unsigned frames;
        int startsAt; // the frame on which the sprite is active again
    };
    // The delay is set in frame 1 and stepped from frame 2 on.
    const Case cases[] = {{3, 5}, {0, 2}, {4096, 2}, {4097, 3}};
    // The counts behave as if taken modulo 4096: 4096 starts like 0 on frame 2, and 4097 like 1 on
    // frame 3. A count of 3 leaves frames 2 to 4 idle and starts on 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const unsigned frames = c.frames;
        ScriptedCutscene& cs = start({[frames](ScriptedCutscene& s) {
            NewSpriteObject* sprite = s.addNew<NewSpriteObject>("s", "anim", px(0, 0), SCREEN_CHOICE_1);
            sprite->setOpacity(1234);
            s.delayAnim("s", frames);
            s.delayAnim("s", 100); // ignored: the name waits already
            // The long wait keeps the function from running again, which would replace the sprite.
            s.advance(1000, CutsceneImpl::WAIT_FRAMES);
        }});
        int activeFrom = -1;
        for (int frame_ = 1; frame_ <= 8; ++frame_) {
            frame();
            if (activeFrom < 0 && cs.getNSO("s")->isActive()) activeFrom = frame_;
        }
        EXPECT_EQ(activeFrom, c.startsAt);
        const NewSpriteObject* sprite = cs.getNSO("s");
        // Three frames of 4 last 12 in all, so even a sprite started on frame 2 is still playing
        // after frame 8.
        EXPECT_TRUE(sprite->isAnimPlaying());
        EXPECT_FALSE(sprite->getAnimFlags() & NewSpriteObject::ANIM_LOOPING);
        EXPECT_EQ(sprite->getOpacity(), 1234);
    }
}

TEST_F(CutsceneTest, AnimationDelaysOfButtonsAndAbandonedNames)
{
    testsupport::SpriteFrameSpec f;
    library->add("btn_up", {f, f});
    ScriptedCutscene& cs = start({});
    NewButton* button = cs.addNew<NewButton>("b", "btn", px(0, 0), SCREEN_CHOICE_1);
    cs.delayAnim("b", 2);
    EXPECT_FALSE(button->getSprite()->isActive()) << "a button's sprite is held";
    EXPECT_TRUE(button->isActive());
    cs.abandonObj("b"); // also forgets the delay
    // More steps than the delay of 2 asks for, so a delay that was still remembered would have
    // started the sprite.
    for (int i = 0; i < 5; ++i)
        cs.updateAnimDelayCounters();
    EXPECT_FALSE(button->getSprite()->isActive());
    cs.delayAnim("nobody", 1); // nothing to hold
    root().remove(button);     // abandoned: the test owns it now
    delete button;
}

TEST_F(CutsceneTest, BackgroundFadesThroughACover)
{
    addBackground("bg/day", 64);
    struct Case {
        const char* name;
        std::string background;
        ScreenChoice screen;
        bool fadeIn, fadeOut;
        bool coverStays;
    };
    const Case cases[] = {
        {"in with a background", "bg/day", SCREEN_CHOICE_1, true, false, true},
        {"in without a background", "", SCREEN_CHOICE_1, true, false, true},
        {"out only: the background at once", "bg/day", SCREEN_CHOICE_1, false, true, false},
        {"across", "bg/day", SCREEN_CHOICE_1, true, true, false},
        {"across on the bottom screen", "bg/day", SCREEN_CHOICE_0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case has no picture in either layer, so a width of 64 must come
        // from this case's fade.
        ASSERT_TRUE(
            services->make(&GlobalTable::bgManager)
                .init(BGSpec(SCREEN_CHOICE_1, BGSpec::PRESET_TILED), BGSpec(SCREEN_CHOICE_0, BGSpec::PRESET_TILED)));
        const Case k = c;
        ScriptedCutscene& cs = start({[k](ScriptedCutscene& s) {
            s.fadeBg(k.background, "ui/coverPixel", k.screen, k.fadeIn, k.fadeOut, 2, 4, 0x001F, 30000);
            s.advance(1000, CutsceneImpl::WAIT_FRAMES);
        }});
        const unsigned layer = c.screen == SCREEN_CHOICE_1 ? 0 : 1;
        const char* coverName = c.screen == SCREEN_CHOICE_1 ? "coverPixelTop" : "coverPixel";
        // The cover's opacity after each frame (-1 once it is gone), and the
        // frame on which the background changed.
        std::vector<int> opacity;
        int backgroundAt = -1;
        for (int f = 1; f <= 24; ++f) {
            frame();
            const Object* cover = nullptr;
            // Looked up by priority, not by name: a cover that will fade out has lost its name by
            // the first frame but is still in the tree.
            for (const Object* child : root().getChildren())
                if (child->getPriority() == 30000) cover = child;
            if (f == 1) {
                ASSERT_NE(cover, nullptr);
                EXPECT_EQ(cs.hasEffects(coverName), c.coverStays) << "a standing cover is fading";
                EXPECT_EQ(cover->getColor(), 0x001F);
                // The cover is a single pixel, so this scale stretches it over the screen.
                EXPECT_EQ(cover->getScale(), px(LCD_WIDTH, LCD_HEIGHT));
                EXPECT_EQ(cs.hasObj(coverName), c.coverStays);
            }
            opacity.push_back(cover ? cover->getOpacity() : -1);
            if (backgroundAt < 0 && backgroundWidth(layer) == 64) backgroundAt = f;
        }
        EXPECT_EQ(backgroundWidth(1 - layer), 0u) << "the other screen's layer is untouched";
        // Turns an index into a frame number, as opacity[0] is frame 1; a result of -1 means the
        // value never came.
        const auto firstAt = [&](int value) {
            const auto it = std::find(opacity.begin(), opacity.end(), value);
            return it == opacity.end() ? -1 : int(it - opacity.begin()) + 1;
        };
        if (c.fadeIn) {
            ASSERT_GT(firstAt(4096), 1) << "the cover fades in";
            EXPECT_EQ(backgroundAt, c.background.empty() ? -1 : firstAt(4096))
                << "the background changes on the frame the cover is opaque";
        } else {
            EXPECT_EQ(opacity[0], 4096) << "the cover starts opaque";
            EXPECT_EQ(backgroundAt, 1);
        }
        if (c.coverStays) {
            EXPECT_EQ(opacity.back(), 4096);
            EXPECT_FALSE(cs.hasEffects(coverName)) << "its fade is over";
        } else {
            ASSERT_GT(firstAt(-1), firstAt(4096)) << "the cover fades out and goes";
            // The last value before the cover went: gone on frame 12 would mean index 10, which is
            // frame 11. It has to be 0, or the cover would vanish while it could still be seen.
            EXPECT_EQ(opacity[std::size_t(firstAt(-1) - 2)], 0);
        }
        // Clears the old cover out of the tree, where the next case's search by priority would
        // find it.
        cutscene.reset();
        root().updateTree();
    }
}

TEST_F(CutsceneTest, MissingArtAndFontsGiveOneMessageEach)
{
    ScriptedCutscene& cs = start({});
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* message;
    };
    // A button looks for its art under the name with _up added, and that is the name in its
    // message.
    const Case cases[] = {
        {"sprite", [&cs] { cs.addNew<NewSpriteObject>("s", "no/such/art", px(0, 0), SCREEN_CHOICE_1); },
         "no art \"no/such/art\" for \"s\""},
        {"cover", [&cs] { cs.fadeBg("", "no/cover", SCREEN_CHOICE_1, true, false, 0, 4, 0, 1); },
         "no art \"no/cover\" for \"coverPixelTop\""},
        {"label", [&cs] { cs.addText("t", "fonts/none", px(0, 0), SCREEN_CHOICE_1); }, "no font \"fonts/none\""},
        {"button", [&cs] { cs.addNew<NewButton>("b", "no/button", px(0, 0), SCREEN_CHOICE_1); },
         "no art \"no/button_up\" for \"b\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        c.make();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(countLines(out, c.message), 1) << out;
        EXPECT_EQ(countLines(out, "\n"), 1) << out;
    }
    // The object is made in spite of the missing art and can be drawn.
    EXPECT_EQ(cs.getNSO("s")->getResourceLoader(), library->broken().getLoader()) << "the placeholder stands in";
    for (int f = 0; f < 3; ++f)
        frame(); // drawn without a fault
}

TEST_F(CutsceneTest, ABubblePagesItsTextInsideItsArtAndHasNoSpriteToHold)
{
    testsupport::SpriteFrameSpec f;
    f.width = 64;
    f.height = 32;
    library->add("bubble_up", {f, f}, {writer::rdtParamPoint("center", 32, 16, -1, -1)});
    MenuButton* bubble = nullptr;
    ScriptedCutscene& cs = start({[&bubble](ScriptedCutscene& s) {
        bubble = s.addBubble("speech", "bubble", px(100, 60), "fonts/test", SCREEN_CHOICE_1);
        // Four words a line and three lines of 10 pixels in the art: three pages.
        bubble->getLabel().setText(L"AA BB CC DD EE FF GG HH II JJ KK LL MM NN OO PP QQ RR SS TT UU VV WW XX YY ZZ");
        s.delayAnim("speech", 5);
        s.advance(0, CutsceneImpl::TAP_TO_CONTINUE);
    }});
    // The first frame draws the text, so its pages are known when the touch comes on frame 2.
    frame();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getPriority(), CutsceneImpl::MENU_BUTTON_PRIORITY);
    EXPECT_EQ(bubble->getOpacity(), CutsceneImpl::MENU_BUTTON_OPACITY);
    // No sprite is found behind this name, and so delayAnim has had nothing to hold.
    EXPECT_EQ(cs.getNSO("speech"), nullptr);
    EXPECT_TRUE(bubble->getSprite()->isActive()) << "an animation delay does not reach a bubble";
    EXPECT_TRUE(bubble->getSprite()->getAnimFlags() & NewSpriteObject::ANIM_LOOPING);
    NewLabel& label = bubble->getLabel();
    EXPECT_EQ(label.getOffset(), px(-32, -16)) << "the label's origin on the art's pivot";
    EXPECT_TRUE(label.hasFlag(Object::FLAG_HAS_OFFSET));
    const FontOverlay* overlay = label.getOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->boxWidth, 64);
    EXPECT_EQ(overlay->boxHeight, 32);
    std::vector<unsigned> offsets;
    for (int f = 2; f <= 12 && cs.ranAt(1) < 0; ++f) {
        const bool touch = f % 2 == 0;
        frame(touch ? 10 : -1, touch ? 10 : -1);
        if (touch) offsets.push_back(overlay->textOffset);
    }
    // A page holds 3 lines of 4 words, each word with its space 3 characters: 36. The pages start
    // at 0, 36 and 72, the last with just YY and ZZ, and the third tap leaves 72 as it ends the
    // wait.
    EXPECT_EQ(offsets, (std::vector<unsigned>{36, 72, 72})) << "two page turns, then the end";
}

TEST_F(CutsceneTest, AMenuButtonTakesTheFirstSmallUIFontThereIs)
{
    const std::vector<std::uint8_t> font = testsupport::makeTestFont();
    struct Case {
        std::vector<const char*> files;
        bool hasFont;
    };
    const Case cases[] = {
        {{"/font/smallUI.fnt"}, true},
        {{"/Fonts/smallUI.fnt"}, true},
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.empty() ? "none" : c.files[0]);
        for (const char* path : c.files) {
            ASSERT_TRUE(table.fileMan->registerRamFile(path, font.data(), std::uint32_t(font.size())));
            library->addFont(path, font);
        }
        ScriptedCutscene& cs = start({});
        testing::internal::CaptureStdout();
        MenuButton* button = cs.addNew<MenuButton>("m", "bubble", px(0, 0), SCREEN_CHOICE_1);
        const std::string out = testing::internal::GetCapturedStdout();
        const FontOverlay* overlay = button->getLabel().getOverlay();
        EXPECT_EQ(overlay && overlay->hasFont(), c.hasFont);
        // Just output about fonts counts here; the test adds no art for the button.
        EXPECT_EQ(countLines(out, "font"), c.hasFont ? 0 : 1) << out;
        EXPECT_EQ(cs.getNSO("m"), nullptr);
        // The last case needs the files gone. The library still has the fonts by then, so it is
        // the missing file that leaves the button without one.
        for (const char* path : c.files)
            table.fileMan->unregisterRamFile(path);
    }
}

} // namespace cutscene_test
