/*
 * Plays sound files by decoding them whole into memory and mixing the current voices in SDL's
 * audio callback. Open picks a driver, opens the device and starts it; without an open device,
 * Play and Stop return at once. Play does the slow work on the calling thread and then stores the
 * voice under the device lock, from where the callback adds it to the output and erases it when
 * its plays run out. Builds without GLYPHMILL_WINDOW get an Open that fails and calls that do
 * nothing.
 */
#include "devices/AudioOutput.h"

#ifdef GLYPHMILL_WINDOW

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "app/SdlLibrary.h"
#include "devices/SndfileLibrary.h"

namespace Corvane {
namespace Halvex {
namespace AudioOutput {

namespace {

const int kRate = 48000;

struct Voice {
    std::vector<float> samples; // stereo at kRate
    // Counts floats, not frames, so it moves on by 2 at a time.
    std::size_t pos = 0;
    float left = 1.0f;
    float right = 1.0f;
    U64 playsLeft = 1; // 0: forever
};

SDL_AudioDeviceID s_device = 0;
// Shared with the callback thread: change it under the device lock, or once the device is closed.
std::map<tAudioID, Voice> s_voices;

// SDL holds the device lock during this call, so Play and Stop cannot change the voices meanwhile.
// The length is in bytes: 8192 of them are 1024 stereo frames.
void mix(void*, Uint8* stream, int len)
{
    float* out = reinterpret_cast<float*>(stream);
    int frames = len / int(2 * sizeof(float));
    // The voices are added onto the buffer, so it has to start as silence.
    for (int i = 0; i < frames * 2; ++i)
        out[i] = 0.0f;
    for (auto it = s_voices.begin(); it != s_voices.end();) {
        Voice& v = it->second;
        bool done = false;
        for (int f = 0; f < frames && !done; ++f) {
            // At the end of the samples, 1 play left ends the voice, 2 becomes 1 and rewinds, and
            // 0 rewinds without counting. A voice with no samples ends even when set to loop, as a
            // rewind would give it nothing to read.
            if (v.pos + 1 >= v.samples.size()) {
                if (v.playsLeft == 1 || v.samples.empty()) {
                    done = true;
                    break;
                }
                if (v.playsLeft > 1) --v.playsLeft;
                v.pos = 0;
            }
            out[2 * f] += v.samples[v.pos] * v.left;
            out[2 * f + 1] += v.samples[v.pos + 1] * v.right;
            v.pos += 2;
        }
        it = done ? s_voices.erase(it) : std::next(it);
    }
}

// The whole file as stereo float samples at the device rate.
bool decode(const std::string& path, std::vector<float>& out)
{
    if (!platform::LoadSndfile()) return false;
    SF_INFO info{};
    SNDFILE* f = platform::Sndfile().open(path.c_str(), SFM_READ, &info);
    if (!f) return false;
    if (info.channels <= 0 || info.channels > 8 || info.samplerate <= 0) {
        platform::Sndfile().close(f);
        return false;
    }
    // Read to the end of the data, whatever length the header claims ("unknown"
    // is the largest count), up to ten minutes at the highest usual rate.
    const sf_count_t limit = 48000LL * 600;
    std::vector<float> raw;
    sf_count_t total = 0, got = 0;
    const sf_count_t block = 4096;
    do {
        // Makes room for one more block after what was read; a short block ends the loop. A file
        // of 10000 frames comes as 4096, 4096 and 1808, and the unused room is cut off afterwards.
        raw.resize(std::size_t(total + block) * std::size_t(info.channels));
        got = platform::Sndfile().readf_float(f, raw.data() + std::size_t(total) * std::size_t(info.channels), block);
        if (got > 0) total += got;
    } while (got == block && total < limit);
    platform::Sndfile().close(f);
    if (total <= 0) return false;
    raw.resize(std::size_t(total) * std::size_t(info.channels));
    SDL_AudioStream* s =
        platform::Sdl().NewAudioStream(AUDIO_F32SYS, Uint8(info.channels), info.samplerate, AUDIO_F32SYS, 2, kRate);
    if (!s) return false;
    // The byte count must fit an int; the frame limit sees to that, as 28,800,000 frames of 8
    // channels take about 922 million bytes.
    platform::Sdl().AudioStreamPut(s, raw.data(), int(raw.size() * sizeof(float)));
    // Without the flush the converter may hold back the last samples, and the size asked for next
    // would miss them.
    platform::Sdl().AudioStreamFlush(s);
    out.resize(std::size_t(platform::Sdl().AudioStreamAvailable(s)) / sizeof(float));
    int n = platform::Sdl().AudioStreamGet(s, out.data(), int(out.size() * sizeof(float)));
    platform::Sdl().FreeAudioStream(s);
    if (n < 0) return false;
    out.resize(std::size_t(n) / sizeof(float));
    return true;
}

bool exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The sound driver to ask: a sound server whose socket is there, else the
// kernel's sound devices; empty when the machine has neither. Asking every
// driver in turn makes the sound libraries print screens of errors on a
// machine without sound; this asks only one that can answer. A driver named
// in SDL_AUDIODRIVER is the user's choice and is left to SDL.
std::string driverToAsk()
{
    if (const char* chosen = std::getenv("SDL_AUDIODRIVER")) return chosen;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime ? std::string(runtime) + "/" : std::string();
    if (std::getenv("PULSE_SERVER") || (runtime && exists(folder + "pulse/native"))) return "pulseaudio";
    if (runtime && exists(folder + "pipewire-0")) return "pipewire";
    if (exists("/dev/snd")) return "alsa";
    return std::string();
}

} // namespace

bool Open()
{
    if (s_device) return true;
    if (!platform::LoadSdl()) {
        std::fprintf(stderr, "audio: no sound library; the sound is off\n");
        return false;
    }
    // When the audio subsystem is already running, its driver is kept and none is looked for.
    if (!platform::Sdl().WasInit(SDL_INIT_AUDIO)) {
        const std::string driver = driverToAsk();
        if (driver.empty()) {
            std::fprintf(stderr, "audio: no sound device; the sound is off\n");
            return false;
        }
        // SDL reads this variable while it initialises audio, so it has to be set first.
        platform::Sdl().setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
        if (platform::Sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "audio: no sound device (%s); the sound is off\n", platform::Sdl().GetError());
            return false;
        }
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = mix;
    // With no obtained spec and no changes allowed, SDL converts for the device itself, so the
    // callback can count on stereo floats at kRate.
    s_device = platform::Sdl().OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!s_device) {
        std::fprintf(stderr, "audio: the sound device does not open (%s); the sound is off\n",
                     platform::Sdl().GetError());
        return false;
    }
    // SDL opens a device paused; the callback starts running from here.
    platform::Sdl().PauseAudioDevice(s_device, 0);
    return true;
}

void Close()
{
    if (!s_device) return;
    platform::Sdl().CloseAudioDevice(s_device);
    s_device = 0;
    // No lock is needed, since closing the device has already ended the callback.
    s_voices.clear();
}

// A voice already playing under this id is replaced, but a file that cannot be decoded leaves it
// playing.
void Play(tAudioID id, const std::string& path, tAudioVolume volume, tAudioPan pan, U64 plays)
{
    if (!s_device) return;
    Voice v;
    if (!decode(path, v.samples)) return;
    float gain = float(volume > 100 ? 100 : volume) / 100.0f;
    // Panning weakens the far side and leaves the near one at full gain: volume 50 with pan 40
    // gives 0.5 * 0.6 = 0.3 on the left and 0.5 on the right.
    float p = float(pan < -100 ? -100 : (pan > 100 ? 100 : pan)) / 100.0f;
    v.left = gain * (p > 0 ? 1.0f - p : 1.0f);
    v.right = gain * (p < 0 ? 1.0f + p : 1.0f);
    v.playsLeft = plays;
    // Taken after the decoding, so that reading a file does not hold up the callback.
    platform::Sdl().LockAudioDevice(s_device);
    s_voices[id] = std::move(v);
    platform::Sdl().UnlockAudioDevice(s_device);
}

void Stop(tAudioID id)
{
    if (!s_device) return;
    platform::Sdl().LockAudioDevice(s_device);
    // An id with no voice, such as a sound that has already ended, is simply ignored.
    s_voices.erase(id);
    platform::Sdl().UnlockAudioDevice(s_device);
}

} // namespace AudioOutput
} // namespace Halvex
} // namespace Corvane

#else

namespace Corvane {
namespace Halvex {
namespace AudioOutput {

bool Open()
{
    return false;
}
void Close()
{}
void Play(tAudioID, const std::string&, tAudioVolume, tAudioPan, U64)
{}
void Stop(tAudioID)
{}

} // namespace AudioOutput
} // namespace Halvex
} // namespace Corvane

#endif
