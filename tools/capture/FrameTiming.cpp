#include "tools/capture/FrameTiming.h"

#include <cmath>
#include <cstdlib>

#include "base/PlayClock.h"

namespace vantrel::capture {
namespace {

constexpr int64_t SongRate = static_cast<int64_t>(SampleRate);  // frames per second
constexpr int64_t MaxRatePart = 1'000'000;  // keeps k x 44,100 x D far from overflow

bool parsePositive(const std::string& text, int64_t& value) {
    if (text.empty() || text.size() > 7) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value > 0 && value <= MaxRatePart;
}

}  // namespace

bool parseFrameRate(const std::string& text, FrameRate& rate, std::string& error) {
    const size_t slash = text.find('/');
    FrameRate parsed;
    const bool ok = slash == std::string::npos
                        ? parsePositive(text, parsed.numerator)
                        : parsePositive(text.substr(0, slash), parsed.numerator) &&
                              parsePositive(text.substr(slash + 1), parsed.denominator);
    if (!ok) {
        error = "frame rate \"" + text + "\" is not a positive integer or N/D (like 60 or 30000/1001)";
        return false;
    }
    if (parsed.numerator < parsed.denominator || parsed.numerator > 1000 * parsed.denominator) {
        error = "frame rate " + text + " is outside 1..1000 frames per second";
        return false;
    }
    rate = parsed;
    return true;
}

std::string formatFrameRate(const FrameRate& rate) {
    if (rate.denominator == 1) return std::to_string(rate.numerator);
    return std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator);
}

int64_t songFrameOfVideoFrame(int64_t k, const FrameRate& rate) {
    // round(k x 44100 x D / N) = floor((2 x k x 44100 x D + N) / (2 x N)) for k >= 0.
    return (2 * k * SongRate * rate.denominator + rate.numerator) / (2 * rate.numerator);
}

uint32_t playPositionOfVideoFrame(int64_t k, const FrameRate& rate) {
    return static_cast<uint32_t>(songFrameOfVideoFrame(k, rate)) + LatencyOffset;
}

double beatOfVideoFrame(int64_t k, const FrameRate& rate) { return beatsAt(playPositionOfVideoFrame(k, rate)); }

int64_t firstFrameAtBeat(double beat, const FrameRate& rate) {
    // An estimate from the inverse relation, then exact steps: the beat of a frame never
    // decreases with k.
    const double estimate = (beat * SamplesPerBeat - LatencyOffset) * rate.perSecond() / SongRate;
    int64_t k = estimate > 0 ? static_cast<int64_t>(std::floor(estimate)) : 0;
    while (k > 0 && beatOfVideoFrame(k - 1, rate) >= beat) --k;
    while (beatOfVideoFrame(k, rate) < beat) ++k;
    return k;
}

}  // namespace vantrel::capture
