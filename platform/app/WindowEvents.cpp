/*
 * Drains SDL's event queue and hands the input on to the host as touches and button states, while
 * close, minimise and restore go back to the caller in the returned requests. The held buttons,
 * the pen state and the scale live between calls, so a drag or a held key may span several pumps.
 * Builds without GLYPHMILL_WINDOW get stubs that report no support and no requests.
 */
#include "app/WindowEvents.h"

#include "app/PlatformHost.h"
#include "devices/HalvexTypes.h"

#ifdef GLYPHMILL_WINDOW
#include "app/SdlLibrary.h"
#endif

namespace platform {

#ifdef GLYPHMILL_WINDOW

namespace {

// The buttons held now, kept as a set of bits because SetButtons is given the whole set and not
// the single change.
U32 s_buttons = 0;
bool s_penDown = false;
int s_scale = 1;

U32 buttonOf(SDL_Keycode key)
{
    switch (key) {
    case SDLK_UP: return Corvane::Halvex::kButtonUp;
    case SDLK_DOWN: return Corvane::Halvex::kButtonDown;
    case SDLK_RIGHT: return Corvane::Halvex::kButtonRight;
    case SDLK_LEFT: return Corvane::Halvex::kButtonLeft;
    case SDLK_z:
    case SDLK_RETURN: return Corvane::Halvex::kButtonA;
    case SDLK_x:
    case SDLK_BACKSPACE: return Corvane::Halvex::kButtonB;
    case SDLK_q: return Corvane::Halvex::kButtonLeftShoulder;
    case SDLK_w: return Corvane::Halvex::kButtonRightShoulder;
    case SDLK_ESCAPE:
    case SDLK_h: return Corvane::Halvex::kButtonHome;
    case SDLK_SLASH:
    case SDLK_F1: return Corvane::Halvex::kButtonHint;
    case SDLK_SPACE: return Corvane::Halvex::kButtonExtra;
    default: return 0;
    }
}

} // namespace

bool HasWindowSupport()
{
    return true;
}

void SetWindowScale(int scale)
{
    // Never below 1, as touch positions are divided by it: at scale 3, a click at x 100 becomes
    // 33.
    s_scale = scale > 0 ? scale : 1;
}

WindowRequests PumpWindowEvents()
{
    WindowRequests r;
    if (!LoadSdl() || !Sdl().WasInit(SDL_INIT_VIDEO)) return r;
    SDL_Event e;
    while (Sdl().PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: r.closed = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                // Within one pump the later event wins: a minimise followed by a restore reports
                // resume alone.
                r.suspend = true;
                r.resume = false;
            } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                r.resume = true;
                r.suspend = false;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                s_penDown = true;
                PostTouch(true, e.button.x / s_scale, e.button.y / s_scale);
            }
            break;
        case SDL_MOUSEMOTION:
            if (s_penDown) PostTouch(true, e.motion.x / s_scale, e.motion.y / s_scale);
            break;
        case SDL_MOUSEBUTTONUP:
            // A release with no press seen before it posts nothing, so touch-ups stay paired with
            // touch-downs.
            if (e.button.button == SDL_BUTTON_LEFT && s_penDown) {
                s_penDown = false;
                PostTouch(false, e.button.x / s_scale, e.button.y / s_scale);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            U32 bit = buttonOf(e.key.keysym.sym);
            // Unmapped keys give 0 and leave the set unposted.
            if (!bit) break;
            s_buttons = e.type == SDL_KEYDOWN ? (s_buttons | bit) : (s_buttons & ~bit);
            SetButtons(s_buttons);
            break;
        }
        default: break;
        }
    }
    return r;
}

#else

bool HasWindowSupport()
{
    return false;
}
WindowRequests PumpWindowEvents()
{
    return WindowRequests();
}
void SetWindowScale(int)
{}

#endif

} // namespace platform
