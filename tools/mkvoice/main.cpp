// mkvoice: finishes a spoken (or synthesised) sound for the title.
//   mkvoice [options] IN.wav [IN2.wav ...] OUT.(ogg|wav)
//
// The inputs (one speaker each, same sample rate) are mixed; then, in order:
//   - the silence before and after the sound is cut (below -46 dBFS);
//   - --hold S: a sound shorter than S seconds is lengthened to S by
//     repeating its steady middle, whole pitch periods at a time, so a held
//     "mmm" or "sss" is heard rather than a blip; and past its onset it is
//     held at one level (a held "rrr", not "r-r-r");
//   - --release S: a stop's burst (its first 10 ms within 6 dB of its loudest)
//     is followed by at most S seconds of release, dying away exponentially
//     (40 dB down at S), and the rest is cut: "p", not "p-hhhh"; --hiss HZ
//     keeps only the release's hiss above HZ (no whispered vowel after it);
//   - --tune-midi N: the sound (a voice said on one pitch) is resampled so
//     that the median fundamental of its voiced stretches is the note of MIDI
//     number N (69: A4, 440 Hz);
//   - a 5 ms fade-in and a --fade S seconds fade-out (default 0.04);
//   - --level DB: the gain that brings its loudness (the RMS of its 20 ms
//     frames within 30 dB of the loudest) to DB dBFS; a look-ahead limiter
//     keeps every peak at or below -1 dBFS, and the loudness it takes is
//     made up (up to 6 dB);
//   - --loop S: the sound becomes a loop of S seconds that joins without a
//     jump: the part synthesised beyond S is cross-faded into its start, and
//     the loop starts where the joined samples are closest;
//   - --pad A B seconds of silence before and after (default 0.03 0.08).
// --keep-ends skips the cut, the fades and the padding (sounds that shape
// their own ends: effects, tunes).
// A ".wav" output is 16-bit PCM, an ".ogg" output Ogg Vorbis.
//
// An input may also be said by the speech synthesiser (espeak-ng's library):
//   --say VOICE PITCH SPEED TEXT WAV
// says TEXT ("[[...]]" for phonemes) into WAV, exactly as
// "espeak-ng -v VOICE -p PITCH -s SPEED -w WAV TEXT" would, and reads it;
//   --range R
// before it says the --say inputs after it with a pitch range of R (0-100:
// 0 a monotone, 50 the synthesiser's own, which they have by default).
//
//   mkvoice --batch LIST
// makes one sound per line of LIST, each line holding the arguments of one
// run separated by tabs. Starting the synthesiser (loading its dictionaries)
// costs more than saying a word, so a batch starts it once for all its sounds.

#include <espeak-ng/espeak_ng.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

using Samples = std::vector<float>;

struct Options {
    double hold = 0;
    bool level = false;
    double levelDb = -20;
    double fade = 0.04;
    double padBefore = 0.03, padAfter = 0.08;
    bool keepEnds = false;
    double release = 0;
    double hiss = 0;
    double tune = 0;
    double loop = 0;
};

double rmsOf(const Samples& s, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

bool readSound(const std::string& path, Samples& out, int& rate)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        std::fprintf(stderr, "mkvoice: %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    if (info.channels < 1 || info.frames < 0 || info.frames > sf_count_t(60) * info.samplerate) {
        std::fprintf(stderr, "mkvoice: %s: not a sound of at most a minute\n", path.c_str());
        sf_close(f);
        return false;
    }
    Samples frames(std::size_t(info.frames) * std::size_t(info.channels));
    const sf_count_t got = sf_readf_float(f, frames.data(), info.frames);
    sf_close(f);
    if (rate && rate != info.samplerate) {
        std::fprintf(stderr, "mkvoice: %s: sample rate %d, not %d\n", path.c_str(), info.samplerate, rate);
        return false;
    }
    rate = info.samplerate;
    if (out.size() < std::size_t(got)) out.resize(std::size_t(got), 0.0f);
    for (sf_count_t i = 0; i < got; ++i) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c)
            sum += frames[std::size_t(i) * std::size_t(info.channels) + std::size_t(c)];
        out[std::size_t(i)] += sum / float(info.channels);
    }
    return true;
}

