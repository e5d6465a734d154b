// The player's input rules frame by frame: the home and hint queries, the
// inactivity count, the off-task voice, the directions on both editions, the
// interface sounds and the random index that avoids the last one.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ManagerFixture.h"
#include "dslib/core/BaseGame.h"
#include "dslib/core/BrontSound.h"
#include "dslib/world/Camera2D.h"
#include "game/foundation/Globals.h"
#include "game/foundation/HostLink.h"
#include "game/foundation/Player.h"
#include "support/MadeUpSounds.h"
#include "support/SoundByName.h"
#include "support/SoundFiles.h"

namespace player_input_test {

namespace {

using game::Player;
using game::the;

// Bits of the key mask, so a test can combine them with other keys, as in 0x0001 | HOME.
constexpr std::uint16_t HOME = Player::KEY_HOME;
constexpr std::uint16_t HINT = Player::KEY_HINT;

// A state the base game can be asked to change to; it is never entered.
struct QuietState : dslib::GameState {
    static const dslib::GameStateID ID;
    dslib::GameStateID getId() const override { return ID; }
};
const dslib::GameStateID QuietState::ID = dslib::GameState::initAndGetId<QuietState>(false, "PlayerTestQuietState");

// The least a base game needs in order to exist. destroyGlobals is left empty because the fixture
// owns the sound service and replaces the base game in the middle of a test, while that service is
// still in use.
struct QuietGame : dslib::BaseGameImpl {
    dslib::GameStateID getStartupStateID() override { return QuietState::ID; }
    void destroyGlobals() override {}
};

// Plays the part of the main loop for one Player. A test calls input() to deliver the keys and
// touch of a frame, asks the player its questions, and then calls endFrame() to update sound and
// player and move the clock. Questions about a new press belong between the two calls, because the
// next input() turns the current keys into the last ones.
class PlayerInputTest : public platformtest::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        std::filesystem::create_directories(m_dir / "install/audio");
        for (const vo::Effect& effect :
             {Player::HOME_SFX, Player::HINT_SFX, Player::CORRECT_ANSWER_SFX, Player::WRONG_ANSWER_SFX})
            testsupport::writeSilentWav(m_dir / ("install/audio/" + testsupport::fileOf(effect)), 500);
        // Ten seconds, or 600 frames at 60 frames per second; the inactivity test counts on this
        // length.
        testsupport::writeSilentWav(m_dir / "install/audio/voiceover.ogg", 10000);
        setOffTaskVoiceLength(1000);
        the.brontSound = new dslib::BrontSound();
        setStateChange(false);
        m_player = std::make_unique<Player>();
        // The edition is a global that tests overwrite, so its value is kept here and put back in
        // TearDown.
        m_tablet = g_isKvadra;
    }
    void TearDown() override
    {
        g_isKvadra = m_tablet;
        // The player goes before the sound service, and the global base game pointer is cleared
        // before the game it points to is freed.
        m_player.reset();
        the.baseGame = nullptr;
        m_game.reset();
        delete the.brontSound;
        the.brontSound = nullptr;
        PlatformTest::TearDown();
    }

    void setOffTaskVoiceLength(int ms)
    {
        testsupport::writeSilentWav(m_dir / (std::string("install/audio/") + Player::OFF_TASK_VO.name() + ".ogg"), ms);
    }
    // A base game that is idle, or one that was just asked for a new state.
    void setStateChange(bool changing)
    {
        // Cleared first, so the global never points to the old game while that one is being
        // replaced.
        the.baseGame = nullptr;
        m_game = std::make_unique<dslib::BaseGame>(new QuietGame());
        // The request stays pending: the fixture never updates the base game, so its transition
        // step does not return to idle until a new game is built.
        if (changing) m_game->setGameState(QuietState::ID, {}, true);
        the.baseGame = m_game.get();
        // A failed ASSERT leaves only this helper and not the test that called it, so it stands
        // last.
        ASSERT_EQ(m_game->getTransitionStep() != dslib::BaseGame::STEP_IDLE, changing);
    }

