// The eye: the start touch, each letter's way in (fade, swing back, glide),
// the look that must end before the letter can be answered, a click of the
// eye that delays the look, the five letters L to P with their names and
// stars, and the rest after the fifth.
#include "ToyFixture.h"

#include "dslib/world/LevelData.h"
#include "game/hub/Eye.h"
#include "lib/RdtWriter.h"

namespace eye_test {

namespace {

using game::Eye;
using game::EyeLetter;
using toytest::px;
using toytest::StarLog;

constexpr int kStartX = 260, kStartY = 120; // start button, 20 x 20
constexpr int kLoopX = 300, kLoopY = 100;
constexpr int kLetterX = 280, kLetterY = 60; // the letter's start point
constexpr int kRestX = 340, kRestY = 80;
constexpr int kExitX = 400, kExitY = 60;

class EyeTest : public toytest::ToyTest {
protected:
    void SetUp() override
    {
        ToyTest::SetUp();
        const std::string machine = game::RESOURCE_PATH_FOR_EYE_INTERACTABLE;
        const writer::RdtParam loops = writer::rdtParamByte("looping", 1, -1, -1);
        library->add(machine + "start", {frameOf(20, 20, 0xC02020FF, 10), frameOf(20, 20, 0xE04040FF, 10)}, {loops});
        library->add(machine + "loop", {frameOf(16, 16, 0xC0A020FF, 5), frameOf(16, 16, 0xA08020FF, 5)}, {loops});
        // The look plays once: two frames of 10 updates.
        art(machine + "eye_look", 0x2060C0FF, 24, 16, 2, 10);
        library->add("objects/clickables/eye/eye_idle", {frameOf(24, 16, 0xFFFFFFFF, 1)}, {loops});
        // A click plays once for 2 x 80 updates: longer than a letter's way in.
        for (const char* click : {"eye_click1", "eye_click2", "eye_click3"})
            art(std::string("objects/clickables/eye/") + click, 0xF0F0A0FF, 24, 16, 2, 80);
        for (char c = 'l'; c <= 'p'; ++c)
            library->add(std::string("objects/letters/smallColoredLetters/upper_") + c + "_idle",
                         {frameOf(12, 12, 0x20C040FF, 1)}, {loops});
        for (const char* name : {"Clickable_Eye_1.wav", "Clickable_Eye_2.wav", "Clickable_Eye_3.wav"})
            testsupport::writeSilentWav(m_dir / (std::string("install/audio/") + name), 100);
    }
    static testsupport::SpriteFrameSpec frameOf(int w, int h, std::uint32_t rgba, std::uint16_t duration)
    {
        testsupport::SpriteFrameSpec f;
        f.width = w;
        f.height = h;
        f.rgba = rgba;
        f.duration = duration;
        return f;
    }
    // The hub's frame: its toy pass first, then the scene tree; the player's
    // snapshot moves on as the input service leaves it.
    void step(Eye& eye)
    {
        eye.update();
        frame();
        player->m_input.touchingLastFrame = player->m_input.touching;
    }
    // A pen touch at a world point that begins this frame.
    void penDown(int x, int y)
    {
        player->m_input.touching = 1;
        player->m_input.touchingLastFrame = 0;
        player->m_input.x = static_cast<std::uint16_t>(x);
        player->m_input.y = static_cast<std::uint16_t>(y);
    }
    void penUp() { player->m_input.touching = 0; }
    void tap(Eye& eye, dslib::Object& o)
    {
        press(o);
        step(eye);
        release(o);
    }
    // Frames until the letter's behaviour is b (at most limit); -1 if never.
    int stepUntil(Eye& eye, EyeLetter::EyeLetterBehaviors b, int limit)
    {
        for (int f = 1; f <= limit; ++f) {
            step(eye);
            if (eye.getLetter()->getBehavior() == b) return f;
        }
        return -1;
    }

