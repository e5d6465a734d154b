#pragma once
// Measures of a spoken sound, for the checks over the built voices.
//
// Loudness: the RMS of the sound's active 20 ms frames (those within 30 dB of
// its loudest frame), in dB below full scale: pauses between words do not
// lower it, so a long line and a short one spoken alike measure alike.
//
// Vowel ending: the last 100 ms of the sounding part (the frames within 30 dB
// of the loudest) are cut into 30 ms windows, 10 ms apart. A window sounds
// like a vowel when it is open and sonorant: a vowel's mouth is open, so its
// first formant lies above 450 Hz and the energy of 450-1200 Hz exceeds that
// of 70-450 Hz, while every voiced consonant (m n l r v z, the glides w y)
// narrows the mouth and keeps its energy below 450 Hz; and most of its energy
// lies below 1200 Hz, which the hiss of s f h and of a stop's breath does not.
// The sound ends in a vowel when half of those windows or more sound like one.
// The short vowel sounds themselves (a e o u) are the check that the measure
// hears a vowel; short i, a close vowel, is not counted on.
//
// Release: a stop's burst is its first 10 ms frame within 6 dB of its loudest;
// the release is how long after the burst's start the 10 ms frames stay within
// 30 dB of the loudest.
//
// Pitch: YIN (de Cheveigne and Kawahara): the first lag whose cumulative-mean
// normalised difference dips below 0.3 (a synthetic voice is not quite
// periodic), refined by a parabola; a window with no such lag is not voiced.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace voicemeasure {

struct Sound {
    std::vector<float> samples; // mono
    int rate = 0;
};

inline double dB(double x)
{
    return 20.0 * std::log10(std::max(x, 1e-9));
}

inline double rms(const std::vector<float>& s, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

inline double peak(const std::vector<float>& s, std::size_t from, std::size_t to)
{
    double p = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i)
        p = std::max(p, double(std::fabs(s[i])));
    return p;
}

// RMS of every frame of 1/framesPerSecond s (20 ms unless asked otherwise).
inline std::vector<double> frameLevels(const Sound& s, unsigned framesPerSecond = 50)
{
    const std::size_t n = std::size_t(s.rate) / framesPerSecond;
    std::vector<double> out;
    for (std::size_t at = 0; n && at + n <= s.samples.size(); at += n)
        out.push_back(rms(s.samples, at, at + n));
    return out;
}

inline double loudnessDb(const Sound& s)
{
    const std::vector<double> levels = frameLevels(s);
    if (levels.empty()) return -200;
    const double top = *std::max_element(levels.begin(), levels.end());
    double sum = 0;
    int count = 0;
    for (double l : levels)
        if (dB(l) >= dB(top) - 30) {
            sum += l * l;
            ++count;
        }
    return dB(std::sqrt(sum / count));
}

// The sounding part: from the first to the last sample louder than -50 dBFS
// in a 10 ms neighbourhood, as sample indices [begin, end).
struct Span {
    std::size_t begin = 0, end = 0;
    double seconds(int rate) const { return double(end - begin) / rate; }
};

inline Span soundingPart(const Sound& s)
{
    const std::size_t n = std::max<std::size_t>(1, std::size_t(s.rate) / 100);
    const double floor = std::pow(10.0, -50.0 / 20.0);
    Span span;
    bool any = false;
    for (std::size_t at = 0; at < s.samples.size(); at += n) {
        const std::size_t to = std::min(s.samples.size(), at + n);
        if (rms(s.samples, at, to) > floor) {
            if (!any) span.begin = at;
            span.end = to;
            any = true;
        }
    }
    return span;
}

// Energy of the band [lo, hi) Hz of a Hann-windowed stretch (a plain DFT at
// 10 Hz steps; the stretches are short).
inline double bandEnergy(const std::vector<float>& s, std::size_t from, std::size_t to, int rate, double lo, double hi)
{
    const double pi = 3.14159265358979323846;
    const std::size_t n = to - from;
    // The samples under the Hann window, the same at every frequency.
    std::vector<double> windowed(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * pi * double(i) / double(n - 1));
        windowed[i] = w * s[from + i];
    }
    const double* x = windowed.data();
    double sum = 0;
    for (double f = lo; f < hi; f += 10) {
        double re = 0, im = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double phase = 2 * pi * f * double(i) / rate;
            re += x[i] * std::cos(phase);
            im -= x[i] * std::sin(phase);
        }
        sum += re * re + im * im;
    }
    return sum;
}

