#include "tools/song/OfflineRender.h"

namespace vantrel::song {

namespace {
constexpr uint32_t TickFrames = 128;
constexpr uint32_t ChunkFrames = 4096;  // 32 ticks
}  // namespace

bool renderOffline(Synthesizer& synthesizer, uint32_t frames, std::vector<double>& samples) {
    synthesizer.setUp();
    if (!synthesizer.patchBankAccepted()) return false;
    const uint32_t chunks = (frames + ChunkFrames - 1) / ChunkFrames;
    samples.assign(static_cast<size_t>(chunks) * ChunkFrames * 2, 0.0);
    for (uint32_t position = 0; position < chunks * ChunkFrames; position += TickFrames) {
        synthesizer.advanceTracks();
        synthesizer.mixBlock(samples.data() + static_cast<size_t>(position) * 2);
    }
    samples.resize(static_cast<size_t>(frames) * 2);
    return true;
}

}  // namespace vantrel::song
