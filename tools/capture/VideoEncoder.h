#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture/FrameTiming.h"

namespace vantrel::capture {

// An MP4 file made by ffmpeg: raw RGBA frames piped to it, the sound from a WAV file,
// H.264 in yuv420p and AAC at exactly the capture's frame rate.
class VideoEncoder {
public:
    VideoEncoder() = default;
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // The ffmpeg executable on PATH; empty when there is none.
    static std::string findFfmpeg();

    // Starts `ffmpeg` writing `outputFile` from frames of width x height and the sound in
    // `audioFile`. False with the reason when it could not be started.
    bool start(const std::string& ffmpeg, const std::string& outputFile, const std::string& audioFile, int32_t width,
               int32_t height, const FrameRate& rate, std::string& error);
    // One frame, rows top-down, 4 bytes per pixel. False when ffmpeg stopped taking them.
    bool addFrame(const std::vector<uint8_t>& rgba, std::string& error);
    // Ends the stream and waits for ffmpeg; false unless it finished the file.
    bool finish(std::string& error);
    // Stops ffmpeg at once (its partial output is the caller's to remove).
    void abort();

private:
    pid_t process_ = -1;
    int pipe_ = -1;
};

}  // namespace vantrel::capture