// Cuts the silence on both ends (10 ms steps).
Samples trimmed(const Samples& s, int rate)
{
    const std::size_t step = std::size_t(rate) / 100;
    const float floor = 0.005f; // -46 dBFS
    std::size_t begin = s.size(), end = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) > floor) {
            begin = std::min(begin, i);
            end = i + 1;
        }
    if (begin >= end) return {};
    begin = begin > step ? begin - step / 2 : 0;
    end = std::min(s.size(), end + step / 2);
    return Samples(s.begin() + std::ptrdiff_t(begin), s.begin() + std::ptrdiff_t(end));
}

// The pitch period of a stretch (normalised autocorrelation, 2-14 ms), or 0
// when it is not periodic (noise: s, f).
std::size_t periodOf(const Samples& s, std::size_t from, std::size_t to, int rate)
{
    const std::size_t minLag = std::size_t(rate) / 500, maxLag = std::size_t(rate) * 14 / 1000;
    std::size_t best = 0;
    double bestR = 0.5;
    for (std::size_t lag = minLag; lag <= maxLag && from + lag < to; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = from; i + lag < to; ++i) {
            xy += double(s[i]) * s[i + lag];
            xx += double(s[i]) * s[i];
            yy += double(s[i + lag]) * s[i + lag];
        }
        const double r = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
        if (r > bestR) {
            bestR = r;
            best = lag;
        }
    }
    return best;
}

// Lengthens a sound to `seconds` by repeating a loop of its middle (a whole
// number of pitch periods when it is voiced), each copy joined with a short
// cross-fade.
Samples held(const Samples& s, int rate, double seconds)
{
    const std::size_t want = std::size_t(seconds * rate);
    if (s.size() >= want || s.size() < std::size_t(rate) / 25) return s;
    const std::size_t mid = s.size() / 2, half = s.size() / 5;
    std::size_t loop = 2 * half;
    const std::size_t period = periodOf(s, mid - half, mid + half, rate);
    if (period) loop = std::max<std::size_t>(period, loop / period * period);
    const std::size_t loopBegin = mid - loop / 2;
    const std::size_t xfade = std::min<std::size_t>(loop / 4, std::size_t(rate) / 200);
    Samples out(s.begin(), s.begin() + std::ptrdiff_t(loopBegin + loop));
    while (out.size() + (s.size() - loopBegin - loop) < want) {
        // Append one more loop, cross-fading its first samples with the end.
        const std::size_t at = out.size() - xfade;
        for (std::size_t i = 0; i < loop; ++i) {
            const float v = s[loopBegin + i];
            if (i < xfade) {
                const float w = float(i) / float(xfade);
                out[at + i] = out[at + i] * (1 - w) + v * w;
            } else
                out.push_back(v);
        }
    }
    out.insert(out.end(), s.begin() + std::ptrdiff_t(loopBegin + loop), s.end());
    return out;
}

