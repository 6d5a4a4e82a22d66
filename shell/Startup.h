#pragma once
#include <cstdint>
#include <functional>

#include "audio/TickSource.h"
#include "base/PlayClock.h"
#include "graph/PictureSize.h"
#include "platform/Platform.h"

namespace vantrel {

// What the other subsystems bring to start-up, called in this order.
class ProductionStages {
public:
    virtual ~ProductionStages() = default;
    // The music the audio output renders; its set-up runs inside startMusic.
    virtual TickSource& song() = 0;
    // Creates the empty DemoGraph of `picture`'s size and loads the embedded project into
    // it; the graph's beat clocks read `clock`.
    virtual void createGraphAndLoadProject(PlayClock& clock, const PictureSize& picture) = 0;
    // EndTime of the loaded project, in beats.
    virtual float endTime() const = 0;
    // Compiles and links the GPU programs, presenting the loading bar with `present` after
    // each. False when one did not compile or link (after reporting it through `platform`):
    // start-up stops there.
    virtual bool buildAllPrograms(Platform& platform, const std::function<void()>& present) = 0;
    // Draws one frame at the current play position into the window's framebuffer.
    virtual void renderFrame() = 0;
    // The framebuffer that stands for the window from the next frame on (0: the window).
    virtual void setWindowFramebuffer(uint32_t framebuffer) = 0;
};

// How long the shell waits after startMusic before it starts playback: the audio thread
// opens, primes and pauses the device meanwhile.
constexpr uint32_t MusicStartPauseMs = 300;

// Frames drawn at the start position before the music starts: the first does the
// one-time work (the driver's compiles at first draw, the blue noise), the second puts
// the picture of beat 0 in the window.
constexpr int FramesBeforeMusic = 2;

// Exit codes of the production.
constexpr int ExitNormal = 0;         // played to its end, Escape, a signal, or the window closed
constexpr int ExitStartupFailed = 1;  // no window, OpenGL too old or incomplete, a program that does not build

// Start-up, main loop and music stop. Returns the exit code for the process once it
// should end; a failure at start-up has been reported (message box or standard error)
// and ends it before the music starts.
int runProduction(Platform& platform, ProductionStages& stages, const PictureSize& picture);

}  // namespace vantrel
