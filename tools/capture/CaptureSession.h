#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/PlayClock.h"
#include "platform/headless/HeadlessPlatform.h"
#include "shell/Production.h"
#include "tools/capture/FrameTiming.h"
#include "tools/capture/PngFile.h"

namespace vantrel::capture {

// The play position the graph sees: set by the capture before each frame, so a frame's
// song time does not depend on how long rendering takes.
class CaptureClock final : public PlayClock {
public:
    uint32_t position = LatencyOffset;
    uint32_t playPosition() override { return position; }
};

struct CaptureSettings {
    int32_t width = 1920;  // RenderWidth
    int32_t height = 810;  // RenderHeight
    FrameRate rate;
    std::string sampleBankFile;  // empty: the production's own
};

// The production's start-up and frames on the headless backend: the same stages, embedded
// project and song, and renderFrame as the live production, driven by a virtual clock.
class CaptureSession {
public:
    // Picture size, window, OpenGL entry points, graph and project, GPU programs. False
    // with the reason when there is no usable EGL/OpenGL.
    bool start(const CaptureSettings& settings, std::string& error);

    // The project's end, in beats (after start).
    float endTime() const { return production_.endTime(); }
    // The window height the picture is letterboxed into: the production's 1080 for 810.
    static int32_t windowHeightFor(int32_t renderHeight);
    // The production's graph (after start), for tools that change what it draws.
    DemoGraph& graph() { return *production_.graph(); }

    // Renders video frame `frame` with FrameCounter equal to it; `jump` first sets
    // FrameCounter there (otherwise it must already be there).
    void renderFrame(int64_t frame, bool jump);
    // The picture area of the window after the last frame, rows top-down: RGBA for the
    // video encoder and RGB for pictures.
    void readPicture(std::vector<uint8_t>& rgba, RgbImage& rgb);

    // The song's frames [from, to) as interleaved stereo doubles, rendered from the start
    // through the audio output's chunk renderer. False when the patch bank is refused or
    // the song buffer could not be allocated.
    bool renderSong(int64_t from, int64_t to, std::vector<double>& samples, std::string& error);
    // Whether set-up found the General MIDI bank, and where it looked.
    bool sampleBankLoaded() const { return production_.productionSong().sampleBankLoaded(); }
    const std::string& sampleBankFile() const { return production_.productionSong().sampleBankFile(); }

private:
    CaptureSettings settings_;
    HeadlessPlatform platform_;
    Production production_;  // its graph lives until the process ends
    CaptureClock clock_;
    int32_t windowHeight_ = 0;
};

}  // namespace vantrel::capture
