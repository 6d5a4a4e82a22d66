/*
 * Tests AudioOutput against a StampSource, whose every frame carries a value computed from its own
 * index, so any sample the output produces can be checked against stampLeft or stampRight of the
 * frame it should hold. The first three tests call the render, convert and completion steps
 * directly, on a bare AudioOutput or on a VirtualSoundDevice. The rest run the real audio thread
 * through ScriptedPlatform inside LiveMusic and watch what the virtual device plays, the play
 * position and the clock source. Every test first calls prepareSong or startMusic, and every
 * LiveMusic test ends with stopMusic.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <memory>
#include <vector>

#include "audio/AudioOutput.h"
#include "tests/support/ScriptedPlatform.h"

namespace vantrel {
namespace {

// A song that sounds from its very first frame: every frame carries a non-zero value
// derived from its own index, so a skipped, repeated or unrendered frame shows.
double stampLeft(int64_t frame) { return double(frame % 8192 + 1) / 8192.0; }
// The two channels use different periods (8192 and 4096) and opposite signs, so swapped channels
// or a shifted frame show. Neither is ever zero, so silence stands apart from song: frame 0 gives
// 1/8192 on the left and -1/4096 on the right.
double stampRight(int64_t frame) { return -double(frame % 4096 + 1) / 4096.0; }

// Each advanceTracks is one tick of 128 frames, and mixBlock writes the block of the latest tick.
// After tick t it writes frames (t-1)x128 to tx128-1, so a chunk of 4096 frames costs 32 ticks.
// setUps lets tests check that the song is set up exactly once.
class StampSource final : public TickSource {
public:
    int setUps = 0;
    int64_t ticks = 0;
    void setUp() override { ++setUps; }
    void advanceTracks() override { ++ticks; }
    void mixBlock(double* out) override {
        // This relies on advanceTracks coming before each mixBlock: after the first advance, ticks
        // is 1 and the block holds frames 0..127, which the checks from frame 0 on require.
        int64_t first = (ticks - 1) * 128;
        for (int i = 0; i < 128; ++i) {
            out[2 * i] = stampLeft(first + i);
            out[2 * i + 1] = stampRight(first + i);
        }
    }
};

// Renders with `lookAhead` until renderChunk renders nothing more; checks that each call
// rendered one whole chunk or nothing.
void renderUntilStopped(AudioOutput& audio, StampSource& source, int32_t lookAhead) {
    // Stops at the first call that renders nothing. A call that renders part of a chunk, or runs a
    // number of ticks other than rendered/128, fails at once.
    for (;;) {
        int32_t before = audio.renderPosition();
        int64_t ticksBefore = source.ticks;
        audio.renderChunk(lookAhead);
        int32_t rendered = audio.renderPosition() - before;
        ASSERT_TRUE(rendered == 0 || rendered == 4096) << rendered;
        ASSERT_EQ(source.ticks - ticksBefore, rendered / 128);
        if (rendered == 0) return;
    }
}

// The rows run in order on one AudioOutput, so each look-ahead continues rendering from where the
// previous one stopped. The look-aheads shrink from row to row, so each row can only render
// further.
TEST(AudioOutput, RenderingStopsWhereTheLookAheadMeetsTheSongEndAndTheLastChunksConvertOrFallSilent) {
    StampSource source;
    AudioOutput audio(source);
    audio.prepareSong();
    EXPECT_EQ(source.setUps, 1);
    EXPECT_EQ(audio.renderPosition(), 4096) << "start-up renders frames 0..4095";

    // renderChunk(n) renders while position + n < 18,521,873; positions are whole chunks.
    struct Row {
        int32_t lookAhead;
        int32_t stopsAt;
        const char* why;
    };
    const Row rows[] = {
        // 4482 x 4096 = 18,358,272 is the first chunk start with + 166,400 >= 18,521,873
        {166'400, 4482 * 4096, "start-up's look-ahead"},
        // 18,518,016 + 4096 = 18,522,112 >= 18,521,873; 18,513,920 + 4096 is not
        {4096, 4521 * 4096, "completion handler's look-ahead: the last chunk starts at 18,513,920"},
        // 18,518,016 + 2048 = 18,520,064 still renders; 18,522,112 + 2048 does not
        {2048, 4522 * 4096, "the thread loop's look-ahead: the last chunk starts at 18,518,016"},
    };
    // SCOPED_TRACE tags any failure inside renderUntilStopped with the row's reason.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        renderUntilStopped(audio, source, row.lookAhead);
        EXPECT_EQ(audio.renderPosition(), row.stopsAt);
    }

    // Convert the whole song in rotation: the last chunk converted starts at 18,513,920,
    // since 18,518,016 + 4096 >= 18,522,000; after it every buffer is silence.
    int32_t lastConvertedStart = -1;
    int index = 0;
    // index cycles 0..7 as the eight device buffers are refilled in rotation; each fill must
    // advance the conversion by exactly one chunk.
    while (audio.convertPosition() + 4096 < 18'522'000) {
        int32_t start = audio.convertPosition();
        audio.fillDeviceBuffer(index);
        ASSERT_EQ(audio.convertPosition(), start + 4096);
        lastConvertedStart = start;
        index = (index + 1) % 8;
    }
    EXPECT_EQ(lastConvertedStart, 18'513'920);
    // (index + 7) % 8 is the buffer filled just before index: index 3 gives 2, and index 0 gives
    // 7.
    int lastIndex = (index + 7) % 8;
    const float* last = audio.deviceBuffer(lastIndex).data;
    // A step of 511 samples nine frames across the chunk (0, 511, ..., 4088). Exact equality
    // demands a plain double-to-float narrowing of each rendered sample.
    for (int f = 0; f < 4096; f += 511) {
        EXPECT_EQ(last[2 * f], static_cast<float>(stampLeft(18'513'920 + f)));
        EXPECT_EQ(last[2 * f + 1], static_cast<float>(stampRight(18'513'920 + f)));
    }
    // Each device buffer holds 4096 stereo frames, hence 8192 floats to check.
    for (int i = 0; i < 3; ++i) {
        audio.fillDeviceBuffer(index);
        EXPECT_EQ(audio.convertPosition(), 18'518'016) << "silence does not advance the conversion";
        const float* data = audio.deviceBuffer(index).data;
        for (int s = 0; s < 8192; ++s) ASSERT_EQ(data[s], 0.0f) << "buffer " << index << " sample " << s;
        index = (index + 1) % 8;
    }
}

// After priming, render and convert both stand at eight chunks. With none ahead, the completion
// must render the ninth chunk itself (32 ticks) before converting it; with one ahead it only
// converts. Either way buffer 0 is refilled and queued again.
TEST(AudioOutput, CompletionRendersTheMissingChunkBeforeConvertingIt) {
    struct Row {
        int chunksAhead;        // rendered beyond what is converted when the notice comes
        int64_t ticksRendered;  // by the completion handler
        const char* why;
    };
    const Row rows[] = {
        {0, 32, "rendering behind: exactly one chunk is rendered first"},
        {1, 0, "the chunk already exists: nothing is rendered"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row uses a fresh source, output and device, so tick counts and positions start from
        // zero.
        StampSource source;
        AudioOutput audio(source);
        audio.prepareSong();
        VirtualSoundDevice device;
        ASSERT_TRUE(audio.primeDevice(device));
        ASSERT_EQ(audio.convertPosition(), 8 * 4096);
        ASSERT_EQ(audio.renderPosition(), 8 * 4096);
        for (int i = 0; i < row.chunksAhead; ++i) audio.renderChunk(4096);

        int64_t ticksBefore = source.ticks;
        audio.onBufferDone();
        EXPECT_EQ(source.ticks - ticksBefore, row.ticksRendered);
        EXPECT_EQ(audio.convertPosition(), 9 * 4096);
        EXPECT_EQ(device.queuedBuffers(), 9) << "the refilled buffer is queued again";
        // Buffer 0 is next in rotation and now carries frames 32,768..36,863.
        const float* data = audio.deviceBuffer(0).data;
        for (int f = 0; f < 4096; ++f) {
            ASSERT_EQ(data[2 * f], static_cast<float>(stampLeft(32'768 + f))) << f;
            ASSERT_EQ(data[2 * f + 1], static_cast<float>(stampRight(32'768 + f))) << f;
        }
    }
}

// restart starts the eight primed buffers playing. lateChunks counts refills queued to a device
// that had run dry. chunksRenderedOnDemand counts chunks that onBufferDone had to render itself.
// The renderChunk before the second refill is why that refill adds no on-demand chunk, while the
// third adds one.
TEST(AudioOutput, ChunksQueuedAfterTheDeviceRanDryAreCountedLate) {
    StampSource source;
    AudioOutput audio(source);
    audio.prepareSong();
    VirtualSoundDevice device;
    ASSERT_TRUE(audio.primeDevice(device));
    device.restart();

    // One buffer played, seven still waiting: the refill is in time.
    ASSERT_EQ(device.advance(4096), 4096u);
    audio.onBufferDone();
    EXPECT_EQ(audio.lateChunks(), 0);
    EXPECT_EQ(audio.chunksRenderedOnDemand(), 1) << "priming rendered exactly the eight queued chunks";

    // The other eight play before the thread gets to them: the device starves, and the
    // next chunk comes late; so would the ones after it while the queue stays empty.
    ASSERT_EQ(device.advance(8 * 4096), 8u * 4096);
    // advance returns the frames actually played; with nothing queued it plays none.
    EXPECT_EQ(device.advance(4096), 0u) << "a starved device stands still";
    audio.renderChunk(4096);
    audio.onBufferDone();
    EXPECT_EQ(audio.lateChunks(), 1);
    EXPECT_EQ(audio.chunksRenderedOnDemand(), 1);
    audio.onBufferDone();
    EXPECT_EQ(audio.lateChunks(), 1) << "one chunk is queued again, so the next refill is in time";
    EXPECT_EQ(audio.chunksRenderedOnDemand(), 2);
}

// The production's audio path on the virtual device with a real audio thread.
struct LiveMusic {
    StampSource source;
    test::ScriptedPlatform platform;
    // Declared after source, so source is already constructed when audio takes it by reference;
    // reordering the members would hand audio an unconstructed source.
    AudioOutput audio{source};
    std::vector<float> played;

    // soundAvailable false makes the scripted platform offer no sound device, as the tests without
    // one rely on.
    explicit LiveMusic(bool soundAvailable = true) : platform(soundAvailable) {
        platform.sound.setPlayedSink(
            [this](const float* frames, uint32_t count) { played.insert(played.end(), frames, frames + count * 2); });
    }
    // Lets `frames` play, then waits until the audio thread has queued all eight buffers.
    void play(uint32_t frames) {
        platform.sound.advance(frames);
        // Waiting for all eight buffers after each step refills the queue before the next advance,
        // so the device never starves between steps.
        ASSERT_TRUE(platform.sound.waitForQueued(8, 5000));
    }
};

// Twelve single-buffer steps must play frames 0..49,151 in order. This proves that priming and the
// thread's refills neither skip nor repeat a frame and begin at the song's first frame.
TEST(AudioOutput, PrimedBuffersCarryTheRenderedSongFromItsFirstFrame) {
    LiveMusic live;
    ASSERT_TRUE(live.audio.startMusic(live.platform));
    ASSERT_TRUE(live.audio.waitUntilPrimed(5000));
    ASSERT_NE(live.audio.audioDevice(), nullptr);
    live.audio.audioDevice()->restart();
    // 12 x 4096 = 49,152 frames: the first second and a bit.
    for (int i = 0; i < 12; ++i) live.play(4096);
    ASSERT_EQ(live.played.size(), 12u * 4096 * 2);
    for (int64_t f = 0; f < 12 * 4096; ++f) {
        ASSERT_EQ(live.played[2 * f], static_cast<float>(stampLeft(f))) << "frame " << f;
        ASSERT_EQ(live.played[2 * f + 1], static_cast<float>(stampRight(f))) << "frame " << f;
    }
    EXPECT_TRUE(live.audio.stopMusic());
}

// Before restart the position stays at 3528, even while the paused device is advanced. After
// restart it must equal the frames played plus 3528. Steps larger than one 4096-frame buffer cross
// several buffer edges in one advance, but each stays below the 8 x 4096 frames queued.
TEST(AudioOutput, PlayPositionIsTheOffsetUntilRestartAndNeverDecreasesWhilePlaying) {
    LiveMusic live;
    ASSERT_TRUE(live.audio.startMusic(live.platform));
    EXPECT_EQ(live.audio.playPosition(), 3528u) << "before the device is even open";
    ASSERT_TRUE(live.audio.waitUntilPrimed(5000));
    EXPECT_TRUE(live.platform.sound.isPaused()) << "primed devices wait for the shell";
    live.platform.sound.advance(4096);
    EXPECT_EQ(live.audio.playPosition(), 3528u) << "a paused device plays nothing";

    live.audio.audioDevice()->restart();
    uint32_t previous = live.audio.playPosition();
    uint32_t total = 0;
    // Uneven steps cross buffer edges in different places; 30 rounds pass ~100 buffers.
    const uint32_t steps[] = {1, 4095, 4096, 4097, 10'000, 128, 17'000};
    for (int round = 0; round < 30; ++round) {
        for (uint32_t step : steps) {
            if (step > 4096 * 8 - 1) continue;
            live.play(step);
            total += step;
            uint32_t now = live.audio.playPosition();
            ASSERT_GE(now, previous);
            ASSERT_EQ(now, total + 3528u);
            previous = now;
        }
    }
    EXPECT_TRUE(live.audio.stopMusic());
    // Closing the device is the thread's job during stopMusic, so this checks that stopMusic
    // waited for it.
    EXPECT_FALSE(live.platform.sound.isOpen()) << "the thread resets and closes the device";
}

// With no device, audioDevice is null. The position ignores the virtual device's advance, nothing
// is played, and the audio thread has already ended.
TEST(AudioOutput, WithoutASoundDeviceTheSongIsSilentAndThePositionStaysAtTheOffset) {
    LiveMusic live(/*soundAvailable=*/false);
    ASSERT_TRUE(live.audio.startMusic(live.platform));
    ASSERT_TRUE(live.audio.waitUntilPrimed(5000));
    EXPECT_EQ(live.audio.audioDevice(), nullptr);
    for (int i = 0; i < 5; ++i) {
        live.platform.sound.advance(44'100);
        EXPECT_EQ(live.audio.playPosition(), 3528u);
    }
    EXPECT_TRUE(live.played.empty());
    EXPECT_TRUE(live.audio.stopMusic()) << "the thread ended when the open failed";
}

