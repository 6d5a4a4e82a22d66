/*
 * Renders the first three beats of a small golden project headlessly at 64×28, stepping a fixed
 * clock to each 30 fps frame's play position. The frames are stacked top to bottom in one RGB
 * strip, which is compared channel by channel with a committed PNG, allowing a difference of at
 * most 1 per channel. The order matters: parse the project, open the window at the capture's
 * height, size the graph, attach the clock, clear the window, build the programs, then render. In
 * golden-update mode the test rewrites the PNG and then fails on purpose.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/PlayClock.h"
#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"
#include "render/ShaderProgramTable.h"
#include "tests/capture/PngReader.h"
#include "tests/support/Golden.h"
#include "tests/support/HeadlessGl.h"
#include "tools/capture/CaptureSession.h"
#include "tools/capture/FrameTiming.h"
#include "tools/capture/PngFile.h"
#include "tools/project/ProjectSource.h"

namespace vantrel::capture {
namespace {

constexpr int32_t Width = 64;
constexpr int32_t Height = 28;
constexpr int Tolerance = 1;  // 1/255 per channel
// VANTREL_GOLDEN_DIR must expand to a string literal, because it is joined to the file name by
// literal concatenation.
const std::string GoldenProject = VANTREL_GOLDEN_DIR "/ThreeBeats.vproj";
const std::string GoldenPicture = VANTREL_GOLDEN_DIR "/ThreeBeats-64x28.png";

// Reports whatever position the test last stored. It starts at LatencyOffset, the position that
// frame 0 has.
class FixedClock final : public PlayClock {
public:
    uint32_t position = LatencyOffset;
    uint32_t playPosition() override { return position; }
};

// The project's three beats at 30 frames/s, as the capture times them, one frame under
// another.
RgbImage captureThreeBeats(bool& ok) {
    // ok is cleared first so that every early return signals failure; those returns hand back an
    // empty strip.
    ok = false;
    RgbImage strip;
    const std::vector<uint8_t> bytes = vantrel::test::readGoldenFile(GoldenProject);
    ProjectDocument project;
    std::vector<std::string> errors;
    // Each parse error becomes its own nonfatal failure before the function gives up.
    if (!parseProjectSource(std::string(bytes.begin(), bytes.end()), project, errors)) {
        for (const std::string& e : errors) ADD_FAILURE() << GoldenProject << ": " << e;
        return strip;
    }
    // The picture sits vertically centred in this taller window and is read back from row
    // (windowHeight − Height) / 2.
    const int32_t windowHeight = CaptureSession::windowHeightFor(Height);
    if (!vantrel::test::useHeadlessGl(Width, windowHeight)) return strip;
    DemoGraph& graph = *project.graph;
    graph.setPictureSize(Width, Height, windowHeight);
    FixedClock clock;
    // The graph keeps a pointer to this local clock. Both live only until the function returns.
    graph.playClock = &clock;
    // A fresh window holds anything; the capture clears it before the loading bar, and the
    // graph's first frame draws nothing (every node was last evaluated "at frame 0").
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ProgramBuildFailure failure;
    // The callback passed here does nothing; a build failure reports the failing program and its
    // log.
    if (!buildAllPrograms(graph, [] {}, failure)) {
        ADD_FAILURE() << "program " << failure.program << " does not build: " << failure.log;
        return strip;
    }

    const FrameRate rate{30, 1};
    // This is the count of frames before beat 3, so the strip holds exactly the frames the capture
    // would write for beats 0 to 3.
    const int64_t frames = firstFrameAtBeat(3.0, rate);
    strip.width = Width;
    strip.height = Height * static_cast<int32_t>(frames);
    // Three bytes per pixel, with no alpha channel.
    strip.pixels.resize(size_t(strip.width) * strip.height * 3);
    for (int64_t k = 0; k < frames; ++k) {
        // The clock must be set before renderFrame, because the graph reads the position through
        // it while drawing.
        clock.position = playPositionOfVideoFrame(k, rate);
        graph.renderFrame();
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        const std::vector<uint8_t> rgba = vantrel::test::readPixels(0, (windowHeight - Height) / 2, Width, Height);
        for (int32_t y = 0; y < Height; ++y) {
            const uint8_t* row = rgba.data() + size_t(Height - 1 - y) * Width * 4;  // bottom row first
            // Frame k fills strip rows k × Height to k × Height + Height − 1, and the alpha byte
            // of each RGBA pixel is dropped.
            uint8_t* out = strip.pixels.data() + (size_t(k) * Height + y) * Width * 3;
            for (int32_t x = 0; x < Width; ++x) {
                for (int c = 0; c < 3; ++c) out[x * 3 + c] = row[x * 4 + c];
            }
        }
    }
    ok = true;
    return strip;
}

TEST(GoldenCapture, ThreeBeatsOfTheTestProjectMatchTheCommittedFrames) {
    bool ok = false;
    const RgbImage captured = captureThreeBeats(ok);
    ASSERT_TRUE(ok);
    // Frame k shows position 1470 k + 3528 (the latency offset): beat 3 is 67,846 frames,
    // so frames 0..43 lie before it.
    ASSERT_EQ(captured.height, Height * 44) << "three beats at 30 frames/s";

    // Rewriting the file and then failing means an update run can never pass unnoticed.
    if (vantrel::test::updatingGoldens()) {
        ASSERT_TRUE(vantrel::test::writeGoldenFile(GoldenPicture, encodePng(captured)));
        FAIL() << "VANTREL_UPDATE_GOLDENS=1: rewrote " << GoldenPicture << "; look at it and commit it";
    }

    RgbImage golden;
    std::string error;
    ASSERT_TRUE(test::decodePng(vantrel::test::readGoldenFile(GoldenPicture), golden, error))
        << GoldenPicture << ": " << error << " (VANTREL_UPDATE_GOLDENS=1 writes it)";
    ASSERT_EQ(golden.width, captured.width);
    ASSERT_EQ(golden.height, captured.height);
    // Only the first channel outside the tolerance is reported. For example, i = 3 × (64 × 30 + 5)
    // + 1 is pixel 1925, strip row 30, which is frame 1, y 2, x 5, channel g.
    for (size_t i = 0; i < captured.pixels.size(); ++i) {
        if (std::abs(int(captured.pixels[i]) - int(golden.pixels[i])) > Tolerance) {
            const size_t pixel = i / 3;
            const size_t y = pixel / Width;
            FAIL() << "first differing pixel: frame " << y / Height << ", x " << pixel % Width << ", y " << y % Height
                   << ", channel " << "rgb"[i % 3] << ": captured " << int(captured.pixels[i]) << ", golden "
                   << int(golden.pixels[i]) << ", tolerance " << Tolerance << "/255";
        }
    }
}

}  // namespace
}  // namespace vantrel::capture
