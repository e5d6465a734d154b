#pragma once
// Hooks between the platform's own modules (not for titles).

#include <string>

namespace platform {
namespace internal {

// Audio module.
bool AudioOpenLog(const std::string& path, std::string& error);
void AudioPump();
void AudioShutdown();
void AudioSetOutput(bool enabled);
void AudioForgetListener(const void* listener);

// Shared event delivery: runs queued deliveries (audio completions).
void DeliverPending();

} // namespace internal
} // namespace platform
