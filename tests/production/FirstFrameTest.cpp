#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gl/GlFunctionTable.h"
#include "shell/Production.h"
#include "shell/Startup.h"
#include "tests/support/HeadlessGl.h"
#include "tests/support/ScriptedPlatform.h"

namespace vantrel {
namespace {

// The production's stages as they are, noting for each frame its beat, whether the music
// had started when it was drawn, and what the window then shows: whether the loading
// bar's white middle is still there (the centre column, 0.05 above the middle in device
// coordinates) and the picture's brightest value.
class WatchedProduction final : public ProductionStages {
public:
    explicit WatchedProduction(test::ScriptedPlatform& platform) : platform_(platform) {}

    TickSource& song() override { return production_.song(); }
    void createGraphAndLoadProject(PlayClock& clock, const PictureSize& picture) override {
        clock_ = &clock;
        picture_ = picture;
        production_.createGraphAndLoadProject(clock, picture);
    }
    float endTime() const override { return production_.endTime(); }
    bool buildAllPrograms(Platform& platform, const std::function<void()>& present) override {
        return production_.buildAllPrograms(platform, present);
    }
    void setWindowFramebuffer(uint32_t framebuffer) override { production_.setWindowFramebuffer(framebuffer); }
    void renderFrame() override {
        beats.push_back(beatsAt(clock_->playPosition()));
        // The shell's pause before playback comes after the frames drawn before the music.
        musicStarted.push_back(platform_.count("sleep 300") > 0);
        production_.renderFrame();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const std::vector<uint8_t> pixels =
            test::readPixels(0, picture_.letterboxY(), picture_.renderWidth, picture_.renderHeight);
        uint8_t brightest = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (i % 4 != 3) brightest = std::max(brightest, pixels[i]);
        }
        brightestValue.push_back(brightest);
        const int32_t barRow = picture_.windowHeight / 2 + picture_.windowHeight / 40;
        const std::vector<uint8_t> bar = test::readPixels(picture_.renderWidth / 2, barRow, 1, 1);
        barShown.push_back(bar[0] == 255 && bar[1] == 255 && bar[2] == 255);
    }

    std::vector<double> beats;
    std::vector<bool> musicStarted;
    std::vector<int> brightestValue;
    std::vector<bool> barShown;

private:
    test::ScriptedPlatform& platform_;
    Production production_;
    PlayClock* clock_ = nullptr;
    PictureSize picture_;
};

// On this machine's driver (llvmpipe), which compiles programs at their first draw, and
// with the blue noise relaxed in the graph's first frame, the picture the viewer sees
// first is still drawn at beat 0, before the music starts, and the loading bar is gone.
TEST(FirstFrame, ThePictureShownFirstIsDrawnAtBeatZeroBeforeTheMusicStarts) {
    test::ScriptedPlatform platform;
    // Escape waits from the start: the loop takes it first, so only the frames drawn
    // before the music are drawn at all.
    platform.messages.push_back({WindowMessage::KeyDown, KeyEscape});
    WatchedProduction stages(platform);
    const PictureSize small{96, 40, 54};
    EXPECT_EQ(runProduction(platform, stages, small), 0);

    ASSERT_EQ(stages.beats.size(), 2u);
    // LatencyOffset, 3528 frames, is 0.156 beats: the position before playback.
    const double startBeat = 3528.0 / 22615.384615384613;
    for (size_t frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_NEAR(stages.beats[frame], startBeat, 1e-6);
        EXPECT_FALSE(stages.musicStarted[frame]);
    }
    EXPECT_TRUE(stages.barShown[0]) << "the graph's first frame draws nothing into the window";
    EXPECT_FALSE(stages.barShown[1]) << "the second one replaces the loading bar with the picture";
    EXPECT_GT(stages.brightestValue[1], 0) << "a picture was drawn";
    EXPECT_LT(stages.brightestValue[1], 128) << "dim: the fade-in has just begun";
}

}  // namespace
}  // namespace vantrel
