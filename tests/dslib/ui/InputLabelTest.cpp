// The input label: typing up to the maximum length, backspace, enter with
// trimming and its two messages, the default text and the length settings.

#include "KeyboardFixture.h"

#include "dslib/ui/InputLabel.h"
#include "support/TextFixtures.h"

#include <memory>

namespace input_label_test {

using namespace dslib;
using namespace uitest;

namespace {

// Collects the messages of the label's dialogue events in order of arrival. The two flags are
// checked on each event, so every test that provokes a message also covers them.
class DialogueLog : public BroadcastMember<InputLabelDialogueEvent> {
public:
    void receive(const InputLabelDialogueEvent& e) override
    {
        messages.push_back(e.message);
        EXPECT_TRUE(e.first);
        EXPECT_FALSE(e.second);
    }
    // Hands over the messages and leaves the list empty, so that each row of a table sees only its
    // own.
    std::vector<std::string> take() { return std::exchange(messages, {}); }
    std::vector<std::string> messages;
};

class InputLabelTest : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        library.addFont("fonts/test", testsupport::makeTestFont());
    }
    // Builds a label with the given length limits. The text is only what is shown at first and may
    // be longer than the maximum.
    std::unique_ptr<InputLabel> label(unsigned min, unsigned max, const wchar_t* text = L"")
    {
        return std::make_unique<InputLabel>(min, max, "fonts/test", text, NewLabel::LEFT_OR_TOP, NewLabel::LEFT_OR_TOP,
                                            "");
    }
    // Feeds keyboard events straight to the label: characters of a text,
    // '\b' for backspace, '\n' for enter.
    static void type(InputLabel& l, const std::wstring& keys)
    {
        for (wchar_t c : keys) {
            const KeyboardEvent e = c == L'\b'   ? KeyboardEvent{KeyboardEvent::BACKSPACE, 8}
                                    : c == L'\n' ? KeyboardEvent{KeyboardEvent::ENTER, 10}
                                                 : KeyboardEvent{KeyboardEvent::CHARACTER, std::uint32_t(c)};
            l.receive(Event<KeyboardEvent>{nullptr, &e, nullptr, 0});
        }
    }
    // Reads the text that is on show, which can differ from what was typed: enter shows it without
    // the outer blanks.
    static std::wstring shown(const InputLabel& l) { return l.getOverlay() ? l.getOverlay()->text : L"(no overlay)"; }
    DialogueLog dialogue;
};

} // namespace

TEST_F(InputLabelTest, TypingFromTheKeyboardStopsAtTheMaximumLength)
{
    SoftKeyboard keyboard(SoftKeyboard::LETTERS_PAGE, false, false, SoftKeyboard::ms_lettersKeymap);
    auto l = label(1, 3, L"Name");
    ASSERT_NE(l->getOverlay(), nullptr);
    l->startInput(&keyboard);
    EXPECT_EQ(shown(*l), L"Name") << "the text stays until the first key";
    tap(keyboard, 'a');
    tap(keyboard, '5');
    // A character outside ASCII counts as one. It is the third and fills the label, so the b that
    // follows is dropped.
    tap(keyboard, 0xE9);
    tap(keyboard, 'b');
    EXPECT_EQ(l->getTextUnsafe(), L"a5\u00e9");
    EXPECT_EQ(l->getLength(), 3u);
    // Code 127 is the keyboard's backspace key. It takes the last character away and makes room
    // again: a5 and then b.
    tap(keyboard, 127);
    tap(keyboard, 'b');
    EXPECT_EQ(shown(*l), L"a5b");
    const KeyboardEvent odd{KeyboardEvent::PAGE_SWITCH, 27};
    l->receive(Event<KeyboardEvent>{nullptr, &odd, nullptr, 0});
    EXPECT_EQ(shown(*l), L"a5b") << "events of other types are ignored";

    // Starting also begins a new text, so the old a5b does not come back. If the label were
    // subscribed twice, the single tap would give aa.
    l->startInput(&keyboard); // a second start does not listen twice
    tap(keyboard, 'a');
    EXPECT_EQ(shown(*l), L"a");
    l->stopInput();
    tap(keyboard, 'b');
    EXPECT_EQ(shown(*l), L"a");
    // Stopping a label that has already stopped must be harmless too.
    l->stopInput();
}

TEST_F(InputLabelTest, StoppingAfterTheKeyboardIsGoneIsHarmless)
{
    // The label outlives the first keyboard, which has to remove itself from the label's senders
    // when it is destroyed; stopInput then has nothing left to unlink.
    auto l = label(1, 8);
    {
        SoftKeyboard keyboard(SoftKeyboard::LETTERS_PAGE, false, false, SoftKeyboard::ms_lettersKeymap);
        l->startInput(&keyboard);
    }
    EXPECT_TRUE(l->getSenders().empty());
    l->stopInput();
    {
        SoftKeyboard keyboard(SoftKeyboard::LETTERS_PAGE, false, false, SoftKeyboard::ms_lettersKeymap);
        // The opposite order: here the label goes first. The log stays subscribed and must still
        // get the tap exactly once.
        KeyLog log;
        keyboard.Sender<KeyboardEvent>::subscribe(&log);
        {
            auto inner = label(1, 8);
            inner->startInput(&keyboard);
        }
        tap(keyboard, 'a'); // the label unlinked itself when destroyed
        EXPECT_EQ(log.take().size(), 1u);
    }
}

