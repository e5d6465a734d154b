#include "devices/SoundLengths.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "devices/SndfileLibrary.h"

namespace soundlengths {

namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;
// A declared length longer than this is not taken on trust: the decoder
// answers "unknown" as the largest count, and a damaged header may claim
// anything. Such a sound is measured by decoding it to the end of its data.
constexpr sf_count_t kTrustedSeconds = 3600;
constexpr int kMostChannels = 1024;
constexpr const char* kHeader = "sound lengths 1";
// The fewest bytes any sound the decoder reads spends on a second: Vorbis in
// Ogg at 8 kHz, the lowest rate its encoder makes, with every packet one byte
// (and one lacing byte of its page) for at most 4096 frames, is just under 4
// bytes a second; PCM, ADPCM and GSM in WAV at 8 kHz spend hundreds. A table
// line that claims more seconds than its file's size holds at this rate is
// false.
constexpr std::int64_t kLeastBytesPerSecond = 3;

// frames at rate in nanoseconds, held at the top of the range when the
// product does not fit.
std::int64_t framesToNs(sf_count_t frames, int rate)
{
    const std::int64_t seconds = frames / rate, rest = frames % rate;
    std::int64_t ns = 0;
    if (__builtin_mul_overflow(seconds, kNsPerSecond, &ns)) return INT64_MAX;
    const std::int64_t part = rest * kNsPerSecond / rate; // rest < rate: no overflow
    return ns > INT64_MAX - part ? INT64_MAX : ns + part;
}

// The frames the decoder gives from the current position to the end.
sf_count_t decodedFrames(SNDFILE* f, int channels)
{
    std::vector<float> block(std::size_t(channels) * 256);
    sf_count_t total = 0, got = 0;
    while ((got = platform::Sndfile().readf_float(f, block.data(), 256)) > 0)
        total += got;
    return total;
}

// A header's frame count is believed when it is plausible and its last frame
// decodes: a compressed stream's header may claim far more than its data
// holds, and only the data says how long the sound really is.
bool claimHolds(SNDFILE* f, const SF_INFO& info)
{
    const sf_count_t frames = info.frames;
    if (frames < 0 || frames / info.samplerate > kTrustedSeconds) return false;
    if (frames == 0) return true;
    std::vector<float> last(std::size_t(info.channels));
    return platform::Sndfile().seek(f, frames - 1, SEEK_SET) == frames - 1 &&
           platform::Sndfile().readf_float(f, last.data(), 1) == 1;
}

// A decimal field of at most 19 digits, at least `least`.
bool number(std::string_view text, std::int64_t least, std::int64_t& value)
{
    if (text.empty() || text.size() > 19) return false;
    std::int64_t v = 0;
    // Up to 18 digits cannot overflow; only a 19th needs checking.
    const std::size_t safe = text.size() < 18 ? text.size() : 18;
    for (std::size_t i = 0; i < safe; ++i) {
        const unsigned digit = unsigned(text[i]) - '0';
        if (digit > 9) return false;
        v = v * 10 + std::int64_t(digit);
    }
    if (text.size() > safe) {
        const unsigned digit = unsigned(text[safe]) - '0';
        if (digit > 9 || __builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, std::int64_t(digit), &v))
            return false;
    }
    if (v < least) return false;
    value = v;
    return true;
}

} // namespace

bool Probe(const std::string& path, std::int64_t& lengthNs, std::string& why)
{
    if (!platform::LoadSndfile(&why)) return false;
    SF_INFO info{};
    SNDFILE* f = platform::Sndfile().open(path.c_str(), SFM_READ, &info);
    if (!f) {
        why = platform::Sndfile().strerror(nullptr);
        return false;
    }
    bool ok = info.samplerate > 0 && info.channels > 0 && info.channels <= kMostChannels;
    sf_count_t frames = info.frames;
    if (!ok) {
        why = "bad sound format";
    } else if (!claimHolds(f, info)) {
        // Measured from the start on a fresh stream: a failed seek may leave
        // the decoder anywhere.
        platform::Sndfile().close(f);
        f = platform::Sndfile().open(path.c_str(), SFM_READ, &info);
        frames = f ? decodedFrames(f, info.channels) : 0;
        if (frames <= 0) {
            ok = false;
            why = "no decodable samples";
        }
    }
    if (ok) lengthNs = framesToNs(frames, info.samplerate);
    if (f) platform::Sndfile().close(f);
    return ok;
}

std::string TableText(const std::vector<Entry>& entries)
{
    std::string text = std::string(kHeader) + "\n";
    for (const Entry& e : entries) {
        char numbers[128];
        std::snprintf(numbers, sizeof numbers, "\t%lld\t%lld\t%lld\t%lld\n", static_cast<long long>(e.size),
                      static_cast<long long>(e.modifiedSeconds), static_cast<long long>(e.modifiedNanoseconds),
                      static_cast<long long>(e.lengthNs));
        text += e.name + numbers;
    }
    return text;
}

bool ParseTableViews(std::string_view bytes, std::vector<EntryView>& entries, std::string& why)
{
    entries.clear();
    if (bytes.size() > kMostTableBytes) {
        why = "larger than " + std::to_string(kMostTableBytes) + " bytes";
        return false;
    }
    std::size_t at = 0, lineNumber = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) {
            why = "line " + std::to_string(lineNumber + 1) + " is cut short";
            entries.clear();
            return false;
        }
        const std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (lineNumber == 1) {
            if (line != kHeader) {
                why = "its first line is not \"" + std::string(kHeader) + "\"";
                return false;
            }
            continue;
        }
        std::string_view fields[6];
        std::size_t count = 0, from = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', from);
            fields[count++] = line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from);
            if (tab == std::string_view::npos || count > 5) break;
            from = tab + 1;
        }
        EntryView e;
        const bool ok = count == 5 && !fields[0].empty() && fields[0].find('\0') == std::string_view::npos &&
                        number(fields[1], 0, e.size) && number(fields[2], 0, e.modifiedSeconds) &&
                        number(fields[3], 0, e.modifiedNanoseconds) && e.modifiedNanoseconds < kNsPerSecond &&
                        number(fields[4], 0, e.lengthNs);
        if (!ok) {
            why = "line " + std::to_string(lineNumber) + " is not NAME, SIZE, SECONDS, NANOSECONDS, LENGTH";
            entries.clear();
            return false;
        }
        if (e.lengthNs / kNsPerSecond > e.size / kLeastBytesPerSecond) {
            why = "line " + std::to_string(lineNumber) + " claims " + std::to_string(e.lengthNs / kNsPerSecond) +
                  " seconds for a file of " + std::to_string(e.size) + " bytes, longer than any sound that size";
            entries.clear();
            return false;
        }
        e.name = fields[0];
        entries.push_back(e);
    }
    if (lineNumber == 0) {
        why = "it is empty";
        return false;
    }
    return true;
}

bool ParseTable(const std::string& bytes, std::vector<Entry>& entries, std::string& why)
{
    entries.clear();
    std::vector<EntryView> views;
    if (!ParseTableViews(bytes, views, why)) return false;
    entries.reserve(views.size());
    for (const EntryView& v : views)
        entries.push_back({std::string(v.name), v.size, v.modifiedSeconds, v.modifiedNanoseconds, v.lengthNs});
    return true;
}

} // namespace soundlengths