// fakeMicroseconds stands in for the platform clock. After startPlayback at 3,000,000 µs, the
// position grows by 44,100 frames per second: 250,000 µs later it is 3528 + 11,025. One newline in
// the captured stderr means the notice was printed once.
TEST(AudioOutput, WithoutASoundDevicePlaybackRunsOnTheSteadyClockAndSaysSoOnce) {
    LiveMusic live(/*soundAvailable=*/false);
    live.platform.fakeMicroseconds = 1'000'000;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(live.audio.startMusic(live.platform));
    ASSERT_TRUE(live.audio.waitUntilPrimed(5000));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no sound device (the virtual device is switched off)"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    live.platform.fakeMicroseconds = 3'000'000;
    EXPECT_EQ(live.audio.playPosition(), 3528u) << "still waiting for playback";
    live.audio.startPlayback();
    EXPECT_EQ(live.audio.clockSource(), PlaybackClock::Source::RealTime);
    // 0.25 s, 1 s and 2 s after the start: 11,025, 44,100 and 88,200 frames.
    const std::pair<int64_t, uint32_t> rows[] = {{3'250'000, 3528 + 11'025}, {4'000'000, 3528 + 44'100},
                                                 {5'000'000, 3528 + 88'200}};
    for (auto [now, expected] : rows) {
        live.platform.fakeMicroseconds = now;
        EXPECT_EQ(live.audio.playPosition(), expected) << now;
    }
    EXPECT_TRUE(live.played.empty());
    EXPECT_TRUE(live.audio.stopMusic());
}

// While the device plays, the position counts its frames (10 x 4410 = 44,100) and ignores the fake
// wall clock. The stderr capture spans the first position read after the loss, where the notice is
// expected. From then on, real time continues from that same position: 0.5 s later it is 22,050
// frames further on.
TEST(AudioOutput, ADeviceLostWhilePlayingHandsTheClockToRealTimeFromTheSameBeat) {
    LiveMusic live;
    live.platform.fakeMicroseconds = 0;
    ASSERT_TRUE(live.audio.startMusic(live.platform));
    ASSERT_TRUE(live.audio.waitUntilPrimed(5000));
    live.audio.startPlayback();
    EXPECT_EQ(live.audio.clockSource(), PlaybackClock::Source::Device);
    for (int i = 0; i < 10; ++i) live.play(4410);
    live.platform.fakeMicroseconds = 20'000'000;  // the device's time, not the wall's, counted so far
    EXPECT_EQ(live.audio.playPosition(), 3528u + 44'100);

    live.platform.sound.loseOutput();  // unplugged
    testing::internal::CaptureStderr();
    EXPECT_EQ(live.audio.playPosition(), 3528u + 44'100) << "the same beat";
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("sound device was lost at beat 2.1"), std::string::npos) << said;
    EXPECT_EQ(live.platform.sound.advance(4096), 0u) << "nothing plays any more";
    live.platform.fakeMicroseconds = 20'500'000;
    EXPECT_EQ(live.audio.playPosition(), 3528u + 44'100 + 22'050);
    EXPECT_EQ(live.audio.clockSource(), PlaybackClock::Source::RealTime);
    EXPECT_TRUE(live.audio.stopMusic()) << "the audio thread still ends when asked";
}

// threadsStuck keeps the scripted thread from ending. stopMusic must join with a 10,000 ms limit
// exactly once and then report false.
TEST(AudioOutput, StopMusicGivesUpOnAStuckThreadAfterTenSeconds) {
    StampSource source;
    AudioOutput audio(source);
    test::ScriptedPlatform platform;
    platform.threadsStuck = true;
    ASSERT_TRUE(audio.startMusic(platform));
    EXPECT_FALSE(audio.stopMusic());
    EXPECT_EQ(platform.count("joinThread 10000"), 1);
}

}  // namespace
}  // namespace vantrel
