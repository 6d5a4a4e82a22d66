#pragma once
#include <cstdint>
#include <string>

namespace vantrel::capture {

// Video frames per second as a fraction: 60/1, 30000/1001.
struct FrameRate {
    int64_t numerator = 60;
    int64_t denominator = 1;

    double perSecond() const { return double(numerator) / double(denominator); }
};

// An integer ("60") or N/D with positive integers ("30000/1001"), between 1 and 1000
// frames per second; decimals ("29.97") are refused, since they are not exact. False with
// a reason otherwise.
bool parseFrameRate(const std::string& text, FrameRate& rate, std::string& error);
std::string formatFrameRate(const FrameRate& rate);

// Song frame (44,100 per second) at which video frame k starts: round(k x 44,100 / F),
// halves rounded up, in exact integer arithmetic.
int64_t songFrameOfVideoFrame(int64_t k, const FrameRate& rate);

// The play position frame k is rendered at: its song frame plus LatencyOffset, the same
// picture-ahead-of-sound relation as live playback.
uint32_t playPositionOfVideoFrame(int64_t k, const FrameRate& rate);

// Song time in beats that frame k shows, converted as the main loop converts.
double beatOfVideoFrame(int64_t k, const FrameRate& rate);

// The first video frame whose beat is at or after `beat`. The frames of a range
// [from, to) are firstFrameAtBeat(from) .. firstFrameAtBeat(to) - 1, so ranges that meet
// share no frame and miss none, and a whole capture to EndTime ends where the live main
// loop ends.
int64_t firstFrameAtBeat(double beat, const FrameRate& rate);

}  // namespace vantrel::capture