    game::EyeSpawnParams params{{"eye", 0}, "loop", kLoopX,   kLoopY,   "start", kStartX, kStartY,
                                kExitX,     kExitY, kLetterX, kLetterY, kRestX,  kRestY};
    dslib::SpawnObject record{176, 200, 90, &params};
};

TEST_F(EyeTest, OnlyANewTouchInsideTheStartButtonBringsTheFirstLetter)
{
    Eye eye(&record);
    ASSERT_NE(eye.getLetter(), nullptr);
    EXPECT_EQ(eye.getLetter()->getLetter(), 11u) << "L";
    EXPECT_FALSE(eye.getLetter()->getSprite()->isVisible());
    EXPECT_EQ(eye.getLetter()->getSprite()->getPosition(), px(kLetterX, kLetterY));
    EXPECT_EQ(eye.getStartSprite().getPosition(), px(kStartX, kStartY));
    EXPECT_EQ(eye.getLoopSprite().getPosition(), px(kLoopX, kLoopY));
    EXPECT_EQ(eye.getEye().getPosition(), px(200, 90));
    EXPECT_EQ(eye.getStartSprite().getPriority(), 2);
    EXPECT_EQ(eye.getEye().getPriority(), 2);

    struct Case {
        const char* name;
        int x, y;
        bool held;
    };
    for (const Case& c : {Case{"on the loop sprite", kLoopX + 5, kLoopY + 5, false},
                          Case{"a pixel right of the button", kStartX + 21, kStartY + 5, false},
                          Case{"held from the frame before", kStartX + 5, kStartY + 5, true}}) {
        SCOPED_TRACE(c.name);
        penDown(c.x, c.y);
        if (c.held) player->m_input.touchingLastFrame = 1;
        step(eye);
        penUp();
        step(eye);
        EXPECT_EQ(eye.getMachineState(), Eye::MACHINE_INACTIVE);
        EXPECT_EQ(eye.getLetter()->getBehavior(), EyeLetter::BEHAVIOR_INACTIVE);
    }
    // The button's far corner counts: both edges are inside.
    penDown(kStartX + 20, kStartY + 20);
    step(eye);
    penUp();
    EXPECT_EQ(eye.getMachineState(), Eye::MACHINE_TRANSITIONING_IN);
    EXPECT_EQ(eye.getLetter()->getBehavior(), EyeLetter::BEHAVIOR_TRANSITION_IN);
    EXPECT_TRUE(eye.getLetter()->getSprite()->isVisible());
    EXPECT_TRUE(eye.getLetter()->getSprite()->getFlags() & dslib::Object::FLAG_TOUCHABLE);
}

TEST_F(EyeTest, FiveLettersComeInAreLookedAtAnsweredAndGlideOff)
{
    Eye eye(&record);
    StarLog stars;
    const std::size_t soundsBefore = sounds().size();
    const unsigned completeBefore = m_save->getNumberInteractablesComplete();
    penDown(kStartX + 5, kStartY + 5);
    step(eye);
    penUp();

    // The swing-back point: as far behind the start as half the way to the
    // rest point, 3 pixels above the rest height.
    const dslib::basic_sVector<int> swing = px(kLetterX - (kRestX - kLetterX) / 2, kRestY - 3);
    for (std::uint32_t n = 0; n < Eye::LETTERS; ++n) {
        SCOPED_TRACE(n);
        EyeLetter* letter = eye.getLetter();
        ASSERT_EQ(letter->getLetter(), 11u + n);
        ASSERT_EQ(letter->getBehavior(), EyeLetter::BEHAVIOR_TRANSITION_IN);
        game::FactoryWrapSpriteObject& sprite = *letter->getSprite();

        // The way in: a fade where it stands, the swing back, the glide.
        int stillFrames = 0, swingFrame = -1, arrived = -1;
        for (int f = 1; f <= 200 && arrived < 0; ++f) {
            if (f == 30) press(sprite); // ignored while it comes in
            step(eye);
            release(sprite);
            if (sprite.getPosition() == px(kLetterX, kLetterY)) ++stillFrames;
            if (swingFrame < 0 && sprite.getPosition() == swing) swingFrame = f;
            if (letter->getBehavior() == EyeLetter::BEHAVIOR_WAITING_TO_BE_TOUCHED) arrived = f;
        }
        EXPECT_EQ(stillFrames, 24) << "the fade";
        EXPECT_EQ(swingFrame, 46) << "the swing back";
        EXPECT_EQ(arrived, 111) << "the glide";
        EXPECT_EQ(sprite.getPosition(), px(kRestX, kRestY));
        EXPECT_EQ(sprite.getOpacity(), 4096);
        EXPECT_EQ(stars.events.size(), n) << "nothing paid on the way in";
        EXPECT_EQ(eye.getMachineState(), Eye::MACHINE_TRANSITIONING_IN);

        // The next frame the loop halts and the eye looks, untouchable.
        step(eye);
        EXPECT_EQ(eye.getMachineState(), Eye::MACHINE_WAITING_FOR_TOUCH);
        EXPECT_EQ(eye.getEyeState(), Eye::EYE_LOOK);
        EXPECT_FALSE(eye.getLoopSprite().isAnimPlaying());
        EXPECT_FALSE(eye.getEye().getFlags() & dslib::Object::FLAG_TOUCHABLE);

        // A touch during the look is lost.
        tap(eye, sprite);
        int look = 1;
        while (eye.getEyeState() == Eye::EYE_LOOK && look < 100) {
            step(eye);
            ++look;
        }
        EXPECT_EQ(look, 20) << "the look";
        EXPECT_EQ(stars.events.size(), n);
        EXPECT_TRUE(eye.getEye().getFlags() & dslib::Object::FLAG_TOUCHABLE);
        EXPECT_FALSE(eye.getLoopSprite().isAnimPlaying());

        // The answer.
        tap(eye, sprite);
        ASSERT_EQ(stars.events.size(), n + 1);
        EXPECT_EQ(eye.getTouchCount(), n + 1);
        EXPECT_EQ(eye.getMachineState(), Eye::MACHINE_TRANSITIONING_OUT);
        EXPECT_EQ(letter->getBehavior(), EyeLetter::BEHAVIOR_TRANSITION_OUT);
        EXPECT_TRUE(eye.getLoopSprite().isAnimPlaying());
        EXPECT_FALSE(sprite.getFlags() & dslib::Object::FLAG_TOUCHABLE);
        tap(eye, sprite);
        EXPECT_EQ(stars.events.size(), n + 1) << "once on its way off, no more";

        // Off to the exit point, then hidden.
        const int off = stepUntil(eye, EyeLetter::BEHAVIOR_INACTIVE, 100);
        EXPECT_EQ(off, 37) << "the glide off";
        EXPECT_EQ(sprite.getPosition(), px(kExitX, kExitY));
        EXPECT_FALSE(sprite.isVisible());
        step(eye);
        EXPECT_EQ(eye.getMachineState(), Eye::MACHINE_INACTIVE);
        if (n + 1 < Eye::LETTERS) {
            // The next letter: told by its letter, since a new letter may
            // take the memory of the one that went.
            EXPECT_EQ(eye.getLetter()->getLetter(), 12u + n) << "the next letter waits hidden at the start";
            EXPECT_FALSE(eye.getLetter()->getSprite()->isVisible());
            EXPECT_EQ(eye.getLetter()->getSprite()->getPosition(), px(kLetterX, kLetterY));
            step(eye); // it comes in by itself
        } else {
            EXPECT_EQ(eye.getLetter(), letter) << "the last letter stays, hidden";
        }
    }

    const std::vector<std::string> all = sounds();
    const std::vector<std::string> names(all.begin() + static_cast<std::ptrdiff_t>(soundsBefore), all.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Global_QF_Ltr_L.ogg", "Global_QF_Ltr_M.ogg", "Global_QF_Ltr_N.ogg",
                                               "Global_QF_Ltr_O.ogg", "Global_QF_Ltr_P.ogg"}));
    EXPECT_EQ(points(stars), (std::vector<std::uint32_t>{12, 12, 12, 12, 24}));
    for (const game::StarEvent& e : stars.events)
        EXPECT_EQ(e.position, px(kRestX, kRestY)) << "from the rest point";
    EXPECT_EQ(m_save->getNumberInteractablesComplete(), completeBefore + 1);
    EXPECT_TRUE(eye.completed());

