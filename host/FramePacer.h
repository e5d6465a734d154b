#pragma once
// Paces the engine frame to 60 Hz on top of the host's display refresh.
//
// The host calls the application once per refresh. The first 29 calls after
// entering are a warm-up (only an empty frame is presented); afterwards a call
// runs the engine frame only when at least one 60 Hz period has passed since
// the last frame that ran, measured on the monotonic clock. A reading in a
// different second always runs.

#include <ctime>

class FramePacer {
public:
    // What one host call does.
    enum Step {
        WarmUp, // present a cleared frame, nothing of the engine runs
        Skip,   // return at once: nothing runs, nothing is presented
        Run     // run the engine frame
    };

    // Reads the monotonic clock; tests substitute their own.
    typedef void (*Clock)(timespec* now);

    static const int kWarmUpCalls = 29;
    static const long kSkipWithinNs = 16666665;

    FramePacer();

    // Entering the title restarts the warm-up count.
    void enter() { m_frameCount = 0; }
    // One host call: counts it and decides.
    Step next();
    // After a resume the next frame is paced from this moment.
    void resume();

    int frameCount() const { return m_frameCount; }
    // The call count after one more call; it stops at its maximum instead of
    // wrapping (it is only compared with the warm-up length).
    static int countAfter(int count) { return count < 0x7fffffff ? count + 1 : count; }
    const timespec& lastTime() const { return m_lastTime; }

    static void setClock(Clock clock);
    static void readClock(timespec* now);

private:
    int m_frameCount = 0;
    timespec m_lastTime{};
};