    // The input step of a frame: this frame's keys and touch, the previous
    // frame's kept as last.
    void input(std::uint16_t keys, bool touching = false)
    {
        // The old values must be saved before the new ones are written. With HOME held for two
        // frames, the second has it in both keys and lastKeys, and that is how a held key differs
        // from a new press.
        m_event.lastKeys = m_event.keys;
        m_event.touchingLastFrame = m_event.touching;
        m_event.keys = keys;
        m_event.touching = touching ? 1 : 0;
        // Handed straight to the player, so these tests need no input hub.
        const dslib::Event<dslib::InputEvent> event{nullptr, &m_event, nullptr, 0};
        m_player->receive(event);
    }
    // The end of the frame: the sound service, then the player; then one
    // refresh of time passes.
    void endFrame()
    {
        the.brontSound->update();
        m_player->update();
        // One sixtieth of a second in nanoseconds; 600 frames make ten seconds of sound.
        m_now += 16666667;
    }
    void frame(std::uint16_t keys, bool touching = false)
    {
        input(keys, touching);
        endFrame();
    }

    std::unique_ptr<Player> m_player;
    std::unique_ptr<dslib::BaseGame> m_game;
    // Kept from frame to frame, because the last keys and touch are derived from it. input()
    // leaves x and y alone.
    dslib::InputEvent m_event;
    bool m_tablet = false;
};

TEST_F(PlayerInputTest, StartsWithItsDefaults)
{
    const Player& p = *m_player;
    EXPECT_EQ(p.m_language, game::Language::US);
    // One more than the 150 frames between two off-task voices, so the first such key is answered
    // at once.
    EXPECT_EQ(p.m_offTaskTime, 151u);
    EXPECT_TRUE(p.m_autoLevel);
    EXPECT_TRUE(p.m_hintsEnabled);
    EXPECT_FALSE(p.m_hintRequested || p.m_forceLetter || p.m_unlockAlphabetBook || p.m_showMeterPoints);
    EXPECT_EQ(p.m_inactiveTime, 0u);
    EXPECT_EQ(p.m_homeSfx, 0);
}

// The comparison is exact and case-sensitive: "en-GB" and the longer "en-gb2" both fall back to US
// English.
TEST_F(PlayerInputTest, TheLocaleEnGbAloneGivesUkLetters)
{
    struct Case {
        const char* locale;
        game::Language::Type language;
    };
    for (const Case& c : {Case{"en-gb", game::Language::UK}, Case{"en-GB", game::Language::US},
                          Case{"en-us", game::Language::US}, Case{"en-gb2", game::Language::US}}) {
        SCOPED_TRACE(c.locale);
        std::filesystem::create_directories(m_dir / "data");
        platformtest::writeFile(m_dir / "data/profile.txt", std::string("locale = ") + c.locale + "\n");
        configure();
        // The language is read when a player is built, so each locale needs a new one after
        // configure().
        EXPECT_EQ(Player().m_language, c.language);
    }
}

// The player joins the hub in its constructor and leaves it in its destructor, so the.input has to
// be set before the inner block and must still be valid at its end. The fixture's own player was
// built before this hub existed, which is why the list has one entry.
TEST_F(PlayerInputTest, ListensToTheInputHubFirstAndLeavesIt)
{
    dslib::Input hub;
    the.input = &hub;
    {
        Player player;
        ASSERT_FALSE(hub.getListeners().empty());
        EXPECT_EQ(hub.getListeners().front(), &player);
        EXPECT_EQ(hub.getListeners().size(), 1u);
        dslib::InputEvent event;
        event.keys = HINT;
        hub.send(event);
        EXPECT_EQ(player.m_input.keys, HINT);
    }
    EXPECT_TRUE(hub.getListeners().empty());
    the.input = nullptr;
}

