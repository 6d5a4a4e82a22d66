/*
 * Compiles a song and renders it on a thread of its own, publishing progress so other threads can
 * read finished frames. compile() turns the source into a song, its view and a ProductionSong, and
 * fixes the frame where rendering stops. start() runs run() on a new thread. run() creates the
 * AudioOutput, publishes its buffer, and then renders chunk after chunk. After each step it stores
 * the rendered frame count under mutex_ and wakes waitFor(). cancel(), which the destructor also
 * calls, raises stop_, joins the thread and marks the render finished, so waiters never block
 * forever.
 */
#include "tools/director/SongRender.h"

#include <chrono>

#include "audio/AudioOutput.h"
#include "shell/ProductionSong.h"

namespace vantrel::director {
namespace {

// Wall-clock seconds elapsed since `start`, used for both the compile and the render timings.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Rounding unit for the end frame: a song of 10000 frames gives (10000 + 4095) / 4096 * 4096 =
// 12288.
constexpr int64_t ChunkFrames = 4096;

}  // namespace

// Joining here keeps the render thread from outliving the members that run() uses.
SongRender::~SongRender() { cancel(); }

std::unique_ptr<SongRender> SongRender::compile(const std::string& file, const std::string& source,
                                                const std::string& sampleBankFile,
                                                std::vector<SourceError>& errors) {
    const auto begin = std::chrono::steady_clock::now();
    std::unique_ptr<SongRender> render(new SongRender);
    render->compiled_ = song::compileSong(source);
    // Only diagnostics flagged as errors are passed back, each with the caller's file name;
    // warnings are dropped.
    if (!render->compiled_.ok()) {
        for (const song::Diagnostic& d : render->compiled_.diagnostics) {
            if (d.error) errors.push_back({file, d.line, d.message});
        }
        return nullptr;
    }
    // view_ is filled before the ProductionSong is built from view_.song.
    song::viewSong(render->compiled_.patchBank, render->compiled_.tracks, render->view_);
    render->song_ = std::make_unique<ProductionSong>(render->view_.song, sampleBankFile);
    const int64_t length = render->compiled_.lengthFrames;
    // The rounded length is capped at AudioOutput::RenderLimit.
    render->endFrame_ = std::min<int64_t>((length + ChunkFrames - 1) / ChunkFrames * ChunkFrames,
                                          AudioOutput::RenderLimit);
    render->compileSeconds_ = secondsSince(begin);
    return render;
}

void SongRender::start() {
    // A second start() does nothing while the thread is joinable, even after it has finished.
    if (thread_.joinable()) return;
    thread_ = std::thread([this] { run(); });
}

void SongRender::cancel() {
    // Stop is raised before the join so run()'s loop exits at its next check. Finished is set even
    // when no thread ever ran, so waitFor() returns.
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    finished_.store(true, std::memory_order_release);
    progress_.notify_all();
}

bool SongRender::waitFor(int64_t frames, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested under mutex_, and run() stores rendered_ and finished_ under the
    // same mutex, so no notification is missed. The result is false only when the timeout passes
    // with the predicate still false.
    return progress_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return renderedFrames() >= frames || finished(); });
}

void SongRender::run() {
    const auto begin = std::chrono::steady_clock::now();
    // The production's path: the bank and synthesizer set up inside prepareSong, which
    // renders the first chunk; then a chunk at a time with the audio thread's look-ahead.
    output_ = std::make_unique<AudioOutput>(*song_);
    output_->prepareSong();
    // problem_ is written only here, on the render thread, before finished_ is published with
    // release.
    if (!song_->synthesizer().patchBankAccepted()) {
        problem_ = std::string("the synthesizer refused the patch bank: ") + song_->synthesizer().patchBankError();
    }
    // The buffer is published before the loop, so samples() becomes non-null once prepareSong has
    // set it up. It stays null if there is no buffer.
    samples_.store(output_->songBuffer(), std::memory_order_release);
    if (output_->songBuffer() != nullptr) {
        while (!stop_.load(std::memory_order_relaxed) && output_->renderPosition() < endFrame_) {
            const int32_t before = output_->renderPosition();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // The position from before the chunk is published, so every frame below rendered_
                // is already final while renderChunk writes past it.
                rendered_.store(before, std::memory_order_release);
            }
            progress_.notify_all();
            output_->renderChunk(2048);
            // A chunk that does not move the position ends the loop instead of spinning.
            if (output_->renderPosition() == before) break;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        rendered_.store(output_->renderPosition(), std::memory_order_release);
    }
    // The time is stored before finished_, so a reader that sees finished() also sees
    // renderSeconds().
    renderSeconds_.store(secondsSince(begin), std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.store(true, std::memory_order_release);
    }
    progress_.notify_all();
}

}  // namespace vantrel::director
