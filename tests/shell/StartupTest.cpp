#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "shell/Startup.h"
#include "tests/support/ScriptedPlatform.h"

namespace vantrel {
namespace {

// Stages that note each call into the platform's log.
class NotingStages final : public ProductionStages {
public:
    NotingStages(test::ScriptedPlatform& platform, float endTime) : platform_(platform), endTime_(endTime) {}
    TickSource& song() override { return silence_; }
    void createGraphAndLoadProject(PlayClock& clock, const PictureSize& picture) override {
        clock_ = &clock;
        picture_ = picture;
        platform_.note("createGraphAndLoadProject");
    }
    float endTime() const override { return endTime_; }
    bool buildAllPrograms(Platform&, const std::function<void()>&) override {
        platform_.note("buildAllPrograms");
        return programsBuild;
    }
    void renderFrame() override {
        platform_.note("renderFrame");
        positions.push_back(clock_->playPosition());
        GLint bound = -1;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        framebuffersDrawn.push_back(bound);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    PlayClock* clock_ = nullptr;
    PictureSize picture_{0, 0, 0};
    bool programsBuild = true;
    std::vector<uint32_t> positions;          // the play position as each frame was drawn
    std::vector<GLint> framebuffersDrawn;     // the draw framebuffer bound as each frame was drawn
    void setWindowFramebuffer(uint32_t framebuffer) override {
        platform_.note("setWindowFramebuffer " + std::to_string(framebuffer));
    }

private:
    test::ScriptedPlatform& platform_;
    float endTime_;
    SilentTickSource silence_;
};

constexpr PictureSize TestSizes{64, 27, 36};

// The log with repeated frames folded: "renderFrame", "swap" pairs become "frames".
std::vector<std::string> folded(std::vector<std::string> log) {
    std::vector<std::string> out;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i] == "renderFrame" && i + 1 < log.size() && log[i + 1] == "swap") {
            if (out.empty() || out.back() != "frames") out.push_back("frames");
            ++i;
            continue;
        }
        out.push_back(log[i]);
    }
    return out;
}

TEST(Startup, RunsEveryStageInOrderThenPlaysUntilEndTimeAndStopsTheMusic) {
    test::ScriptedPlatform platform;
    // The device plays 1024 frames per pump: the clock advances once playback started.
    platform.beforePump = [&] { platform.sound.advance(1024); };
    NotingStages stages(platform, 1.0f);  // one beat = 22,615 frames, within the primed buffers
    EXPECT_EQ(runProduction(platform, stages, TestSizes), 0);

    EXPECT_EQ(stages.picture_.renderWidth, 64);
    EXPECT_EQ(stages.picture_.renderHeight, 27);
    EXPECT_EQ(stages.picture_.windowHeight, 36);
    const std::vector<std::string> expected = {
        "openWindow 64x36", "showWindow", "swap",   "createGraphAndLoadProject", "buildAllPrograms", "startThread",
        "renderFrame",      "renderFrame", "sleep 300", "swap", "frames",                "joinThread 10000"};
    EXPECT_EQ(folded(platform.log()), expected);
    // Two frames are drawn before playback, at the start position, the second shown when
    // the music starts; then the clock started at 3528 and needed (22,615 - 3528) / 1024
    // -> 19 pumps to reach one beat.
    EXPECT_EQ(platform.count("renderFrame"), 2 + 19);
    ASSERT_GE(stages.positions.size(), 2u);
    EXPECT_EQ(stages.positions[0], 3528u) << "drawn before playback started";
    EXPECT_EQ(stages.positions[1], 3528u) << "the first picture shows beat 0";
    EXPECT_FALSE(platform.sound.isOpen()) << "the music was stopped and the device closed";
    ASSERT_NE(stages.clock_, nullptr);
    // At the picture's own window size the graph draws into the window itself.
    EXPECT_EQ(stages.picture_.windowFramebuffer, 0u);
    for (GLint bound : stages.framebuffersDrawn) EXPECT_EQ(bound, 0);
}

TEST(Startup, ADisplayThatKeptItsModeShowsThePictureLetterboxed) {
    test::ScriptedPlatform platform;
    // The 64 x 36 picture window in a 100 x 100 window: 100 wide, 100 * 36 / 64 = 56.25
    // -> 56 high, from row (100 - 56) / 2 = 22 to row 77; black rows 0..21 and 78..99.
    platform.drawableWidth = 100;
    platform.drawableHeight = 100;
    platform.beforePump = [&] { platform.sound.advance(1024); };
    NotingStages stages(platform, 1.0f);
    EXPECT_EQ(runProduction(platform, stages, TestSizes), 0);

    EXPECT_NE(stages.picture_.windowFramebuffer, 0u) << "the graph was given an offscreen window";
    ASSERT_FALSE(stages.framebuffersDrawn.empty());
    for (GLint bound : stages.framebuffersDrawn) EXPECT_EQ(bound, static_cast<GLint>(stages.picture_.windowFramebuffer));
    EXPECT_EQ(platform.count("setWindowFramebuffer " + std::to_string(stages.picture_.windowFramebuffer)), 0)
        << "the window kept its size: the graph was told once, at its creation";
    // Each frame clears the whole picture window green; the last one is in the window.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    struct Probe {
        int32_t x, y;
        bool green;
    };
    const Probe probes[] = {{50, 0, false},  {50, 21, false}, {0, 22, true},   {50, 50, true},
                            {99, 77, true},  {50, 78, false}, {50, 99, false}, {99, 50, true}};
    for (const Probe& p : probes) {
        uint8_t pixel[4] = {9, 9, 9, 9};
        glReadPixels(p.x, p.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], 0) << p.x << "," << p.y;
        EXPECT_EQ(pixel[1], p.green ? 255 : 0) << p.x << "," << p.y;
        EXPECT_EQ(pixel[2], 0) << p.x << "," << p.y;
    }
}

