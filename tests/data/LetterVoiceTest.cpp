// The sounds of the built data as the title plays them: found by name through
// the platform's audio finder and played by the audio layer for their real
// length.

#include "BuiltData.h"

#include "app/CSystemData.h"
#include "app/Profile.h"
#include "devices/CAudioKSV.h"
#include "platform/PlatformFixture.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace letter_voice_test {

using namespace Corvane::Halvex;

namespace {

struct Decoded {
    bool ok = false;
    double seconds = 0;
    float peak = 0;
};

Decoded decode(const std::string& path)
{
    Decoded d;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return d;
    std::vector<float> block(4096 * std::size_t(info.channels));
    sf_count_t got;
    while ((got = sf_readf_float(f, block.data(), 4096)) > 0)
        for (sf_count_t i = 0; i < got * info.channels; ++i)
            d.peak = std::max(d.peak, std::fabs(block[std::size_t(i)]));
    d.seconds = double(info.frames) / info.samplerate;
    d.ok = sf_close(f) == 0 && info.frames > 0;
    return d;
}

class BuiltSounds : public platformtest::PlatformTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(datatest::builtData());
        PlatformTest::SetUp();
        m_config.installDir = datatest::installDir();
        configure();
    }
    std::string find(const std::string& name) { return CSystemData::Instance()->FindAudio(name); }
};

const char* const kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string soundSuffix(char letter)
{
    switch (letter) {
    case 'A':
    case 'E':
    case 'I':
    case 'O':
    case 'U': return std::string(1, letter) + "_Short";
    case 'C':
    case 'G': return std::string(1, letter) + "_Hard";
    default: return std::string(1, letter);
    }
}

} // namespace

TEST_F(BuiltSounds, ALetterVoicePlaysForItsRealLength)
{
    const std::string path = find("Global_Nar_Ltr_B.ogg");
    ASSERT_EQ(path, datatest::installDir() + "/audio/Global_Nar_Ltr_B.ogg");
    const Decoded d = decode(path);
    ASSERT_TRUE(d.ok);
    EXPECT_GT(d.seconds, 0.15) << "a spoken letter name, not a click";
    EXPECT_LT(d.seconds, 1.5) << "trimmed of its silence";

    CAudioKSV audio;
    const tAudioID id = audio.StartAudio(path, 100, 128, 0, nullptr, 0, 0);
    ASSERT_GE(id, 0);
    const std::vector<std::string> log = platformtest::readLines(m_dir / "data/audio.log");
    ASSERT_EQ(log.size(), 1u);
    const std::size_t at = log[0].find("\"length\":");
    ASSERT_NE(at, std::string::npos) << log[0];
    EXPECT_NEAR(std::stod(log[0].substr(at + 9)), d.seconds, 0.001);
    const auto ms = std::int64_t(d.seconds * 1000);
    advanceMs(ms - 10);
    EXPECT_TRUE(audio.IsAudioPlaying(id));
    advanceMs(20);
    EXPECT_FALSE(audio.IsAudioPlaying(id));
}

// Every letter voice and song the title names: five speakers say each name
// (Zed in UK English), three say each sound, and each letter has its song.
TEST_F(BuiltSounds, EveryLetterVoiceAndSongIsThereAndHeard)
{
    struct Family {
        std::string prefix;
        bool sounds;
    };
    const Family speakers[] = {{"Nar", false}, {"Bront", true}, {"Nubbo", false}, {"Fennet", true}, {"QF", true}};
    auto check = [&](const std::string& name, double shortest, double longest) {
        SCOPED_TRACE(name);
        const std::string path = find(name);
        ASSERT_FALSE(path.empty());
        const Decoded d = decode(path);
        ASSERT_TRUE(d.ok);
        EXPECT_GE(d.seconds, shortest);
        EXPECT_LE(d.seconds, longest);
        // Voices are levelled by loudness, not by peak (VoiceCheckTest holds each
        // within 3 dB of its speaker): a held "mmm" peaks lower than a "k".
        EXPECT_GT(d.peak, 0.2f) << "levelled, not silent";
    };
    int files = 0;
    for (const Family& s : speakers) {
        for (const char* l = kLetters; *l; ++l) {
            check("Global_" + s.prefix + "_Ltr_" + std::string(1, *l) + ".ogg", 0.12, 1.5);
            ++files;
            if (s.sounds) {
                check("Global_" + s.prefix + "_Snd_" + soundSuffix(*l) + ".ogg", 0.1, 1.0);
                ++files;
            }
        }
        const std::string zed = "Global_" + s.prefix + "_Ltr_Zed.ogg", zee = "Global_" + s.prefix + "_Ltr_Z.ogg";
        check(zed, 0.12, 1.5);
        ++files;
        EXPECT_NE(platformtest::readFile(find(zed)), platformtest::readFile(find(zee))) << "Zed is not Zee";
    }
    EXPECT_EQ(files, 213);
    for (const char* l = kLetters; *l; ++l)
        check("Music_ZORVA_" + std::string(1, *l) + ".ogg", 2.0, 6.0);
    check("Music_ZORVA_Zed.ogg", 2.0, 6.0);
}

// On a UK device every letter name and song comes from the UK voices (Zed
// as before): the finder picks audio/en-gb/, whose files are not the US ones;
// elsewhere the US files stay.
TEST_F(BuiltSounds, AUkDeviceHearsEveryLetterNameInTheUkVoice)
{
    const std::string audio = datatest::installDir() + "/audio/";
    std::vector<std::string> names;
    for (const char* who : {"Nar", "Bront", "Nubbo", "Fennet", "QF"})
        for (const char* l = kLetters; *l != 'Z'; ++l)
            names.push_back("Global_" + std::string(who) + "_Ltr_" + *l + ".ogg");
    for (const char* l = kLetters; *l != 'Z'; ++l)
        names.push_back("Music_ZORVA_" + std::string(1, *l) + ".ogg");
    const std::string saved = platform::CurrentProfile().locale;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        platform::CurrentProfile().locale = "en-gb";
        const std::string uk = find(name);
        platform::CurrentProfile().locale = "en-us";
        const std::string us = find(name);
        EXPECT_EQ(uk, audio + "en-gb/" + name);
        EXPECT_EQ(us, audio + name);
        EXPECT_NE(platformtest::readFile(uk), platformtest::readFile(us));
    }
    platform::CurrentProfile().locale = saved;
    EXPECT_EQ(names.size(), 6u * 25);
}

// Every sound file made (effects, tunes, voices) decodes in the audio layer
// and is not silence.
TEST_F(BuiltSounds, EverySoundDecodesAndIsHeard)
{
    int count = 0;
    CAudioKSV audio;
    for (const auto& entry : std::filesystem::directory_iterator(datatest::installDir() + "/audio")) {
        const std::string path = entry.path().string();
        const std::string ext = entry.path().extension().string();
        if (ext != ".ogg" && ext != ".wav") continue; // the build's folder stamp
        SCOPED_TRACE(path);
        const Decoded d = decode(path);
        ASSERT_TRUE(d.ok);
        EXPECT_GT(d.peak, 0.05f);
        const tAudioID id = audio.StartAudio(path, 80, 128, 0, nullptr, 0, 0);
        EXPECT_GE(id, 0);
        ++count;
    }
    audio.StopAllAudio();
    EXPECT_GE(count, 213 + 27 + 72 + 7);
}

} // namespace letter_voice_test