// Holds a held sound at one level: past its first 40 ms (its onset, left as
// spoken) each stretch's level is brought to the median of the whole, by a
// gain of at most 6 dB either way that moves smoothly (20 ms windows, 5 ms
// apart), so a repeated "RRRR" or a long "fff" that sags does not dip.
void steadied(Samples& s, int rate)
{
    const std::size_t win = std::size_t(rate) / 50, hop = std::size_t(rate) / 200;
    const std::size_t from = std::size_t(rate) * 40 / 1000, ramp = std::size_t(rate) / 50;
    if (s.size() < from + ramp + 2 * win) return;
    // Window k covers [k * hop, k * hop + win); its centre is k * hop + win / 2.
    std::vector<double> level;
    for (std::size_t at = 0; at + win <= s.size(); at += hop)
        level.push_back(rmsOf(s, at, at + win));
    std::vector<double> held(level.begin() + std::ptrdiff_t(from / hop), level.end());
    std::nth_element(held.begin(), held.begin() + std::ptrdiff_t(held.size() / 2), held.end());
    const double middle = held[held.size() / 2];
    if (middle <= 0) return;
    std::vector<double> gain(level.size());
    for (std::size_t k = 0; k < level.size(); ++k)
        gain[k] = level[k] > middle / 100 ? std::clamp(middle / level[k], 0.5, 2.0) : 1.0;
    for (std::size_t i = from; i < s.size(); ++i) {
        // The gain at sample i: between the two windows centred around it.
        const double x = std::clamp((double(i) - double(win / 2)) / double(hop), 0.0, double(level.size() - 1));
        const std::size_t k = std::min(std::size_t(x), level.size() - 1);
        const double w = x - double(k);
        const double g = k + 1 < level.size() ? gain[k] * (1 - w) + gain[k + 1] * w : gain[k];
        const double in = std::min(1.0, double(i - from) / double(ramp));
        s[i] = float(s[i] * (1 + (g - 1) * in));
    }
}

// The 10 ms frame a stop's burst starts in: the first within 6 dB of the
// loudest.
std::size_t burstOf(const Samples& s, int rate)
{
    const std::size_t n = std::size_t(rate) / 100;
    double top = 0;
    for (std::size_t at = 0; at + n <= s.size(); at += n)
        top = std::max(top, rmsOf(s, at, at + n));
    for (std::size_t at = 0; at + n <= s.size(); at += n)
        if (rmsOf(s, at, at + n) >= top * 0.5) return at;
    return 0;
}

// The sound high-passed (a two-pole Butterworth filter at `hz`).
Samples highPassed(const Samples& s, int rate, double hz)
{
    const double w = std::tan(3.14159265358979 * hz / rate), q = std::sqrt(2.0);
    const double n = 1 / (1 + q * w + w * w);
    const double b0 = n, b1 = -2 * n, b2 = n, a1 = 2 * (w * w - 1) * n, a2 = (1 - q * w + w * w) * n;
    Samples out(s.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double y = b0 * s[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = s[i];
        y2 = y1;
        y1 = y;
        out[i] = float(y);
    }
    return out;
}

// Keeps the burst's first 10 ms, then lets the rest die away within
// `seconds` (an exponential fall of 40 dB) and cuts it there. With `hissHz`,
// the breath after the burst keeps only its hiss above that (the filter
// faded in over 5 ms): a breath that carries a neutral vowel's formants is a
// whispered "uh".
Samples released(const Samples& s, int rate, double seconds, double hissHz)
{
    const std::size_t start = burstOf(s, rate) + std::size_t(rate) / 100;
    const std::size_t length = std::size_t(seconds * rate);
    if (start >= s.size()) return s;
    Samples out(s.begin(), s.begin() + std::ptrdiff_t(std::min(s.size(), start + length)));
    const Samples hiss = hissHz > 0 ? highPassed(out, rate, hissHz) : out;
    const std::size_t blend = std::size_t(rate) / 200;
    const double tau = double(length) / std::log(100.0);
    for (std::size_t i = start; i < out.size(); ++i) {
        const float w = std::min(1.0f, float(i - start) / float(blend));
        out[i] = float((out[i] * (1 - w) + hiss[i] * w) * std::exp(-double(i - start) / tau));
    }
    return out;
}

// YIN's estimate of the fundamental of [from, from + n) in Hz (40-400 Hz),
// 0 when the stretch is not voiced (no lag's normalised difference below 0.3).
double fundamentalOf(const Samples& s, std::size_t from, std::size_t n, int rate)
{
    const std::size_t minLag = std::size_t(rate) / 400, maxLag = std::size_t(rate) / 40;
    if (from + n + maxLag + 1 > s.size()) return 0;
    std::vector<double> c(maxLag + 2, 1.0);
    double run = 0;
    for (std::size_t lag = 1; lag <= maxLag + 1; ++lag) {
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double x = double(s[from + i]) - s[from + i + lag];
            sum += x * x;
        }
        run += sum;
        c[lag] = run > 0 ? sum * double(lag) / run : 1.0;
    }
    for (std::size_t lag = minLag; lag <= maxLag; ++lag)
        if (c[lag] < 0.3) {
            while (lag + 1 <= maxLag && c[lag + 1] < c[lag])
                ++lag;
            const double a = c[lag - 1], b = c[lag], e = c[lag + 1];
            const double den = a - 2 * b + e;
            return rate / (double(lag) + (den != 0 ? 0.5 * (a - e) / den : 0.0));
        }
    return 0;
}

