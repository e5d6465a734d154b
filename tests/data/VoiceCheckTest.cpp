// A check over every voice file the data build made (its list: the build's
// voices.txt) and over the effects and tunes: the measures are in
// VoiceMeasure.h.

#include "BuiltData.h"
#include "VoiceMeasure.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using voicemeasure::dB;
using voicemeasure::Sound;

namespace {

struct Decoded
{
    bool ok = false;
    int format = 0;
    Sound sound;
};

Decoded decode(const std::string& path)
{
    Decoded d;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return d;
    std::vector<float> frames(std::size_t(info.frames) * std::size_t(info.channels));
    const sf_count_t got = sf_readf_float(f, frames.data(), info.frames);
    sf_close(f);
    d.format = info.format;
    d.sound.rate = info.samplerate;
    for (sf_count_t i = 0; i < got; ++i)
        d.sound.samples.push_back(frames[std::size_t(i) * std::size_t(info.channels)]);
    d.ok = got > 0 && info.samplerate > 0;
    return d;
}

struct Voice
{
    std::string file, speaker, kind;
};

std::vector<Voice> voiceList()
{
    std::vector<Voice> out;
    std::ifstream in(GLYPHMILL_VOICE_LIST);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        Voice v;
        if (words >> v.file >> v.speaker >> v.kind)
            out.push_back(v);
    }
    return out;
}

std::string audio(const std::string& file) { return datatest::installDir() + "/audio/" + file; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Peak of the first and the last `seconds` of a sound, in dBFS.
double headDb(const Sound& s, double seconds)
{
    return dB(voicemeasure::peak(s.samples, 0, std::size_t(seconds * s.rate)));
}
double tailDb(const Sound& s, double seconds)
{
    const std::size_t n = std::min(s.samples.size(), std::size_t(seconds * s.rate));
    return dB(voicemeasure::peak(s.samples, s.samples.size() - n, s.samples.size()));
}

class VoiceCheck : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(datatest::builtData()); }
};

} // namespace

// Every voice: silence at both ends, no clipped sample, Ogg Vorbis, and its
// loudness within 3 dB of the median of its speaker's voices.
TEST_F(VoiceCheck, EveryVoiceStartsAndEndsInSilenceUnclippedAtItsSpeakersLoudness)
{
    const std::vector<Voice> voices = voiceList();
    ASSERT_GE(voices.size(), 386u + 213u) << GLYPHMILL_VOICE_LIST;
    std::map<std::string, std::vector<double>> bySpeaker;
    std::map<std::string, double> loudness;
    for (const Voice& v : voices)
    {
        SCOPED_TRACE(v.file);
        const Decoded d = decode(audio(v.file));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.format & SF_FORMAT_SUBMASK, SF_FORMAT_VORBIS);
        EXPECT_LT(headDb(d.sound, 0.01), -50.0) << "starts in silence";
        EXPECT_LT(tailDb(d.sound, 0.02), -50.0) << "ends in silence";
        EXPECT_LT(voicemeasure::peak(d.sound.samples, 0, d.sound.samples.size()), 0.99) << "no clipped sample";
        loudness[v.file] = voicemeasure::loudnessDb(d.sound);
        bySpeaker[v.speaker].push_back(loudness[v.file]);
    }
    for (const Voice& v : voices)
    {
        const double m = median(bySpeaker[v.speaker]);
        EXPECT_NEAR(loudness[v.file], m, 3.0) << v.file << " against the median of " << v.speaker;
    }
}

// Every letter sound is heard for at least 0.2 s, and no consonant's sound
// ends in a vowel ("b", not "buh"); the short vowels show the measure hears
// a vowel where there is one.
TEST_F(VoiceCheck, LetterSoundsAreLongEnoughAndNoConsonantEndsInAVowel)
{
    int sounds = 0;
    for (const Voice& v : voiceList())
    {
        if (v.kind != "sound")
            continue;
        SCOPED_TRACE(v.file);
        ++sounds;
        const Decoded d = decode(audio(v.file));
        ASSERT_TRUE(d.ok);
        EXPECT_GE(voicemeasure::soundingPart(d.sound).seconds(d.sound.rate), 0.2);
        const voicemeasure::Ending e = voicemeasure::ending(d.sound);
        const bool vowel = v.file.find("_Short") != std::string::npos;
        const bool closeVowel = v.file.find("_I_Short") != std::string::npos;
        if (!vowel) {
            EXPECT_FALSE(e.endsInVowel()) << e.vowelWindows << " of " << e.windows << " windows sound like a vowel";
        } else if (!closeVowel) {
            EXPECT_TRUE(e.endsInVowel()) << e.vowelWindows << " of " << e.windows << " windows sound like a vowel";
        }
    }
    EXPECT_EQ(sounds, 3 * 26);
}

// The effects are levelled to one loudness, WAV files are 16-bit PCM, and the
// tunes loop over a silent seam.
TEST_F(VoiceCheck, EffectsShareOneLoudnessAndTunesLoopOverASilentSeam)
{
    std::vector<std::pair<std::string, double>> effects;
    std::ifstream in(GLYPHMILL_SOURCE_DIR "/data/audio/effects.txt");
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string name;
        if (!(words >> name) || name[0] == '#')
            continue;
        SCOPED_TRACE(name);
        const Decoded d = decode(audio(name));
        ASSERT_TRUE(d.ok);
        effects.emplace_back(name, voicemeasure::loudnessDb(d.sound));
    }
    ASSERT_GE(effects.size(), 72u);
    std::vector<double> levels;
    for (const auto& e : effects)
        levels.push_back(e.second);
    const double m = median(levels);
    for (const auto& e : effects)
        EXPECT_NEAR(e.second, m, 3.0) << e.first;

    for (const auto& entry : std::filesystem::directory_iterator(datatest::installDir() + "/audio"))
        if (entry.path().extension() == ".wav")
        {
            const Decoded d = decode(entry.path().string());
            EXPECT_EQ(d.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16) << entry.path();
        }

    for (const char* tune : {"Global_Mus_Factory.wav", "Global_Mus_UI.ogg", "Global_Mus_Minigame1.ogg", "VX_Music.ogg",
                             "PW_Music.ogg", "SB_Music.ogg", "TW_Music.ogg"})
    {
        SCOPED_TRACE(tune);
        const Decoded d = decode(audio(tune));
        ASSERT_TRUE(d.ok);
        EXPECT_LT(tailDb(d.sound, 0.005), -40.0) << "the last note's tail has died away";
        EXPECT_LT(std::fabs(d.sound.samples.front() - d.sound.samples.back()), 0.03)
            << "no step at the seam (-30 dBFS: Ogg Vorbis rings a little)";
        EXPECT_LT(headDb(d.sound, 0.0005), -30.0) << "the first note fades in from silence";
    }
}
