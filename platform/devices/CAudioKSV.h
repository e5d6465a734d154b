#pragma once
// The audio module: plays sound files (WAV, Ogg Vorbis) by path. Every sound
// lasts its real length: the data build's table of lengths (audio/
// sound-lengths.txt, read when the platform is configured) gives it for a
// file unchanged since the build, and any other file is measured with the
// decoder on its first start; a looping sound lasts until it is stopped.
// Every start, stop and end is written to the audio log, one JSON object a
// line. Sounds are heard when a sound device is open (window mode);
// headless they are only timed.

#include <glibmm/ustring.h>

#include "devices/IEventListener.h"

namespace Corvane {
namespace Halvex {

class CAudioKSV {
public:
    // listener (may be null) receives the completion of every sound started
    // through this interface that names no listener of its own.
    explicit CAudioKSV(IEventListener* listener = nullptr);
    ~CAudioKSV();
    CAudioKSV(const CAudioKSV&) = delete;
    CAudioKSV& operator=(const CAudioKSV&) = delete;

    // Answers the new sound's id, or kNoAudioID (-1) when the file is missing
    // or cannot be decoded. With kAudioOptionsLooping the sound repeats
    // payload more times (0: plays once). With kAudioOptionsDoneMsg, or a
    // listener, a kAudioCompletedEvent message carrying the payload follows
    // the end.
    tAudioID StartAudio(const Glib::ustring& path, tAudioVolume volume, tAudioPriority priority, tAudioPan pan,
                        IEventListener* listener, tAudioPayload payload, tAudioOptionsFlags flags);
    // Stops a playing sound; suppressDoneMsg keeps its completion message back.
    tErrType StopAudio(tAudioID id, bool suppressDoneMsg);
    bool IsAudioPlaying(tAudioID id);
    bool IsAudioPlaying();
    void StopAllAudio();

private:
    IEventListener* m_listener;
};

} // namespace Halvex
} // namespace Corvane