// Resamples the sound so that the median fundamental of its voiced 40 ms
// windows becomes `hz` (a small step: its length and formants move alike).
bool tuned(Samples& s, int rate, double hz)
{
    const std::size_t n = std::size_t(rate) * 40 / 1000, hop = std::size_t(rate) / 100;
    double top = 0;
    for (std::size_t at = 0; at + n <= s.size(); at += hop)
        top = std::max(top, rmsOf(s, at, at + n));
    std::vector<double> found;
    for (std::size_t at = 0; at + n <= s.size(); at += hop)
        if (rmsOf(s, at, at + n) >= top * 0.1)
            if (const double f = fundamentalOf(s, at, n, rate); f > 0) found.push_back(f);
    if (found.size() < 3) return false;
    std::nth_element(found.begin(), found.begin() + std::ptrdiff_t(found.size() / 2), found.end());
    const double ratio = hz / found[found.size() / 2];
    Samples out(std::size_t(double(s.size()) / ratio));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double x = double(i) * ratio;
        const std::size_t j = std::size_t(x);
        const double w = x - double(j);
        out[i] = float(s[j] * (1 - w) + (j + 1 < s.size() ? s[j + 1] : 0.0f) * w);
    }
    s = std::move(out);
    return true;
}

// A loop of `seconds`: the loop starts at the sample (within the first half
// of the spare part) where the loop's last and first samples join closest,
// and the spare part after it is cross-faded (raised cosine) into its start,
// so the sound runs on from its end into its start unbroken.
bool looped(Samples& s, int rate, double seconds)
{
    const std::size_t length = std::size_t(seconds * rate);
    if (length < 2 || s.size() < length + 2) return false;
    const std::size_t spare = s.size() - length;
    std::size_t start = 0;
    float best = 1e9f;
    for (std::size_t at = 0; at <= spare / 2; ++at) {
        const float jump = std::fabs(s[at + length] - s[at + length - 1]);
        if (jump < best) {
            best = jump;
            start = at;
        }
    }
    const std::size_t fade = std::min(length, spare - start);
    Samples out(s.begin() + std::ptrdiff_t(start), s.begin() + std::ptrdiff_t(start + length));
    for (std::size_t i = 0; i < fade; ++i) {
        const double w = 0.5 - 0.5 * std::cos(3.14159265358979 * double(i) / double(fade));
        out[i] = float(out[i] * w + s[start + length + i] * (1 - w));
    }
    s = std::move(out);
    return true;
}

double loudnessOf(const Samples& s, int rate)
{
    const std::size_t n = std::size_t(rate) / 50;
    std::vector<double> frames;
    for (std::size_t at = 0; at + n <= s.size(); at += n)
        frames.push_back(rmsOf(s, at, at + n));
    if (frames.empty()) frames.push_back(rmsOf(s, 0, s.size()));
    const double top = *std::max_element(frames.begin(), frames.end());
    double sum = 0;
    int count = 0;
    for (double f : frames)
        if (f >= top * 0.0316) // within 30 dB
        {
            sum += f * f;
            ++count;
        }
    return count ? std::sqrt(sum / count) : 0;
}

