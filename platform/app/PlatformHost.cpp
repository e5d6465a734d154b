/*
 * Sets the platform up and takes it down, and carries time and input between the host and the
 * devices. Configure shuts down whatever ran before, stores the settings, claims the data folder,
 * loads the profile and then opens the logs and sets up audio and graphics. The names of the logs
 * that did open are kept so that ContinueLogsIn can copy them and go on elsewhere. Elapsed time
 * and touch stamps come from NowNs, so a clock given to SetClock governs both.
 */
#include "app/PlatformHost.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

#include "app/CAppManager.h"
#include "app/CGraphics2D.h"
#include "app/CLogFile.h"
#include "app/OwnFile.h"
#include "app/PlatformInternal.h"
#include "app/Profile.h"
#include "devices/CButtonKSV.h"
#include "devices/CEventKSV.h"

namespace platform {

namespace {

Config s_config;
// The logs as opened, or empty where left out.
std::string s_usageLog, s_audioLog;
// Empty means the system's monotonic clock. Shutdown leaves it in place, so a clock set before
// Configure stays in use.
std::function<std::int64_t()> s_clock;
std::int64_t s_startNs = 0;

std::int64_t realNow()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

// Leading slashes of name are dropped so that it stays below folder: "/data" and "/x/y" give
// "/data/x/y". With an empty folder name comes back unchanged, slashes included.
std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    std::string out = folder;
    std::size_t start = 0;
    while (start < name.size() && name[start] == '/')
        ++start;
    if (out.back() != '/') out += '/';
    out.append(name, start, std::string::npos);
    return out;
}

// Makes each folder on the way down: "/a/b" calls mkdir for "/a" at the second slash and for
// "/a/b" at the end.
bool MakeFolders(const std::string& path)
{
    if (path.empty()) return false;
    std::string part;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!part.empty() && part != "/") {
                if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
            }
        }
        if (i < path.size()) part += path[i];
    }
    // EEXIST was accepted above even if a plain file has the name, so the last step checks that
    // the path really is a folder.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns false only when the profile fails to load. By then the earlier run is already shut down
// and the new settings are in place, but no log has been opened.
bool Configure(const Config& config, std::string& error)
{
    Shutdown();
    s_config = config;
    s_startNs = NowNs();
    // One bad dimension replaces both: 640 by 0 becomes 320 by 240.
    if (s_config.screenWidth <= 0 || s_config.screenHeight <= 0) {
        s_config.screenWidth = 320;
        s_config.screenHeight = 240;
    }
    // A data folder that cannot be made or written stops nobody playing: the
    // profile's defaults stand, each log that cannot be opened is said once
    // and left out, and the title saves nothing (its writer says so). Nor
    // does one that another title is running on: this one plays on, said in
    // one line, and leaves every file there to the other.
    if (!s_config.dataDir.empty()) MakeFolders(s_config.dataDir);
    // Claimed before any log is opened, since opening one for writing could disturb the files of
    // the title that holds the folder.
    const bool folderOurs = s_config.dataDir.empty() || ClaimOwnFolder(s_config.dataDir);
    const bool profileOwn = s_config.profilePath.empty() && !s_config.dataDir.empty();
    const std::string profile = profileOwn ? JoinPath(s_config.dataDir, "profile.txt") : s_config.profilePath;
    if (!LoadProfile(profile, error, profileOwn)) return false;

    // The logs in the player's folder are never written through a link, or a
    // file with other names, planted at their names; a log named on the
    // command line is written wherever it leads (/dev/stdout, say).
    const bool usageOwn = s_config.usageLogPath.empty() && !s_config.dataDir.empty();
    // A path given in the settings is used even when another title holds the data folder.
    // Otherwise the log goes into the folder if it is ours, and an empty name means no usage log.
    const std::string usage = !usageOwn    ? s_config.usageLogPath
                              : folderOurs ? JoinPath(s_config.dataDir, "usage.log")
                                           : "";
    if (!usage.empty()) {
        NotOwn notOwn = NotOwn::NOTHING;
        const bool opened = usageOwn ? CLogFile::Instance()->OpenOwn(usage, notOwn) : CLogFile::Instance()->Open(usage);
        if (opened) s_usageLog = usage;
        // errno is read here as the reason the open failed, so nothing that may change it belongs
        // between the two.
        const std::string note = OwnLogNote("cannot open", "the usage log", usage, opened, notOwn, errno);
        if (!note.empty()) std::fprintf(stderr, "platform: %s\n", note.c_str());
    }
    const bool audioOwn = s_config.audioLogPath.empty() && !s_config.dataDir.empty();
    const std::string audio = !audioOwn    ? s_config.audioLogPath
                              : folderOurs ? JoinPath(s_config.dataDir, "audio.log")
                                           : "";
    {
        NotOwn notOwn = NotOwn::NOTHING;
        // Called even with an empty path, unlike the usage log's open; a false answer would print
        // a note.
        const bool opened = internal::AudioOpenLog(audio, audioOwn, notOwn);
        if (opened) s_audioLog = audio;
        const std::string note = OwnLogNote("cannot open", "the audio log", audio, opened, notOwn, errno);
        if (!note.empty()) std::fprintf(stderr, "platform: %s\n", note.c_str());
    }
    internal::AudioSetOutput(s_config.windowed);
    internal::AudioReadLengthTable(JoinPath(s_config.installDir.empty() ? "/" : s_config.installDir, "audio/"));
    CGraphics2D::Instance()->SetWindowed(s_config.windowed);
    return true;
}

