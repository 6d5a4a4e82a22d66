/*
 * For each parameter beat, runs the capture tool as a child process at 96×40 and 60 fps over a
 * short range from that beat, then decodes the PNG of the first frame at the beat. It then starts
 * a DirectorSession on the repository's project and shaders in a headless window of the same
 * height. The session renders that frame's schedule of set-up, warm-up and jump steps at the same
 * play positions. Every channel must match exactly, and the picture must not be all black.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"
#include "tests/capture/PngReader.h"
#include "tests/director/SourceFolder.h"
#include "tests/support/HeadlessGl.h"
#include "tools/capture/CaptureSession.h"
#include "tools/capture/FrameSchedule.h"
#include "tools/capture/FrameTiming.h"
#include "tools/director/DirectorSession.h"

namespace vantrel::director {
namespace {

constexpr int32_t Width = 96;
constexpr int32_t Height = 40;

// Reads in 64 KiB blocks. A missing file yields no bytes, which decodePng then rejects for lacking
// a signature.
std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// The director, started on the repository's own project and shaders, draws at a beat
// what vantrel-capture (the embedded production) draws there at the same size: the
// same frames from the start, the same warm-up and the same positions.
class DirectorEqualsCapture : public ::testing::TestWithParam<double> {};

TEST_P(DirectorEqualsCapture, FrameAtTheBeat) {
    const double beat = GetParam();
    const capture::FrameRate rate{60, 1};
    // The capture names its files by this frame number, so it selects which PNG to compare.
    const int64_t frame = capture::firstFrameAtBeat(beat, rate);

    test::SourceFolder folder;
    const std::string command = std::string(VANTREL_CAPTURE_TOOL) + " --size " + std::to_string(Width) + "x" +
                                std::to_string(Height) + " --fps 60 --from " + std::to_string(beat) + " --to " +
                                std::to_string(beat + 0.05) + " --out " + folder.file("frames") + " > " +
                                folder.file("log") + " 2>&1";
    // std::system returns 0 only when the tool exits successfully; the tool's combined output is
    // shown if it does not.
    ASSERT_EQ(std::system(command.c_str()), 0) << folder.read("log");
    char name[64];
    // The number is zero-padded to six digits, so frame 600 is read from frames/frame-000600.png.
    std::snprintf(name, sizeof name, "frames/frame-%06lld.png", static_cast<long long>(frame));
    capture::RgbImage captured;
    std::string error;
    ASSERT_TRUE(capture::test::decodePng(readFile(folder.file(name)), captured, error)) << name << ": " << error;

    const int32_t windowHeight = capture::CaptureSession::windowHeightFor(Height);
    ASSERT_TRUE(vantrel::test::useHeadlessGl(Width, windowHeight));
    // The window is cleared to opaque black before rendering, as in GoldenCaptureTest's capture.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DirectorSession session;
    const DirectorFiles files{VANTREL_SOURCE_DIR "/data/project/Production.vproj",
                              VANTREL_DIRECTOR_FIXTURES "/TwoNotes.song", VANTREL_SOURCE_DIR "/shaders", ""};
    ASSERT_TRUE(session.start(files, {Width, Height, windowHeight}, error)) << error;
    // On a jump, the graph's frame counter is set to the step's frame so the skipped frames do not
    // leave it behind. Each step's position comes from the same function the capture uses.
    for (const capture::ScheduledFrame& step : capture::scheduleFrames({frame})) {
        if (step.jump) session.graph().FrameCounter = static_cast<int32_t>(step.frame);
        session.renderFrame(capture::playPositionOfVideoFrame(step.frame, rate));
    }
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const std::vector<uint8_t> rgba = vantrel::test::readPixels(0, (windowHeight - Height) / 2, Width, Height);

    ASSERT_EQ(captured.width, Width);
    ASSERT_EQ(captured.height, Height);
    int differing = 0;
    int64_t sum = 0;
    for (int32_t y = 0; y < Height; ++y) {
        const uint8_t* row = rgba.data() + size_t(Height - 1 - y) * Width * 4;  // bottom row first
        for (int32_t x = 0; x < Width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int ours = row[x * 4 + c];
                sum += ours;
                const int theirs = captured.pixels[(size_t(y) * Width + x) * 3 + c];
                // All mismatches are counted, but only the first one is reported in detail.
                if (ours != theirs && differing++ == 0) {
                    ADD_FAILURE() << "first differing pixel x " << x << ", y " << y << ", channel " << "rgb"[c]
                                  << ": director " << ours << ", capture " << theirs;
                }
            }
        }
    }
    EXPECT_EQ(differing, 0);
    // The sum is 0 only when every channel of every pixel is 0.
    EXPECT_GT(sum, 0) << "a picture, not a black frame";
}

// The title over the slats in the intro; the chair in theme A.
INSTANTIATE_TEST_SUITE_P(Beats, DirectorEqualsCapture, ::testing::Values(10.0, 84.0));

}  // namespace
}  // namespace vantrel::director