TEST(Startup, EndTimeNotAboveTheStartEndsBeforeTheFirstFrameAndStillStopsTheMusic) {
    const float rows[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    for (float endTime : rows) {
        SCOPED_TRACE(endTime);
        test::ScriptedPlatform platform;
        NotingStages stages(platform, endTime);
        EXPECT_EQ(runProduction(platform, stages, TestSizes), 0);
        EXPECT_EQ(platform.count("renderFrame"), 0);
        EXPECT_EQ(platform.count("joinThread 10000"), 1);
        EXPECT_FALSE(platform.sound.isOpen());
    }
}

TEST(Startup, EscapeEndsNormallyWhileClosingTheWindowExitsAtOnce) {
    struct Row {
        std::vector<std::pair<WindowMessage, int>> messages;
        bool musicStopped;
        int exits;
        const char* why;
    };
    const Row rows[] = {
        {{{WindowMessage::KeyDown, 'x'}, {WindowMessage::KeyDown, KeyEscape}}, true, 0, "Escape: music stopped"},
        {{{WindowMessage::Interrupt, 0}}, true, 0, "SIGINT or SIGTERM: as Escape"},
        {{{WindowMessage::Destroy, 0}}, false, 1, "close: the process ends inside the window procedure"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        test::ScriptedPlatform platform;
        platform.messages.assign(row.messages.begin(), row.messages.end());
        NotingStages stages(platform, 273.0f);
        runProduction(platform, stages, TestSizes);
        std::vector<std::string> log = platform.log();
        auto exit = std::find(log.begin(), log.end(), "exit 0");
        auto join = std::find(log.begin(), log.end(), "joinThread 10000");
        EXPECT_EQ(platform.count("exit 0"), row.exits);
        if (row.musicStopped) {
            EXPECT_NE(join, log.end());
        } else {
            EXPECT_LT(exit, join) << "nothing is stopped before the exit";
        }
        EXPECT_EQ(platform.count("renderFrame"), 2) << "only the frames before the music: messages were "
                                                        "pending on every iteration";
    }
}

TEST(Startup, AFailingStartUpStepEndsBeforeTheMusicWithAFailure) {
    struct Row {
        void (*breakIt)(test::ScriptedPlatform& platform, NotingStages& stages);
        std::vector<std::string> log;
        const char* why;
    };
    const Row rows[] = {
        {[](test::ScriptedPlatform& platform, NotingStages&) { platform.missingEntryPoint = "glDebugMessageInsertARB"; },
         {"openWindow 64x36", "messageBox glDebugMessageInsertARB: OpenGL function pointer unavailable."},
         "a missing entry point is named and ends everything before anything else"},
        {[](test::ScriptedPlatform&, NotingStages& stages) { stages.programsBuild = false; },
         {"openWindow 64x36", "showWindow", "swap", "createGraphAndLoadProject", "buildAllPrograms"},
         "a program that does not build: no music, no frame"},
        {[](test::ScriptedPlatform& platform, NotingStages&) { platform.windowOpens = false; },
         {"openWindow 64x36"},
         "no window"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        test::ScriptedPlatform platform;
        NotingStages stages(platform, 273.0f);
        row.breakIt(platform, stages);
        EXPECT_EQ(runProduction(platform, stages, TestSizes), 1) << "a start-up failure";
        EXPECT_EQ(platform.log(), row.log);
    }
}

// Without a sound device the production plays on the steady clock and ends by itself; a
// hidden window draws nothing while the clock goes on, and its next frame is at the
// clock's beat. Each pump advances the fake clock by 100 ms (4410 frames).
TEST(Startup, WithoutSoundThePictureRunsOnRealTimeToItsEndAndAHiddenWindowResumesAtTheClocksBeat) {
    struct Row {
        int hiddenFrom, hiddenTo;  // pumps (counted from 1) during which the window is hidden
        std::vector<uint32_t> positions;
        const char* why;
    };
    // End time 3 beats = 67,846.15 frames. Iteration k reads 3528 + (k - 1) x 4410 before its
    // pump and goes on while that is below the end: k = 1..15. Its frame, drawn after the
    // pump, reads 3528 + k x 4410.
    auto at = [](int k) { return uint32_t(3528 + k * 4410); };
    const Row rows[] = {
        {0, -1, {3528, 3528, at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10), at(11), at(12),
                 at(13), at(14), at(15)},
         "always visible: two frames before playback, then one per pump"},
        {3, 6, {3528, 3528, at(1), at(2), at(7), at(8), at(9), at(10), at(11), at(12), at(13), at(14), at(15)},
         "hidden for pumps 3..6: no frames, and the next one is 400 ms later on the clock"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        test::ScriptedPlatform platform(/*soundAvailable=*/false);
        platform.fakeMicroseconds = 5'000'000;
        int pumps = 0;
        platform.beforePump = [&] {
            ++pumps;
            platform.fakeMicroseconds += 100'000;
            platform.visible = !(pumps >= row.hiddenFrom && pumps <= row.hiddenTo);
        };
        NotingStages stages(platform, 3.0f);
        EXPECT_EQ(runProduction(platform, stages, TestSizes), 0);
        EXPECT_EQ(stages.positions, row.positions);
        EXPECT_EQ(pumps, 15) << "ended by itself at the end time";
        EXPECT_EQ(platform.count("joinThread 10000"), 1) << "the music was stopped";
    }
}

}  // namespace
}  // namespace vantrel
