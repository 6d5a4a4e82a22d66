#pragma once

namespace vantrel {

// The music's stereo frames per second: the synthesizer, the song buffer, the sound
// device and the song tool's WAV files all run at this rate.
constexpr int FramesPerSecond = 44100;
constexpr double SampleRate = FramesPerSecond;

// The production's one tempo.
constexpr int BeatsPerMinute = 117;

// Frames per beat, 22615.38...: the beat's length in seconds, then in frames. The pictures
// and the song are timed with exactly this double, so the order of the rounding stays.
constexpr double SamplesPerBeat = SampleRate * (60.0 / BeatsPerMinute);

}  // namespace vantrel
