// What the piece promises its viewer, checked on the embedded timeline: cuts on bar
// lines, every scene chain on screen for at least two bars, cameras that move smoothly
// and never stand still for more than a bar, readable captions, a look per section with a
// fade in and out; and, on the real driver at a tiny size, one frame per beat with no
// broken pixel before the grading and no black frame between the fades.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "graph/AnimationNode.h"
#include "render/CaptionFont.h"
#include "render/CaptionNode.h"
#include "graph/PictureSize.h"
#include "shell/Production.h"
#include "tests/production/ProductionFixture.h"
#include "tests/support/HeadlessGl.h"

namespace vantrel {
namespace {

using test::CpuProduction;
namespace n = test::nodes;

// The piece is sampled up to but not including beat 273, and the shots must reach at least this
// far.
constexpr double End = 273;
constexpr double BeatsPerBar = 4;
// A sixteenth is exact in binary, so repeatedly adding it to t stays exact up to 273. That is why
// the fmod(t, BeatsPerBar) == 0 checks land on bar lines exactly.
constexpr double Step = 1.0 / 16;  // samples per beat: 16, about 32 ms apart

// Where the grading fades in and out (node 104's gain keys).
constexpr double FadeInEnd = 8, FadeOutStart = 262, FadeOutEnd = 272;

// A beat interval, start included and end excluded.
struct Shot {
    double start, end;
};

// The shots are node 81's clips: one per shot, laid end to end.
std::vector<Shot> shotsOf(const CpuProduction& p) {
    // The clips are read in their stored order, and each shot ends at start + length. The first
    // test relies on that order when it checks that each shot starts where the one before ended.
    const auto& timeline = static_cast<const AnimationNode&>(p.node(n::Timeline));
    std::vector<Shot> shots;
    for (int32_t c = 0; c < timeline.clips.size(); ++c) {
        shots.push_back({timeline.clips[c].start, timeline.clips[c].start + timeline.clips[c].length});
    }
    return shots;
}

struct View {
    std::array<float, 3> position, direction;
};

float distance(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}
// The dot product is divided by both lengths, so the directions need not be unit vectors. The
// clamp keeps rounding just outside [-1, 1] from reaching acos, and 57.29578 converts radians to
// degrees.
float angleDegrees(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    const float la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    const float c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * 57.29578f;
}

// The cameras on screen now: the timeline's camera, or each window's for the split chains.
std::vector<View> viewsOnScreen(const CpuProduction& p) {
    // Chain 4 reads three cameras from TripleCameras and chain 6 reads two from PairCameras. Every
    // other chain reads the single Camera node.
    const int32_t chain = p.node(n::SceneIndex).outputInt(0);
    int32_t source = n::Camera, count = 1;
    if (chain == 4) source = n::TripleCameras, count = 3;
    if (chain == 6) source = n::PairCameras, count = 2;
    std::vector<View> views;
    for (int32_t k = 0; k < count; ++k) {
        const Node& s = p.node(source);
        // Each camera takes a block of ten outputs: 0-2 are the position and 3-5 the direction.
        // For example, camera k = 2 reads outputs 20 to 25.
        views.push_back({{s.outputFloat(10 * k), s.outputFloat(10 * k + 1), s.outputFloat(10 * k + 2)},
                         {s.outputFloat(10 * k + 3), s.outputFloat(10 * k + 4), s.outputFloat(10 * k + 5)}});
    }
    return views;
}

// Shots must start at 0, reach End, begin on multiples of 4 beats and abut. Sampling then checks
// that the chosen chain changes only on bar lines and that each of the 8 chains is accumulated for
// at least 8 beats.
TEST(ProductionTimeline, ShotsCutOnBarLinesAndEveryChainIsShownForTwoBars) {
    CpuProduction p;
    const std::vector<Shot> shots = shotsOf(p);
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots.front().start, 0);
    EXPECT_GE(shots.back().end, End);
    for (size_t k = 0; k < shots.size(); ++k) {
        EXPECT_EQ(std::fmod(shots[k].start, BeatsPerBar), 0) << "shot " << k << " starts on a bar line";
        if (k > 0) {
            EXPECT_EQ(shots[k].start, shots[k - 1].end) << "shot " << k << " follows the one before";
        }
    }

