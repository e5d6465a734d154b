#pragma once
// Hooks between the platform's own modules (not for titles).

#include <string>

namespace platform {

enum class NotOwn; // app/OwnFile.h

namespace internal {

// Audio module.
// Opens the audio log (appended to; an empty path: none). With `own` it is
// a log of the player's folder: a link (or a file with other names) at its
// name is replaced, never written through, and `notOwn` says which stood
// there. False, errno the reason, when it cannot be opened.
bool AudioOpenLog(const std::string& path, bool own, NotOwn& notOwn);
void AudioPump();
void AudioShutdown();
void AudioSetOutput(bool enabled);
void AudioForgetListener(const void* listener);
// Reads the data build's sound length table of the folder (audio/ of the
// install folder); a missing table is no fault, a damaged one is ignored
// with a debug line.
void AudioReadLengthTable(const std::string& folder);

// Shared event delivery: runs queued deliveries (audio completions).
void DeliverPending();

} // namespace internal
} // namespace platform
