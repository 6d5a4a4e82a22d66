#include "tools/song/OfflineRender.h"

#include "audio/AudioOutput.h"

namespace vantrel::song {

bool renderOffline(Synthesizer& synthesizer, uint32_t frames, std::vector<double>& samples) {
    // The production's own path without device or thread: set-up and the first chunk,
    // then one chunk per call with the audio thread's look-ahead of 2048 frames.
    AudioOutput output(synthesizer);
    output.prepareSong();
    if (!synthesizer.patchBankAccepted() || output.songBuffer() == nullptr) return false;
    while (static_cast<uint32_t>(output.renderPosition()) < frames) {
        const int32_t before = output.renderPosition();
        output.renderChunk(2048);
        if (output.renderPosition() == before) break;  // the end of the song buffer's rendering
    }
    const double* song = output.songBuffer();
    samples.assign(song, song + static_cast<size_t>(frames) * 2);
    return true;
}

}  // namespace vantrel::song
