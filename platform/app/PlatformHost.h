#pragma once
// The desktop side of the platform: what the host program (and tests) set up
// before a title runs, and drive once per display refresh.

#include <cstdint>
#include <functional>
#include <string>

#include "app/PlatformTypes.h"

namespace platform {

struct Config {
    std::string installDir;   // the title's data folder
    std::string dataDir;      // the player's writable folder
    std::string profilePath;  // empty: <dataDir>/profile.txt
    std::string usageLogPath; // empty: <dataDir>/usage.log
    std::string audioLogPath; // empty: <dataDir>/audio.log
    std::string programDir;   // the folder of the title library
    int screenWidth = 320;
    int screenHeight = 240;
    bool windowed = false; // SDL window and sound output instead of headless
};

// Sets every service up from config: folders (created when missing), the
// profile (read; a malformed file fails with "file:line: why" in error), the
// usage and audio logs (one that cannot be opened is named on stderr and left
// out). Calling it again starts afresh.
bool Configure(const Config& config, std::string& error);
const Config& GetConfig();
// Goes on writing the usage and audio logs into these files, each made anew
// as a copy of what its log holds so far (a log left out stays out); for a
// copy of the running process that plays on from here (apphost --branch).
// On failure error says which file could not be copied or opened.
bool ContinueLogsIn(const std::string& usage, const std::string& audio, std::string& error);
// Ends every sound, closes the logs, releases the graphics.
void Shutdown();

// Nanoseconds of the platform's monotonic clock; tests may substitute a clock
// (an empty function restores the real one).
std::int64_t NowNs();
void SetClock(std::function<std::int64_t()> clock);
// Seconds on that clock since Configure, as the logs write them.
double SecondsSinceStart();

// The clock of a run kept by refreshes (apphost --fast) once that many
// refreshes have passed: it starts at a fixed instant, whatever the machine's
// clock reads, and counts 60 refreshes a second, each second's refreshes at
// whole multiples of 16,666,880 ns (65,105 x 256). The engine counts whole
// 60 Hz periods from the clock's seconds and from its nanoseconds with their
// low 8 bits dropped, and the frame pacer runs a frame more than 16,666,665 ns
// after the last one or in a new second: on these readings both see exactly
// one period a refresh, whichever refresh they count from.
std::int64_t RefreshClockNs(std::uint64_t refreshes);

// Once per display refresh, on the host's thread: ends the sounds whose time
// is up and delivers pending events to their listeners.
void PumpEvents();

// Input from the host: the pen at (x, y), down or lifted; a touch record goes
// to every registered touch listener.
void PostTouch(bool down, int x, int y);
// The buttons now held (button-state word).
void SetButtons(U32 state);

// Joins a folder and a name with exactly one '/' between them.
std::string JoinPath(const std::string& folder, const std::string& name);
// Creates a folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);

} // namespace platform