    std::array<double, 8> shown{};
    int32_t previous = -1;
    p.frameAt(0);
    for (double t = 0; t < End; t += Step) {
        p.frameAt(t);
        const int32_t chain = p.node(n::SceneIndex).outputInt(0);
        ASSERT_GE(chain, 0);
        ASSERT_LT(chain, 8);
        // Each sample stands for Step beats, so shown[] is measured in beats. The threshold of 8
        // beats is two bars of 4.
        shown[chain] += Step;
        if (previous >= 0 && chain != previous) {
            EXPECT_EQ(std::fmod(t, BeatsPerBar), 0) << "the chain changes at beat " << t << ", not on a bar line";
        }
        previous = chain;
    }
    for (int32_t c = 0; c < 8; ++c) EXPECT_GE(shown[c], 8) << "chain " << c << " is on screen for two bars";
}

// Within each shot, consecutive samples must differ by less than 0.3 units and 2 degrees. Any two
// samples a bar apart must differ by more than 0.05 units or 1 degree.
TEST(ProductionTimeline, CamerasMoveSmoothlyAndNeverHoldStillForABar) {
    CpuProduction p;
    p.frameAt(0);
    for (const Shot& shot : shotsOf(p)) {
        // The last shot may run past End, so its sampling stops at End.
        const double end = std::min(shot.end, End);
        std::vector<std::vector<View>> samples;
        for (double t = shot.start; t < end; t += Step) {
            p.frameAt(t);
            samples.push_back(viewsOnScreen(p));
        }
        for (size_t i = 1; i < samples.size(); ++i) {
            // A changing view count would mean the shot switched between single and split cameras
            // partway through.
            ASSERT_EQ(samples[i].size(), samples[0].size()) << "one chain per shot";
            for (size_t v = 0; v < samples[i].size(); ++v) {
                const double t = shot.start + i * Step;
                // 0.3 units or 2 degrees in 1/16 beat: a jump, not a move.
                EXPECT_LT(distance(samples[i][v].position, samples[i - 1][v].position), 0.3f) << "beat " << t;
                EXPECT_LT(angleDegrees(samples[i][v].direction, samples[i - 1][v].direction), 2.0f) << "beat " << t;
            }
        }
        // 4 / (1/16) gives 64 samples per bar.
        const size_t bar = static_cast<size_t>(BeatsPerBar / Step);
        // Sample i is compared with the one exactly a bar later. A 4-beat shot gives exactly 64
        // samples and so has no window here; only shots longer than a bar are checked for holding
        // still.
        for (size_t i = 0; i + bar < samples.size(); ++i) {
            const size_t j = i + bar;
            for (size_t v = 0; v < samples[i].size(); ++v) {
                const bool moved = distance(samples[i][v].position, samples[j][v].position) > 0.05f ||
                                   angleDegrees(samples[i][v].direction, samples[j][v].direction) > 1.0f;
                EXPECT_TRUE(moved) << "camera " << v << " holds still from beat " << shot.start + i * Step;
            }
        }
    }
}

TEST(ProductionTimeline, LookFadesInFromBlackAndOutToBlackWithALookPerSection) {
    CpuProduction p;
    // Gain is the largest of the three channels starting at LookGain. Any channel above zero
    // counts as not black.
    auto gainAt = [&](double beat) {
        p.frameAt(beat);
        const Node& look = p.node(n::Look);
        return std::max({look.outputFloat(n::LookGain), look.outputFloat(n::LookGain + 1),
                         look.outputFloat(n::LookGain + 2)});
    };
    p.frameAt(0);
    // Exact zero is required at beat 0 and at 272.5, just past the fade-out. At beat 4 the gain
    // must already exceed 0.2, and every half beat from 8 to 262 must exceed 0.5.
    EXPECT_EQ(gainAt(0), 0.0f) << "black at the start";
    EXPECT_GT(gainAt(FadeInEnd / 2), 0.2f) << "fading in";
    EXPECT_EQ(gainAt(FadeOutEnd + 0.5), 0.0f) << "black at the end";
    for (double t = FadeInEnd; t <= FadeOutStart; t += 0.5) EXPECT_GT(gainAt(t), 0.5f) << "beat " << t;

    // The sections of the song, each with its own grading.
    const double sections[] = {0, 32, 64, 128, 160, 224, 273};
    std::vector<std::vector<float>> looks;
    // Six sections are sampled at their midpoints, for example (64 + 128) / 2 = 96. Each pair of
    // neighbours must differ in at least one of the first 23 Look outputs.
    for (int32_t s = 0; s + 1 < 7; ++s) {
        p.frameAt((sections[s] + sections[s + 1]) / 2);
        std::vector<float> look;
        for (int32_t k = 0; k < 23; ++k) look.push_back(p.node(n::Look).outputFloat(k));
        looks.push_back(look);
    }
    for (size_t s = 1; s < looks.size(); ++s) EXPECT_NE(looks[s], looks[s - 1]) << "section " << s;
}

// Captions, measured with the caption font at the production's own picture shape.
class ProductionCaptions : public ::testing::Test {
protected:
    void SetUp() override {
        // A real GL context is needed to build the caption font. The frames themselves are then
        // only evaluated.
        ASSERT_TRUE(test::useHeadlessGl(64, 38));
        // The fixed clock lets each test choose the beat of every frame with setBeat.
        graph->playClock = &clock;
        loadProject(*graph, embeddedProject(), createCaptionFont);
        graph->withoutGpu = true;  // the font is built; the frames only evaluate
        // A positive advance for 'M' shows that the font was built with metrics.
        ASSERT_GT(captionFont.metrics['M'].cellIncX, 0.0f) << "an outline font for the captions";
    }
    void TearDown() override { delete graph; }

