#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace vantrel::capture {

// The progress line on standard error: frames done, frames per second, time left. On a
// terminal it is rewritten in place a few times a second; otherwise a line is written
// every ten seconds, so logs stay short.
class Progress {
public:
    explicit Progress(int64_t totalFrames, std::FILE* out = stderr);

    void frameDone();
    // Ends the line on a terminal.
    void finish();
    double elapsedSeconds() const;

private:
    void print();

    int64_t total_;
    int64_t done_ = 0;
    std::FILE* out_;
    bool terminal_;
    std::chrono::steady_clock::time_point start_, lastPrint_;
};

// "1:02:03" or "2:03" for a number of seconds.
const char* formatDuration(double seconds, char* text, int size);

}  // namespace vantrel::capture
