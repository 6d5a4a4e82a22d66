#pragma once
#include <cstdint>
#include <vector>

#include "audio/Synthesizer.h"

namespace vantrel::song {

// The song buffer ends here: 420 s at 44,100 frames per second.
constexpr uint32_t MaxRenderFrames = 18522000;

// Renders the first `frames` frames of the song as interleaved stereo doubles through the
// audio output's chunk renderer, exactly as the production fills its song buffer. False
// when the synthesizer rejects the patch bank.
bool renderOffline(Synthesizer& synthesizer, uint32_t frames, std::vector<double>& samples);

}  // namespace vantrel::song