    // The caption's ink box now, as fractions of the picture (0..1 across and up).
    struct Box {
        float left, right, bottom, top;
    };
    // The width is the sum of the glyph advances. lowest and highest start at 0, so the baseline
    // is always inside the box. Both extents are halved and scaled by inputs 0 and 3, then offset
    // by the position in inputs 4 and 5. Vertical values are multiplied by 1920 / 810 ≈ 2.370.
    // Worked example: x = 0.1, scaleX = 0.2 and a width of 3 give right = 0.1 + 0.3 = 0.4.
    Box boxOf(int32_t caption) const {
        const Node& node = *graph->nodes[caption];
        const char* text = static_cast<const CaptionNode&>(node).text;
        float width = 0, lowest = 0, highest = 0;
        for (const char* c = text; *c; ++c) {
            const GlyphMetrics& g = captionFont.metrics[static_cast<unsigned char>(*c)];
            width += g.cellIncX;
            lowest = std::min(lowest, g.originY - g.blackBoxY);
            highest = std::max(highest, g.originY);
        }
        const float scaleX = node.inputFloat(0), scaleY = node.inputFloat(3);
        const float aspect = 1920.0f / 810.0f;
        const float x = node.inputFloat(4), y = node.inputFloat(5);
        return {x, x + scaleX * width / 2, aspect * (y + scaleY * lowest / 2), aspect * (y + scaleY * highest / 2)};
    }

