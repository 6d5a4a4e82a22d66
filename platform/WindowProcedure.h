#pragma once

namespace vantrel {

// Key code of Escape, the production's only input (the same value on Win32 and SDL).
constexpr int KeyEscape = 0x1B;

// The window messages the production reacts to.
enum class WindowMessage {
    KeyDown,
    Destroy,    // the window is closed
    Interrupt,  // the process was asked to end (SIGINT, SIGTERM)
    Other,
};

// What the window procedure does with a message.
enum class WindowResponse {
    PostQuit,     // post the quit message: the main loop ends normally
    ExitAtOnce,   // post the quit message and end the process at once, no clean-up
    Swallow,      // handled: return 0, nothing happens
    Default,      // leave it to the window system's default handling
};

// Escape and an interrupt post quit (the music stops, exit code 0); every other key is
// swallowed; destroying (closing) the window ends the process at once.
WindowResponse respondToWindowMessage(WindowMessage message, int key);

}  // namespace vantrel