const Config& GetConfig()
{
    return s_config;
}

// Moves only the logs that are open. The usage log goes first, so when the audio log fails the
// usage log has already moved to its new name.
bool ContinueLogsIn(const std::string& usage, const std::string& audio, std::string& error)
{
    // Logs are flushed as written: the files hold every line so far.
    const auto copy = [&error](const std::string& from, const std::string& to) {
        std::FILE* in = std::fopen(from.c_str(), "rb");
        // This empties the target before the first read, so the two names must not lead to the
        // same file.
        std::FILE* out = std::fopen(to.c_str(), "wb");
        bool ok = in && out;
        char buffer[65536];
        for (std::size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            ok = std::fwrite(buffer, 1, n, out) == n;
        // fread gives 0 both at the end of the file and on an error; only ferror tells them apart.
        ok = ok && !std::ferror(in);
        if (in) std::fclose(in);
        // Closing writes out what is still buffered, so a full disk may show up only here.
        if (out && std::fclose(out) != 0) ok = false;
        if (!ok) error = "cannot copy the log " + from + " to " + to + ": " + std::strerror(errno);
        return ok;
    };
    if (!s_usageLog.empty()) {
        if (!copy(s_usageLog, usage)) return false;
        if (!CLogFile::Instance()->Open(usage)) {
            error = "cannot open the usage log " + usage + ": " + std::strerror(errno);
            return false;
        }
        s_usageLog = usage;
    }
    if (!s_audioLog.empty()) {
        NotOwn notOwn = NotOwn::NOTHING;
        if (!copy(s_audioLog, audio)) return false;
        if (!internal::AudioOpenLog(audio, false, notOwn)) {
            error = "cannot open the audio log " + audio + ": " + std::strerror(errno);
            return false;
        }
        s_audioLog = audio;
    }
    return true;
}

// Configure calls this first, so it must also work when nothing has been set up. Clearing the
// names leaves ContinueLogsIn nothing to copy.
void Shutdown()
{
    s_usageLog.clear();
    s_audioLog.clear();
    internal::AudioShutdown();
    CGraphics2D::Instance()->cleanup();
    CLogFile::Instance()->Close();
    CAppManager::Instance()->Reset();
    Corvane::Halvex::CButtonKSV::Reset();
}

std::int64_t NowNs()
{
    return s_clock ? s_clock() : realNow();
}

void SetClock(std::function<std::int64_t()> clock)
{
    s_clock = std::move(clock);
    // Two clocks need not count from the same zero, so the start is taken again from the new one.
    s_startNs = NowNs();
}

double SecondsSinceStart()
{
    return double(NowNs() - s_startNs) / 1e9;
}

// Sixty steps of 16,666,880 ns come to 12,800 ns more than a second, so each group of sixty starts
// afresh on a whole second and the excess never adds up. Refresh 0 is at 1 s, refresh 59 at
// 1,983,345,920 ns and refresh 60 at exactly 2 s.
std::int64_t RefreshClockNs(std::uint64_t refreshes)
{
    constexpr std::int64_t kSecond = 1000000000;
    constexpr std::int64_t kStart = kSecond;
    constexpr std::int64_t kStep = 65105 * 256;
    return kStart + std::int64_t(refreshes / 60) * kSecond + std::int64_t(refreshes % 60) * kStep;
}

void PumpEvents()
{
    internal::AudioPump();
    internal::DeliverPending();
}

void PostTouch(bool down, int x, int y)
{
    // Limits the value before narrowing it, so 40000 becomes 32767 instead of wrapping to a
    // negative coordinate.
    auto clamp16 = [](int v) { return S16(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); };
    Corvane::Halvex::tTouchData data{};
    data.touchState = down ? 1 : 0;
    data.x = clamp16(x);
    data.y = clamp16(y);
    // Stamped in microseconds: 1,500,000 ns becomes 1500.
    data.time = U64(NowNs() / 1000);
    Corvane::Halvex::CEventKSV::PostEvent(Corvane::Halvex::CTouchMessage(data));
}

void SetButtons(U32 state)
{
    Corvane::Halvex::CButtonKSV::SetButtonState(state);
}

} // namespace platform