// A limiter (3 ms look-ahead, `letGo` seconds' release) that keeps the
// peaks at -1 dBFS.
void limit(Samples& s, int rate, double letGo)
{
    const float ceiling = float(std::pow(10.0, -1.0 / 20.0));
    const std::size_t ahead = std::size_t(rate) * 3 / 1000;
    const double release = std::exp(-1.0 / (letGo * rate));
    std::vector<float> need(s.size(), 1.0f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float a = std::fabs(s[i]);
        if (a > ceiling) {
            const float g = ceiling / a;
            const std::size_t from = i > ahead ? i - ahead : 0;
            for (std::size_t j = from; j <= i; ++j) {
                // Ramp down over the look-ahead so the gain never jumps.
                const float ramp = float(i - j) / float(ahead + 1);
                need[j] = std::min(need[j], g + (1 - g) * ramp);
            }
        }
    }
    double g = 1;
    for (std::size_t i = 0; i < s.size(); ++i) {
        g = need[i] < g ? need[i] : std::min(1.0, need[i] - (need[i] - g) * release);
        s[i] = std::clamp(float(s[i] * g), -ceiling, ceiling);
    }
}

// Gain to the target loudness, then the limiter (its release 80 ms, as
// speech needs; `quick`: 10 ms, for a stop, whose breath after the burst
// lasts little longer). A sound whose peak stands far above its loudness (a
// stop's burst) loses loudness to the limiter: the loss is made up by raising
// the gain and limiting again, up to 6 dB in all, so a "k" is as loud as the
// speaker's other sounds.
void level(Samples& s, int rate, double targetDb, bool quick)
{
    const double now = loudnessOf(s, rate);
    if (now <= 0) return;
    const double target = std::pow(10.0, targetDb / 20.0);
    const double first = target / now;
    const Samples original = s;
    double gain = first;
    for (int round = 0; round < 6; ++round) {
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = float(original[i] * gain);
        limit(s, rate, quick ? 0.01 : 0.08);
        const double shortBy = target / loudnessOf(s, rate);
        if (shortBy < 1.03 || gain >= 2 * first) // within 0.25 dB, or 6 dB made up
            break;
        gain = std::min(2 * first, gain * shortBy);
    }
}

void fadeEnds(Samples& s, int rate, const Options& o)
{
    const std::size_t in = std::min(s.size(), std::size_t(rate) * 5 / 1000);
    for (std::size_t i = 0; i < in; ++i)
        s[i] *= float(i) / float(in);
    const std::size_t out = std::min(s.size(), std::size_t(o.fade * rate));
    for (std::size_t i = 0; i < out; ++i) {
        // A raised-cosine fade: smooth at both ends.
        const double x = double(i + 1) / double(out);
        s[s.size() - out + i] *= float(0.5 + 0.5 * std::cos(3.14159265358979 * x));
    }
}

void pad(Samples& s, int rate, const Options& o)
{
    s.insert(s.begin(), std::size_t(o.padBefore * rate), 0.0f);
    s.insert(s.end(), std::size_t(o.padAfter * rate), 0.0f);
}

