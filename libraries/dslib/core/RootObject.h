#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dslib/core/Delegate.h"
#include "dslib/core/Input.h"
#include "dslib/core/Object.h"
#include "dslib/core/Sender.h"

namespace dslib {

// When set, a frame that comes more than 8 periods after the previous one
// advances by one period instead of jumping.
extern bool gUseSingleFrame;

// Fixes what happens in one engine frame and in which order; routes touches
// into the scene tree and clears the per-state caches on a state change.
class RootObject : public Object, public Listener<InputEvent> {
public:
    // A monotonic clock reading: whole seconds and nanoseconds.
    struct ClockReading {
        int64_t seconds;
        int64_t nanoseconds;
    };
    using Clock = ClockReading (*)();
    static ClockReading monotonicClock();
    // The clock the frame time is measured with.
    static Clock ms_clock;

    RootObject();
    ~RootObject() override = 0;

    virtual void init();
    void receive(const Event<InputEvent>& event) override;
    virtual void preFrame();
    virtual void postFrame();
    virtual void inVBlank();
    virtual bool preSleep();
    virtual void postSleep();
    virtual void failedSleep();

    // One engine frame.
    void run();
    // The clean-up at a game-state change.
    void onTransition();
    // Prepares the screens between frames; registered in the vertical-blank slots.
    static bool vblankHandler(void* root);

    std::string toString() const override;

    // Renders the queued objects, the last queued first, through a copy of
    // camera 0 of the screens, and empties the queue. The title never queues.
    void renderQueue();
    std::vector<Object*>& getRenderQueue() { return m_renderQueue; }
    // A second start-up for code that brings the engine back without the base
    // game's set-up: init, the numbered sound layer, fresh vertical-blank
    // slots run once, a fade-in on both screens, and vblank registered with
    // this object. The allocator pair is accepted and not used.
    using Allocator = void* (*)(std::size_t);
    using Deallocator = void (*)(void*);
    void basicReInit(bool (*vblank)(void*), Allocator allocator, Deallocator deallocator);
    void drawDebugInfo();

    // Debug and profiling hooks that do nothing on this device.
    void preStartup() {}
    void preShutdown() {}
    void postShutdown() {}
    void showProfileBar() {}
    void hideProfileBar() {}
    void showFPS() {}
    void hideFPS() {}
    void setFPSEnabled(bool) {}
    void showPolyCount() {}
    void hidePolyCount() {}
    void setPolyCountEnabled(bool) {}
    void showTileCount() {}
    void hideTileCount() {}
    void setTileCountEnabled(bool) {}
    void checkScreeensForChildren() {}
    void profileMarkSectionEnd() {}
    void setTimeStampInterval(unsigned) {}
    static void handleFold(RootObject*) {}
    static void setMaxReservedPolygonId(uint32_t id) { ms_maxReservedPolygonId = id; }
    static uint32_t getMaxReservedPolygonId() { return ms_maxReservedPolygonId; }

    bool isFrameReady() const { return m_frameReady; }
    bool isInFrame() const { return m_inFrame; }
    const std::vector<Object*>& getTouchedList() const { return m_touched; }

    // Whole 60 Hz periods from the clock origin to now.
    static int32_t periodsNow();

    static uint32_t ms_frameCount;
    static uint8_t ms_frameTime;
    static int32_t ms_vBlankCount;
    static bool m_running;
    static Object* ms_pDraggedObject;
    static uint32_t ms_maxReservedPolygonId;
    static uint32_t ms_polygonId;
    static int32_t ms_defaultViewport[4];
    static uint16_t ms_lockId;
    static Delegate<void()> ms_additionalDrawDebugInfoFunc;

protected:
    std::vector<Object*> m_touched;
    std::vector<Object*> m_renderQueue;
    Input* m_input = nullptr;
    bool m_frameReady = false;
    bool m_inFrame = false;
};

} // namespace dslib
