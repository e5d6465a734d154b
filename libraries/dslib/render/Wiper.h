#pragma once
// Screen transitions. Wipes are queued per screen and run one at a time as
// per-frame callbacks; on this device the two fades step the screen
// brightness, the other effects finish at once.

#include <cstdint>

namespace dslib {

class Wiper {
public:
    enum Effect : std::uint8_t {
        FADE_BLACK = 0,
        FADE_WHITE = 1,
        CIRCLE = 2,
        WINDOW_ANIM = 3,
        MOSAIC = 4,
        HORIZONTAL = 5,
        HORIZONTAL_REVERSE = 6,
        VERTICAL = 7,
        VERTICAL_REVERSE = 8,
        EFFECT_COUNT = 9,
    };
    static constexpr std::uint8_t WIPE_IN = 0x40;
    static constexpr std::uint8_t FREE = 255;
    static constexpr unsigned STATE_COUNT = 8;
    static constexpr unsigned QUEUE_SIZE = 4;

    // The data record a window animation needs.
    struct WindowData {
        std::uint16_t count;
        std::uint16_t extra;
        const char* fileName;
    };

    struct WipeState {
        void* buffer;     // circle work table or the window file's contents
        const void* data; // the caller's data
        std::int16_t target;
        std::int16_t current;
        std::int16_t extra;
        std::uint8_t effect; // plus WIPE_IN for a wipe-in; FREE when unused
        std::int8_t step;
        std::int8_t delay;
        std::uint8_t screen; // 1 top, 0 bottom
        std::uint8_t taken;
        std::uint8_t active;
    };

    using StepFunction = bool (*)(void*);

    Wiper();
    ~Wiper();
    Wiper(const Wiper&) = delete;
    Wiper& operator=(const Wiper&) = delete;

    // Queue a transition on the top screen. Refused (false, nothing queued)
    // for the bottom screen, an unknown effect, a window animation without
    // data, when all states are taken or the screen's queue is full.
    bool wipeOut(int effect, bool topScreen, const void* data, int speed, int delay);
    bool wipeIn(int effect, bool topScreen, const void* data, int speed, int delay);

    // Starts the next queued transition of each screen that is idle.
    void postFrame();

    bool isReady(bool screen) const;
    bool isWipeOutReady(bool screen) const;
    bool isWipeInReady(bool screen) const;
    bool isEffectActive(std::uint8_t effect, bool screen) const;
    bool isEmpty() const;

    WipeState* getFreeWipeState();
    static bool updateDelay(WipeState* state);

    static bool fade(void* state);
    static bool circleWipe(void* state);
    static bool windowAnim(void* state);
    static bool mosaic(void* state);
    static bool horizontalWipe(void* state);
    static bool verticalWipe(void* state);

    static int createHBlankLine(std::uint16_t* table, int right, int left, int line);
    static int createHBlankCircle(std::uint16_t* table, int centreX, int centreY, int radius);

    // One delay countdown per screen.
    static std::uint8_t ms_wipeFrameDelay[2];

    const WipeState& state(unsigned i) const { return m_states[i]; }
    unsigned queued(bool screen) const { return m_queues[screen ? 1 : 0].count; }

private:
    struct QueueEntry {
        WipeState* state;
        StepFunction step;
    };
    struct Queue {
        QueueEntry entries[QUEUE_SIZE];
        unsigned write;
        unsigned read;
        unsigned count;
    };

    bool queue(int effect, bool wipeIn, bool topScreen, const void* data, int speed, int delay);
    static void release(WipeState* state);

    Queue m_queues[2]; // [0] bottom, [1] top
    WipeState m_states[STATE_COUNT];
};

} // namespace dslib