bool writeSound(const std::string& path, const Samples& s, int rate)
{
    const bool ogg = path.size() > 4 && path.compare(path.size() - 4, 4, ".ogg") == 0;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = ogg ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Written under a temporary name and renamed when whole, so that a
    // stopped build never leaves a cut-short sound that counts as made.
    const std::string temporary = path + ".part" + std::to_string(static_cast<long>(getpid()));
    SNDFILE* f = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "mkvoice: %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    if (ogg) {
        double quality = 0.6;
        sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
    const bool ok = sf_writef_float(f, s.data(), sf_count_t(s.size())) == sf_count_t(s.size());
    if (sf_close(f) != 0 || !ok) {
        std::fprintf(stderr, "mkvoice: %s: write failed\n", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::fprintf(stderr, "mkvoice: %s: %s\n", path.c_str(), error.message().c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool number(const char* text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && end != text && *end == 0 && std::isfinite(out);
}

// The speech synthesiser, started on the first sound said. It carries state
// from one sentence to the next (the same sentence said twice comes out
// differently), so each sound is said in a child forked from the freshly
// started synthesiser: it comes out exactly as a run of espeak-ng of its own
// would say it, without loading the dictionaries again.
class Speaker {
public:
    bool say(const std::string& voice, int pitch, int range, int speed, const std::string& text, const std::string& wav)
    {
        if (!m_started && !start()) return false;
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = fork();
        if (child < 0) {
            std::perror("mkvoice: fork");
            return false;
        }
        if (child == 0) _exit(sayHere(voice, pitch, range, speed, text, wav) ? 0 : 1);
        int status = 0;
        while (waitpid(child, &status, 0) < 0)
            if (errno != EINTR) {
                std::perror("mkvoice: waitpid");
                return false;
            }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "mkvoice: %s: the synthesiser could not say \"%s\"\n", wav.c_str(), text.c_str());
            return false;
        }
        return true;
    }

private:
    bool start()
    {
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        if (status != ENS_OK) {
            espeak_ng_PrintStatusCodeMessage(status, stderr, context);
            espeak_ng_ClearErrorContext(&context);
            return false;
        }
        if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK) {
            std::fprintf(stderr, "mkvoice: the synthesiser has no output\n");
            return false;
        }
        espeak_SetSynthCallback(&Speaker::collect);
        m_started = true;
        return true;
    }

    static int collect(short* samples, int count, espeak_EVENT*)
    {
        if (samples && count > 0) said().insert(said().end(), samples, samples + count);
        return 0;
    }

    static std::vector<short>& said()
    {
        static std::vector<short> samples;
        return samples;
    }

    // In the child: the voice, its pitch, range and speed, then the text,
    // then a 16-bit mono WAV file of what was said.
    static bool sayHere(const std::string& voice, int pitch, int range, int speed, const std::string& text,
                        const std::string& wav)
    {
        // As the espeak-ng program does: a name that is no voice's ("en-gb+m6")
        // is taken as a language, with its variant.
        if (espeak_ng_SetVoiceByName(voice.c_str()) != ENS_OK) {
            espeak_VOICE wanted{};
            wanted.languages = voice.c_str();
            if (espeak_ng_SetVoiceByProperties(&wanted) != ENS_OK) {
                std::fprintf(stderr, "mkvoice: no voice \"%s\"\n", voice.c_str());
                return false;
            }
        }
        espeak_ng_SetParameter(espeakRATE, speed, 0);
        espeak_ng_SetParameter(espeakPITCH, pitch, 0);
        espeak_ng_SetParameter(espeakRANGE, range, 0);
        const unsigned flags = espeakCHARS_AUTO | espeakPHONEMES | espeakENDPAUSE;
        if (espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr, nullptr) !=
                ENS_OK ||
            espeak_ng_Synchronize() != ENS_OK)
            return false;
        SF_INFO info{};
        info.samplerate = espeak_ng_GetSampleRate();
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(wav.c_str(), SFM_WRITE, &info);
        if (!f) {
            std::fprintf(stderr, "mkvoice: %s: %s\n", wav.c_str(), sf_strerror(nullptr));
            return false;
        }
        const sf_count_t count = sf_count_t(said().size());
        const bool ok = sf_writef_short(f, said().data(), count) == count;
        return sf_close(f) == 0 && ok;
    }

    bool m_started = false;
};

