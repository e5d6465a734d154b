#pragma once
// The 2-D graphics service: owns the OpenGL ES 1.1 context the title draws
// with, clears and presents its frames. Headless it renders into an EGL
// pbuffer on a surfaceless display; with a window (when built with window
// support and asked for) into an SDL2 window. The context is made current on
// the thread that calls init, and the title draws with GL directly between
// clearBuffer and swapBuffer.

#include <cstdint>
#include <string>
#include <vector>

#include "app/PlatformTypes.h"

class CGraphics2D {
public:
    static CGraphics2D* Instance();

    // size is the frame size in 16.16 fixed point; colour the clear colour.
    // On a device screen (SetScreen) the frame is that whole screen instead,
    // whatever size is asked. The last two arguments are accepted and
    // ignored. Answers false (and prints why) when no context could be made.
    // A second init re-creates the context at the new size.
    bool init(const tVect2& size, const tColor& colour, int arg3, int arg4);
    // Clears colour and depth to the init colour.
    void clearBuffer();
    // Presents the frame and, when a capture is pending, writes it as PNG.
    void swapBuffer();
    // Releases the context and the surface (or window).
    void cleanup();

    // Host side.
    bool IsReady() const;
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Use an SDL window instead of a pbuffer at the next init (only when
    // built with window support; otherwise init stays headless).
    void SetWindowed(bool windowed) { m_wantWindow = windowed; }
    // The host's device screen, as its display reports it. The device's
    // service draws into the screen itself, so a title that asks for the
    // handheld's 320x240 on a wider screen still owns (and draws) all of it.
    // 0x0 (the default) leaves the frame at the asked size.
    void SetScreen(int width, int height)
    {
        m_screenWidth = width;
        m_screenHeight = height;
    }
    bool IsWindowed() const;
    // The next swapBuffer writes its frame to this PNG file.
    void RequestCapture(const std::string& pngPath) { m_capturePath = pngPath; }
    bool IsCapturePending() const { return !m_capturePath.empty(); }
    // Reads the current frame as tightly packed RGBA rows, top row first.
    bool ReadPixels(std::vector<std::uint8_t>& rgba) const;
    // Frames presented since init.
    std::uint64_t GetSwapCount() const { return m_swaps; }
    // Makes the context current again on this thread.
    bool MakeCurrent();

    struct Impl;

private:
    CGraphics2D() = default;
    Impl* m_impl = nullptr;
    int m_width = 0;
    int m_height = 0;
    tColor m_colour{255, 255, 255, 255};
    bool m_wantWindow = false;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    std::string m_capturePath;
    // The captured frame's pixels, kept from one capture to the next: a
    // frame-sized block taken and freed per picture, between the title's own
    // allocations, left the heap's pool growing with free holes over a long
    // run of screenshots.
    std::vector<std::uint8_t> m_capturePixels;
    std::uint64_t m_swaps = 0;
};

// Writes tightly packed RGBA rows (top row first) as an 8-bit RGBA PNG file,
// replacing the file only when the whole picture was written (without waiting
// for the disk: a power cut may lose the new picture).
bool WritePNG(const std::string& path, int width, int height, const std::uint8_t* rgba);
