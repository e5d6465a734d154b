#pragma once
// Writes short sound files for tests.

#include <cmath>
#include <string>
#include <vector>

#include <sndfile.h>

namespace platformtest {

// A sine tone of the given length; format is an SF_FORMAT_* major|minor pair.
inline bool writeTone(const std::string& path, double seconds, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                      int rate = 22050)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    std::vector<float> samples(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.25f * float(std::sin(double(i) * 0.1));
    bool ok = sf_writef_float(f, samples.data(), sf_count_t(samples.size())) == sf_count_t(samples.size());
    return sf_close(f) == 0 && ok;
}

} // namespace platformtest
