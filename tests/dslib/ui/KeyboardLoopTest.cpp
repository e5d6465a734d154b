// A name typed on the soft keyboard by a script of touches on a real engine
// frame loop: input hub, touch dispatch, tree update and drawing, with the
// demo data's letters keymap.

#include "KeyboardFixture.h"

#include "../world/EngineLoop.h"
#include "dslib/core/Input.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/Screens.h"
#include "dslib/ui/InputLabel.h"
#include "lib/SourceText.h"
#include "support/TextFixtures.h"

namespace keyboard_loop_test {

using namespace dslib;
using namespace uitest;

namespace {

using Pen = worldtest::ScriptSource;

// The state places the keyboard at these offsets and tap() adds the same ones to turn key
// positions into screen positions, so both must use the constants.
constexpr int KEYBOARD_X = 40, KEYBOARD_Y = 140;

// The state's constructor sets both pointers and its destructor clears them, so they are usable
// only while a TypingState lives.
SoftKeyboard* g_keyboard = nullptr;
InputLabel* g_label = nullptr;
// Fills the resource manager; the change of state empties its cache first.
void (*g_addResources)() = nullptr;

struct TypingState : GameState {
    static const GameStateID ID;
    TypingState()
    {
        theDSLib->screens->init(SCREENS_ONE_FULL, 0);
        // The keymap, key art and font must be in the resource manager before the keyboard and
        // label below are built from them.
        g_addResources();
        Object* root = theDSLib->screens->getTopRoot();
        g_keyboard = SoftKeyboard::makeKeyboard(0);
        g_keyboard->setFlag(Object::FLAG_OWNED, true);
        g_keyboard->setPosition(px(KEYBOARD_X, KEYBOARD_Y));
        root->add(g_keyboard);
        g_label = new InputLabel(1, 8, "fonts/test", L"Name", NewLabel::LEFT_OR_TOP, NewLabel::LEFT_OR_TOP, "");
        g_label->setFlag(Object::FLAG_OWNED, true);
        g_label->setPosition(px(40, 100));
        root->add(g_label);
        g_label->startInput(g_keyboard);
    }
    ~TypingState() override
    {
        g_keyboard = nullptr;
        g_label = nullptr;
    }
    GameStateID getId() const override { return ID; }
};
const GameStateID TypingState::ID = GameState::initAndGetId<TypingState>(false, "TypingState");

class KeyboardLoop : public worldtest::EngineLoop<TypingState> {
protected:
    void beforeGame() override
    {
        // The test keeps this raw pointer to move the pen between frames, while the Ref given to
        // the input hub holds the object.
        pen = new Pen();
        table.input->registerInputSource(Ref<InputSource>(pen));
        const std::string file = testsupport::sourcePath("../data/keymaps/asciikeymap.txt");
        // Kept in a static member because addResources() is called through a plain function
        // pointer, without a fixture object; tap() reads the same keys.
        s_source = writer::parseKeymapSource(writer::readTextFile(file), file);
        g_addResources = &addResources;
    }
    void TearDown() override
    {
        EngineLoop::TearDown();
        g_addResources = nullptr;
    }
    static void addResources()
    {
        const writer::KeymapSource& source = s_source;
        add(SoftKeyboard::ms_lettersKeymap,
            ResourceRef<ResourceData, 0>(testsupport::binaryResource(writer::buildKeymap(source))));
        add("fonts/test", ResourceRef<ResourceData, 0>(testsupport::binaryResource(testsupport::makeTestFont())));
        testsupport::SpriteFrameSpec broken;
        add("tools/broken", testsupport::makeSprite({broken}));
        // Each key gets a one-frame sprite of the size its keymap entry states, so the middle that
        // tap() works out from that size falls on the drawn key.
        for (const writer::KeymapKey& k : source.keys) {
            testsupport::SpriteFrameSpec f;
            f.width = k.width;
            f.height = k.height;
            add("Keyboard/Keys/" + k.art + "_up", testsupport::makeSprite({f}));
        }
    }
    static void add(const std::string& name, const ResourceRef<ResourceData, 0>& resource)
    {
        theDSLib->resourceManager->add(getNormalizedPaths(name.c_str(), std::uint32_t(name.size())).back(), resource);
    }
    // Touches the middle of the key drawn with this art, then lifts the pen,
    // then waits.
    void tap(const std::string& art, int waitFrames = 1)
    {
        for (const writer::KeymapKey& k : s_source.keys) {
            if (k.art != art) continue;
            pen->touching = 1;
            // A key at x 18, y 0, sized 16 by 18, is touched at x 40 + 16 + 18 + 8 = 82 and y 140
            // + 0 + 9 = 149; the extra 16 applies to x alone.
            pen->x = std::uint16_t(KEYBOARD_X + 16 + k.x + k.width / 2);
            pen->y = std::uint16_t(KEYBOARD_Y + k.y + k.height / 2);
            frame();
            pen->touching = 0;
            // The first of these frames carries the release and the others are the wait, so
            // waitFrames 4 runs five frames with the pen up.
            for (int i = 0; i < 1 + waitFrames; ++i)
                frame();
            return;
        }
        ADD_FAILURE() << "no key " << art;
    }
    Pen* pen = nullptr;
    static inline writer::KeymapSource s_source;
};

class Dialogue : public BroadcastMember<InputLabelDialogueEvent> {
public:
    void receive(const InputLabelDialogueEvent& e) override { messages.push_back(e.message); }
    std::vector<std::string> messages;
};

} // namespace

TEST_F(KeyboardLoop, TypesANameWithShiftAndEntersIt)
{
    ASSERT_NE(g_keyboard, nullptr);
    ASSERT_EQ(g_keyboard->getKeys().size(), s_source.keys.size());
    KeyLog log;
    g_keyboard->Sender<KeyboardEvent>::subscribe(&log);
    Dialogue dialogue;
    for (int i = 0; i < 3; ++i)
        frame();

    tap("space");
    tap("shift", 4); // the faces turn on the third update
    // One press of shift covers one character: this types 'A', and the next letter comes out as
    // 'd' without a second press. The longer wait leaves time for the faces to turn again.
    tap("a", 4);
    tap("d");
    tap("a");
    // Takes back the 'a' just typed: the text goes from " Ada" to " Ad", and the next tap restores
    // it.
    tap("bksp");
    tap("a");
    tap("space");
    EXPECT_EQ(g_label->getTextUnsafe(), L" Ada ");
    tap("enter");
    // Enter strips the spaces at both ends, which is what the first and last taps on the space key
    // were for.
    EXPECT_EQ(g_label->getTextUnsafe(), L"Ada");
    EXPECT_EQ(g_label->getOverlay()->text, L"Ada");
    EXPECT_TRUE(dialogue.messages.empty());
    // take() empties the log, so the check after the last touch sees new events alone. Shift,
    // backspace and enter carry 14, 8 and 10 in the character field.
    EXPECT_EQ(log.take(), (std::vector<KeyPair>{{KeyboardEvent::CHARACTER, ' '},
                                                {KeyboardEvent::SHIFT, 14},
                                                {KeyboardEvent::CHARACTER, 'A'},
                                                {KeyboardEvent::CHARACTER, 'd'},
                                                {KeyboardEvent::CHARACTER, 'a'},
                                                {KeyboardEvent::BACKSPACE, 8},
                                                {KeyboardEvent::CHARACTER, 'a'},
                                                {KeyboardEvent::CHARACTER, ' '},
                                                {KeyboardEvent::ENTER, 10}}));

    // A touch beside the keys is taken by the lock and types nothing.
    pen->touching = 1;
    pen->x = 300;
    pen->y = 20;
    frame();
    pen->touching = 0;
    frame();
    EXPECT_TRUE(log.take().empty());
}

} // namespace keyboard_loop_test