// One sound, from the arguments of one run (without the program's name):
// 0 made, 1 failed, 2 bad arguments.
int makeSound(const std::vector<std::string>& args, Speaker& speaker)
{
    Options o;
    double range = 50;
    std::vector<std::string> files;
    const int argc = int(args.size());
    for (int i = 0; i < argc; ++i) {
        const std::string& a = args[std::size_t(i)];
        bool bad = false;
        auto value = [&](double& out) {
            if (i + 1 >= argc || !number(args[std::size_t(i) + 1].c_str(), out)) {
                std::fprintf(stderr, "mkvoice: %s needs a number\n", a.c_str());
                bad = true;
                return;
            }
            ++i;
        };
        if (a == "--hold")
            value(o.hold);
        else if (a == "--level") {
            value(o.levelDb);
            o.level = true;
        } else if (a == "--fade")
            value(o.fade);
        else if (a == "--pad") {
            value(o.padBefore);
            value(o.padAfter);
        } else if (a == "--keep-ends")
            o.keepEnds = true;
        else if (a == "--release")
            value(o.release);
        else if (a == "--hiss")
            value(o.hiss);
        else if (a == "--tune-midi") {
            double midi = 0;
            value(midi);
            o.tune = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
        } else if (a == "--loop")
            value(o.loop);
        else if (a == "--range") {
            value(range);
            if (!bad && (range < 0 || range > 100)) {
                std::fprintf(stderr, "mkvoice: --range is 0 to 100\n");
                return 2;
            }
        } else if (a == "--say") {
            double pitch = 0, speed = 0;
            if (i + 5 >= argc || !number(args[std::size_t(i) + 2].c_str(), pitch) ||
                !number(args[std::size_t(i) + 3].c_str(), speed)) {
                std::fprintf(stderr, "mkvoice: --say needs VOICE PITCH SPEED TEXT WAV\n");
                return 2;
            }
            const std::string& wav = args[std::size_t(i) + 5];
            if (!speaker.say(args[std::size_t(i) + 1], int(pitch), int(range), int(speed), args[std::size_t(i) + 4],
                             wav))
                return 1;
            files.push_back(wav);
            i += 5;
        } else
            files.push_back(a);
        if (bad) return 2;
    }
    if (files.size() < 2) {
        std::fprintf(stderr,
                     "usage: mkvoice [--hold S] [--release S] [--hiss HZ] [--tune-midi N] [--level DB] [--loop S] "
                     "[--fade S] [--pad A B] [--keep-ends] IN.wav|[--range R] --say VOICE PITCH SPEED TEXT WAV... "
                     "OUT.(ogg|wav)\n"
                     "       mkvoice --batch LIST\n");
        return 2;
    }
    Samples s;
    int rate = 0;
    for (std::size_t i = 0; i + 1 < files.size(); ++i)
        if (!readSound(files[i], s, rate)) return 1;
    if (!o.keepEnds) s = trimmed(s, rate);
    if (s.empty()) {
        std::fprintf(stderr, "mkvoice: %s: nothing but silence\n", files[0].c_str());
        return 1;
    }
    if (o.hold > 0) {
        s = held(s, rate, o.hold);
        steadied(s, rate);
    }
    if (o.release > 0) s = released(s, rate, o.release, o.hiss);
    if (o.tune > 0 && !tuned(s, rate, o.tune)) {
        std::fprintf(stderr, "mkvoice: %s: no steady pitch to tune\n", files[0].c_str());
        return 1;
    }
    // Levelled as heard: a short sound's fade-out is much of it.
    if (!o.keepEnds) fadeEnds(s, rate, o);
    if (o.level) level(s, rate, o.levelDb, o.release > 0);
    // Folded after the limiter, whose gain would differ at the two ends.
    if (o.loop > 0 && !looped(s, rate, o.loop)) {
        std::fprintf(stderr, "mkvoice: %s: shorter than its loop and a sample\n", files[0].c_str());
        return 1;
    }
    if (!o.keepEnds) pad(s, rate, o);
    if (!writeSound(files.back(), s, rate)) return 1;
    return 0;
}

// Every line of LIST a sound; every sound is attempted, and the batch fails
// when one did.
int makeBatch(const std::string& list, Speaker& speaker)
{
    std::ifstream in(list);
    if (!in) {
        std::fprintf(stderr, "mkvoice: %s: cannot be read\n", list.c_str());
        return 1;
    }
    int result = 0, number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty()) continue;
        std::vector<std::string> args;
        for (std::size_t from = 0;;) {
            const std::size_t tab = line.find('\t', from);
            args.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        const int made = makeSound(args, speaker);
        if (made != 0) {
            std::fprintf(stderr, "mkvoice: %s:%d: that sound was not made\n", list.c_str(), number);
            result = std::max(result, made);
        }
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    Speaker speaker;
    if (argc == 3 && std::strcmp(argv[1], "--batch") == 0) return makeBatch(argv[2], speaker);
    return makeSound(std::vector<std::string>(argv + 1, argv + argc), speaker);
}
