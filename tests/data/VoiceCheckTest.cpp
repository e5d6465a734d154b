// A check over every voice file the data build made (its list: the build's
// voices.txt), over the effects and tunes, and over the letter songs' sung
// steps (the build's songs.txt): the measures are in VoiceMeasure.h.

#include "BuiltData.h"
#include "VoiceMeasure.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"
#include "support/VoiceScript.h"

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

namespace voice_check_test {

using voicemeasure::dB;
using voicemeasure::Sound;

namespace {

struct Decoded {
    bool ok = false;
    int format = 0;
    Sound sound;
};

Decoded decode(const std::string& path)
{
    Decoded d;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return d;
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

struct Voice {
    std::string file, speaker, kind;
};

std::vector<Voice> voiceList()
{
    std::vector<Voice> out;
    std::ifstream in(GLYPHMILL_VOICE_LIST);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Voice v;
        if (words >> v.file >> v.speaker >> v.kind) out.push_back(v);
    }
    return out;
}

std::string audio(const std::string& file)
{
    return datatest::installDir() + "/audio/" + file;
}

// The rows of a table of data/audio/ (blank and "#" lines skipped), as words.
std::vector<std::vector<std::string>> sourceTable(const std::string& file)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(std::string(GLYPHMILL_SOURCE_DIR) + "/data/audio/" + file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string w; words >> w;)
            row.push_back(w);
        if (!row.empty() && row[0][0] != '#') rows.push_back(row);
    }
    return rows;
}

// The letter a letter-sound file says: "Global_Bront_Snd_C_Hard.ogg" -> 'C'.
char soundLetter(const std::string& file)
{
    const std::size_t at = file.find("_Snd_");
    return at == std::string::npos ? 0 : file[at + 5];
}

bool isStop(char letter)
{
    return std::string("BCDGKPT").find(letter) != std::string::npos;
}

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