TEST_F(InputLabelTest, EnterTrimsBlanksAndReportsAWrongLength)
{
    struct Case {
        const char* name;
        unsigned min, max;
        const wchar_t* initial;
        const wchar_t* keys;
        const wchar_t* shown;
        std::vector<std::string> messages;
    };
    // Enter cuts the blanks at both ends and then compares the length with the limits: three
    // blanks become an empty text and are too short. With nothing typed it measures the text on
    // show, so Longname, 8 characters against a maximum of 4, is too long. The typed buffer itself
    // keeps its blanks, which is why a d typed after enter gives the two leading blanks, abc, a
    // blank and d.
    const Case cases[] = {
        {"blanks around a name", 1, 8, L"", L"  abc \n", L"abc", {}},
        {"inner blanks stay", 1, 8, L"", L" a b \n", L"a b", {}},
        {"nothing typed", 1, 8, L"", L"\n", L"", {InputLabel::TOO_SHORT}},
        {"only blanks", 1, 8, L"", L"   \n", L"", {InputLabel::TOO_SHORT}},
        {"exactly the minimum", 3, 8, L"", L"abc\n", L"abc", {}},
        {"below the minimum", 3, 8, L"", L"ab\n", L"ab", {InputLabel::TOO_SHORT}},
        {"a long text shown before typing", 1, 4, L"Longname", L"\n", L"Longname", {InputLabel::TOO_LONG}},
        {"backspace, then enter", 2, 8, L"", L"abc\b\b\n", L"a", {InputLabel::TOO_SHORT}},
        {"typing goes on from the buffer", 1, 8, L"", L"  abc \nd", L"  abc d", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = label(c.min, c.max, c.initial);
        type(*l, c.keys);
        EXPECT_EQ(shown(*l), c.shown);
        EXPECT_EQ(l->getTextUnsafe(), c.shown);
        EXPECT_EQ(dialogue.take(), c.messages);
    }
}

TEST_F(InputLabelTest, GetTextFallsBackToTheDefaultTextPaddedToTheMinimum)
{
    auto l = label(3, 5);
    // Two characters are less than the minimum of 3, so the default is filled up with a Z.
    l->setDefaultString(L"Al");
    EXPECT_EQ(l->getDefaultString(), L"AlZ");
    // Without its blanks this is one character, below the minimum of 3. getText then returns the
    // default and also puts it on show.
    type(*l, L" x ");
    EXPECT_EQ(l->getText(), L"AlZ");
    EXPECT_EQ(shown(*l), L"AlZ");
    l->clearText();
    EXPECT_EQ(shown(*l), L"");
    EXPECT_EQ(l->getLength(), 0u);
    // Of these six characters the label takes five, so the last blank is dropped. The leading one
    // is trimmed, and the remaining four lie within 3 to 5.
    type(*l, L" abcd ");
    EXPECT_EQ(l->getText(), L"abcd");
    EXPECT_EQ(shown(*l), L"abcd");
    EXPECT_TRUE(dialogue.take().empty()) << "getText sends no message";
}

TEST_F(InputLabelTest, LengthSettings)
{
    struct Case {
        const char* name;
        unsigned min, max;
        char op; // 'M' setMaxLength, 'm' setMinLength
        unsigned n;
        unsigned wantMin, wantMax;
        std::size_t defaultLength;
    };
    // The maximum only grows: asking for 3 when it is 4 changes nothing, but it still pulls a
    // minimum of 6 down to 4. A minimum above the maximum raises the maximum instead. Only
    // setMinLength fits the default text to the new length, so the rows for the maximum leave it
    // empty.
    const Case cases[] = {
        {"max grows", 2, 4, 'M', 9, 2, 9, 0},
        {"max never shrinks", 2, 4, 'M', 3, 2, 4, 0},
        {"max not above, minimum lowered to it", 6, 4, 'M', 3, 4, 4, 0},
        {"min within the maximum pads the default", 0, 8, 'm', 5, 5, 8, 5},
        {"min above the maximum raises it", 1, 4, 'm', 6, 6, 6, 6},
        {"min lowered", 5, 8, 'm', 2, 2, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = label(c.min, c.max);
        // setMaxLength returns the maximum now in force, which is not always the one asked for.
        if (c.op == 'M')
            EXPECT_EQ(l->setMaxLength(c.n), c.wantMax);
        else
            l->setMinLength(c.n);
        EXPECT_EQ(l->getMinLength(), c.wantMin);
        EXPECT_EQ(l->getMaxLength(), c.wantMax);
        EXPECT_EQ(l->getDefaultString().size(), c.defaultLength);
    }
    // A grown buffer keeps what was typed and takes more.
    auto l = label(1, 4);
    // The X is the fifth character and is lost at a maximum of 4. After growing to 6 there is room
    // for e and f, and g is dropped.
    type(*l, L"abcdX");
    l->setMaxLength(6);
    type(*l, L"efg");
    EXPECT_EQ(shown(*l), L"abcdef");
    // A minimum this large would pull the maximum up with it, but the maximum stops at the limit.
    l->setMinLength(100000);
    EXPECT_EQ(l->getMaxLength(), InputLabel::MAX_LENGTH_LIMIT) << "lengths are 16-bit";
}

} // namespace input_label_test
