#include "devices/CAudioKSV.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "app/JsonText.h"
#include "app/OwnFile.h"
#include "app/PlatformHost.h"
#include "app/PlatformInternal.h"
#include "devices/AudioOutput.h"
#include "devices/CDebugKSV.h"
#include "devices/EventDelivery.h"
#include "devices/SoundLengths.h"

namespace Corvane {
namespace Halvex {

namespace {

struct Sound {
    std::string path;
    S64 startNs = 0;
    S64 lengthNs = 0; // one play
    U64 plays = 1;    // 0: until stopped
    IEventListener* listener = nullptr;
    bool broadcast = false;
    tAudioPayload payload = 0;
};

std::map<tAudioID, Sound> s_sounds;
tAudioID s_nextId = 1;
std::FILE* s_log = nullptr;
bool s_outputOpen = false;

void logLine(const std::string& fields)
{
    if (!s_log) return;
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", platform::SecondsSinceStart());
    std::fprintf(s_log, "{\"time\":%s,%s}\n", t, fields.c_str());
    std::fflush(s_log);
}

std::string idPath(tAudioID id, const std::string& path)
{
    return "\"id\":" + std::to_string(id) + ",\"path\":" + platform::JsonString(path);
}

// What the first open of a sound file learned, so that starting it again
// costs a stat instead of opening and probing it with the decoder. A file
// whose size, inode or modification time moved since is probed again. At
// most kKnownSoundsLimit files are kept (the title plays a few hundred; each
// entry is its path and under 100 bytes, about 100 KB in all at the limit);
// past that the list is emptied and refills.
struct KnownSound {
    S64 lengthNs = 0;
    off_t size = 0;
    ino_t inode = 0;
    timespec modified{};
};
constexpr std::size_t kKnownSoundsLimit = 512;
std::map<std::string, KnownSound> s_known;

// The data build's table of its sounds' lengths (audio/sound-lengths.txt),
// read when the platform is configured: a sound's first start looks its
// length up here instead of probing the file with the decoder. A file whose
// size or modification time differs from its line was changed since the
// build, and is probed. The table is read at every start, so it is kept as
// read: its bytes, and its lines in name order with their names viewing the
// bytes, without a copy or an allocation per sound. A sound's path, as the
// audio finder makes it, is the table's folder (s_builtFolder) followed by
// its name; of two lines with one name the later holds.
std::string s_builtBytes;
std::string s_builtFolder;
std::vector<soundlengths::EntryView> s_built;

const soundlengths::EntryView* builtSound(const std::string& path)
{
    if (s_built.empty() || path.compare(0, s_builtFolder.size(), s_builtFolder) != 0) return nullptr;
    const std::string_view name = std::string_view(path).substr(s_builtFolder.size());
    const auto after =
        std::upper_bound(s_built.begin(), s_built.end(), name,
                         [](std::string_view n, const soundlengths::EntryView& e) { return n < e.name; });
    if (after == s_built.begin() || std::prev(after)->name != name) return nullptr;
    return &*std::prev(after);
}

bool sameFile(const KnownSound& k, const struct stat& st)
{
    return k.size == st.st_size && k.inode == st.st_ino && k.modified.tv_sec == st.st_mtim.tv_sec &&
           k.modified.tv_nsec == st.st_mtim.tv_nsec;
}

bool knownSoundLength(const std::string& path, S64& lengthNs, std::string& why)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        s_known.erase(path);
        return soundlengths::Probe(path, lengthNs, why);
    }
    const auto it = s_known.find(path);
    if (it != s_known.end() && sameFile(it->second, st)) {
        lengthNs = it->second.lengthNs;
        return true;
    }
    if (it == s_known.end()) {
        const soundlengths::EntryView* built = builtSound(path);
        if (built && built->size == st.st_size && built->modifiedSeconds == st.st_mtim.tv_sec &&
            built->modifiedNanoseconds == st.st_mtim.tv_nsec) {
            lengthNs = built->lengthNs;
            return true;
        }
    }
    if (!soundlengths::Probe(path, lengthNs, why)) {
        if (it != s_known.end()) s_known.erase(it);
        return false;
    }
    if (it == s_known.end() && s_known.size() >= kKnownSoundsLimit) s_known.clear();
    KnownSound& k = s_known[path];
    k.lengthNs = lengthNs;
    k.size = st.st_size;
    k.inode = st.st_ino;
    k.modified = st.st_mtim;
    return true;
}

void finish(tAudioID id, Sound& s, const char* event, bool sendMessage, U8 count)
{
    logLine(std::string("\"event\":\"") + event + "\"," + idPath(id, s.path));
    if (s_outputOpen) AudioOutput::Stop(id);
    if (!sendMessage) return;
    auto message = std::make_unique<CAudioEventMessage>(codes::kAudioCompletedEvent, id, s.payload, count);
    if (s.listener)
        detail::QueueDelivery(s.listener, std::move(message));
    else if (s.broadcast)
        detail::QueueBroadcast(std::move(message));
}

bool ended(const Sound& s, S64 now)
{
    if (s.plays == 0) return false;
    // Plays whose total length is past the end of time last until stopped.
    S64 total = 0;
    if (__builtin_mul_overflow(S64(s.plays), s.lengthNs, &total)) return false;
    return now - s.startNs >= total;
}

} // namespace

