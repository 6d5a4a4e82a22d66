#pragma once
#include "audio/SongData.h"

namespace vantrel {

// The song built into the executable: compiled from data/song/heartwood.song at build time.
const SongData& embeddedSong();

}  // namespace vantrel