    // The test owns the graph and deletes it in TearDown.
    DemoGraph* graph = new DemoGraph;
    test::FixedClock clock;
};

TEST_F(ProductionCaptions, TitleAndTwelveLinesAreReadableAndNeverOverlap) {
    EXPECT_STREQ(static_cast<const CaptionNode*>(graph->nodes[n::Captions[0]])->text, "Vantrel");
    std::array<double, 13> shownFrom{}, longest{}, shortest{};
    // A shownFrom of -1 marks a caption that is not showing. shortest starts high, so the first
    // completed showing replaces it.
    shownFrom.fill(-1);
    shortest.fill(1e9);
    // A box counts as visible if it overlaps the unit picture at all, even partly.
    auto visible = [](const Box& b) { return b.right > 0 && b.left < 1 && b.top > 0 && b.bottom < 1; };

    clock.setBeat(0);
    graph->renderFrame();
    // The loop runs one step past End, with the clock held at End - Step. On that last pass shown
    // is forced false, which closes and measures every caption still on screen.
    for (double t = 0; t < End + Step; t += Step) {
        clock.setBeat(std::min(t, End - Step));
        graph->renderFrame();
        std::vector<Box> onScreen;
        for (int32_t k = 0; k < 13; ++k) {
            const Box b = boxOf(n::Captions[k]);
            const bool shown = t < End && visible(b);
            if (shown) {
                EXPECT_GE(b.left, 0.01f) << "caption " << k << " at beat " << t;
                EXPECT_LE(b.right, 0.99f) << "caption " << k << " at beat " << t;
                EXPECT_GE(b.bottom, 0.01f) << "caption " << k << " at beat " << t;
                EXPECT_LE(b.top, 0.99f) << "caption " << k << " at beat " << t;
                for (const Box& o : onScreen) {
                    // Two boxes that only touch along an edge count as apart.
                    const bool apart = b.right <= o.left || o.right <= b.left || b.top <= o.bottom || o.top <= b.bottom;
                    EXPECT_TRUE(apart) << "caption " << k << " overlaps another at beat " << t;
                }
                onScreen.push_back(b);
                if (shownFrom[k] < 0) shownFrom[k] = t;
            } else if (shownFrom[k] >= 0) {
                // A caption shown more than once keeps its shortest and longest showing.
                shortest[k] = std::min(shortest[k], t - shownFrom[k]);
                longest[k] = std::max(longest[k], t - shownFrom[k]);
                shownFrom[k] = -1;
            }
        }
        // Readable colour: a caption in the middle of its time is bright.
        if (!onScreen.empty()) {
            const Node& track = *graph->nodes[n::CaptionTrack];
            // Outputs 12 to 14 of the caption track are read as its colour. It must reach at least
            // 0.1 at any sample where some caption is visible.
            const float level = std::max({track.outputFloat(12), track.outputFloat(13), track.outputFloat(14)});
            EXPECT_GE(level, 0.1f) << "beat " << t;
        }
    }
    for (int32_t k = 0; k < 13; ++k) {
        // A caption that is never shown keeps shortest at 1e9 and would pass the two-beat check,
        // so this check catches it.
        EXPECT_GT(longest[k], 0) << "caption " << k << " is shown";
        EXPECT_GE(shortest[k], 2.0) << "caption " << k << " stays at least two beats";
    }
}

// One frame per beat through the whole piece on the real driver, at the smallest picture
// the capture makes (its figures come from the capture, not from here).
TEST(ProductionPiece, EveryBeatIsFiniteBeforeGradingAndNeverBlackBetweenTheFades) {
    // The 14-row picture sits inside a 20-row window, leaving (20 - 14) / 2 = 3 rows above and
    // below it.
    constexpr int32_t Width = 32, Height = 14, WindowHeight = 20;
    ASSERT_TRUE(test::useHeadlessGl(Width, WindowHeight));
    test::FixedClock clock;
    Production production;
    production.createGraphAndLoadProject(clock, PictureSize{Width, Height, WindowHeight});
    // All programs must compile before any frame. The failure text is streamed into the assertion
    // message.
    ASSERT_TRUE(production.buildAllPrograms(test::headlessPlatform())) << production.programFailure();
    DemoGraph& graph = *production.graph();

    std::set<int32_t> chains;
    production.renderFrame();
    production.renderFrame();
    for (int32_t beat = 0; beat < static_cast<int32_t>(End); ++beat) {
        // Each beat is sampled at its middle, for example 7.5 for beat 7, which gives 273 frames
        // in all.
        const double t = beat + 0.5;
        clock.setBeat(t);
        production.renderFrame();
        chains.insert(graph.nodes[n::SceneIndex]->outputInt(0));

        // The first output of the Bloom node is read as a texture name. Its float texels are what
        // enter the grading, and any NaN or infinity counts as broken.
        const uint32_t gradingInput = graph.nodes[n::Bloom]->outputs[0].value;
        const std::vector<float> picture = test::readTexture(gradingInput, Width, Height);
        const size_t broken = std::count_if(picture.begin(), picture.end(), [](float v) { return !std::isfinite(v); });
        EXPECT_EQ(broken, 0u) << "non-finite values before the grading at beat " << t;

        // The bounds are strict, so the first checked frame is 8.5 and the last is 261.5.
        if (t > FadeInEnd && t < FadeOutStart) {
            // Binding framebuffer 0 makes the read come from the window rather than an offscreen
            // target.
            gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // Reading starts 3 rows up, covering only the picture band and not the bars around it.
            const std::vector<uint8_t> shown = test::readPixels(0, (WindowHeight - Height) / 2, Width, Height);
            uint8_t brightest = 0;
            // Pixels are stepped over four bytes at a time and alpha is ignored. The brightest
            // colour channel must exceed 8 of 255.
            for (size_t i = 0; i < shown.size(); i += 4) brightest = std::max({brightest, shown[i], shown[i + 1], shown[i + 2]});
            EXPECT_GT(brightest, 8) << "a black frame at beat " << t;
        }
    }
    // Across the 273 mid-beat samples, all 8 chain indices must appear.
    EXPECT_EQ(chains.size(), 8u) << "every scene chain is chosen at some beat";
}

}  // namespace
}  // namespace vantrel
