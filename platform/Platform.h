#pragma once
#include <cstdint>

#include "audio/AudioHost.h"
#include "gl/GlFunctionTable.h"

namespace vantrel {

// What one step of the message pump did.
enum class PumpResult {
    Empty,    // no message was waiting
    Handled,  // one message was taken and handled
    Quit,     // the quit message was taken: the main loop ends
};

// The services the shell and the music need from the operating system; the music's part
// is AudioHost. Backends: win32 (Windows), sdl (Linux with a display), headless (EGL,
// tests and offline tools).
class Platform : public AudioHost {
public:
    virtual ~Platform() = default;

    // A window of width x height with a current OpenGL context (4.3 or newer, compatibility
    // profile) whose framebuffer 0 is the window. False when no window could be made.
    virtual bool openWindow(int32_t width, int32_t height) = 0;
    // Shows the window once the OpenGL entry points are resolved.
    virtual void showWindow() = 0;
    virtual GlWindowSystem windowSystem() const = 0;
    // Address of an OpenGL or window-system entry point of the current context, or null.
    virtual GlProc procAddress(const char* name) = 0;
    // Shows `text` with `caption` and returns once the viewer has closed it (a message
    // box on Windows; a line on standard error on Linux, where a dialog would hold up a
    // script or a terminal).
    virtual void messageBox(const char* text, const char* caption) = 0;
    // Takes at most one pending window message and handles it.
    virtual PumpResult pumpOneMessage() = 0;
    virtual void swapBuffers() = 0;
    // Pixels of the window's framebuffer 0 now: other than the size asked of openWindow
    // when the display kept its mode or the window manager resized the window.
    virtual void drawableSize(int32_t& width, int32_t& height) = 0;

    // Ends the process at once with `exitCode`: 0 when the production ended (its end,
    // Escape, a signal, the window closed), non-zero after a start-up failure. (Test
    // doubles return; callers return right after it.)
    virtual void exitProcess(int exitCode) = 0;
    // False while the window is minimized or hidden: frames need not be drawn, the music
    // and the clock go on.
    virtual bool windowVisible() { return true; }
};

}  // namespace vantrel
