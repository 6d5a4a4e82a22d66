/*
 * Runs a capture. It first checks and prepares the outputs, starts a render session, and turns the
 * beat ranges of the video and the contact sheet into frame ranges. It then renders and writes the
 * sound. Next it walks one frame schedule covering both frame sets, sending each wanted frame to
 * ffmpeg, to a PNG file or into the contact sheet. Every failure goes through Run::fail, which
 * stops the encoder and abandons the outputs; commit makes the outputs final only after every
 * write. SIGINT and SIGTERM only set a flag, checked between frames.
 */
#include "tools/capture/Capture.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <vector>

#include "base/SongTempo.h"
#include "tools/capture/CaptureOutputs.h"
#include "tools/capture/ContactSheet.h"
#include "tools/capture/FrameSchedule.h"
#include "tools/capture/Progress.h"
#include "tools/capture/VideoEncoder.h"
#include "tools/song/WavFile.h"

namespace vantrel::capture {
namespace {

// Set by Ctrl-C or a termination request: the capture stops after the frame in hand and
// removes its partial outputs.
std::atomic<bool> stopRequested{false};

// The handler only stores to an atomic flag; the render loop does the stopping.
void onStopSignal(int) { stopRequested = true; }

// Half-open frame range, so count is end minus first.
struct Frames {
    int64_t first = 0;
    int64_t end = 0;  // one past the last
    int64_t count() const { return end - first; }
};

// Everything printed and cleaned up on the way out of runCapture.
class Run {
public:
    explicit Run(const char* program) : program_(program) {}

    // Stops ffmpeg (if it runs) before its partial file is removed.
    int fail(const std::string& message) {
        video.abort();
        outputs.abandon();
        std::fprintf(stderr, "%s: %s\n", program_, message.c_str());
        return CaptureFailed;
    }

    CaptureOutputs outputs;
    VideoEncoder video;

private:
    const char* program_;
};

std::string frameFileName(int64_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
    return name;
}

// A negative to means the production's end, so 0 and -1 cover the whole production. Converting to
// through firstFrameAtBeat makes end exclusive. A range narrower than one frame can still fail
// when no frame starts inside it.
bool resolveRange(double from, double to, float endTime, const FrameRate& rate, Frames& frames, std::string& error) {
    if (to < 0) to = endTime;
    if (to > endTime || from >= to) {
        char text[160];
        std::snprintf(text, sizeof text, "the range %.3f to %.3f beats is not inside the production (0 to %.3f)",
                      from, to, double(endTime));
        error = text;
        return false;
    }
    frames.first = firstFrameAtBeat(from, rate);
    frames.end = firstFrameAtBeat(to, rate);
    if (frames.end <= frames.first) {
        error = "no frame starts between beats " + std::to_string(from) + " and " + std::to_string(to) +
                " at " + formatFrameRate(rate) + " frames per second";
        return false;
    }
    return true;
}

}  // namespace

int runCapture(const CaptureRequest& request, const char* program) {
    Run run(program);
    const FrameRate& rate = request.settings.rate;
    const int32_t width = request.settings.width, height = request.settings.height;

    // Clears a flag that an earlier run in the same process may have left set.
    stopRequested = false;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);

    // Outputs first: a missing ffmpeg or an unwritable place fails before any rendering.
    std::string error;
    std::string ffmpeg;
    // kindOf reports its problems through error, which is checked only after the ffmpeg search.
    if (CaptureOutputs::kindOf(request.out, error) == CaptureOutputs::Kind::Video) {
        ffmpeg = VideoEncoder::findFfmpeg();
        if (ffmpeg.empty()) {
            return run.fail("ffmpeg was not found on PATH; it is needed to write " + request.out +
                            ". Install it (Debian: apt-get install ffmpeg), or write PNG frames and the sound " +
                            "to a folder instead: --out FOLDER");
        }
    }
    if (!error.empty()) return run.fail(error);
    if (!run.outputs.prepare(request.out, request.contactSheet, error)) return run.fail(error);

    CaptureSession session;
    if (!session.start(request.settings, error)) return run.fail(error);

    // True for a folder as well as a video file; the kind is chosen later through outputs.kind().
    const bool wantsVideo = !request.out.empty();
    Frames video, sheet;
    if (wantsVideo && !resolveRange(request.from, request.to, session.endTime(), rate, video, error)) {
        return run.fail(error);
    }
    std::vector<int64_t> sheetFrames;
    if (!request.contactSheet.empty()) {
        // The sheet spans either the whole production, with -1 resolved to its end, or the same
        // beats as the video.
        const double from = request.sheetOverWholeProduction ? 0 : request.from;
        const double to = request.sheetOverWholeProduction ? -1 : request.to;
        if (!resolveRange(from, to, session.endTime(), rate, sheet, error)) return run.fail(error);
        sheetFrames = contactSheetFrames(sheet.first, sheet.end, request.sheetFrames);
    }