class VoiceCheck : public ::testing::Test {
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
    for (const Voice& v : voices) {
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
    for (const Voice& v : voices) {
        const double m = median(bySpeaker[v.speaker]);
        EXPECT_NEAR(loudness[v.file], m, 3.0) << v.file << " against the median of " << v.speaker;
    }
}

// Every spoken line is heard to its last word: the loudest 10 ms of the last
// 150 ms of its sounding part is within 12 dB of the line's loudness. A last
// word the voice lets fall away ("I helped!", its "-ped" 14 dB down) is lost
// to a listener; the lines are worded so that they end on a word said fully.
TEST_F(VoiceCheck, EveryLineEndsOnAWordSaidFully)
{
    const std::vector<Voice> voices = voiceList();
    ASSERT_GE(voices.size(), 386u + 213u) << GLYPHMILL_VOICE_LIST;
    int lines = 0;
    for (const Voice& v : voices) {
        if (v.kind != "line") continue;
        ++lines;
        const Decoded d = decode(audio(v.file));
        ASSERT_TRUE(d.ok) << v.file;
        const std::vector<double> levels = voicemeasure::frameLevels(d.sound, 100);
        std::size_t last = levels.size();
        while (last > 0 && dB(levels[last - 1]) <= -50.0)
            --last;
        ASSERT_GT(last, 15u) << v.file;
        double end = -200.0;
        for (std::size_t i = last - 15; i < last; ++i)
            end = std::max(end, dB(levels[i]));
        EXPECT_GT(end, voicemeasure::loudnessDb(d.sound) - 12.0) << v.file << " lets its last word fall away";
    }
    EXPECT_GT(lines, 386) << "the spoken lines were found";
}

// The measure of a voice: tools/voicewer/voicewer.py has a speech recogniser
// hear the lines of --only's speaker in the built voices (from AUDIO) and the
// same lines in espeak-ng's plain voice, and fails when the speaker's words
// are missed more often than the plain voice's; with --each-line also when
// one of the speaker's lines is misheard where the plain voice's is heard
// right. Klom is heard with the recogniser's general US English language
// model (a listener who does not know the script); Bront line by line with
// the script's own model, under which the plain voice is heard right on most
// lines, so that each of them is a verdict. The plain voice's lines are said
// and heard once, by the first measure of each model, and kept for the others
// (--plain): the garbled voices' lines are some of each speaker's.
//
// Each measure runs GLYPHMILL_VOICE_JOBS recognisers for the voice's lines
// and as many for the plain voice's at once, which CTest is told.
//
// They take minutes, nearly all of it in the recogniser, and a sanitized
// build of this program only starts them: they run once per suite, as a CTest
// test of their own in the release build (label "voice",
// tests/data/CMakeLists.txt), not with the rest of test_data.
namespace {
const std::string kKlomsMeasure = " --general --only Klom";
const std::string kBrontsMeasure = " --each-line --only Bront";

class VoiceMeasure : public VoiceCheck {
protected:
    static void SetUpTestSuite() { plain = new testsupport::TempDir("glyphmill-voicewer-plain"); }
    static void TearDownTestSuite()
    {
        delete plain;
        plain = nullptr;
    }
    static testsupport::CommandRun measure(const std::string& audioDir, const std::string& work,
                                           const std::string& options)
    {
        return testsupport::runCommand(
            "python3 " + testsupport::quote(std::string(GLYPHMILL_SOURCE_DIR) + "/tools/voicewer/voicewer.py") +
            options + " --audio " + testsupport::quote(audioDir) + " --mkvoice " +
            testsupport::quote(GLYPHMILL_MKVOICE) + " --plain " + testsupport::quote(plain->str()) + " --work " +
            testsupport::quote(work) + " --jobs " + std::to_string(GLYPHMILL_VOICE_JOBS));
    }

private:
    static inline testsupport::TempDir* plain = nullptr;
};
} // namespace

// Klom's voice, high and wide-ranging, is heard at least as well as the plain
// voice saying the same lines, by a listener who does not know them.
TEST_F(VoiceMeasure, KlomsVoiceIsHeardAtLeastAsWellAsThePlainVoice)
{
    const testsupport::TempDir work("glyphmill-voicewer");
    const testsupport::CommandRun run = measure(datatest::installDir() + "/audio", work.str(), kKlomsMeasure);
    EXPECT_EQ(run.status, 0) << run.output;
}

// Bront's voice, low and slow, is heard as well as the plain voice on each of
// his lines, and at least as well over them all.
TEST_F(VoiceMeasure, BrontsVoiceIsHeardAsWellAsThePlainVoiceOnEveryLine)
{
    const testsupport::TempDir work("glyphmill-voicewer-bront");
    const testsupport::CommandRun run = measure(datatest::installDir() + "/audio", work.str(), kBrontsMeasure);
    EXPECT_EQ(run.status, 0) << run.output;
}

// The measures hear a garbled voice: a dozen of the speaker's built lines
// played backwards (the voice's pitch and loudness, none of its words) are
// judged harder to understand than the plain voice, and, line by line,
// misheard where the plain voice is heard right.
TEST_F(VoiceMeasure, FailsAGarbledVoice)
{
    const struct {
        std::string speaker, options;
        bool eachLine;
    } cases[] = {{"Klom", kKlomsMeasure, false}, {"Bront", kBrontsMeasure, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speaker);
        const testsupport::TempDir work("glyphmill-voicewer-garbled");
        const std::string garbled = work.str() + "/audio";
        std::filesystem::create_directories(garbled);
        std::string names;
        int lines = 0;
        for (const testsupport::ScriptLine& line : testsupport::scriptLines()) {
            if (line.words.empty() || line.speaker != c.speaker || lines == 12) continue;
            const std::string file = line.name + ".ogg";
            const testsupport::CommandRun reversed = testsupport::runCommand(
                "sox " + testsupport::quote(audio(file)) + " " + testsupport::quote(garbled + "/" + file) + " reverse");
            ASSERT_EQ(reversed.status, 0) << reversed.output;
            names += (lines++ ? "," : "") + line.name;
        }
        ASSERT_EQ(lines, 12);
        const testsupport::CommandRun run = measure(garbled, work.str() + "/measure", c.options + " --lines " + names);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("harder to understand than the plain voice: " + c.speaker))
            << run.output;
        if (c.eachLine) {
            EXPECT_NE(std::string::npos,
                      run.output.find("lines misheard where the plain voice is heard right: " + c.speaker + " ("))
                << run.output;
        }
    }
}

