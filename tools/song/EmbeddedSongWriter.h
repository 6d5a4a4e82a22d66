#pragma once
#include <string>

#include "tools/song/SongCompiler.h"

namespace vantrel::song {

// C++ source that embeds a compiled song: its streams as constant arrays and a function
// `const SongData& FUNCTION()` in namespace vantrel returning them.
std::string embeddedSongSource(const CompiledSong& song, const std::string& function, const std::string& header);

}  // namespace vantrel::song
