/*
 * Plays generated tones through CAudioKSV and checks what comes back: the sound's id and playing
 * state, the JSON lines in data/audio.log, and the completions that reach listeners. Time moves
 * when a test calls advanceMs and completions arrive during platform::PumpEvents, so a test starts
 * a sound, advances, looks, then pumps. The later tests use a second fixture, which puts tones in
 * the install folder next to a table of claimed lengths. They configure the platform again so that
 * the table is read, then tell from the logged length whether it came from the table or from the
 * file.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "SoundFixture.h"
#include "app/CSystemData.h"
#include "devices/CAudioKSV.h"
#include "devices/CDebugKSV.h"
#include "devices/CEventKSV.h"
#include "devices/SoundLengths.h"

namespace audio_test {

using namespace Corvane::Halvex;
using platformtest::readLines;
using platformtest::writeFile;

namespace {

// Keeps a copy of each completion's data in order of arrival, so a test can read it after the
// message itself is gone.
class Completions : public IEventListener {
public:
    // kTypes is static and constexpr, so it already has its value when the base constructor takes
    // it; an ordinary member would not be initialised yet.
    Completions() : IEventListener(kTypes) {}
    tEventStatus Notify(const IEventMessage& message) override
    {
        // A message of another class fails the cast and is passed over, but still answers OK.
        if (auto* m = dynamic_cast<const CAudioEventMessage*>(&message)) received.push_back(m->audioMsgData);
        return kEventStatusOK;
    }
    std::vector<CAudioEventMessage::tAudioMsgData> received;

private:
    static constexpr tEventType kTypes[] = {codes::kAudioCompletedEvent};
};

class Audio : public platformtest::PlatformTest {
protected:
    // Writing a name a second time replaces the file, which the tests of changed files rely on.
    // The check is an EXPECT because ASSERT needs a function returning void, so a failed write is
    // reported and the test runs on.
    std::string tone(const std::string& name, double seconds, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                     int rate = 22050)
    {
        std::string path = m_dir / name;
        EXPECT_TRUE(platformtest::writeTone(path, seconds, format, rate));
        return path;
    }
    // Reads the whole log so far. Lines add up over a test, even across several CAudioKSV objects,
    // so a test after the newest start looks at back().
    std::vector<std::string> audioLog() { return readLines(m_dir / "data/audio.log"); }
};

TEST_F(Audio, ASoundPlaysForItsLengthThenACompletionFollows)
{
    // One uncompressed and one compressed format, to show that the length comes out the same from
    // either decoder path.
    struct Case {
        const char* name;
        int format;
    } cases[] = {{"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16}, {"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = tone(c.name, 0.5, c.format);
        Completions listener;
        CAudioKSV audio;
        tAudioID id = audio.StartAudio(path, 80, 224, 0, &listener, 7, kAudioOptionsDoneMsg);
        ASSERT_GE(id, 0);
        // 10 ms before the end of the 500 ms tone; the 20 ms added below lead to 510 ms, 10 ms
        // past it. Pumping at both points shows that the completion is neither early nor missing.
        advanceMs(490);
        EXPECT_TRUE(audio.IsAudioPlaying(id));
        platform::PumpEvents();
        EXPECT_TRUE(listener.received.empty());
        advanceMs(20);
        EXPECT_FALSE(audio.IsAudioPlaying(id));
        platform::PumpEvents();
        ASSERT_EQ(listener.received.size(), 1u);
        EXPECT_EQ(listener.received[0].audioID, id);
        EXPECT_EQ(listener.received[0].payload, 7u);
    }
}

TEST_F(Audio, EveryStartStopAndEndIsLoggedAsJson)
{
    std::string path = tone("b.wav", 1.0);
    CAudioKSV audio;
    tAudioID once = audio.StartAudio(path, 100, 255, 0, nullptr, 0, 0);
    tAudioID loop = audio.StartAudio(path, 60, 224, 0, nullptr, 0x40000000, kAudioOptionsLooping);
    ASSERT_NE(once, loop);
    // The one-second sound is long over by now, while the looping one has passed its own length
    // several times.
    advanceMs(5000);
    EXPECT_FALSE(audio.IsAudioPlaying(once));
    EXPECT_TRUE(audio.IsAudioPlaying(loop)) << "a looping sound plays until stopped";
    EXPECT_EQ(audio.StopAudio(loop, false), 0u);
    EXPECT_NE(audio.StopAudio(loop, false), 0u) << "a second stop finds nothing";
    std::vector<std::string> log = audioLog();
    // Two starts, one end and one stop. The second stop of the same id must add no line.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "{\"time\":0.000,\"event\":\"start\",\"id\":" + std::to_string(once) + ",\"path\":\"" + path +
                          "\",\"volume\":100,\"priority\":255,\"pan\":0,\"loop\":false,\"length\":1.000}");
    EXPECT_NE(log[1].find("\"event\":\"start\",\"id\":" + std::to_string(loop)), std::string::npos);
    EXPECT_NE(log[1].find("\"volume\":60,\"priority\":224,\"pan\":0,\"loop\":true"), std::string::npos) << log[1];
    // The sound lasted one second, yet its end is stamped 5.000: the entry carries the time at
    // which the end was noticed, not the time it fell due.
    EXPECT_EQ(log[2],
              "{\"time\":5.000,\"event\":\"end\",\"id\":" + std::to_string(once) + ",\"path\":\"" + path + "\"}");
    EXPECT_EQ(log[3],
              "{\"time\":5.000,\"event\":\"stop\",\"id\":" + std::to_string(loop) + ",\"path\":\"" + path + "\"}");
}

TEST_F(Audio, MissingOrUndecodableFilesAreRefusedWithMinusOne)
{
    writeFile(m_dir / "noise.wav", std::string(3000, '\x5a'));
    writeFile(m_dir / "empty.ogg", "");
    std::string good = tone("good.wav", 0.2);
    std::string truncated = m_dir / "cut.wav";
    // Twenty bytes cover the 12-byte RIFF header and the 8-byte head of the chunk after it, so the
    // file begins like a WAV but lacks its format fields.
    writeFile(truncated, platformtest::readFile(good).substr(0, 20));
    CAudioKSV audio;
    // The last path is the test's directory, which exists but is no sound file.
    for (std::string path :
         {std::string(""), m_dir / "missing.wav", m_dir / "noise.wav", m_dir / "empty.ogg", truncated, m_dir.str()}) {
        EXPECT_EQ(audio.StartAudio(path, 100, 255, 0, nullptr, 0, 0), kNoAudioID) << path;
    }
    // Six refused starts give six lines, so a refusal is logged and leaves no start line behind.
    std::vector<std::string> log = audioLog();
    ASSERT_EQ(log.size(), 6u);
    for (const std::string& l : log)
        EXPECT_NE(l.find("\"event\":\"refused\""), std::string::npos) << l;
}

TEST_F(Audio, AKnownFileStartsWithoutBeingProbedAgainUntilItChanges)
{
    std::string path = tone("known.wav", 0.5);
    const std::string original = platformtest::readFile(path);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    CAudioKSV audio;
    ASSERT_GE(audio.StartAudio(path, 100, 255, 0, nullptr, 0, 0), 0);
    // Bytes the decoder refuses, written in place with the file's size and
    // times kept: the start takes what the first open learned.
    {
        // Opened for update, so the same file is overwritten without being cut or replaced; the
        // junk has the original's length and the size stays equal.
        std::FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        const std::string junk(original.size(), '\x5a');
        ASSERT_EQ(std::fwrite(junk.data(), 1, junk.size(), f), junk.size());
        // Has to come before utimensat: buffered bytes may reach the file as late as the close,
        // and that write would move the modification time again.
        std::fclose(f);
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    // Success here shows that the contents were not read, since bytes like these are refused when
    // a file is probed.
    EXPECT_GE(audio.StartAudio(path, 100, 255, 0, nullptr, 0, 0), 0);
    // Its modification time moved: probed again, and refused.
    const timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    EXPECT_EQ(audio.StartAudio(path, 100, 255, 0, nullptr, 0, 0), kNoAudioID);
    // Written anew with another length: probed again.
    tone("known.wav", 1.5);
    // The refusal just before does not stick to the path: once the file has changed again, it is
    // opened and its new length logged.
    const tAudioID third = audio.StartAudio(path, 100, 255, 0, nullptr, 0, 0);
    ASSERT_GE(third, 0);
    const std::vector<std::string> log = audioLog();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("\"length\":1.500"), std::string::npos) << log.back();
}

TEST_F(Audio, StopAllEndsEverySoundWithItsCompletion)
{
    std::string path = tone("c.wav", 2.0);
    Completions listener;
    // The listener given to the constructor serves sounds started without one of their own. Those
    // sounds complete to it even with options 0, unlike the listenerless case further down.
    CAudioKSV audio(&listener);
    tAudioID a = audio.StartAudio(path, 100, 255, 0, nullptr, 1, 0);
    tAudioID b = audio.StartAudio(path, 100, 255, 0, nullptr, 2, 0);
    tAudioID c = audio.StartAudio(path, 100, 255, 0, nullptr, 3, 0);
    // Passing true stops the sound without a completion, so payload 1 must not turn up now or
    // after StopAllAudio.
    EXPECT_EQ(audio.StopAudio(a, true), 0u);
    platform::PumpEvents();
    EXPECT_TRUE(listener.received.empty()) << "the stop held its completion back";
    audio.StopAllAudio();
    EXPECT_FALSE(audio.IsAudioPlaying(b));
    EXPECT_FALSE(audio.IsAudioPlaying(c));
    EXPECT_FALSE(audio.IsAudioPlaying());
    platform::PumpEvents();
    // Just the two sounds still playing at StopAllAudio report, in the order they were started.
    ASSERT_EQ(listener.received.size(), 2u);
    EXPECT_EQ(listener.received[0].payload, 2u);
    EXPECT_EQ(listener.received[1].payload, 3u);
}

TEST_F(Audio, ACompletionForADestroyedListenerIsDropped)
{
    std::string path = tone("d.wav", 0.1);
    CAudioKSV audio;
    auto listener = std::make_unique<Completions>();
    ASSERT_GE(audio.StartAudio(path, 100, 255, 0, listener.get(), 0, 0), 0);
    // The order matters: the sound must end while its listener lives, so that a completion
    // addressed to it is already waiting when the listener is destroyed.
    advanceMs(200);
    EXPECT_FALSE(audio.IsAudioPlaying()); // ends and queues the completion
    listener.reset();
    platform::PumpEvents(); // must not reach the destroyed listener
}

TEST_F(Audio, ACompletionWithoutListenerGoesToRegisteredListenersWhenAsked)
{
    std::string path = tone("e.wav", 0.1);
    Completions registered;
    // The registration outlives this temporary object, and another temporary can undo it below.
    CEventKSV().RegisterEventListener(&registered, 0);
    CAudioKSV audio;
    // Both sounds end unheard by a listener of their own. Without kAudioOptionsDoneMsg nothing is
    // sent, so payload 1 must be absent and the single message must be the second sound's.
    tAudioID quiet = audio.StartAudio(path, 100, 255, 0, nullptr, 1, 0);
    tAudioID told = audio.StartAudio(path, 100, 255, 0, nullptr, 2, kAudioOptionsDoneMsg);
    advanceMs(200);
    platform::PumpEvents();
    ASSERT_EQ(registered.received.size(), 1u);
    EXPECT_EQ(registered.received[0].audioID, told);
    EXPECT_NE(quiet, told);
    CEventKSV().UnregisterEventListener(&registered);
}

// A FLAC file whose stream header claims `frames` frames at `rate`; its audio
// data stays what it was (half a second at 22050 Hz).
std::string flacClaiming(const std::string& path, unsigned rate, unsigned long long frames)
{
    std::string bytes = platformtest::readFile(path);
    // "fLaC", a 4-byte block header, then the stream header: rate (20 bits),
    // channels - 1 (3), bits - 1 (5), frame count (36) from its byte 10.
    unsigned char* h = reinterpret_cast<unsigned char*>(&bytes[8]);
    // Saves the eight bits between rate and frame count, which straddle two bytes; for mono 16-bit
    // they are 0x0F. With rate 22050 (0x05622) the bytes from 10 on become 05, 62, 20, and then F
    // in the high half of byte 13, whose low half takes the top four bits of the count.
    const unsigned channelsAndBits = (h[12] & 0x0F) << 4 | h[13] >> 4;
    h[10] = static_cast<unsigned char>(rate >> 12);
    h[11] = static_cast<unsigned char>(rate >> 4);
    h[12] = static_cast<unsigned char>((rate & 15) << 4 | channelsAndBits >> 4);
    h[13] = static_cast<unsigned char>((channelsAndBits & 15) << 4 | (frames >> 32 & 15));
    // The low 32 bits of the count, highest byte first: 22050 frames are written as 00 00 56 22.
    // The bytes after them stay untouched.
    for (int i = 0; i < 4; ++i)
        h[14 + i] = static_cast<unsigned char>(frames >> (24 - 8 * i));
    return bytes;
}

TEST_F(Audio, UnknownAbsurdOrOverclaimedLengthsAreMeasuredByDecoding)
{
    const std::string ogg = tone("tone.ogg", 0.5, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    const std::string flac = tone("tone.flac", 0.5, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const unsigned long long most = (1ull << 36) - 1;                     // the largest count the header holds
    writeFile(m_dir / "appended.ogg", platformtest::readFile(ogg) + "x"); // the decoder: "unknown"
    // At 22050 Hz this count claims about 36 days for half a second of data.
    writeFile(m_dir / "huge.flac", flacClaiming(flac, 22050, most));
    // At 1 Hz the 11,025 frames there are last 11,025 s; the claimed count
    // would be 2,000 years.
    writeFile(m_dir / "slow.flac", flacClaiming(flac, 1, most));
    // A claim short of the trusted hour but far beyond the data: 160 frames
    // claiming 3,000 s.
    const std::string short16k = tone("short.flac", 0.01, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16000);
    writeFile(m_dir / "overclaimed.flac", flacClaiming(short16k, 16000, 16000ull * 3000));
    // Claims 22,050 frames, one second, where the data holds half of that: a believable length
    // that is still wrong.
    writeFile(m_dir / "overclaimed-half.flac", flacClaiming(flac, 22050, 22050ull * 1));
    // The last two files are unaltered and show that an honest header gives the same result.
    const struct {
        const char* name;
        std::int64_t ms;
        const char* length;
    } cases[] = {{"appended.ogg", 500, "0.500"},
                 {"huge.flac", 500, "0.500"},
                 {"slow.flac", 11025000, "11025.000"},
                 {"overclaimed.flac", 10, "0.010"},
                 {"overclaimed-half.flac", 500, "0.500"},
                 {"tone.flac", 500, "0.500"},
                 {"tone.ogg", 500, "0.500"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAudioKSV audio;
        const tAudioID id = audio.StartAudio(m_dir / c.name, 100, 128, 0, nullptr, 0, 0);
        ASSERT_NE(id, kNoAudioID);
        const std::vector<std::string> log = audioLog();
        ASSERT_FALSE(log.empty());
        // The closing brace is part of the search, so the number must match to its last digit and
        // be the final field.
        EXPECT_NE(log.back().find(std::string("\"length\":") + c.length + "}"), std::string::npos) << log.back();
        // Stops 10 ms short of the end, then goes 10 ms past it. For the 10 ms file the first step
        // is zero, so it is checked right at its start.
        advanceMs(c.ms - 10);
        EXPECT_TRUE(audio.IsAudioPlaying(id));
        advanceMs(20);
        EXPECT_FALSE(audio.IsAudioPlaying(id));
    }
}

TEST_F(Audio, ALongSoundLoopedManyTimesEndsNoSoonerThanItsPlays)
{
    // 200,000 frames at 1 Hz: 55 hours a play, 65,535 plays.
    const std::string path = m_dir / "slow.wav";
    {
        SF_INFO info{};
        info.samplerate = 1;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        std::vector<short> silence(200000);
        ASSERT_EQ(sf_writef_short(f, silence.data(), sf_count_t(silence.size())), sf_count_t(silence.size()));
        ASSERT_EQ(sf_close(f), 0);
    }
    CAudioKSV audio;
    const tAudioID once = audio.StartAudio(path, 100, 128, 0, nullptr, 0, 0);
    // 0xFFFE repeats and the first play make 65,535 plays of 200,000 s, about 1.31e19 ns. That is
    // more than a signed 64-bit count of nanoseconds holds (about 9.22e18), so an end time that
    // wrapped round would finish the loop far too soon.
    const tAudioID looped = audio.StartAudio(path, 100, 128, 0, nullptr, 0xFFFE, kAudioOptionsLooping);
    ASSERT_NE(once, kNoAudioID);
    ASSERT_NE(looped, kNoAudioID);
    EXPECT_NE(audioLog()[0].find("\"length\":200000.000}"), std::string::npos) << audioLog()[0];
    advanceMs(5000);
    EXPECT_TRUE(audio.IsAudioPlaying(once));
    EXPECT_TRUE(audio.IsAudioPlaying(looped));
    // Now 200,005 s in: the single play is over and the loop is in its second round.
    advanceMs(200000LL * 1000);
    EXPECT_FALSE(audio.IsAudioPlaying(once));
    EXPECT_TRUE(audio.IsAudioPlaying(looped));
}

// The data build's length table in the install folder's audio/: each line
// claims 2 seconds for a half-second tone, so a start that logs 2.000 took
// the table and one that logs 0.500 probed the file.
class BuiltLengths : public Audio {
protected:
    // Makes the parent folder first, as a name may contain one, like en-gb/b.ogg. The tone is
    // written in the default WAV format whatever the suffix says.
    std::string installed(const std::string& name, double seconds)
    {
        std::filesystem::create_directories(std::filesystem::path(m_dir / ("install/audio/" + name)).parent_path());
        return tone("install/audio/" + name, seconds);
    }
    // Takes size and modification time from the file as it stands, so the sound must be installed
    // first; rewriting it afterwards makes the claim stale. The name is relative to install/audio.
    soundlengths::Entry claim(const std::string& name, std::int64_t lengthNs)
    {
        struct stat st {};
        EXPECT_EQ(::stat((m_dir / ("install/audio/" + name)).c_str(), &st), 0) << name;
        soundlengths::Entry e;
        e.name = name;
        e.size = st.st_size;
        e.modifiedSeconds = st.st_mtim.tv_sec;
        e.modifiedNanoseconds = st.st_mtim.tv_nsec;
        e.lengthNs = lengthNs;
        return e;
    }
    // Configures the platform again, which reads the table; answers its debug output.
    std::string reconfigure(const std::string& table)
    {
        // Must be on disk before configure() runs, since that is when it is read.
        writeFile(m_dir / "install/audio/sound-lengths.txt", table);
        std::FILE* debug = std::tmpfile();
        Corvane::Halvex::CDebugKSV::SetOutput(debug);
        configure();
        // Output goes back to stderr before the temporary file is closed, or later debug lines
        // would be written to a closed stream.
        Corvane::Halvex::CDebugKSV::SetOutput(stderr);
        std::string text(4096, '\0');
        // C requires a repositioning between writing and reading one stream; this also returns to
        // the start. At most 4096 bytes are taken, and an empty answer means that nothing was
        // reported.
        std::rewind(debug);
        text.resize(std::fread(text.data(), 1, text.size(), debug));
        std::fclose(debug);
        return text;
    }
    std::string startedLength(const std::string& path)
    {
        CAudioKSV audio;
        EXPECT_GE(audio.StartAudio(path, 100, 255, 0, nullptr, 0, 0), 0) << path;
        const std::vector<std::string> log = audioLog();
        if (log.empty()) return "";
        const std::size_t at = log.back().find("\"length\":");
        // The key with its quotes and colon is 9 characters, and the next 5 hold a length below
        // ten seconds, such as 2.000. If the key is absent, the whole line is returned so that a
        // failed comparison shows it.
        return at == std::string::npos ? log.back() : log.back().substr(at + 9, 5);
    }
};

TEST_F(BuiltLengths, AListedSoundStartsWithTheTablesLengthUntilItChanges)
{
    const std::string a = installed("a.wav", 0.5), uk = installed("en-gb/b.ogg", 0.5),
                      unlisted = installed("c.wav", 0.5);
    EXPECT_EQ(reconfigure(soundlengths::TableText({claim("a.wav", 2000000000), claim("en-gb/b.ogg", 2000000000)})), "");
    EXPECT_EQ(startedLength(a), "2.000");
    EXPECT_EQ(startedLength(CSystemData::Instance()->FindAudio("a.wav").raw()), "2.000")
        << "listed under the path the title's audio finder makes";
    EXPECT_EQ(startedLength(uk), "2.000") << "a locale's folder is found under its folder name";
    EXPECT_EQ(startedLength(unlisted), "0.500") << "a sound the table lacks is probed";
    // Changed since the build: another modification time, or another size
    // with the same time, is probed.
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    // The contents stay as they were, so going from 2.000 to 0.500 is due to the time alone.
    const timespec later[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, a.c_str(), later, 0), 0);
    EXPECT_EQ(startedLength(a), "0.500");
    // The times are read before the rewrite and put back after it, which leaves the size as the
    // one difference from the table.
    ASSERT_EQ(::stat(uk.c_str(), &st), 0);
    tone("install/audio/en-gb/b.ogg", 0.75);
    const timespec same[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, uk.c_str(), same, 0), 0);
    EXPECT_EQ(startedLength(uk), "0.750");
}

// The data build writes its table in name order, but any table is believed
// as a whole: lines in another order, a name spelled with a leading slash,
// and a name given twice, whose later line holds.
TEST_F(BuiltLengths, ATableInAnyOrderGivesEachNameItsLastLine)
{
    // By name, ab.wav falls between a.wav and b.wav, so a lookup that settled for a neighbour
    // would log 2.000 or 3.000 instead of 0.500.
    const std::string a = installed("a.wav", 0.5), b = installed("b.wav", 0.5), uk = installed("en-gb/c.wav", 0.5),
                      between = installed("ab.wav", 0.5);
    soundlengths::Entry slashed = claim("en-gb/c.wav", 4000000000);
    slashed.name = "/en-gb/c.wav";
    // Out of order on purpose, with a.wav listed at 1 s and then at 2 s; the later line must win.
    EXPECT_EQ(reconfigure(soundlengths::TableText(
                  {claim("b.wav", 3000000000), claim("a.wav", 1000000000), slashed, claim("a.wav", 2000000000)})),
              "");
    EXPECT_EQ(startedLength(a), "2.000");
    EXPECT_EQ(startedLength(b), "3.000");
    EXPECT_EQ(startedLength(uk), "4.000");
    EXPECT_EQ(startedLength(between), "0.500") << "a name between two listed ones is probed";
}

TEST_F(BuiltLengths, ADamagedTableIsIgnoredWithOneDebugLine)
{
    const std::string a = installed("a.wav", 0.5);
    const std::string good = soundlengths::TableText({claim("a.wav", 2000000000)});
    // The entry without the table's first line, to be put under a different one.
    const std::string line = good.substr(good.find('\n') + 1);
    // Many cases append one bad line to a good table whose a.wav entry is valid. Logging 0.500 for
    // a.wav then proves that the whole table was dropped, not just the bad line. The fields run
    // name, size, seconds, nanoseconds, length. The false length of 9000000000000000000 ns still
    // fits a signed 64-bit number, so it is refused for being too long for its file, not for being
    // unreadable.
    struct Case {
        const char* name;
        std::string table;
    } cases[] = {
        {"another first line", "sound lengths 2\n" + line},
        {"cut short", good.substr(0, good.size() - 1)},
        {"a later line damaged", good + "b.wav\t12\t1\t2\n"},
        {"a field not a number", good + "b.wav\t12\t1\t2\t-5\n"},
        {"a field too large", good + "b.wav\t12\t1\t2\t99999999999999999999\n"},
        {"nanoseconds past a second", good + "b.wav\t12\t1\t1000000000\t5\n"},
        {"a field too many", good + "b.wav\t12\t1\t2\t5\t6\n"},
        {"no name", good + "\t12\t1\t2\t5\n"},
        // At 3 bytes a second, far below any encoder, 12 bytes hold 4 seconds.
        {"a length its file cannot hold", good + "b.wav\t12\t1\t2\t5000000000\n"},
        {"its own sound's length false", soundlengths::TableText({claim("a.wav", 9000000000000000000)})},
        {"empty", ""},
        {"larger than allowed", good + std::string(soundlengths::kMostTableBytes, '\n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string debug = reconfigure(c.table);
        // Exactly one line, so a damaged table neither passes in silence nor reports each of its
        // entries.
        EXPECT_EQ(std::count(debug.begin(), debug.end(), '\n'), 1) << debug;
        EXPECT_NE(debug.find("sound length table"), std::string::npos) << debug;
        EXPECT_NE(debug.find("ignored"), std::string::npos) << debug;
        // The sound still starts, with the length probed from its file.
        EXPECT_EQ(startedLength(a), "0.500");
    }
}

} // namespace

} // namespace audio_test
