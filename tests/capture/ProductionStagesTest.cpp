/*
 * Exercises two stages of Production. The first renders the embedded song to a buffer that is not
 * silent, even though the sample bank path does not exist. The second creates the graph with a
 * supplied clock and picture size, checks the end time, builds the programs and shows that each
 * renderFrame call advances the graph by one frame. The graph stage needs a headless GL context
 * before the graph is created.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/AudioOutput.h"
#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"
#include "shell/Production.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

class FixedClock final : public PlayClock {
public:
    uint32_t position = LatencyOffset;
    uint32_t playPosition() override { return position; }
};

TEST(ProductionStages, EmbeddedSongIsHeardWithoutASampleBank) {
    Production production;
    // This path does not exist, so the song runs without a sample bank.
    production.productionSong().setSampleBankFile("/nonexistent/gm.dls");
    AudioOutput output(production.song());
    output.prepareSong();
    ASSERT_NE(output.songBuffer(), nullptr);
    // 6.3 s: the song's opening chords, from beat 0.
    while (output.renderPosition() < 278'528) output.renderChunk(2048);

    EXPECT_FALSE(production.productionSong().sampleBankLoaded()) << "a missing bank is not an error";
    EXPECT_TRUE(production.productionSong().synthesizer().patchBankAccepted());
    double peak = 0, energy = 0;
    const double* song = output.songBuffer();
    // The buffer holds two values per rendered frame, so 278,528 frames span twice that many
    // entries.
    for (int32_t i = 0; i < 278'528 * 2; ++i) {
        peak = std::max(peak, std::fabs(song[i]));
        energy += song[i] * song[i];
    }
    const double rms = std::sqrt(energy / (278'528 * 2));
    // A peak above 0.05 and a nonzero RMS show that the rendered audio is not silence.
    EXPECT_GT(peak, 0.05) << "the song buffer is not silent";
    EXPECT_GT(rms, 0.001);
}

TEST(ProductionStages, GraphReadsTheGivenClockAndEndsAtTheProjectsEndTime) {
    ASSERT_TRUE(test::useHeadlessGl(64, 38));
    FixedClock clock;
    Production production;
    // The checks below show that the first size field becomes renderWidth and the third becomes
    // windowHeight.
    production.createGraphAndLoadProject(clock, PictureSize{64, 28, 38});
    ASSERT_NE(production.graph(), nullptr);
    EXPECT_EQ(production.graph()->playClock, &clock);
    EXPECT_EQ(production.graph()->picture.renderWidth, 64) << "the graph has the picture size it was given";
    EXPECT_EQ(production.graph()->picture.windowHeight, 38);
    EXPECT_FLOAT_EQ(production.endTime(), 273.0f) << "140 s at 117 beats per minute";
    EXPECT_GT(production.graph()->nodeCount(), 0);

    ASSERT_TRUE(production.buildAllPrograms(test::headlessPlatform())) << production.programFailure();
    for (int frame = 0; frame < 3; ++frame) {
        clock.position += 735;  // 1/60 s
        production.renderFrame();
    }
    // Three calls give a counter of 3, which also means the counter starts from 0 after loading.
    EXPECT_EQ(production.graph()->FrameCounter, 3) << "each renderFrame is one graph frame";
}

}  // namespace
}  // namespace vantrel