CAudioKSV::CAudioKSV(IEventListener* listener) : m_listener(listener)
{}

CAudioKSV::~CAudioKSV()
{
    // Sounds play on after the interface goes; they only lose this
    // interface's listener.
    for (auto& [id, s] : s_sounds)
        if (s.listener == m_listener) s.listener = nullptr;
}

tAudioID CAudioKSV::StartAudio(const Glib::ustring& path, tAudioVolume volume, tAudioPriority priority, tAudioPan pan,
                               IEventListener* listener, tAudioPayload payload, tAudioOptionsFlags flags)
{
    platform::internal::AudioPump();
    S64 length = 0;
    std::string why;
    if (path.empty()) why = "no path";
    if (path.empty() || !knownSoundLength(path.raw(), length, why)) {
        logLine("\"event\":\"refused\",\"path\":" + platform::JsonString(path.raw()) +
                ",\"why\":" + platform::JsonString(why));
        return kNoAudioID;
    }
    tAudioID id = s_nextId;
    s_nextId = s_nextId == 0x7FFFFFFF ? 1 : s_nextId + 1;
    Sound s;
    s.path = path.raw();
    s.startNs = platform::NowNs();
    s.lengthNs = length;
    bool looping = (flags & kAudioOptionsLooping) != 0 && payload != 0;
    // A looping sound repeats payload more times; the usual payload is so
    // large that it plays until stopped.
    s.plays = looping ? (payload >= 0x10000 ? 0 : U64(payload) + 1) : 1;
    s.listener = listener ? listener : m_listener;
    s.broadcast = !s.listener && (flags & kAudioOptionsDoneMsg) != 0;
    s.payload = payload;
    char buf[160];
    std::snprintf(buf, sizeof buf, ",\"volume\":%u,\"priority\":%u,\"pan\":%d,\"loop\":%s,\"length\":%.3f",
                  unsigned(volume), unsigned(priority), int(pan), looping ? "true" : "false", double(length) / 1e9);
    logLine("\"event\":\"start\"," + idPath(id, s.path) + buf);
    if (s_outputOpen) AudioOutput::Play(id, s.path, volume, pan, s.plays);
    s_sounds[id] = s;
    return id;
}

tErrType CAudioKSV::StopAudio(tAudioID id, bool suppressDoneMsg)
{
    platform::internal::AudioPump();
    auto it = s_sounds.find(id);
    if (it == s_sounds.end()) return codes::kAudioInvalid;
    Sound s = it->second;
    s_sounds.erase(it);
    finish(id, s, "stop", !suppressDoneMsg, 0);
    return 0;
}

bool CAudioKSV::IsAudioPlaying(tAudioID id)
{
    platform::internal::AudioPump();
    return s_sounds.count(id) != 0;
}