// A report needs HOME in this frame's keys, not in the last frame's, and an idle base game. A
// press made during a state change is not kept: one frame later the key counts as held, and only a
// release and a new press are reported.
TEST_F(PlayerInputTest, HomeButtonIsReportedOnItsFirstFrameOutsideStateChanges)
{
    struct Frame {
        std::uint16_t keys;
        bool changing;
        bool reported;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    const Case cases[] = {
        {"a press is reported once", {{0, false, false}, {HOME, false, true}, {HOME, false, false}, {0, false, false}}},
        {"a press during a state change is lost, also when the change ends while held",
         {{HOME, true, false}, {HOME, false, false}, {0, false, false}, {HOME, false, true}}},
        {"home with other keys", {{0x0001, false, false}, {0x0001 | HOME, false, true}}},
        {"other keys are not home", {{HINT, false, false}, {0x0303, false, false}, {0x00F0, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Releases the keys of the case before, or a first-frame press would look held.
        frame(0);
        int frameNo = 0;
        for (const Frame& f : c.frames) {
            SCOPED_TRACE(testing::Message() << "frame " << ++frameNo);
            setStateChange(f.changing);
            // Each start of the sound gives a new handle, so a changed handle shows that the query
            // played it.
            const std::int32_t soundBefore = m_player->m_homeSfx;
            input(f.keys);
            EXPECT_EQ(m_player->isHomeTouched(), f.reported);
            // The sound plays with the report only.
            EXPECT_EQ(m_player->m_homeSfx != soundBefore, f.reported);
            endFrame();
        }
    }
}

// Two sources lead to a report, and they differ in how long they last. A button press counts on
// its first frame only and is lost if hints are off or the state is changing. A request in
// m_hintRequested stays pending through both and is then reported on every query until someone
// else clears it.
TEST_F(PlayerInputTest, HintIsReportedForANewPressOrAPendingRequestWhileEnabled)
{
    struct Frame {
        std::uint16_t keys;
        bool requested; // m_hintRequested set before the query
        bool enabled;
        bool changing;
        bool reported;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    const Case cases[] = {
        {"the button is reported on its first frame",
         {{HINT, false, true, false, true}, {HINT, false, true, false, false}, {0, false, true, false, false}}},
        {"a press while hints are off is lost",
         {{HINT, false, false, false, false}, {HINT, false, true, false, false}}},
        {"a press during a state change is lost",
         {{HINT, false, true, true, false}, {HINT, false, true, false, false}}},
        {"a touch request waits for hints and the end of the state change, then repeats until cleared",
         {{0, true, false, false, false},
          {0, true, false, false, false},
          {0, true, true, true, false},
          {0, true, true, false, true},
          {0, true, true, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame(0);
        int frameNo = 0;
        for (const Frame& f : c.frames) {
            SCOPED_TRACE(testing::Message() << "frame " << ++frameNo);
            setStateChange(f.changing);
            // Written before every query, so the check after it can tell whether the query changed
            // it.
            m_player->m_hintRequested = f.requested;
            m_player->m_hintsEnabled = f.enabled;
            const std::int32_t soundBefore = m_player->m_hintSfx;
            input(f.keys);
            EXPECT_EQ(m_player->isHintButtonTouched(), f.reported);
            EXPECT_EQ(m_player->m_hintSfx != soundBefore, f.reported);
            // The query never clears a pending request.
            EXPECT_EQ(m_player->m_hintRequested, f.requested);
            endFrame();
        }
        // The player is shared by all cases, so its defaults are put back for the next one.
        m_player->m_hintRequested = false;
        m_player->m_hintsEnabled = true;
    }
}

// The reset happens when the input arrives and the count goes up in the later update. After five
// quiet frames a touch gives 0 at once and 1 at the end of the frame, and 1 again while held; an
// input that does not count gives 5, 6 and 7. The handheld direction bits reset the count on the
// tablet too, while the tablet's own do not.
TEST_F(PlayerInputTest, InactivityCountsQuietFramesAndResetsOnTouchHintOrHandheldDirections)
{
    struct Case {
        const char* name;
        std::uint16_t keys;
        bool touching;
        bool tablet;
        bool resets;
    };
    const Case cases[] = {
        {"touch", 0, true, false, true},
        {"hint button", HINT, false, false, true},
        {"handheld right", 0x0010, false, false, true},
        {"handheld left", 0x0020, false, false, true},
        {"handheld directions on the tablet", 0x0030, false, true, true},
        {"tablet right", 0x0040, false, true, false},
        {"tablet left", 0x0080, false, true, false},
        {"home button", HOME, false, false, false},
        {"off-task keys", 0x0303, false, false, false},
        {"up, down and select", 0x0004 | 0x0040 | 0x0080, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_isKvadra = c.tablet;
        m_player->resetInactiveTime();
        for (int i = 0; i < 5; ++i)
            frame(0);
        ASSERT_EQ(m_player->m_inactiveTime, 5u);
        input(c.keys, c.touching);
        // Read during the frame's updates, the count already shows the reset.
        EXPECT_EQ(m_player->m_inactiveTime, c.resets ? 0u : 5u);
        endFrame();
        EXPECT_EQ(m_player->m_inactiveTime, c.resets ? 1u : 6u);
        // Held, the input keeps the count at the frame's own step.
        frame(c.keys, c.touching);
        EXPECT_EQ(m_player->m_inactiveTime, c.resets ? 1u : 7u);
        frame(0);
    }
}

// The count stops without being reset: it stays at 2 through ten frames of state change and goes
// on to 3 afterwards.
TEST_F(PlayerInputTest, InactivityStandsStillWhileAVoiceOverPlaysOrTheStateChanges)
{
    frame(0);
    frame(0);
    ASSERT_EQ(m_player->m_inactiveTime, 2u);

    setStateChange(true);
    for (int i = 0; i < 10; ++i)
        frame(0);
    EXPECT_EQ(m_player->m_inactiveTime, 2u);
    setStateChange(false);
    frame(0);
    EXPECT_EQ(m_player->m_inactiveTime, 3u);

    testsupport::SoundByName::queueVO(*the.brontSound, "voiceover.ogg", false);
    for (int i = 0; i < 300; ++i)
        frame(0); // five seconds of a ten-second line
    EXPECT_EQ(m_player->m_inactiveTime, 3u);
    // With the 300 frames before, this makes 700. The line takes about 600 of them, so about 100
    // are counted; the bounds below leave room for the frames at its start and end.
    for (int i = 0; i < 400; ++i)
        frame(0);
    ASSERT_FALSE(the.brontSound->isVOPlaying());
    // The line ended after 600 frames (10 s); the rest counted.
    EXPECT_GE(m_player->m_inactiveTime, 3u + 95u);
    EXPECT_LE(m_player->m_inactiveTime, 3u + 101u);

    // The count has no upper bound that screens could miss.
    m_player->m_inactiveTime = 799;
    frame(0);
    EXPECT_EQ(m_player->m_inactiveTime, 800u);
}

// At 60 frames per second a voice of 1000 ms ends after 60 frames, well before the check on frame
// 151. One of 3000 ms lasts 180 frames and still plays on 151, so that check is skipped and the
// next comes on 301. A key pressed on frame 100 is answered on 151 only because it is still held
// then.
TEST_F(PlayerInputTest, OffTaskVoiceAnswersHeldKeysEvery150FramesWhenNothingElseSpeaks)
{
    struct Case {
        const char* name;
        int voiceMs;
        bool voiceOver;            // a long voice-over starts before the first frame
        std::vector<int> heldFrom; // pairs of first and last frame the key is held
        std::uint16_t key;
        std::vector<int> voices; // frames on which the voice starts
    };
    const Case cases[] = {
        {"held from the start: at once, then every 150 frames", 1000, false, {1, 400}, 0x0001, {1, 151, 301}},
        {"the voice still plays at the check: the wait starts over", 3000, false, {1, 400}, 0x0002, {1, 301}},
        {"a voice-over plays at the checks", 1000, true, {1, 400}, 0x0100, {1}},
        {"a press after a long pause answers at once", 1000, false, {1, 2, 200, 201}, 0x0200, {1, 200}},
        {"a second press soon after waits for the check", 1000, false, {1, 2, 100, 160}, 0x0001, {1, 151}},
        {"keys that are not off-task say nothing", 1000, false, {1, 400}, 0x2038, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setOffTaskVoiceLength(c.voiceMs);
        // A new sound service, player and event per case: no sound runs on from the case before,
        // no key counts as held, and the off-task time is back at its starting value, so the voice
        // can answer on frame 1.
        delete the.brontSound;
        the.brontSound = new dslib::BrontSound();
        m_player = std::make_unique<Player>();
        m_event = dslib::InputEvent();
        if (c.voiceOver) testsupport::SoundByName::queueVO(*the.brontSound, "voiceover.ogg", false);
        std::vector<int> voices;
        for (int f = 1; f <= 400; ++f) {
            bool held = false;
            // The list is read in pairs, both ends included: {1, 2, 200, 201} holds the key on
            // frames 1, 2, 200 and 201.
            for (std::size_t i = 0; i + 1 < c.heldFrom.size(); i += 2)
                held = held || (f >= c.heldFrom[i] && f <= c.heldFrom[i + 1]);
            // The voice starts while the input is delivered, so the handle is compared around
            // input() and not around the whole frame.
            const std::int32_t before = m_player->m_offTaskSfx;
            input(held ? c.key : 0);
            if (m_player->m_offTaskSfx != before) voices.push_back(f);
            endFrame();
            // The voice-over of the third case runs out at frame 600; keep it going.
            if (c.voiceOver && !the.brontSound->isVOPlaying())
                testsupport::SoundByName::queueVO(*the.brontSound, "voiceover.ogg", false);
        }
        EXPECT_EQ(voices, c.voices);
    }
}

TEST_F(PlayerInputTest, TheFirstOffTaskVoicePlaysOverAVoiceOver)
{
    testsupport::SoundByName::queueVO(*the.brontSound, "voiceover.ogg", false);
    input(0x0001);
    EXPECT_TRUE(the.brontSound->isSFXPlaying(m_player->m_offTaskSfx));
    // No endFrame() has run, so this is the value the input itself left: the wait starts over as
    // soon as the voice plays.
    EXPECT_EQ(m_player->m_offTaskTime, 0u);
}

// Each edition has its own pair of bits and ignores the other's: left is 0x0020 on the handheld
// and 0x0080 on the tablet. Unlike home and hint, a direction is reported on the second frame as
// well, so it can be held.
TEST_F(PlayerInputTest, DirectionsFollowTheEditionAndReportTheHeldState)
{
    struct Case {
        bool tablet;
        std::uint16_t keys;
        bool left, right;
    };
    const Case cases[] = {
        {false, 0x0020, true, false}, {false, 0x0010, false, true}, {false, 0x00C0, false, false},
        {true, 0x0080, true, false},  {true, 0x0040, false, true},  {true, 0x0030, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.tablet ? "tablet" : "handheld") << " keys 0x" << std::hex << c.keys);
        g_isKvadra = c.tablet;
        for (int held = 0; held < 2; ++held) {
            input(c.keys);
            EXPECT_EQ(m_player->isDPadLeftTouched(), c.left);
            EXPECT_EQ(m_player->isDPadRightTouched(), c.right);
            endFrame();
        }
        frame(0);
    }
}

TEST_F(PlayerInputTest, WorldTouchIsTheTouchPlusTheCameraCorner)
{
    dslib::Camera2D camera;
    // Raw positions are fixed-point with 4096 to the unit, so the corner is (300, 20). Adding the
    // touch at (17, 5) gives (317, 25), and z stays 0.
    camera.m_topLeft = dslib::basic_sVector<int>::fromRaw(300 * 4096, 20 * 4096);
    the.camera2D = &camera;
    m_event.x = 17;
    m_event.y = 5;
    input(0); // not touching: computed all the same
    const dslib::basic_sVector<int> pos = m_player->getWorldTouchPos();
    // The camera is local to this test, so the global pointer is cleared before anything can
    // return early.
    the.camera2D = nullptr;
    EXPECT_EQ(int(pos.x.raw()), 317 * 4096);
    EXPECT_EQ(int(pos.y.raw()), 25 * 4096);
    EXPECT_EQ(int(pos.z.raw()), 0);
}

// Each sound keeps its own handle in the player. Playing home again stops the old home sound and
// stores a new handle, while the hint sound goes on and its handle stays the same.
TEST_F(PlayerInputTest, InterfaceSoundsRestartThemselvesButNotEachOther)
{
    const std::int32_t home = m_player->playHomeSFX();
    const std::int32_t hint = m_player->playHintSFX();
    ASSERT_TRUE(the.brontSound->isSFXPlaying(home));
    const std::int32_t home2 = m_player->playHomeSFX();
    EXPECT_NE(home2, home);
    EXPECT_EQ(m_player->m_homeSfx, home2);
    EXPECT_FALSE(the.brontSound->isSFXPlaying(home));
    EXPECT_TRUE(the.brontSound->isSFXPlaying(home2));
    EXPECT_TRUE(the.brontSound->isSFXPlaying(hint));
    EXPECT_EQ(m_player->m_hintSfx, hint);

    m_player->playCorrectAnswerSFX();
    m_player->playWrongAnswerSFX();
    EXPECT_TRUE(the.brontSound->isSFXPlaying(m_player->m_correctAnswerSfx));
    EXPECT_TRUE(the.brontSound->isSFXPlaying(m_player->m_wrongAnswerSfx));

    // A sound that cannot start leaves -1; the next request plays again.
    std::filesystem::remove(m_dir / ("install/audio/" + testsupport::fileOf(Player::CORRECT_ANSWER_SFX)));
    delete the.brontSound; // forget the cached path
    the.brontSound = new dslib::BrontSound();
    // The file was removed above, so the start fails; the -1 is both returned and stored.
    EXPECT_EQ(m_player->playCorrectAnswerSFX(), -1);
    EXPECT_EQ(m_player->m_correctAnswerSfx, -1);
}

// An index equal to the last one moves to the next and wraps at the count. A count of 0 skips the
// reduction, which would otherwise divide by zero.
TEST_F(PlayerInputTest, RandomIdsNeverRepeatTheLastOne)
{
    progresstest::ScriptedRandom random;
    game::ProgressRandomSource* previous = game::setProgressRandomSource(&random);
    random.values = {5, 11, 3, 9, 4};
    EXPECT_EQ(m_player->getRandIDNotLast(6), 5u);
    EXPECT_EQ(m_player->getRandIDNotLast(6), 0u); // 11 % 6 is 5 again: wraps to 0
    EXPECT_EQ(m_player->getRandIDNotLast(6), 3u);
    EXPECT_EQ(m_player->getRandIDNotLast(6), 4u); // 9 % 6 is 3 again: the next one
    EXPECT_EQ(m_player->getRandIDNotLast(0), 5u); // unreduced draw 4 equals the last: plus one
    // The source is a local object behind a global pointer, so the old one must be back before the
    // test ends. The checks above use EXPECT, so a failure still reaches this line.
    game::setProgressRandomSource(previous);
}

// resetLetter clears the switch and leaves the letter in place, so m_forcedLetter means something
// only while m_forceLetter is set.
TEST_F(PlayerInputTest, ForcedLetterAndSwitches)
{
    m_player->setLetter(3);
    EXPECT_TRUE(m_player->m_forceLetter);
    EXPECT_EQ(m_player->m_forcedLetter, 3u);
    m_player->resetLetter();
    EXPECT_FALSE(m_player->m_forceLetter);
    EXPECT_EQ(m_player->m_forcedLetter, 3u);
    m_player->setLanguage(game::Language::UK);
    EXPECT_EQ(m_player->m_language, game::Language::UK);
}

} // namespace

} // namespace player_input_test
