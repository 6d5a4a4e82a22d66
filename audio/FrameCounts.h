#pragma once
#include <cstdint>

namespace vantrel {

// The music counts in stereo frames at SampleRate (base/SongTempo.h).

// One sequencer tick and one mixing block: 128 frames, 2.9 ms.
constexpr int32_t TickFrames = 128;
// One rendering chunk and one device buffer: 4096 frames, 92.9 ms.
constexpr int32_t ChunkFrames = 4096;

}  // namespace vantrel
