#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/director/SourceError.h"
#include "tools/song/SongCompiler.h"

namespace vantrel {
class AudioOutput;
class ProductionSong;
}  // namespace vantrel

namespace vantrel::director {

// One compiled song rendered ahead, from its start, on a thread of its own through the
// production's chunk renderer, into the song buffer that playback reads. Frames below
// renderedFrames() are final and may be read from any thread.
class SongRender {
public:
    ~SongRender();
    SongRender(const SongRender&) = delete;
    SongRender& operator=(const SongRender&) = delete;

    // Compiles `source` (read from `file`, named in errors). Null with the errors when
    // the song does not compile.
    static std::unique_ptr<SongRender> compile(const std::string& file, const std::string& source,
                                               const std::string& sampleBankFile, std::vector<SourceError>& errors);

    // Starts rendering on the render thread; returns at once.
    void start();
    // Stops the render thread (frames rendered so far stay readable).
    void cancel();

    int64_t renderedFrames() const { return rendered_.load(std::memory_order_acquire); }
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    // Blocks until `frames` are rendered or the render is over; false when it timed out.
    bool waitFor(int64_t frames, int timeoutMs);
    // Interleaved stereo; frames below renderedFrames() only. Null before the render starts.
    const double* samples() const { return samples_.load(std::memory_order_acquire); }
    // Where rendering stops: the song's length rounded up to whole chunks.
    int64_t endFrame() const { return endFrame_; }
    double compileSeconds() const { return compileSeconds_; }
    // Seconds from start() to the end of the render (0 until finished).
    double renderSeconds() const { return renderSeconds_.load(std::memory_order_acquire); }
    // Why the render made no sound (a refused patch bank), empty otherwise.
    const std::string& problem() const { return problem_; }

private:
    SongRender() = default;
    void run();

    song::CompiledSong compiled_;
    song::SongView view_;
    std::unique_ptr<ProductionSong> song_;
    std::unique_ptr<AudioOutput> output_;
    int64_t endFrame_ = 0;
    double compileSeconds_ = 0;
    std::atomic<double> renderSeconds_{0};
    std::string problem_;
    std::atomic<const double*> samples_{nullptr};
    std::atomic<int64_t> rendered_{0};
    std::atomic<bool> finished_{false};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable progress_;
    std::thread thread_;
};

}  // namespace vantrel::director
