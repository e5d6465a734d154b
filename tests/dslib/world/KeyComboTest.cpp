// Key combinations: steps, timeouts, resets, and the order of announcements.

#include <gtest/gtest.h>

#include <vector>

#include "dslib/core/Input.h"
#include "dslib/world/KeyCombo.h"

namespace key_combo_test {

using namespace dslib;

namespace {

class Recorder : public Listener<KeyComboEvent> {
public:
    void receive(const Event<KeyComboEvent>& e) override { ids.push_back(e.getData().id); }
    std::vector<unsigned> ids;
};

// Drives a processor frame by frame with the keys held in each frame.
class Keys {
public:
    explicit Keys(KeyComboProcessor& p) : m_p(p) {}
    void frame(std::uint16_t keys)
    {
        InputEvent e;
        e.lastKeys = m_last;
        e.keys = keys;
        m_last = keys;
        m_p.processEvent(e);
    }
    void hold(int frames)
    {
        for (int i = 0; i < frames; ++i)
            frame(m_last);
    }

private:
    KeyComboProcessor& m_p;
    std::uint16_t m_last = 0;
};

struct KeyComboTest : ::testing::Test {
    KeyComboProcessor processor;
    Recorder recorder;
    Keys keys{processor};
    void SetUp() override { processor.subscribe(&recorder); }
    // Press A, then within `timeout` frames release A and press B.
    void addAThenB(unsigned id, unsigned timeout)
    {
        KeyCombo c(id);
        c.addKeyEvent(KEY_A, 0, 0, timeout);
        c.addKeyEvent(KEY_B, KEY_A, 0, 0);
        processor.addKeyCombo(c);
    }
};

TEST_F(KeyComboTest, AOneStepCombinationCompletesAtOnceAndStartsOver)
{
    KeyCombo c(7);
    c.addKeyEvent(KEY_A, 0, 0, 10);
    processor.addKeyCombo(c);
    keys.frame(KEY_A);
    keys.frame(0);
    keys.frame(KEY_A);
    EXPECT_EQ(recorder.ids, (std::vector<unsigned>{7, 7}));
}

TEST_F(KeyComboTest, TheNextStepMustComeWithinTheTimeout)
{
    struct Case {
        const char* name;
        int unchangedFrames;
        bool completes;
    };
    const Case cases[] = {{"29 frames between", 29, true}, {"30 frames between", 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.ids.clear();
        addAThenB(1, 30);
        keys.frame(0);
        keys.frame(KEY_A);
        keys.hold(c.unchangedFrames);
        keys.frame(KEY_B);
        EXPECT_EQ(recorder.ids.size(), c.completes ? 1u : 0u);
    }
}

TEST_F(KeyComboTest, AChangeThatDoesNotMatchResetsEvenWhenItMatchesTheFirstStep)
{
    addAThenB(1, 30);
    keys.frame(KEY_A);
    keys.frame(0);     // A released alone: not the second step, back to the start
    keys.frame(KEY_A); // step one again
    keys.frame(KEY_B); // A up and B down: the second step
    EXPECT_EQ(recorder.ids, (std::vector<unsigned>{1}));
    recorder.ids.clear();
    keys.frame(KEY_A | KEY_B); // A down (B held): step one
    keys.frame(KEY_A);         // B released: mismatch resets
    keys.frame(KEY_B);         // would be step two, but the combination restarted
    EXPECT_TRUE(recorder.ids.empty());
}

TEST_F(KeyComboTest, ATimeoutOfZeroWrapsTheSixteenBitTimer)
{
    for (int unchanged : {65535, 65536}) {
        SCOPED_TRACE(unchanged);
        recorder.ids.clear();
        addAThenB(1, 0);
        keys.frame(0);
        keys.frame(KEY_A);
        keys.hold(unchanged);
        keys.frame(KEY_B);
        EXPECT_EQ(recorder.ids.size(), unchanged == 65535 ? 1u : 0u);
    }
}

TEST_F(KeyComboTest, CombinationsCompletingTogetherAreAnnouncedLowerIdFirst)
{
    KeyCombo high(40), low(3), empty(2);
    high.addKeyEvent(KEY_R, 0, 0, 5);
    low.addKeyEvent(KEY_R, 0, 0, 5);
    processor.addKeyCombo(high);
    processor.addKeyCombo(low);
    processor.addKeyCombo(empty); // no steps: never advances, never announces
    keys.frame(KEY_R);
    EXPECT_EQ(recorder.ids, (std::vector<unsigned>{3, 40}));
    // A second copy under an id replaces the first; removal stops it.
    KeyCombo replaced(40);
    replaced.addKeyEvent(KEY_L, 0, 0, 5);
    processor.addKeyCombo(replaced);
    processor.removeKeyCombo(3);
    recorder.ids.clear();
    keys.frame(0);
    keys.frame(KEY_L);
    keys.frame(KEY_L | KEY_R);
    EXPECT_EQ(recorder.ids, (std::vector<unsigned>{40}));
}

// The hub's own source for a test: hands out the keys set on it.
class ScriptedKeys : public InputSource {
public:
    const InputEvent* doGetInput() override
    {
        m_event.lastKeys = m_event.keys;
        m_event.keys = next;
        return &m_event;
    }
    InputSourceType doGetType() const override { return INPUT_SOURCE_DEVICE; }
    void doDisable(InputType) override {}
    void doEnable(InputType) override {}
    bool doIsEnabled(InputType) const override { return true; }
    std::uint16_t next = 0;

private:
    InputEvent m_event;
};

class HubListener : public Listener<InputEvent> {
public:
    explicit HubListener(const Recorder& r) : m_r(r) {}
    void receive(const Event<InputEvent>&) override { combosSeenBeforeFrame.push_back(m_r.ids.size()); }
    std::vector<std::size_t> combosSeenBeforeFrame;

private:
    const Recorder& m_r;
};

TEST(KeyComboHub, TheHubMatchesCombinationsBeforeItsListenersHearTheFrame)
{
    Input hub;
    auto* source = new ScriptedKeys();
    hub.registerInputSource(Ref<InputSource>(source));
    KeyCombo c(9);
    c.addKeyEvent(KEY_START, 0, 0, 5);
    hub.getKeyComboProcessor().addKeyCombo(c);
    Recorder recorder;
    hub.getKeyComboProcessor().subscribe(&recorder);
    HubListener listener(recorder);
    hub.subscribe(&listener);
    hub.update();
    source->next = KEY_START;
    hub.update();
    EXPECT_EQ(recorder.ids, (std::vector<unsigned>{9}));
    EXPECT_EQ(listener.combosSeenBeforeFrame, (std::vector<std::size_t>{0, 1}));
}

} // namespace

} // namespace key_combo_test
