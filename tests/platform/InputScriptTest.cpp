/*
 * Checks how a text script becomes input: Parse turns it into events, Apply plays those due in a
 * frame, and the touches and buttons among them arrive in the queues registered as listeners. A
 * queue has to be registered before an event is posted, because it gathers its own copy from then
 * on. Text that cannot be parsed gives an error that starts with the script's name and line.
 * Random text goes through the same parser and must either yield events in frame order or be
 * refused with such an error.
 */
#include <random>

#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "app/InputScript.h"
#include "devices/CButtonKSV.h"
#include "devices/CEventKSV.h"
#include "devices/CEventQueues.h"

namespace input_script_test {

using namespace Corvane::Halvex;
using platform::InputScript;

namespace {

class Input : public platformtest::PlatformTest {};

TEST_F(Input, TheScriptFeedsTouchesAndButtonsInTheFramesItNames)
{
    InputScript script;
    std::string error;
    // The line for frame 5 stands before the one for frame 4, so events must come out by frame and
    // not by line, while the press still precedes the move inside frame 3.
    ASSERT_TRUE(script.Parse("# a tap and a drag\n"
                             "3 down 10 20\n"
                             "3 move 11 21   # same frame, after the press\n"
                             "5 up\n"
                             "4 buttons a+hint\n"
                             "6 buttons 0x0100\n"
                             "7 buttons none\n"
                             "8 suspend\n9 resume\n10 quit\n",
                             "script", error))
        << error;
    CTouchEventQueue touches;
    CButtonEventQueue buttons;
    CEventKSV().RegisterEventListener(&touches, 0);
    CButtonKSV().RegisterEventListener(&buttons);

    struct Frame {
        U64 frame;
        std::vector<std::tuple<U16, S16, S16>> touches;
        std::vector<U32> buttons;
        std::vector<InputScript::Kind> returned;
    };
    using K = InputScript::Kind;
    // A release has no coordinates in the script and reports the last ones: the move to 11,21 in
    // frame 3 comes back as {0, 11, 21} in frame 5. Suspend, resume and quit are returned to the
    // caller but put nothing in either queue.
    const Frame frames[] = {
        {1, {}, {}, {}},
        {2, {}, {}, {}},
        {3, {{1, 10, 20}, {1, 11, 21}}, {}, {K::Down, K::Move}},
        {4, {}, {kButtonA | kButtonHint}, {K::Buttons}},
        {5, {{0, 11, 21}}, {}, {K::Up}},
        {6, {}, {kButtonHome}, {K::Buttons}},
        {7, {}, {0}, {K::Buttons}},
        {8, {}, {}, {K::Suspend}},
        {9, {}, {}, {K::Resume}},
        {10, {}, {}, {K::Quit}},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.frame);
        std::vector<InputScript::Event> events = script.Apply(f.frame);
        std::vector<K> kinds;
        for (const auto& e : events)
            kinds.push_back(e.kind);
        EXPECT_EQ(kinds, f.returned);
        std::vector<std::tuple<U16, S16, S16>> got;
        // GetQueue empties the queue as it hands it over, so each round sees the touches of its
        // own frame alone.
        for (const tTouchData& t : touches.GetQueue())
            got.emplace_back(t.touchState ? 1 : 0, t.x, t.y);
        EXPECT_EQ(got, f.touches);
        std::vector<U32> states;
        for (const tButtonData& b : buttons.GetQueue())
            states.push_back(b.buttonState);
        EXPECT_EQ(states, f.buttons);
    }
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(CButtonKSV().GetButtonState(), 0u);
}

TEST_F(Input, EachQueueHasItsOwnCopyAndGetQueueEmptiesIt)
{
    CTouchEventQueue a, b;
    CEventKSV().RegisterEventListener(&a, 0);
    CEventKSV().RegisterEventListener(&b, 0);
    CEventKSV().RegisterEventListener(&b, 0); // twice: still one copy
    platform::PostTouch(true, 1, 2);
    EXPECT_EQ(a.GetQueue().size(), 1u);
    EXPECT_TRUE(a.GetQueue().empty());
    EXPECT_EQ(b.GetQueue().size(), 1u);
    CEventKSV().UnregisterEventListener(&a);
    platform::PostTouch(false, 1, 2);
    EXPECT_TRUE(a.GetQueue().empty()) << "an unregistered queue collects nothing";
    EXPECT_EQ(b.GetQueue().size(), 1u);
    {
        CTouchEventQueue gone;
        CEventKSV().RegisterEventListener(&gone, 0);
    } // a destroyed queue unregisters itself
    platform::PostTouch(true, 3, 4);
    EXPECT_EQ(b.GetQueue().size(), 1u);
}

TEST(InputScriptErrors, NameTheFileAndLine)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"1 down 5\n", "s.txt:1: down needs two coordinates"},
        {"\n\n0 up\n", "s.txt:3: expected a frame number from 1, found \"0\""},
        {"x up\n", "s.txt:1: expected a frame number"},
        {"2\n", "s.txt:1: expected an action"},
        {"1 up\n2 jump\n", "s.txt:2: unknown action \"jump\""},
        {"1 buttons a+zz\n", "s.txt:1: buttons needs"},
        {"1 move 1 99999\n", "s.txt:1: move needs two coordinates"},
        {"1 up now\n", "s.txt:1: unexpected \"now\" after up"},
        {"99999999999999999999999 up\n", "s.txt:1: expected a frame number"},
    };
    for (const Case& c : cases) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, "s.txt", error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
        // Parsing is all or nothing: in "1 up" followed by "2 jump" the good first line leaves no
        // event behind.
        EXPECT_TRUE(script.GetEvents().empty());
    }
}

} // namespace

namespace {

TEST(InputScriptErrors, RandomTextIsReadOrRefusedNeverCrashes)
{
    const std::string alphabet = "0123456789 -+x\n#downmoveupbuttonsahintsuspendresumequitnone\t\r\x01\xff";
    std::mt19937 rng(11);
    // The fixed seed gives the same texts on each run, so a failure can be repeated; lengths run
    // from 0 to 79.
    for (int round = 0; round < 3000; ++round) {
        std::string text(rng() % 80, ' ');
        for (char& c : text)
            c = alphabet[rng() % alphabet.size()];
        InputScript script;
        std::string error;
        if (script.Parse(text, "r", error)) {
            for (std::size_t i = 1; i < script.GetEvents().size(); ++i)
                EXPECT_LE(script.GetEvents()[i - 1].frame, script.GetEvents()[i].frame);
        } else {
            EXPECT_EQ(error.rfind("r:", 0), 0u) << error;
        }
    }
}

} // namespace

} // namespace input_script_test