    // A completed eye rests: the start button brings nothing more.
    penDown(kStartX + 5, kStartY + 5);
    step(eye);
    penUp();
    for (int f = 0; f < 120; ++f)
        step(eye);
    EXPECT_EQ(eye.getMachineState(), Eye::MACHINE_INACTIVE);
    EXPECT_EQ(eye.getLetter()->getBehavior(), EyeLetter::BEHAVIOR_INACTIVE);
    EXPECT_EQ(stars.events.size(), 5u);
}

TEST_F(EyeTest, AClickOfTheEyeDelaysTheLookAndTheLoopStaysHalted)
{
    Eye eye(&record);
    penDown(kStartX + 5, kStartY + 5);
    step(eye);
    penUp();
    for (int f = 0; f < 10; ++f)
        step(eye);
    // The eye is clicked while the letter comes in: its click plays 160 updates.
    tap(eye, eye.getEye());
    EXPECT_EQ(eye.getEye().getHandler().getCurrentState(), 1u);
    ASSERT_GT(stepUntil(eye, EyeLetter::BEHAVIOR_WAITING_TO_BE_TOUCHED, 200), 0);
    int waited = 0;
    while (eye.getMachineState() == Eye::MACHINE_TRANSITIONING_IN && waited < 300) {
        step(eye);
        ++waited;
        if (eye.getMachineState() == Eye::MACHINE_TRANSITIONING_IN) {
            EXPECT_FALSE(eye.getLoopSprite().isAnimPlaying()) << waited;
            EXPECT_EQ(eye.getEyeState(), Eye::EYE_IDLE);
        }
    }
    // 160 click updates from frame 11; the letter arrived on frame 111.
    EXPECT_EQ(waited, 61);
    EXPECT_EQ(eye.getEyeState(), Eye::EYE_LOOK);
    EXPECT_FALSE(eye.getEye().getFlags() & dslib::Object::FLAG_TOUCHABLE);
}

} // namespace

} // namespace eye_test
