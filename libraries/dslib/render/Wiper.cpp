/*
 * Runs screen transitions as VBlank callbacks, one at a time per screen. wipeOut and wipeIn go
 * through queue, which claims a WipeState, fills in its timeline and appends it to a ring;
 * postFrame registers the step function once the screen is idle. That function returns true while
 * the wipe goes on, and calls release and returns false when it ends, which lets the next one
 * start. Only fade changes the display, through the screen brightness; the other step functions
 * just finish. postFrame has to be called regularly, or queued wipes never begin.
 */
#include "dslib/render/Wiper.h"

#include "dslib/core/GlobalTable.h"
#include "dslib/core/Interrupts.h"
#include "dslib/data/File.h"
#include "dslib/data/FileMan.h"
#include "port/Display.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace dslib {

// Countdown per screen, shared by successive wipes rather than kept in each state.
std::uint8_t Wiper::ms_wipeFrameDelay[2] = {0, 0};

namespace {

struct Timeline {
    std::int16_t from, to;
    int sign; // direction of the step
};

// From, to and step direction of each effect for a wipe-out and a wipe-in.
// The window animation's range depends on its data and is set apart.
const Timeline kOut[Wiper::EFFECT_COUNT] = {
    {0, -16, -1}, {0, 16, 1}, {200, 0, -1}, {0, 0, -1}, {0, 15, 1}, {0, 96, 1}, {96, 0, -1}, {0, 128, 1}, {128, 0, -1},
};
// Mirrors kOut entry by entry: from and to are swapped and the sign is reversed.
const Timeline kIn[Wiper::EFFECT_COUNT] = {
    {-16, 0, 1}, {16, 0, -1}, {0, 200, 1}, {0, 0, 1}, {15, 0, -1}, {96, 0, -1}, {0, 96, 1}, {128, 0, -1}, {0, 128, 1},
};

constexpr int kCircleTableBytes = 384;
// The window tables hold one 16-bit entry per line of the console screen;
// never write past them on a taller screen.
constexpr int kTableLines = kCircleTableBytes / 2;

int tableLines()
{
    return LCD_HEIGHT < kTableLines ? LCD_HEIGHT : kTableLines;
}

} // namespace

Wiper::Wiper()
{
    std::memset(m_queues, 0, sizeof m_queues);
    std::memset(m_states, 0, sizeof m_states);
    for (WipeState& s : m_states) {
        // Zero would read as an effect in use, because getFreeWipeState looks for the 0x80 bit.
        s.effect = FREE;
        s.screen = 1;
    }
}

Wiper::~Wiper()
{
    for (WipeState& s : m_states) {
        // Each step function is tried with each state, and before the buffer is freed, so that no
        // callback remains holding a pointer to the state.
        for (StepFunction f : {&Wiper::fade, &Wiper::circleWipe, &Wiper::windowAnim, &Wiper::mosaic,
                               &Wiper::horizontalWipe, &Wiper::verticalWipe})
            Interrupts::removeVBlankHandler(f, &s);
        std::free(s.buffer);
        s.buffer = nullptr;
    }
}

Wiper::WipeState* Wiper::getFreeWipeState()
{
    // taken reserves the state at once, before queue has given it an effect; release clears it
    // again.
    for (WipeState& s : m_states)
        if ((s.effect & 0x80) && !s.taken) {
            s.taken = 1;
            s.active = 0;
            return &s;
        }
    return nullptr;
}

bool Wiper::wipeOut(int effect, bool topScreen, const void* data, int speed, int delay)
{
    return queue(effect, false, topScreen, data, speed, delay);
}

bool Wiper::wipeIn(int effect, bool topScreen, const void* data, int speed, int delay)
{
    return queue(effect, true, topScreen, data, speed, delay);
}

