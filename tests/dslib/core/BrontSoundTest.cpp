/*
 * Runs the sound service against silent files in the fixture's directory, then judges it by its
 * getters and by the start events in the platform's audio log. A test moves time on with
 * advanceMs() and then calls update(), which is where waiting voice lines start and finished
 * effects leave their list. starts() turns the log into records, so order, volume and priority can
 * still be checked for sounds that are over. The last test uses no platform fixture and checks the
 * state that the numbered sound class keeps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dslib/core/BrontSound.h"
#include "dslib/core/Sound.h"
#include "platform/PlatformFixture.h"
#include "support/SoundByName.h"
#include "support/SoundFiles.h"

namespace bront_sound_test {

using dslib::BrontSound;

namespace {

// One start event of the log; path holds the bare file name, since starts() cuts the directories
// off.
struct Start {
    std::string path;
    int volume;
    int priority;
};

class BrontSoundTest : public platformtest::PlatformTest {
protected:
    void SetUp() override
    {
        // The base goes first and the service last: the files must exist before a name is looked
        // up, because a failed lookup is remembered.
        PlatformTest::SetUp();
        std::filesystem::create_directories(m_dir / "install/audio");
        // These files still play after 500 ms and are over by 1100 ms, which is why the tests step
        // by 1100 to end one. The data is WAV despite the names.
        for (const char* name : {"a.ogg", "b.ogg", "c.ogg", "xtheme.ogg", "ytheme.ogg", "tap.ogg"})
            testsupport::writeSilentWav(m_dir / (std::string("install/audio/") + name), 1000);
        testsupport::writeSilentWav(m_dir / "install/audio/short.ogg", 100);
        m_sound = std::make_unique<BrontSound>();
    }
    void TearDown() override
    {
        // The service is destroyed while the platform fixture is still up.
        m_sound.reset();
        PlatformTest::TearDown();
    }

    // The starts written to the platform's audio log, oldest first.
    std::vector<Start> starts()
    {
        std::vector<Start> out;
        for (const std::string& line : platformtest::readLines(m_dir / "data/audio.log")) {
            if (line.find("\"event\":\"start\"") == std::string::npos) continue;
            // Returns the rest of the line after "key":, the 3 being two quotes and a colon. The
            // tail is not cut at the value's end, because std::stoi stops at the first character
            // that is no digit. A key that is absent gives an empty string, on which the parsing
            // below throws.
            auto field = [&line](const char* key) {
                const size_t at = line.find(std::string("\"") + key + "\":");
                return at == std::string::npos ? std::string() : line.substr(at + std::strlen(key) + 3);
            };
            const std::string path = field("path");
            Start s;
            // The text still starts with its quote: for "a/b.ogg", the closing quote is at 8, so 7
            // characters are taken from position 1.
            s.path = path.substr(1, path.find('"', 1) - 1);
            // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name stays.
            s.path = s.path.substr(s.path.rfind('/') + 1);
            s.volume = std::stoi(field("volume"));
            s.priority = std::stoi(field("priority"));
            out.push_back(s);
        }
        return out;
    }

    std::unique_ptr<BrontSound> m_sound;
};

TEST_F(BrontSoundTest, QueuedVoiceOverStartsTheFrameAfterTheFirstEndsAtVolume128)
{
    // Nothing is playing, so a starts inside this call, and only b and c are left waiting.
    testsupport::SoundByName::queueVO(*m_sound, "a.ogg", false);
    testsupport::SoundByName::queueVO(*m_sound, "b.ogg", false);
    testsupport::SoundByName::queueVO(*m_sound, "c.ogg", false);
    EXPECT_TRUE(m_sound->isVOPlaying("a"));
    EXPECT_EQ(m_sound->getVOQueue().size(), 2u);

    advanceMs(500);
    // An update while a line still plays must leave the queue alone.
    m_sound->update();
    EXPECT_TRUE(m_sound->isVOPlaying("a"));

    advanceMs(600); // a has ended
    m_sound->update();
    EXPECT_TRUE(m_sound->isVOPlaying("b"));
    // The name is matched without its extension, so the full file name does not count as playing.
    EXPECT_FALSE(m_sound->isVOPlaying("b.ogg"));
    EXPECT_EQ(m_sound->getVOQueue().size(), 1u); // one start per frame

    advanceMs(1100);
    m_sound->update();
    EXPECT_TRUE(m_sound->isVOPlaying("c"));

    const std::vector<Start> s = starts();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].path, "a.ogg");
    // A line started by queueVO() itself plays at 100, one that update() takes from the queue at
    // 128.
    EXPECT_EQ(s[0].volume, 100);
    EXPECT_EQ(s[1].path, "b.ogg");
    EXPECT_EQ(s[1].volume, 128);
    EXPECT_EQ(s[2].volume, 128);
    for (const Start& x : s)
        EXPECT_EQ(x.priority, 255);

    advanceMs(1100);
    m_sound->update();
    EXPECT_FALSE(m_sound->isVOPlaying());
    EXPECT_EQ(m_sound->getVOName(), "c.ogg"); // kept after the end
}

TEST_F(BrontSoundTest, InterruptingVoiceOverDropsTheQueueAndStartsAtOnce)
{
    testsupport::SoundByName::queueVO(*m_sound, "a.ogg", false);
    testsupport::SoundByName::queueVO(*m_sound, "b.ogg", false);
    // The last argument asks for the interruption: b is dropped unheard and c starts within the
    // call, with no update() in between. It therefore gets the volume of a direct start, 100.
    testsupport::SoundByName::queueVO(*m_sound, "c.ogg", true);
    EXPECT_TRUE(m_sound->isVOPlaying("c"));
    EXPECT_TRUE(m_sound->getVOQueue().empty());
    advanceMs(1100);
    m_sound->update();
    EXPECT_FALSE(m_sound->isVOPlaying());

    const std::vector<Start> s = starts();
    // Only a and c were ever started.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1].path, "c.ogg");
    EXPECT_EQ(s[1].volume, 100);
}

TEST_F(BrontSoundTest, RefusedVoiceOverPassesToTheNextNameOneFrameLater)
{
    testsupport::SoundByName::queueVO(*m_sound, "a.ogg", false);
    testsupport::SoundByName::queueVO(*m_sound, "missing.ogg", false);
    testsupport::SoundByName::queueVO(*m_sound, "b.ogg", false);
    advanceMs(1100);
    // This update takes missing.ogg from the queue and fails to start it. The failed try uses up
    // the frame's one start, so b has to wait for the next update().
    m_sound->update();
    EXPECT_FALSE(m_sound->isVOPlaying());
    m_sound->update();
    EXPECT_TRUE(m_sound->isVOPlaying("b"));
}

TEST_F(BrontSoundTest, SameMusicIsNotRestartedUntilStopped)
{
    std::string name = "xtheme.ogg";
    testsupport::SoundByName::playMusic(*m_sound, name.c_str(), 90, false);
    name = "overwritten"; // the service keeps its own copy of the name
    ASSERT_NE(m_sound->getMusicName(), nullptr);
    EXPECT_STREQ(m_sound->getMusicName(), "xtheme.ogg");
    EXPECT_TRUE(m_sound->isMusicPlaying());

    advanceMs(1500); // it ended
    EXPECT_FALSE(m_sound->isMusicPlaying());
    // The request is compared with the remembered name, not with what is audible, so music that
    // has ended by itself does not start again.
    testsupport::SoundByName::playMusic(*m_sound, "xtheme.ogg", 90, false);
    EXPECT_FALSE(m_sound->isMusicPlaying());
    EXPECT_EQ(starts().size(), 1u);

    // Stopping forgets the name, and that is what lets the same file start once more.
    m_sound->stopMusic();
    EXPECT_EQ(m_sound->getMusicName(), nullptr);
    testsupport::SoundByName::playMusic(*m_sound, "xtheme.ogg", 90, true);
    EXPECT_TRUE(m_sound->isMusicPlaying());
    advanceMs(5000); // looping: plays until stopped
    EXPECT_TRUE(m_sound->isMusicPlaying());
    testsupport::SoundByName::playMusic(*m_sound, "ytheme.ogg", 70, false); // another name replaces it

    const std::vector<Start> s = starts();
    // The three starts are xtheme, xtheme again after the stop, and ytheme; the ignored request
    // left no entry.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[2].path, "ytheme.ogg");
    EXPECT_EQ(s[2].priority, 224);
    // A null name is ignored and does not clear the current one.
    testsupport::SoundByName::playMusic(*m_sound, nullptr, 70, false);
    EXPECT_STREQ(m_sound->getMusicName(), "ytheme.ogg");
}

TEST_F(BrontSoundTest, NamesAlikeButForTheFirstLetterPlayTheirOwnFiles)
{
    // Guards the lookup of names: two that differ in one letter only must not share an answer.
    testsupport::SoundByName::playSFX(*m_sound, "xtheme.ogg", 60);
    testsupport::SoundByName::playSFX(*m_sound, "ytheme.ogg", 60);
    const std::vector<Start> s = starts();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].path, "xtheme.ogg");
    EXPECT_EQ(s[1].path, "ytheme.ogg");
}

TEST_F(BrontSoundTest, EffectsAreTrackedUntilSeenFinished)
{
    const int32_t tap = testsupport::SoundByName::playSFX(*m_sound, "tap.ogg", 80);
    const int32_t shortOne = testsupport::SoundByName::playSFX(*m_sound, "short.ogg", 80, true);
    ASSERT_NE(tap, -1);
    ASSERT_NE(shortOne, -1);
    // New ids go to the front of the list, so the effect started last comes first.
    EXPECT_EQ(m_sound->getSFXIds(), (std::list<int32_t>{shortOne, tap}));
    // The extra true argument raises the priority from 128 to 192. The log runs oldest first, so
    // entry 1 is the short effect.
    EXPECT_EQ(starts()[1].priority, 192);
    EXPECT_EQ(starts()[0].priority, 128);

    advanceMs(200);
    EXPECT_FALSE(m_sound->isSFXPlaying(shortOne));
    m_sound->stopSFX(shortOne); // finished, still removed
    EXPECT_EQ(m_sound->getSFXIds(), (std::list<int32_t>{tap}));
    // Ids that belong to no effect, 0 and -1 here, are accepted and reported as not playing.
    m_sound->stopSFX(0);
    EXPECT_FALSE(m_sound->isSFXPlaying(0));
    EXPECT_FALSE(m_sound->isSFXPlaying(-1));

    // A failed start returns -1 and adds nothing to the list, which still holds tap alone.
    EXPECT_EQ(testsupport::SoundByName::playSFX(*m_sound, "missing.ogg", 80), -1);
    EXPECT_EQ(m_sound->getSFXIds().size(), 1u);

    advanceMs(1000);
    // With 1200 ms gone tap is over as well, and update() removes it without a stopSFX() call.
    m_sound->update();
    EXPECT_TRUE(m_sound->getSFXIds().empty());
}

TEST_F(BrontSoundTest, MissingNamesAreLookedUpOnce)
{
    EXPECT_EQ(testsupport::SoundByName::playSFX(*m_sound, "late.ogg", 80), -1);
    testsupport::writeSilentWav(m_dir / "install/audio/late.ogg", 100);
    EXPECT_EQ(testsupport::SoundByName::playSFX(*m_sound, "late.ogg", 80), -1); // the empty answer stays cached
    // The cache belongs to one service object, so a new one finds the file that the first still
    // reports as missing.
    BrontSound fresh;
    EXPECT_NE(testsupport::SoundByName::playSFX(fresh, "late.ogg", 80), -1);
}

TEST_F(BrontSoundTest, StopAllEndsEverything)
{
    testsupport::SoundByName::playSFX(*m_sound, "tap.ogg", 80, false, true);
    testsupport::SoundByName::playMusic(*m_sound, "xtheme.ogg", 80, true);
    testsupport::SoundByName::queueVO(*m_sound, "a.ogg", false);
    testsupport::SoundByName::queueVO(*m_sound, "b.ogg", false);
    // At this point one effect, the music and a are playing while b waits, so each list and the
    // queue has something to lose.
    m_sound->stopAll();
    EXPECT_FALSE(m_sound->isVOPlaying());
    EXPECT_FALSE(m_sound->isMusicPlaying());
    EXPECT_TRUE(m_sound->getSFXIds().empty());
    EXPECT_TRUE(m_sound->getVOQueue().empty());
}

TEST(NumberedSound, KeepsItsBookkeepingSilently)
{
    dslib::Sound sound;
    EXPECT_FALSE(sound.isInitialized());
    sound.init("sound/sfx.bin", "sound/music.bin");
    EXPECT_TRUE(sound.isInitialized());
    sound.setMusicVolume(200);
    // Music volume is capped at 127, while the sound volume below keeps 300 as given.
    EXPECT_EQ(sound.getMusicVolume(), 127);
    sound.setSoundVolume(300);
    EXPECT_EQ(sound.getSoundVolume(), 300);
    EXPECT_TRUE(sound.isSongPaused());
    sound.playSound(-1, 0, 0, 0, 0);
    // A negative sound number is dropped before it is counted as a request.
    EXPECT_EQ(sound.getPlayRequests(), 0);
    sound.playSound(3, 0, 0, 0, 0);
    EXPECT_EQ(sound.getPlayRequests(), 1);

    // The song is only noted here; getSong() stays at -1, no song, until onTransition() applies
    // it.
    sound.setSongOnTransition(4, 1, false);
    EXPECT_EQ(sound.getSong(), -1);
    sound.postFrame(); // waits for the transition
    EXPECT_EQ(sound.getSong(), -1);
    sound.onTransition();
    EXPECT_EQ(sound.getSong(), 4);

    sound.playJingle(7); // as setSong(-1, 0, false)
    // A jingle replaces the current song 4 with none and does not become the song itself.
    EXPECT_EQ(sound.getSong(), -1);

    sound.setSleepBehaviour(dslib::SOUND_SLEEP_SONG);
    sound.wake();
    EXPECT_FALSE(sound.songRunning()); // keeps its flags
    // Waking alone leaves the song off; this call sets both the song and the effects running.
    sound.resumeAllSounds(false);
    EXPECT_TRUE(sound.songRunning());
    EXPECT_TRUE(sound.effectsRunning());
    sound.deinit();
    EXPECT_FALSE(sound.isInitialized());
}

} // namespace

} // namespace bront_sound_test