bool CAudioKSV::IsAudioPlaying()
{
    platform::internal::AudioPump();
    return !s_sounds.empty();
}

void CAudioKSV::StopAllAudio()
{
    platform::internal::AudioPump();
    std::map<tAudioID, Sound> all;
    all.swap(s_sounds);
    for (auto& [id, s] : all)
        finish(id, s, "stop", true, 0);
}

} // namespace Halvex
} // namespace Corvane

namespace platform {
namespace internal {

// The audio state is Corvane::Halvex's file-local one above; each function
// opens that namespace for itself, so nothing leaks into the next file of a
// batch.

bool AudioOpenLog(const std::string& path, bool own, NotOwn& notOwn)
{
    using namespace Corvane::Halvex;
    if (s_log) std::fclose(s_log);
    s_log = nullptr;
    notOwn = NotOwn::NOTHING;
    if (path.empty()) return true;
    s_log = own ? OpenOwnFileToWrite(path, true, notOwn) : std::fopen(path.c_str(), "a");
    return s_log != nullptr;
}

void AudioPump()
{
    using namespace Corvane::Halvex;
    S64 now = NowNs();
    for (auto it = s_sounds.begin(); it != s_sounds.end();) {
        if (ended(it->second, now)) {
            Sound s = it->second;
            tAudioID id = it->first;
            it = s_sounds.erase(it);
            finish(id, s, "end", true, U8(s.plays > 255 ? 255 : s.plays));
        } else {
            ++it;
        }
    }
}

void AudioShutdown()
{
    using namespace Corvane::Halvex;
    std::map<tAudioID, Sound> all;
    all.swap(s_sounds);
    for (auto& [id, s] : all)
        finish(id, s, "stop", false, 0);
    if (s_outputOpen) AudioOutput::Close();
    s_outputOpen = false;
    if (s_log) std::fclose(s_log);
    s_log = nullptr;
    s_nextId = 1;
    s_known.clear();
    s_built = {};
    s_builtBytes = {};
    s_builtFolder = {};
}

void AudioReadLengthTable(const std::string& folder)
{
    using namespace Corvane::Halvex;
    s_built.clear();
    s_builtBytes.clear();
    // As JoinPath joins a folder and a name.
    s_builtFolder = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    const std::string path = JoinPath(folder, soundlengths::kTableName);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return; // no table: every sound is probed
    char block[65536];
    std::size_t got = 0;
    while (s_builtBytes.size() <= soundlengths::kMostTableBytes && (got = std::fread(block, 1, sizeof block, f)) > 0)
        s_builtBytes.append(block, got);
    std::fclose(f);
    std::string why;
    if (!soundlengths::ParseTableViews(s_builtBytes, s_built, why)) {
        s_built.clear();
        s_builtBytes.clear();
        // The platform's own channel: signature 0, level 0 text always written.
        CDebugKSV(0).DebugOut(0,
                              "audio: the sound length table %s is ignored (%s); sounds are measured as they start\n",
                              path.c_str(), why.c_str());
        return;
    }
    if (!folder.empty()) {
        // JoinPath drops a name's leading slashes.
        for (soundlengths::EntryView& e : s_built)
            e.name.remove_prefix(std::min(e.name.find_first_not_of('/'), e.name.size()));
    }
    // The data build writes the table in name order; any other order is
    // sorted, keeping lines of one name in the table's order.
    const auto byName = [](const soundlengths::EntryView& a, const soundlengths::EntryView& b) {
        return a.name < b.name;
    };
    if (!std::is_sorted(s_built.begin(), s_built.end(), byName))
        std::stable_sort(s_built.begin(), s_built.end(), byName);
}

void AudioSetOutput(bool enabled)
{
    using namespace Corvane::Halvex;
    s_outputOpen = enabled && AudioOutput::Open();
}

void AudioForgetListener(const void* listener)
{
    using namespace Corvane::Halvex;
    for (auto& [id, s] : s_sounds)
        if (s.listener == listener) s.listener = nullptr;
}

} // namespace internal
} // namespace platform