bool Wiper::queue(int effect, bool in, bool topScreen, const void* data, int speed, int delay)
{
    if (!topScreen) return false;
    if (effect < 0 || effect >= EFFECT_COUNT) return false; // no step function: it could never run or finish
    if (effect == WINDOW_ANIM && data == nullptr) return false;
    Queue& q = m_queues[1];
    if (q.count >= QUEUE_SIZE) return false; // never write over a queued transition
    // Claimed only after the other checks, so a refused request does not leave a state reserved.
    WipeState* s = getFreeWipeState();
    if (!s) return false;

    StepFunction step = nullptr;
    switch (effect) {
    case FADE_BLACK:
    case FADE_WHITE: step = &Wiper::fade; break;
    case CIRCLE: step = &Wiper::circleWipe; break;
    case WINDOW_ANIM: step = &Wiper::windowAnim; break;
    case MOSAIC: step = &Wiper::mosaic; break;
    case HORIZONTAL:
    case HORIZONTAL_REVERSE: step = &Wiper::horizontalWipe; break;
    default: step = &Wiper::verticalWipe; break;
    }

    s->screen = 1;
    s->delay = static_cast<std::int8_t>(delay);
    // The WIPE_IN offset stays in the stored code; isWipeOutReady and isWipeInReady tell the
    // directions apart by it.
    s->effect = static_cast<std::uint8_t>(effect + (in ? WIPE_IN : 0));
    s->data = data;
    s->extra = 0;
    s->buffer = nullptr;
    const Timeline& t = in ? kIn[effect] : kOut[effect];
    s->current = t.from;
    s->target = t.to;
    // The table gives the direction and speed the amount: {0, -16, -1} at speed 2 starts at 0 with
    // step -2.
    s->step = static_cast<std::int8_t>(t.sign * speed);
    if (effect == CIRCLE) {
        s->buffer = std::calloc(1, kCircleTableBytes);
    } else if (effect == WINDOW_ANIM) {
        const WindowData* w = static_cast<const WindowData*>(data);
        s->extra = static_cast<std::int16_t>(w->extra);
        // With a count of 10, a wipe-in is set to run from 0 to 10 and a wipe-out from 9 to 0.
        if (in) {
            s->current = 0;
            s->target = static_cast<std::int16_t>(w->count);
        } else {
            s->current = static_cast<std::int16_t>(w->count - 1);
            s->target = 0;
        }
        // The window file is read whole; nothing on this device looks at it.
        if (w->fileName)
            if (FileMan* fileMan = theDSLib->fileMan) {
                Ref<File> file = fileMan->get(w->fileName);
                if (file && file->open("")) {
                    const std::uint32_t length = file->getLength();
                    // malloc(0) may return null, so an empty file asks for one byte. After a short
                    // read the buffer is dropped, but the wipe is still queued.
                    s->buffer = std::malloc(length ? length : 1);
                    if (s->buffer && file->readRaw(s->buffer, length) != length) {
                        std::free(s->buffer);
                        s->buffer = nullptr;
                    }
                    file->close();
                }
            }
    }

    q.entries[q.write] = {s, step};
    q.write = (q.write + 1) % QUEUE_SIZE;
    ++q.count;
    return true;
}

// Starts at most one wipe per screen on each call. A refused callback leaves read and count alone,
// so the same entry is tried again next time.
void Wiper::postFrame()
{
    for (int screen = 0; screen < 2; ++screen) {
        Queue& q = m_queues[screen];
        if (q.count == 0 || !isReady(screen != 0)) continue;
        QueueEntry& e = q.entries[q.read];
        // Only start it when a callback slot is free; otherwise try again
        // next frame rather than leave a state that never runs.
        if (!Interrupts::addVBlankHandler(e.step, e.state)) continue;
        // Set only now because isReady looks at active: a wipe marked while still queued would
        // block its own start.
        e.state->active = 1;
        q.read = (q.read + 1) % QUEUE_SIZE;
        --q.count;
    }
}

// Queued wipes do not count, so this can still be true straight after a successful wipeOut, until
// postFrame starts it.
bool Wiper::isReady(bool screen) const
{
    for (const WipeState& s : m_states)
        if (s.active && s.screen == (screen ? 1 : 0)) return false;
    return true;
}

bool Wiper::isWipeOutReady(bool screen) const
{
    for (const WipeState& s : m_states)
        if (s.active && s.screen == (screen ? 1 : 0) && !(s.effect & WIPE_IN)) return false;
    return true;
}

bool Wiper::isWipeInReady(bool screen) const
{
    for (const WipeState& s : m_states)
        if (s.active && s.screen == (screen ? 1 : 0) && (s.effect & WIPE_IN)) return false;
    return true;
}

bool Wiper::isEffectActive(std::uint8_t effect, bool screen) const
{
    // The whole code is compared, so a wipe-in is found only if effect includes WIPE_IN.
    for (const WipeState& s : m_states)
        if (s.active && s.screen == (screen ? 1 : 0) && s.effect == effect) return true;
    return false;
}