    // The sound of the video's frames: song frames from the first frame's start to the
    // end of the last frame.
    int64_t soundFrames = 0;
    if (wantsVideo) {
        // Converting the exclusive end frame gives the song frame where the last video frame ends.
        const int64_t from = songFrameOfVideoFrame(video.first, rate), to = songFrameOfVideoFrame(video.end, rate);
        std::fprintf(stderr, "%s: rendering the song up to %.2f s\n", program, double(to) / SampleRate);
        std::vector<double> samples;
        if (!session.renderSong(from, to, samples, error)) return run.fail(error);
        soundFrames = to - from;
        const std::vector<uint8_t> wav = song::wavFileBytes(samples.data(), size_t(soundFrames), song::WavSampleFormat::Float32);
        // A folder receives audio.wav. For a video, the sound is written first because the encoder
        // is started with its path.
        const bool written = run.outputs.kind() == CaptureOutputs::Kind::Folder
                                 ? run.outputs.writeInFolder("audio.wav", wav, error)
                                 : run.outputs.writeVideoSound(wav, error);
        if (!written) return run.fail(error);
        if (run.outputs.kind() == CaptureOutputs::Kind::Video &&
            !run.video.start(ffmpeg, run.outputs.videoPartial(), run.outputs.videoSound(), width, height, rate, error)) {
            return run.fail(error);
        }
    }

    // Every wanted frame once, in order; the schedule adds the warm-up frames.
    std::vector<int64_t> wanted = sheetFrames;
    for (int64_t k = video.first; k < video.end; ++k) wanted.push_back(k);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    // Sorted and deduplicated, so a sheet frame inside the video range is rendered once and serves
    // both outputs.
    const std::vector<ScheduledFrame> schedule = scheduleFrames(wanted);

    ContactSheet contactSheet(width, height, static_cast<int32_t>(sheetFrames.size()));
    size_t nextSheetFrame = 0;
    std::vector<uint8_t> rgba;
    RgbImage rgb;
    Progress progress(static_cast<int64_t>(schedule.size()));
    for (const ScheduledFrame& step : schedule) {
        // Checked before each render, so an interruption stops after the frame already in hand.
        if (stopRequested) {
            progress.finish();
            return run.fail("interrupted; partial outputs removed");
        }
        session.renderFrame(step.frame, step.jump);
        if (step.wanted) {
            session.readPicture(rgba, rgb);
            const bool inVideo = wantsVideo && step.frame >= video.first && step.frame < video.end;
            if (inVideo && run.outputs.kind() == CaptureOutputs::Kind::Video && !run.video.addFrame(rgba, error)) {
                progress.finish();
                return run.fail(error);
            }
            if (inVideo && run.outputs.kind() == CaptureOutputs::Kind::Folder) {
                const std::vector<uint8_t> png = encodePng(rgb);
                if (png.empty()) return run.fail("out of memory while compressing a frame");
                if (!run.outputs.writeInFolder(frameFileName(step.frame), png, error)) return run.fail(error);
            }
            // Sheet frames are matched by advancing one index into sheetFrames per match, in step
            // with the schedule's order.
            if (nextSheetFrame < sheetFrames.size() && sheetFrames[nextSheetFrame] == step.frame) {
                const double seconds = double(step.frame) / rate.perSecond();
                contactSheet.place(static_cast<int32_t>(nextSheetFrame), rgb,
                                   contactSheetLabel(beatOfVideoFrame(step.frame, rate), seconds));
                ++nextSheetFrame;
            }
        }
        progress.frameDone();
    }
    progress.finish();
    const double renderSeconds = progress.elapsedSeconds();

    if (run.outputs.kind() == CaptureOutputs::Kind::Video) {
        std::fprintf(stderr, "%s: finishing the video\n", program);
        if (!run.video.finish(error)) return run.fail(error);
    }
    if (!sheetFrames.empty()) {
        const std::vector<uint8_t> png = encodePng(contactSheet.image());
        if (png.empty()) return run.fail("out of memory while compressing the contact sheet");
        if (!run.outputs.writeContactSheet(png, error)) return run.fail(error);
    }
    // Only after every write succeeds are the outputs made final; an earlier return abandons them.
    if (!run.outputs.commit(error)) return run.fail(error);

    // The summary.
    const int64_t rendered = static_cast<int64_t>(schedule.size());
    const int64_t kept = static_cast<int64_t>(wanted.size());
    std::printf("picture    %dx%d at %s frames/s\n", width, height, formatFrameRate(rate).c_str());
    if (wantsVideo) {
        std::printf("video      frames %lld..%lld (%lld), beats %.2f to %.2f, %.2f s\n",
                    static_cast<long long>(video.first), static_cast<long long>(video.end - 1),
                    static_cast<long long>(video.count()), beatOfVideoFrame(video.first, rate),
                    beatOfVideoFrame(video.end, rate), double(video.count()) / rate.perSecond());
        std::printf("sound      %lld frames at 44.1 kHz; General MIDI bank %s%s\n", static_cast<long long>(soundFrames),
                    session.sampleBankFile().c_str(),
                    session.sampleBankLoaded() ? "" : " not used (missing or unreadable: sampled instruments silent)");
    }
    if (!sheetFrames.empty()) {
        std::printf("sheet      %zu frames from %lld to %lld\n", sheetFrames.size(),
                    static_cast<long long>(sheetFrames.front()), static_cast<long long>(sheetFrames.back()));
    }
    // Warm-up frames are the scheduled renders that were not wanted: scheduled minus kept.
    std::printf("rendered   %lld frames (%lld warm-up) in %.1f s: %.3f s per frame\n", static_cast<long long>(rendered),
                static_cast<long long>(rendered - kept), renderSeconds,
                rendered > 0 ? renderSeconds / double(rendered) : 0.0);
    if (wantsVideo) std::printf("wrote      %s\n", request.out.c_str());
    if (!sheetFrames.empty()) std::printf("wrote      %s\n", request.contactSheet.c_str());
    std::fflush(stdout);
    return CaptureDone;
}

}  // namespace vantrel::capture