// Every held letter sound is heard for at least 0.2 s and a stop (and J, Q)
// for at least 0.05 s, and no consonant's sound ends in a vowel ("b", not
// "buh"); the short vowels show the measure hears a vowel where there is one.
TEST_F(VoiceCheck, LetterSoundsAreLongEnoughAndNoConsonantEndsInAVowel)
{
    int sounds = 0;
    for (const Voice& v : voiceList()) {
        if (v.kind != "sound") continue;
        SCOPED_TRACE(v.file);
        ++sounds;
        const Decoded d = decode(audio(v.file));
        ASSERT_TRUE(d.ok);
        const char letter = soundLetter(v.file);
        const bool cut = isStop(letter) || letter == 'J' || letter == 'Q';
        EXPECT_GE(voicemeasure::soundingPart(d.sound).seconds(d.sound.rate), cut ? 0.05 : 0.2);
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

// A stop (b c d g k p t) is its burst and a short release: 0.12 s after the
// burst starts, every 10 ms is 30 dB below the burst's loudest. J ("dj") and
// Q ("kw") are as short as a teacher says them: within 30 dB for at most
// 0.2 s. The held sounds (f l m n r s v z) are held smoothly: over the held
// stretch no 20 ms dips 6 dB below its median (a held "n", not "n-n-n-n").
TEST_F(VoiceCheck, StopsDieAwayAtOnceAndHeldSoundsHoldSteady)
{
    int stops = 0, held = 0;
    for (const Voice& v : voiceList()) {
        const char letter = soundLetter(v.file);
        if (v.kind != "sound" || !letter) continue;
        SCOPED_TRACE(v.file);
        const Decoded d = decode(audio(v.file));
        ASSERT_TRUE(d.ok);
        if (isStop(letter)) {
            EXPECT_LE(voicemeasure::releaseSeconds(d.sound), 0.12 + 1e-9);
            ++stops;
        } else if (letter == 'J' || letter == 'Q')
            EXPECT_LE(voicemeasure::releaseSeconds(d.sound), 0.2 + 1e-9);
        else if (std::string("FLMNRSVZ").find(letter) != std::string::npos) {
            ++held;
            const voicemeasure::Span span = voicemeasure::loudPart(d.sound);
            const std::vector<double> levels = voicemeasure::frameLevels(d.sound);
            // The held stretch: past the onset's 60 ms, short of the 40 ms fade.
            const std::size_t first = span.begin / std::size_t(d.sound.rate / 50) + 3;
            const std::size_t end = span.end / std::size_t(d.sound.rate / 50);
            ASSERT_GT(end, first + 5) << "held for a while";
            std::vector<double> stretch(levels.begin() + std::ptrdiff_t(first),
                                        levels.begin() + std::ptrdiff_t(end - 2));
            const double middle = dB(median(stretch));
            for (std::size_t i = 0; i < stretch.size(); ++i)
                EXPECT_GE(dB(stretch[i]), middle - 6) << "a dip at " << double(first + i) / 50 << " s";
        }
    }
    EXPECT_EQ(stops, 3 * 7);
    EXPECT_EQ(held, 3 * 8);
}

// Each sung step of every letter song holds its note: the median pitch of
// its voiced windows is within 50 cents of the note, and so are three in four
// of the windows (a step that slides is off its note too).
TEST_F(VoiceCheck, EverySungStepIsInTune)
{
    std::ifstream in(GLYPHMILL_SONG_LIST);
    ASSERT_TRUE(in) << GLYPHMILL_SONG_LIST;
    int steps = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string song, file;
        std::size_t onset = 0;
        int midi = 0;
        if (line.empty() || line[0] == '#' || !(words >> song >> file >> onset >> midi)) continue;
        SCOPED_TRACE(file);
        ++steps;
        const Decoded d = decode(file);
        ASSERT_TRUE(d.ok);
        const double note = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
        const std::vector<double> pitches = voicemeasure::voicedPitches(d.sound, onset, note / 1.6, note * 1.6);
        ASSERT_GE(pitches.size(), 4u) << "sung, not whispered";
        const double off = voicemeasure::cents(median(pitches), note);
        EXPECT_LT(std::fabs(off), 50.0) << "the median is " << off << " cents off";
        const auto inTune = std::count_if(pitches.begin(), pitches.end(),
                                          [&](double f) { return std::fabs(voicemeasure::cents(f, note)) < 50; });
        EXPECT_GE(4 * inTune, 3 * std::ptrdiff_t(pitches.size())) << inTune << " of " << pitches.size() << " windows";
    }
    // Four steps a song, five for A E I O U Y; the UK sings A-Y and Zed again.
    EXPECT_EQ(steps, (20 * 4 + 6 * 5) + (19 * 4 + 6 * 5) + 4);
}

// The effects are levelled to one loudness and WAV files are 16-bit PCM.
// Every looping sound (the effects marked "loop", the tunes) joins without a
// jump: its last sample and its first differ by less than 0.02 of full scale.
// Each tune is as long as its score: its beats at its tempo, to the
// millisecond, and loops over a silent seam.
TEST_F(VoiceCheck, EffectsShareOneLoudnessAndLoopsJoinWithoutAJumpAndTunesLastTheirScore)
{
    std::vector<std::pair<std::string, double>> effects;
    std::vector<std::string> loops;
    for (const std::vector<std::string>& row : sourceTable("effects.txt")) {
        const std::string& name = row[0];
        SCOPED_TRACE(name);
        const Decoded d = decode(audio(name));
        ASSERT_TRUE(d.ok);
        effects.emplace_back(name, voicemeasure::loudnessDb(d.sound));
        if (row.size() > 1 && row[1] == "loop") loops.push_back(name);
    }
    ASSERT_GE(effects.size(), 72u);
    std::vector<double> levels;
    for (const auto& e : effects)
        levels.push_back(e.second);
    const double m = median(levels);
    for (const auto& e : effects)
        EXPECT_NEAR(e.second, m, 3.0) << e.first;

    for (const auto& entry : std::filesystem::directory_iterator(datatest::installDir() + "/audio"))
        if (entry.path().extension() == ".wav") {
            const Decoded d = decode(entry.path().string());
            EXPECT_EQ(d.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16) << entry.path();
        }

    int tunes = 0;
    for (const std::vector<std::string>& row : sourceTable("tunes.txt")) {
        if (row[0] != "tune") continue;
        const std::string& name = row[1];
        SCOPED_TRACE(name);
        ++tunes;
        loops.push_back(name);
        int beats = 0;
        for (std::size_t i = 3; i < row.size() && row[i] != "|"; ++i) {
            const std::size_t slash = row[i].find('/');
            beats += slash == std::string::npos ? 1 : std::stoi(row[i].substr(slash + 1));
        }
        const Decoded d = decode(audio(name));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(beats, 16) << "every tune is written as 16 beats";
        const double score = beats * 60.0 / std::stod(row[2]);
        EXPECT_NEAR(double(d.sound.samples.size()) / d.sound.rate, score, 0.001) << beats << " beats";
        EXPECT_LT(tailDb(d.sound, 0.005), -40.0) << "the last note's tail has died away";
        EXPECT_LT(headDb(d.sound, 0.0005), -30.0) << "the first note fades in from silence";
    }
    EXPECT_EQ(tunes, 7);

    EXPECT_GE(loops.size(), 7u + 13u);
    for (const std::string& name : loops) {
        SCOPED_TRACE(name);
        const Decoded d = decode(audio(name));
        ASSERT_TRUE(d.ok);
        EXPECT_LT(std::fabs(d.sound.samples.front() - d.sound.samples.back()), 0.02) << "a jump at the seam";
    }
}

} // namespace voice_check_test