// Unlike isReady this also sees wipes still waiting in the queue, since queue stores the effect
// code before they start.
bool Wiper::isEmpty() const
{
    for (const WipeState& s : m_states)
        if (!(s.effect & 0x80)) return false;
    return true;
}

// True means skip this call. With delay 2 and the countdown at 0, the first call sets it to 2 and
// lets the step run, the next two count down, and the fourth steps again: one step in three calls.
// What is left at the end of a wipe carries over to the next delayed one on that screen.
bool Wiper::updateDelay(WipeState* s)
{
    if (s->delay <= 0) return false;
    std::uint8_t& countdown = ms_wipeFrameDelay[s->screen ? 1 : 0];
    if (countdown != 0) {
        --countdown;
        return true;
    }
    countdown = static_cast<std::uint8_t>(s->delay);
    return false;
}

// Frees the buffer and makes the state claimable again. The caller must not use the state's fields
// afterwards.
void Wiper::release(WipeState* s)
{
    std::free(s->buffer);
    s->buffer = nullptr;
    s->effect = FREE;
    s->taken = 0;
    s->active = 0;
}

bool Wiper::fade(void* p)
{
    WipeState* s = static_cast<WipeState*>(p);
    if (updateDelay(s)) return true;
    s->current = static_cast<std::int16_t>(s->current + s->step);
    // Clamping makes the equality test below succeed when the step does not divide the range: from
    // 0 to -16 by -3, the sixth step gives -18 and is set to -16.
    if (s->step > 0 && s->current > s->target) s->current = s->target;
    if (s->step < 0 && s->current < s->target) s->current = s->target;
    DSLIBI_SetScreenBrightness(s->current);
    if (s->current != s->target) return true;
    release(s);
    return false;
}

bool Wiper::mosaic(void* p)
{
    WipeState* s = static_cast<WipeState*>(p);
    if (updateDelay(s)) return true;
    release(s);
    return false;
}

// Ends on its first call without reading the delay or the timeline, as do the three step functions
// after mosaic's neighbours below.
bool Wiper::circleWipe(void* p)
{
    release(static_cast<WipeState*>(p));
    return false;
}

bool Wiper::windowAnim(void* p)
{
    release(static_cast<WipeState*>(p));
    return false;
}

bool Wiper::horizontalWipe(void* p)
{
    release(static_cast<WipeState*>(p));
    return false;
}

bool Wiper::verticalWipe(void* p)
{
    release(static_cast<WipeState*>(p));
    return false;
}

// Stores one line's span with the right edge in the low byte and the left in the high byte: 200
// and 56, if not clamped, give 0x38C8. A line outside the table is skipped, so circles may extend
// past the top or bottom.
int Wiper::createHBlankLine(std::uint16_t* table, int right, int left, int line)
{
    if (line < 0 || line >= tableLines()) return right;
    const int maxX = LCD_WIDTH - 1;
    right = right < 0 ? 0 : (right > maxX ? maxX : right);
    left = left < 0 ? 0 : (left > maxX ? maxX : left);
    table[line] = static_cast<std::uint16_t>(right | (left << 8));
    return right;
}

int Wiper::createHBlankCircle(std::uint16_t* table, int centreX, int centreY, int radius)
{
    // A rejected radius leaves the table untouched and returns 1; a drawn circle returns 0.
    if (radius == 0 || radius > 199) return 1;
    for (int line = 0; line < tableLines(); ++line)
        table[line] = 0xFFFF;
    // Midpoint circle: for each octant point, the span of its two lines.
    int x = radius, y = 0, err = 1 - radius;
    // Radius 3 visits (3, 0), (3, 1) and (2, 2). Line centreY + 3 is first written with half-width
    // 0, then with 1: while x stays the same, each later write is wider and replaces the earlier
    // one.
    while (x >= y) {
        createHBlankLine(table, centreX + x, centreX - x, centreY + y);
        createHBlankLine(table, centreX + x, centreX - x, centreY - y);
        createHBlankLine(table, centreX + y, centreX - y, centreY + x);
        createHBlankLine(table, centreX + y, centreX - y, centreY - x);
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
    return 0;
}

} // namespace dslib