struct Ending {
    int windows = 0;
    int vowelWindows = 0;
    bool endsInVowel() const { return windows > 0 && vowelWindows * 2 >= windows; }
};

// The sounding part relative to the sound's loudest 20 ms frame (within 30 dB).
inline Span loudPart(const Sound& s)
{
    const std::vector<double> levels = frameLevels(s);
    Span span;
    if (levels.empty()) return span;
    const double top = *std::max_element(levels.begin(), levels.end());
    const std::size_t n = std::size_t(s.rate) / 100;
    bool any = false;
    for (std::size_t at = 0; n && at + n <= s.samples.size(); at += n)
        if (dB(rms(s.samples, at, at + n)) >= dB(top) - 30) {
            if (!any) span.begin = at;
            span.end = at + n;
            any = true;
        }
    return span;
}

inline Ending ending(const Sound& s)
{
    Ending e;
    const Span span = loudPart(s);
    const std::size_t win = std::size_t(s.rate) * 30 / 1000, step = std::size_t(s.rate) / 100;
    const std::size_t last = std::size_t(s.rate) / 10;
    const std::size_t start = span.end > span.begin + last ? span.end - last : span.begin;
    for (std::size_t at = start; at + win <= span.end; at += step) {
        ++e.windows;
        const double low = bandEnergy(s.samples, at, at + win, s.rate, 70, 450);
        const double mid = bandEnergy(s.samples, at, at + win, s.rate, 450, 1200);
        const double high = bandEnergy(s.samples, at, at + win, s.rate, 1200, 5000);
        const bool open = mid > low;
        const bool sonorant = low + mid >= 0.5 * (low + mid + high);
        if (open && sonorant) ++e.vowelWindows;
    }
    return e;
}

// Seconds from the start of the burst to the end of the last 10 ms frame
// within 30 dB of the loudest frame.
inline double releaseSeconds(const Sound& s)
{
    const std::vector<double> levels = frameLevels(s, 100);
    if (levels.empty()) return 0;
    const double top = *std::max_element(levels.begin(), levels.end());
    std::size_t burst = 0;
    while (dB(levels[burst]) < dB(top) - 6)
        ++burst;
    std::size_t last = burst;
    for (std::size_t i = burst; i < levels.size(); ++i)
        if (dB(levels[i]) >= dB(top) - 30) last = i;
    return double(last + 1 - burst) / 100.0;
}

// The fundamental of [from, from + n) in Hz (lo-hi), 0 when not voiced.
inline double fundamental(const std::vector<float>& s, std::size_t from, std::size_t n, int rate, double lo, double hi)
{
    const std::size_t minLag = std::max<std::size_t>(2, std::size_t(rate / hi)), maxLag = std::size_t(rate / lo) + 1;
    if (from + n + maxLag + 1 > s.size()) return 0;
    std::vector<double> c(maxLag + 2, 1.0);
    const float* p = s.data() + from;
    double run = 0;
    for (std::size_t lag = 1; lag <= maxLag + 1; ++lag) {
        double d = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double x = double(p[i]) - p[i + lag];
            d += x * x;
        }
        run += d;
        c[lag] = run > 0 ? d * double(lag) / run : 1.0;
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

// The pitch of every voiced 40 ms window (20 ms apart) from `from` on that
// lies within 20 dB of the loudest window, in Hz. Measured at half the rate
// (pairs of samples averaged): a voice's fundamental lies far below it.
inline std::vector<double> voicedPitches(const Sound& s, std::size_t from, double lo, double hi)
{
    Sound half;
    half.rate = s.rate / 2;
    for (std::size_t i = from; i + 1 < s.samples.size(); i += 2)
        half.samples.push_back(0.5f * (s.samples[i] + s.samples[i + 1]));
    const std::size_t n = std::size_t(half.rate) * 40 / 1000, hop = std::size_t(half.rate) / 50;
    double top = 0;
    for (std::size_t at = 0; at + n <= half.samples.size(); at += hop)
        top = std::max(top, rms(half.samples, at, at + n));
    std::vector<double> out;
    for (std::size_t at = 0; at + n <= half.samples.size(); at += hop)
        if (dB(rms(half.samples, at, at + n)) >= dB(top) - 20)
            if (const double f = fundamental(half.samples, at, n, half.rate, lo, hi); f > 0) out.push_back(f);
    return out;
}

inline double cents(double hz, double reference)
{
    return 1200.0 * std::log2(hz / reference);
}

} // namespace voicemeasure
